/*
 * Turns Group 3 and Group 4 fax bits into packed rows of 1-bit pixels. Run picks the row loop for
 * the coding scheme; bits pass through a 64-bit buffer into run codes or two-dimensional modes,
 * which become a list of columns where the colour changes. EndRow paints that list into the output
 * and keeps it as the reference for the next row, so rows must be decoded in order. A row needs
 * StartRow before its first code and EndRow after its last. The code tables are built once and
 * shared, while a TDecoder holds the state of one decode.
 */
#include "pdf/base/filters/ccitt_fax_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// Text spells the code as '0' and '1' characters, first bit first. RunLength is in pixels; -1
// marks the EOL.
struct TCode {
  const char* Text;
  int RunLength;
};

// ITU-T T.4 run-length codes.
constexpr TCode kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},
    {"1011", 4},         {"1100", 5},         {"1110", 6},         {"1111", 7},
    {"10011", 8},        {"10100", 9},        {"00111", 10},       {"01000", 11},
    {"001000", 12},      {"000011", 13},      {"110100", 14},      {"110101", 15},
    {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},
    {"0101000", 24},     {"0101011", 25},     {"0010011", 26},     {"0100100", 27},
    {"0011000", 28},     {"00000010", 29},    {"00000011", 30},    {"00011010", 31},
    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},    {"00010100", 35},
    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},
    {"00101101", 44},    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},
    {"00001011", 48},    {"01010010", 49},    {"01010011", 50},    {"01010100", 51},
    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},    {"01011000", 55},
    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},
    {"11011", 64},       {"10010", 128},      {"010111", 192},     {"0110111", 256},
    {"00110110", 320},   {"00110111", 384},   {"01100100", 448},   {"01100101", 512},
    {"01101000", 576},   {"01100111", 640},   {"011001100", 704},  {"011001101", 768},
    {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

constexpr TCode kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// The extended make-up codes of both colours, and the EOL.
constexpr TCode kCommonCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", -1},
};

// A binary code tree in one array; node 0 is the root.
class THuffmanTree {
 public:
  // The root exists from the start, so children get indexes from 1 up and -1 can mean "no child".
  THuffmanTree() { FNodes.push_back({}); }

  void Fill(const TCode* codes, size_t count) {
    for (size_t i = 0; i < count; ++i) Fill(codes[i].Text, codes[i].RunLength);
  }
  // Walks the code from the root, adding nodes where the path is new. It aborts on an empty code,
  // a foreign character or a code that would be a prefix of another, so a leaf is reached without
  // looking ahead.
  void Fill(std::string_view code, int runLength) {
    if (code.empty()) TdxPDFUtils::Abort();
    int node = 0;
    for (char c : code) {
      if ((c != '0' && c != '1') || FNodes[static_cast<size_t>(node)].Leaf) TdxPDFUtils::Abort();
      int bit = c - '0';
      int child = FNodes[static_cast<size_t>(node)].Child[bit];
      if (child < 0) {
        child = static_cast<int>(FNodes.size());
        FNodes[static_cast<size_t>(node)].Child[bit] = child;
        FNodes.push_back({});
      }
      node = child;
    }
    // Taken after the last push_back, which may move the nodes and would leave an earlier
    // reference dangling.
    TNode& end = FNodes[static_cast<size_t>(node)];
    // A node that already has children is the start of a longer code, and one that is a leaf is a
    // duplicate.
    if (end.Leaf || end.Child[0] >= 0 || end.Child[1] >= 0) TdxPDFUtils::Abort();
    end.Leaf = true;
    end.RunLength = runLength;
  }

  int Child(int node, int bit) const { return FNodes[static_cast<size_t>(node)].Child[bit]; }
  bool IsLeaf(int node) const { return FNodes[static_cast<size_t>(node)].Leaf; }
  int RunLength(int node) const { return FNodes[static_cast<size_t>(node)].RunLength; }

 private:
  struct TNode {
    int Child[2] = {-1, -1};
    bool Leaf = false;
    int RunLength = 0;
  };
  std::vector<TNode> FNodes;
};

// A lookup of every complete code by the next 13 bits (the longest code), beside
// the tree that decides everything the table does not hold.
class TCodeTable {
 public:
  static constexpr int kBits = 13;

  // Writes a code into each slot whose leading bits match it. White "0111" (run 2) has length 4
  // and value 7, so it fills the 512 slots from 7 << 9 = 3584 to 4095; a 13-bit code fills one
  // slot. Codes longer than kBits would make the shift negative.
  void Fill(const TCode* codes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      int length = static_cast<int>(std::strlen(codes[i].Text));
      uint32_t code = 0;
      for (int j = 0; j < length; ++j)
        code = code << 1 | static_cast<uint32_t>(codes[i].Text[j] - '0');
      uint32_t first = code << (kBits - length);
      for (uint32_t k = 0; k < (1u << (kBits - length)); ++k)
        FEntries[first + k] = {static_cast<int16_t>(codes[i].RunLength),
                               static_cast<uint8_t>(length)};
    }
  }
  // Length 0: no complete code in these bits.
  struct TEntry {
    // Must hold -1 for the EOL as well as runs up to 2560.
    int16_t RunLength = 0;
    uint8_t Length = 0;
  };
  const TEntry& operator[](uint32_t bits) const { return FEntries[bits]; }

 private:
  TEntry FEntries[1 << kBits];
};

// The trees and tables for both colours. The extended make-up codes and the EOL go into both,
// since they can follow either colour; a code added to a tree must also go into its table, or the
// two lookups disagree.
struct TTrees {
  THuffmanTree White, Black;
  TCodeTable WhiteTable, BlackTable;
  TTrees() {
    White.Fill(kWhiteCodes, std::size(kWhiteCodes));
    White.Fill(kCommonCodes, std::size(kCommonCodes));
    Black.Fill(kBlackCodes, std::size(kBlackCodes));
    Black.Fill(kCommonCodes, std::size(kCommonCodes));
    WhiteTable.Fill(kWhiteCodes, std::size(kWhiteCodes));
    WhiteTable.Fill(kCommonCodes, std::size(kCommonCodes));
    BlackTable.Fill(kBlackCodes, std::size(kBlackCodes));
    BlackTable.Fill(kCommonCodes, std::size(kCommonCodes));
  }
};

const TTrees& Trees() {
  // Built on the first call and constant afterwards, so decoders share it by reference.
  static const TTrees trees;
  return trees;
}

// The first seven values index kOffsets in DecodeTwoDimensionalRows, so their order must match
// that array.
enum TMode { mV0, mVR1, mVL1, mVR2, mVL2, mVR3, mVL3, mHorizontal, mPass, mEOL };

// Decodes one block of data. It borrows the input bytes, which must outlive it, and is good for
// one Run, which moves the result out.
class TDecoder {
 public:
  TDecoder(const TdxPDFCCITTFaxParameters& parameters, TByteSpan data)
      : FAlignEncodedBytes(parameters.EncodedByteAlign),
        FBlackIs1(parameters.BlackIs1),
        FColumns(parameters.Columns),
        FData(data.data()),
        FLength(data.size()),
        FTrees(Trees()) {
    if (FColumns <= 0) TdxPDFUtils::Abort();
    // Bytes per row, rounded up: 1728 columns give 216, 1730 give 217. The sum is 64-bit so that a
    // huge column count cannot overflow.
    FLineSize = (static_cast<int64_t>(FColumns) + 7) / 8;
    TdxPDFFilterLimits::CheckSize(FLineSize);
    // Zero means the height is unknown, and IsFinished then goes by the remaining data.
    FSize = parameters.Rows > 0 ? FLineSize * parameters.Rows : 0;
    // The reservation is capped by the input length, so a huge Rows value with little data does
    // not claim memory up front. The result can still grow past it.
    FResult.reserve(
        static_cast<size_t>(std::min<int64_t>(FSize, static_cast<int64_t>(FLength) * 64 + 4096)));
    // An all-white row above the first.
    SetReference({});
  }

  TBytes Run(TdxPDFCCITTFaxEncodingScheme scheme) {
    if (FLength == 0) return {};
    switch (scheme) {
      case fesTwoDimensional:
        // The two-dimensional loop expects a row already begun and starts only the later ones
        // itself.
        StartRow();
        DecodeTwoDimensionalRows();
        break;
      case fesOneDimensional:
        while (!IsFinished() && DecodeOneDimensionalRow()) {
        }
        break;
      case fesMixed:
        DecodeMixed();
        break;
    }
    return std::move(FResult);
  }

 private:
  // Bits, most significant first, through a 64-bit buffer filled a byte at a
  // time (so the bits left in it tell the position inside the current byte).
  void Refill() {
    // At 56 bits there is still room for one whole byte, shifted by 0; beyond that a byte would
    // not fit.
    while (FBitCount <= 56 && FCurrentPosition < FLength) {
      FBitBuffer |= static_cast<uint64_t>(FData[FCurrentPosition++]) << (56 - FBitCount);
      FBitCount += 8;
    }
  }
  // The count must not exceed the bits held and must stay below 64, the width of the buffer.
  void Skip(int count) {
    FBitBuffer <<= count;
    FBitCount -= count;
  }
  // -1 past the end.
  int ReadBit() {
    if (FBitCount == 0) {
      Refill();
      if (FBitCount == 0) {
        // Set by a read that finds nothing, not by consuming the last bit, so a row that ends
        // exactly with the data is not counted as past the end.
        FDataEnded = true;
        return -1;
      }
    }
    int bit = static_cast<int>(FBitBuffer >> 63);
    Skip(1);
    return bit;
  }
  // Where a code needs a bit that is not there, the bit reads as 1.
  int ReadBitOrOne() {
    int bit = ReadBit();
    return bit < 0 ? 1 : bit;
  }
  bool HasData() const { return FBitCount > 0 || FCurrentPosition < FLength; }
  // Bytes are loaded whole, so the remainder is what is left of the current byte: with 13 bits
  // buffered, 5 are dropped.
  void AlignToByte() { Skip(FBitCount % 8); }

  bool IsFinished() const {
    // Missing mode bits read as 1, which is mV0, so after the data ends two-dimensional rows would
    // go on copying the reference until Rows is met. This limit stops that.
    if (FRowsAfterDataEnd > TdxPDFCCITTFaxDecoder::kMaxRowsAfterDataEnd) return true;
    return FSize > 0 ? static_cast<int64_t>(FResult.size()) >= FSize : !HasData();
  }

  // One code of the tree: its run length, or -1 for an EOL, an invalid code or the end of the data.
  int ReadCode(const THuffmanTree& tree, const TCodeTable& table) {
    if (FBitCount < TCodeTable::kBits) Refill();
    // Near the end of the data fewer than 13 bits may remain; the tree then reads them one at a
    // time.
    if (FBitCount >= TCodeTable::kBits) {
      const TCodeTable::TEntry& entry =
          table[static_cast<uint32_t>(FBitBuffer >> (64 - TCodeTable::kBits))];
      // An EOL is a table entry too: its 12 bits are consumed and -1 is returned. Length 0
      // consumes nothing and leaves the same bits to the tree.
      if (entry.Length) {
        Skip(entry.Length);
        return entry.RunLength;
      }
    }
    int node = 0;
    int bits = 0;
    bool allZero = true;
    for (;;) {
      int bit = ReadBit();
      if (bit < 0) return -1;
      ++bits;
      if (bit) allZero = false;
      int child = tree.Child(node, bit);
      // No code continues this way. After a 0 bit, reading goes on up to eleven bits in total,
      // stopping at a 1. The EOL code puts eleven zeros on a valid path, so an all-zero sequence
      // fails first at its twelfth zero.
      if (child < 0) {
        if (bit == 0) {
          for (; bits < 11; ++bits) {
            int next = ReadBit();
            if (next < 0 || next == 1) return -1;
          }
          // Fill bits before an EOL: skip the zeros and the 1 that ends them.
          if (allZero) {
            int next;
            do next = ReadBit();
            while (next == 0);
          }
        }
        return -1;
      }
      if (tree.IsLeaf(child)) return tree.RunLength(child);
      node = child;
    }
  }

  // A run: make-up codes followed by a terminating code.
  int64_t ReadRun(bool black) {
    const THuffmanTree& tree = black ? FTrees.Black : FTrees.White;
    const TCodeTable& table = black ? FTrees.BlackTable : FTrees.WhiteTable;
    int code = ReadCode(tree, table);
    if (code < 0) return -1;
    int64_t total = code;
    if (code >= 64) {
      int last = code;
      // 2560 is the largest make-up code, so longer runs repeat it. The loop may end on a
      // terminating code, and then nothing more is read.
      while (last == 2560) {
        last = ReadCode(tree, table);
        if (last < 0) return -1;
        total += last;
      }
      if (last >= 64) {
        last = ReadCode(tree, table);
        if (last < 0) return -1;
        total += last;
      }
    }
    return total;
  }

  // The number of 0 bits before the first 1 selects the mode; for vertical modes other than mV0
  // one more bit gives the side, 1 for right. So "011" is mVR1 and "000010" is mVL2.
  TMode ReadMode() {
    int zeros = 0;
    if (FBitCount < 8) Refill();
    if (FBitCount >= 8 && (FBitBuffer >> 58) != 0) {
      // The common codes: at most five 0 bits and the 1, all in the buffer.
      zeros = __builtin_clzll(FBitBuffer);
      Skip(zeros + 1);
    } else {
      for (;;) {
        int bit = ReadBit();
        if (bit < 0) {
          // Zeros cut off by the end of the data count as an EOL. With no zeros read, the end
          // counts as a 1 and gives mV0.
          if (zeros > 0) return mEOL;
          bit = 1;
        }
        if (bit) break;
        ++zeros;
      }
    }
    switch (zeros) {
      case 0:
        return mV0;
      case 1:
        return ReadBitOrOne() ? mVR1 : mVL1;
      case 2:
        return mHorizontal;
      case 3:
        return mPass;
      case 4:
        return ReadBitOrOne() ? mVR2 : mVL2;
      case 5:
        return ReadBitOrOne() ? mVR3 : mVL3;
      default:
        // Six or more zeros. The bits through the closing 1 are consumed, so in mixed data the tag
        // bit comes next.
        return mEOL;
    }
  }

  // An EOL: at least eleven 0 bits and a 1.
  bool ReadEOL() {
    // More than eleven zeros are accepted as fill. At the end of the data the missing bit reads as
    // 1, which ends the loop.
    int zeros = 0;
    while (ReadBitOrOne() == 0) ++zeros;
    return zeros >= 11;
  }

  // Records a run a0..a1 of the colour as changing elements of the decoding row.
  void FillRun(int64_t a0, int64_t a1, bool black) {
    // A row that begins with black has an empty white run at column 0. Elsewhere an empty run is
    // an error, as is one that goes backwards or past the last column.
    if (a0 == 0 && a1 == 0) return;
    if (a0 >= a1 || a1 > FColumns) throw EdxPDFCCITTFaxDecodeException();
    // Only a change of colour is stored, so a pass followed by more of the same colour stays one
    // run. With 30 columns and black from 10 to 20 the list is {10, 20}: even indexes start black,
    // odd ones start white.
    if (black != FLastFilledBlack) {
      FDecoding.push_back(static_cast<int32_t>(a0));
      FLastFilledBlack = black;
    }
  }

  // Resets the per-row state. A row starts white at column 0, so b1 is the reference's first
  // change, the one to black. The reference must already be in place.
  void StartRow() {
    FDecoding.clear();
    FLastFilledBlack = false;
    FIsBlack = false;
    FA0 = 0;
    FRefIndex = 0;
    FB1 = RefAt(0);
    FB2 = RefAt(1);
  }

  // Past the end of the list, changes are taken to lie just after the last column.
  int64_t RefAt(size_t index) const {
    return index < FReference.size() ? FReference[index] : FColumns;
  }

  void SetReference(std::vector<int32_t> changes) {
    FReference = std::move(changes);
    FReference.push_back(FColumns);
    FReference.push_back(FColumns);
  }

  // b1: the first changing element of the reference row right of a0 whose colour
  // is opposite to the current colour; b2: the one after it.
  void UpdateB1B2() {
    // Steps back one entry, because the parity step below may have passed a change that is still
    // right of a0 and fits once the colour flips.
    size_t i = FRefIndex > 0 ? FRefIndex - 1 : 0;
    while (RefAt(i) <= FA0 && i < FReference.size()) ++i;
    // Even entries turn black and odd ones white, so white needs an even index. With reference
    // {10, 20} and a0 = 12, black gets b1 = 20; white skips to index 2 and gets FColumns.
    size_t parity = FIsBlack ? 1 : 0;
    if ((i & 1) != parity) ++i;
    FRefIndex = i;
    FB1 = RefAt(i);
    FB2 = RefAt(i + 1);
  }

  // Sets or clears the pixels from..to-1, where pixel 0 is the top bit of byte 0. For 3 to 6 the
  // masks are 0x1F and 0xFC, and together 0x1C: bits 3, 4 and 5.
  static void FillBits(uint8_t* row, int64_t from, int64_t to, bool ones) {
    if (from >= to) return;
    size_t first = static_cast<size_t>(from >> 3);
    size_t last = static_cast<size_t>((to - 1) >> 3);
    uint8_t firstMask = static_cast<uint8_t>(0xFF >> (from & 7));
    uint8_t lastMask = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
    auto apply = [&](size_t index, uint8_t mask) {
      row[index] =
          ones ? static_cast<uint8_t>(row[index] | mask) : static_cast<uint8_t>(row[index] & ~mask);
    };
    if (first == last) {
      apply(first, firstMask & lastMask);
      return;
    }
    apply(first, firstMask);
    if (last > first + 1) std::memset(row + first + 1, ones ? 0xFF : 0x00, last - first - 1);
    apply(last, lastMask);
  }

  // The decoded row goes to the output; the decoding row becomes the reference.
  void EndRow() {
    // The size limit is checked before the output grows.
    TdxPDFFilterLimits::CheckSize(static_cast<int64_t>(FResult.size()) + FLineSize);
    size_t offset = FResult.size();
    FResult.resize(offset + static_cast<size_t>(FLineSize));
    uint8_t* row = FResult.data() + offset;
    // All white, then the black runs. Pad bits are 0, or 1 with BlackIs1 (the row inverted).
    std::memset(row, FBlackIs1 ? 0x00 : 0xFF, static_cast<size_t>(FLineSize));
    // With 1730 columns a row has 1736 bits, so 6 pad bits are set here, to the value black has.
    if (int pad = static_cast<int>(FLineSize * 8 - FColumns))
      FillBits(row, FColumns, FColumns + pad, FBlackIs1);
    int64_t start = 0;
    bool white = true;
    // The list alternates from white, so a black run is painted when the change that ends it
    // arrives; one still open at the end runs to the last column.
    for (int32_t change : FDecoding) {
      if (!white) FillBits(row, start, change, FBlackIs1);
      start = change;
      white = !white;
    }
    if (!white) FillBits(row, start, FColumns, FBlackIs1);
    // With byte alignment a row's codes start on a byte boundary, so the rest of the current byte
    // is dropped.
    if (FAlignEncodedBytes) AlignToByte();
    if (FDataEnded) ++FRowsAfterDataEnd;
    // Two closing entries give the next row a b1 and b2 at the right edge. The swap keeps both
    // buffers' memory for reuse.
    FDecoding.push_back(FColumns);
    FDecoding.push_back(FColumns);
    FReference.swap(FDecoding);
    FDecoding.clear();
  }

  // False when the end of the facsimile block was reached instead of a row.
  bool DecodeOneDimensionalRow() {
    StartRow();
    do {
      int64_t run = ReadRun(FIsBlack);
      // One failed code is taken as the EOL before the row, and the read is repeated. A second
      // failure in a row means the block is ending: four more codes are consumed, matching the six
      // EOLs that close a Group 3 block, and a positive run among them aborts.
      if (run < 0) {
        run = ReadRun(FIsBlack);
        if (run < 0) {
          for (int i = 0; i < 4; ++i)
            if (ReadRun(FIsBlack) > 0) TdxPDFUtils::Abort();
          return false;
        }
      }
      FillRun(FA0, FA0 + run, FIsBlack);
      FA0 += run;
      FIsBlack = !FIsBlack;
    } while (FA0 < FColumns);
    EndRow();
    return true;
  }

  // Two-dimensional rows up to an EOL; the number of rows decoded.
  int64_t DecodeTwoDimensionalRows() {
    int64_t rows = 0;
    for (;;) {
      TMode mode = ReadMode();
      switch (mode) {
        case mEOL:
          // An EOL is accepted only before the row has advanced; inside a row it aborts.
          if (FA0 == 0) return rows;
          TdxPDFUtils::Abort();
        case mPass:
          // Pass mode extends the current colour below b2 and keeps that colour, so the next run
          // joins on.
          FillRun(FA0, FB2, FIsBlack);
          FA0 = FB2;
          break;
        case mHorizontal: {
          // Two runs, the current colour and then the other, after which the current colour
          // applies again, so it is not flipped.
          int64_t first = ReadRun(FIsBlack);
          int64_t second = first < 0 ? -1 : ReadRun(!FIsBlack);
          if (second < 0) TdxPDFUtils::Abort();
          // Empty runs are skipped because FillRun rejects them away from column 0.
          if (first > 0) FillRun(FA0, FA0 + first, FIsBlack);
          if (second > 0) FillRun(FA0 + first, FA0 + first + second, !FIsBlack);
          FA0 += first + second;
          if (FA0 > FColumns) throw EdxPDFCCITTFaxDecodeException();
          break;
        }
        default: {
          static constexpr int kOffsets[] = {0, 1, -1, 2, -2, 3, -3};
          // Places the change relative to b1: with b1 = 20, mVL2 is index 4 and gives 18. The
          // colour flips there.
          int64_t a1 = FB1 + kOffsets[mode];
          FillRun(FA0, a1, FIsBlack);
          FA0 = a1;
          FIsBlack = !FIsBlack;
          break;
        }
      }
      // Reaching the right edge ends a row; no code marks it.
      if (FA0 >= FColumns) {
        EndRow();
        ++rows;
        // Rows beyond /Rows are not wanted; without /Rows the data decides.
        if (IsFinished()) return rows;
        StartRow();
      } else {
        UpdateB1B2();
      }
    }
  }

  // An EOL comes before each tag bit here, and the tag tells how the next row is coded: 1 for
  // one-dimensional, 0 for two-dimensional. The first row must be one-dimensional, as later rows
  // need a reference.
  void DecodeMixed() {
    if (!ReadEOL()) TdxPDFUtils::Abort();
    int tag = ReadBit();
    if (tag != 1) TdxPDFUtils::Abort();
    if (!DecodeOneDimensionalRow()) return;
    if (IsFinished()) return;
    if (!ReadEOL()) TdxPDFUtils::Abort();
    while (!IsFinished()) {
      tag = ReadBit();
      if (tag < 0) return;
      if (tag == 1) {
        if (!DecodeOneDimensionalRow() || IsFinished()) return;
        // A one-dimensional row leaves its closing EOL unread, so it is taken here. The
        // two-dimensional loop has consumed its own when it returns on mEOL.
        if (!ReadEOL()) TdxPDFUtils::Abort();
      } else {
        StartRow();
        DecodeTwoDimensionalRows();
      }
    }
  }

  bool FAlignEncodedBytes;
  bool FBlackIs1;
  int32_t FColumns;
  const uint8_t* FData;
  size_t FLength;
  const TTrees& FTrees;

  size_t FCurrentPosition = 0;
  uint64_t FBitBuffer = 0;
  int FBitCount = 0;
  bool FDataEnded = false;
  int FRowsAfterDataEnd = 0;

  int64_t FLineSize = 0;
  int64_t FSize = 0;
  TBytes FResult;
  std::vector<int32_t> FDecoding;
  std::vector<int32_t> FReference;
  size_t FRefIndex = 0;
  bool FLastFilledBlack = false;
  bool FIsBlack = false;
  // The column up to which the current row is decoded; the next run starts here.
  int64_t FA0 = 0;
  int64_t FB1 = 0;
  int64_t FB2 = 0;
};

}  // namespace

TBytes TdxPDFCCITTFaxDecoder::Decode(const TdxPDFCCITTFaxParameters& parameters, TByteSpan data) {
  TDecoder decoder(parameters, data);
  return decoder.Run(parameters.EncodingScheme);
}
