/*
 * Turns an embedded JBIG2 stream, with optional global segments, into inverted one-bit rows.
 * Decoding runs in two stages: the segment headers of the globals and then of the page are read
 * into lists and a map by number, and then the segments are processed in that same order.
 * Dictionaries leave their symbols in their own segment, where later text regions and dictionaries
 * look them up by number, so a dictionary has to be processed before what refers to it. Regions
 * are decoded into bitmaps of their own and combined onto one page bitmap. All bitmaps and
 * decoders share one budget, and an abort anywhere in processing gives up the whole image.
 */
#include "imaging/jbig2_segments.h"

#include <algorithm>

#include "imaging/jbig2_arithmetic_decoder.h"
#include "imaging/jbig2_image.h"
#include "imaging/jbig2_region_decoders.h"
#include "pdf/base/filters/image_decoder_services.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

constexpr int kSymbolDictionary = 0;
constexpr int kIntermediateTextRegion = 4;
constexpr int kImmediateTextRegion = 6;
constexpr int kImmediateLosslessTextRegion = 7;
constexpr int kIntermediateGenericRegion = 36;
constexpr int kImmediateGenericRegion = 38;
constexpr int kImmediateLosslessGenericRegion = 39;
constexpr int kPageInformation = 48;
constexpr int kEndOfPage = 49;
constexpr int kEndOfStripe = 50;
// The same value marks an undeclared segment length, page height and generic region height; each
// is resolved in its own place.
constexpr uint32_t kUnknownLength = 0xFFFFFFFF;

// Big-endian fields of a segment's data; reading past its end is the silent abort.
class TFieldReader {
 public:
  explicit TFieldReader(TByteSpan data) : FData(data) {}
  uint32_t Read(int bytes) {
    // FPosition never passes the end, so the subtraction cannot wrap; comparing FPosition + bytes
    // with the size would add an overflow to think about.
    if (FData.size() - FPosition < size_t(bytes)) TdxPDFUtils::Abort();
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | FData[FPosition++];
    return value;
  }
  // The cast through int8_t restores the sign: 0xFD becomes -3, not 253.
  int ReadSigned8() { return int(int8_t(Read(1))); }
  TByteSpan Rest() const { return FData.subspan(FPosition); }

 private:
  TByteSpan FData;
  size_t FPosition = 0;
};

// Region segment information (7.4.1).
struct TRegionInfo {
  // Fields of 32 unsigned bits held in 64, so that sums such as Y + Height neither wrap nor turn
  // negative.
  int64_t Width, Height, X, Y;
  TdxJBIG2ComposeOperator Operator;
};

TRegionInfo ReadRegionInfo(TFieldReader& reader) {
  TRegionInfo info;
  info.Width = reader.Read(4);
  info.Height = reader.Read(4);
  info.X = reader.Read(4);
  info.Y = reader.Read(4);
  // Three bits can hold up to 7, more than there are operators, so the value is checked before it
  // is cast to the enum.
  int op = int(reader.Read(1) & 7);
  if (op > jcoReplace) TdxPDFUtils::Abort();
  info.Operator = TdxJBIG2ComposeOperator(op);
  return info;
}

// Each pixel is two signed bytes, X then Y. Pixels from count onwards keep the defaults they were
// constructed with.
void ReadAdaptivePixels(TFieldReader& reader, TdxJBIG2AdaptivePixel* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    pixels[i].X = reader.ReadSigned8();
    pixels[i].Y = reader.ReadSigned8();
  }
}

bool IsGenericRegion(int type) {
  return type == kIntermediateGenericRegion || type == kImmediateGenericRegion ||
         type == kImmediateLosslessGenericRegion;
}

}  // namespace

// Works on a local position and stores it in FPosition only once the header is complete. After
// nullopt the reader has therefore not moved, and a caller that kept looping on IsEOF would never
// finish.
std::optional<TdxJBIG2SegmentHeader> TdxJBIG2SegmentReader::ReadSegment() {
  size_t position = FPosition;
  // Unlike TFieldReader, running out of data here is an ordinary result and not an abort, so a
  // cut-off last header can end the stream quietly.
  auto read = [&](int bytes) -> std::optional<uint32_t> {
    if (FData.size() - position < size_t(bytes)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | FData[position++];
    return value;
  };
  TdxJBIG2SegmentHeader header;
  auto number = read(4);
  auto flags = read(1);
  auto countByte = read(1);
  if (!number || !flags || !countByte) return std::nullopt;
  header.FNumber = *number;
  header.FFlags = uint8_t(*flags);
  int64_t count = *countByte >> 5;
  // A 7 in the top three bits announces the long form: the byte just read is the first of a
  // four-byte field with the count in its low 29 bits, hence the step back.
  if (count == 7) {
    --position;
    auto longForm = read(4);
    if (!longForm) return std::nullopt;
    count = *longForm & 0x1FFFFFFF;
    // One retention bit for each referred-to segment and one for the segment itself, rounded up to
    // bytes: a count of 7 gives 15 / 8 = 1 byte, a count of 8 gives 16 / 8 = 2.
    int64_t retention = (count + 8) / 8;
    if (int64_t(FData.size() - position) < retention) TdxPDFUtils::Abort();
    position += size_t(retention);
  } else if (count > 4) {
    TdxPDFUtils::Abort();  // 5 and 6 are not valid short forms
  }
  // The width of the referred-to numbers follows from this segment's own number: 256 still uses
  // one byte, 257 two, and 65537 four.
  int numberSize = header.FNumber <= 256 ? 1 : header.FNumber <= 65536 ? 2 : 4;
  // The referred-to numbers must fit in what is left of the data.
  if (count * numberSize > int64_t(FData.size() - position)) TdxPDFUtils::Abort();
  // The check above bounds this allocation, as a long-form count may claim over 500 million
  // entries, and guarantees that each read in the loop has a value to dereference.
  header.FReferredToSegments.reserve(size_t(count));
  for (int64_t i = 0; i < count; ++i) header.FReferredToSegments.push_back(*read(numberSize));
  auto page = read((header.FFlags & 0x40) ? 4 : 1);
  auto length = read(4);
  if (!page || !length) return std::nullopt;
  header.FPageAssociation = *page;
  header.FDataLength = *length;
  size_t left = FData.size() - position;
  // Taking all that is left is the fallback for a declared length beyond the data, for an unknown
  // length on another segment type, and for a generic region whose marker is not found. The next
  // IsEOF then ends the reading.
  size_t size = left;
  if (*length != kUnknownLength && *length <= left) {
    size = *length;  // the declared length whenever the data holds it
  } else if (*length == kUnknownLength && IsGenericRegion(header.GetType())) {
    // An arithmetic-coded region of unknown length ends with the marker
    // 0xFF 0xAC and a 4-byte row count.
    for (size_t i = position; i + 1 < FData.size(); ++i)
      if (FData[i] == 0xFF && FData[i + 1] == 0xAC) {
        // Two marker bytes and four of row count end at i + 6. With data starting at 20 and the
        // marker at 50 the size is 36, covering bytes 20 to 55. The minimum covers a row count cut
        // off by the end of the data.
        size = std::min(left, i + 6 - position);
        break;
      }
  }
  header.FData = FData.subspan(position, size);
  FPosition = position + size;
  return header;
}

// Keeps a pointer to the globals, and the segments hold spans into both inputs, so the caller's
// bytes must outlive the decoder.
TdxJBIG2PageDecoder::TdxJBIG2PageDecoder(TByteSpan data, const TBytes* globals, TdxSize imageSize)
    : FData(data), FGlobals(globals), FImageSize(imageSize) {}

// Appends the segments of one input to its list and registers them in FSegments, which both inputs
// share. Damage is treated differently: in the page's own data an abort passes through to the
// caller and ends the decode.
void TdxJBIG2PageDecoder::ReadSegments(TByteSpan data, bool global) {
  TdxJBIG2SegmentReader reader(data);
  auto& list = global ? FGlobalSegments : FPageSegments;
  while (!reader.IsEOF()) {
    std::optional<TdxJBIG2SegmentHeader> segment;
    if (global) {
      // A damaged global segment ends the globals; those read so far stay.
      if (!TdxPDFUtils::RunOptional([&] { segment = reader.ReadSegment(); })) break;
    } else {
      segment = reader.ReadSegment();
    }
    // A header cut off by the end of the data is not a failure; the segments before it are kept.
    if (!segment) break;
    // Each segment has its own allocation because FSegments stores plain pointers, which must stay
    // valid while the vector grows.
    auto owned = std::make_unique<TdxJBIG2SegmentHeader>(std::move(*segment));
    // Numbers are registered once: a page segment may not take a global's.
    if (!FSegments.emplace(owned->FNumber, owned.get()).second) TdxPDFUtils::Abort();
    // Asked before the move below, which leaves owned empty.
    bool eof = owned->IsEOF();
    list.push_back(std::move(owned));
    if (eof) break;
  }
}

// Concatenates the symbols of the referred-to dictionaries in the order of reference. A symbol
// identifier is an index into this list, so the order matters: after dictionaries of 10 and 5
// symbols, identifier 12 is the third symbol of the second one. Only shared pointers are copied,
// and a dictionary not processed yet adds nothing.
TdxJBIG2SymbolList TdxJBIG2PageDecoder::ReferredSymbols(
    const TdxJBIG2SegmentHeader& segment) const {
  TdxJBIG2SymbolList symbols;
  for (uint32_t number : segment.FReferredToSegments) {
    auto found = FSegments.find(number);
    // Numbers that match no segment are passed over; an identifier that needed their symbols fails
    // later by its range check.
    if (found == FSegments.end() || found->second == &segment) continue;
    if (found->second->GetType() != kSymbolDictionary) continue;
    const TdxJBIG2SymbolList& exported = found->second->FSymbols;
    symbols.insert(symbols.end(), exported.begin(), exported.end());
  }
  return symbols;
}

void TdxJBIG2PageDecoder::ProcessPageInformation(const TdxJBIG2SegmentHeader& segment) {
  TFieldReader reader(segment.FData);
  int64_t width = reader.Read(4);
  int64_t height = reader.Read(4);
  // These two fields are read only to move past them, so that the flags byte is found at its
  // place.
  reader.Read(4);
  reader.Read(4);
  uint32_t flags = reader.Read(1);
  reader.Read(2);
  FPageDefaultPixel = (flags >> 2) & 1;
  // Decides whether stripes and regions may later make the page taller; a page of declared height
  // keeps it.
  FPageHeightKnown = height != kUnknownLength;
  if (!FPageHeightKnown) height = 0;  // grows with its stripes
  // The page never exceeds the PDF image: what lies outside is not drawn.
  if (FImageSize.Width > 0 && FImageSize.Height > 0) {
    width = std::min<int64_t>(width, FImageSize.Width);
    height = std::min<int64_t>(height, FImageSize.Height);
  }
  // An earlier page is released first, so that the old and the new bitmap do not count against the
  // budget together.
  FPage.reset();
  FPage = std::make_unique<TdxJBIG2Bitmap>(width, height, FBudget.get());
  if (FPageDefaultPixel) FPage->Fill(1);
}

// The segment holds the index of the stripe's last row, so the page needs one row more. With
// lastRow 99 a page of 64 rows grows to 100, or to 80 if the image is 80 high. The page is never
// made shorter here.
void TdxJBIG2PageDecoder::ProcessEndOfStripe(const TdxJBIG2SegmentHeader& segment) {
  TFieldReader reader(segment.FData);
  int64_t lastRow = reader.Read(4);
  if (FPage && !FPageHeightKnown && lastRow + 1 > FPage->GetHeight()) {
    int64_t height = lastRow + 1;
    if (FImageSize.Height > 0) height = std::min<int64_t>(height, FImageSize.Height);
    if (height > FPage->GetHeight()) FPage->SetHeight(height, FPageDefaultPixel);
  }
}

void TdxJBIG2PageDecoder::ComposeOntoPage(const TdxJBIG2Bitmap& region, int64_t x, int64_t y,
                                          TdxJBIG2ComposeOperator op) {
  if (!FPage) return;
  // A region may arrive before the end of its stripe is announced, so the page grows to hold it
  // before composing.
  if (!FPageHeightKnown && y + region.GetHeight() > FPage->GetHeight()) {
    int64_t height = y + region.GetHeight();
    if (FImageSize.Height > 0) height = std::min<int64_t>(height, FImageSize.Height);
    // Tested again because the limit to the image height may have left nothing to add.
    if (height > FPage->GetHeight()) FPage->SetHeight(height, FPageDefaultPixel);
  }
  FPage->Compose(region, x, y, op);
}

// The fields are consumed strictly in order: region information, flags, adaptive pixels, and the
// rest is coded data. Reading one field too many or too few would start the arithmetic decoder at
// the wrong byte.
void TdxJBIG2PageDecoder::ProcessGenericRegion(const TdxJBIG2SegmentHeader& segment) {
  TFieldReader reader(segment.FData);
  TRegionInfo info = ReadRegionInfo(reader);
  uint32_t flags = reader.Read(1);
  // MMR coding and the extended templates are not supported: no image.
  if ((flags & 1) || (flags & 0x10)) TdxPDFUtils::Abort();
  TdxJBIG2GenericRegionParameters parameters;
  parameters.Template = int((flags >> 1) & 3);
  parameters.TypicalPrediction = (flags & 8) != 0;
  // Template 0 carries four adaptive pixels in the data, the other templates one.
  ReadAdaptivePixels(reader, parameters.Adaptive, parameters.Template == 0 ? 4 : 1);
  TByteSpan coded = reader.Rest();
  // Relies on ReadSegment having ended the segment's data right after the row count, so that it is
  // the last four bytes.
  if (info.Height == kUnknownLength) {
    // The row count follows the coded data's end marker.
    if (coded.size() < 4) TdxPDFUtils::Abort();
    TFieldReader tail(coded.subspan(coded.size() - 4));
    info.Height = tail.Read(4);
    coded = coded.first(coded.size() - 4);
  }
  TdxJBIG2Bitmap region(info.Width, info.Height, FBudget.get());
  // No symbol identifiers occur in a generic region, hence the symbol count of 0.
  TdxJBIG2Decoder decoder(coded, 0, FBudget.get());
  DecodeJBIG2GenericRegion(decoder, parameters, region);
  // An intermediate region is still decoded, and can still fail, but its bitmap is dropped on
  // return.
  if (segment.GetType() != kIntermediateGenericRegion)
    ComposeOntoPage(region, info.X, info.Y, info.Operator);
}

void TdxJBIG2PageDecoder::ProcessTextRegion(const TdxJBIG2SegmentHeader& segment) {
  TFieldReader reader(segment.FData);
  TRegionInfo info = ReadRegionInfo(reader);
  uint32_t flags = reader.Read(2);
  if (flags & 1) TdxPDFUtils::Abort();  // Huffman coding is not supported
  TdxJBIG2TextRegionParameters parameters;
  parameters.Width = info.Width;
  parameters.Height = info.Height;
  parameters.Refine = (flags & 2) != 0;
  parameters.LogStrips = int((flags >> 2) & 3);
  // Two bits give 0 to 3, exactly the values of the enum, so no range check is needed.
  parameters.ReferenceCorner = TdxJBIG2Corner((flags >> 4) & 3);
  parameters.Transposed = (flags & 0x40) != 0;
  parameters.CombinationOperator = TdxJBIG2ComposeOperator((flags >> 7) & 3);
  parameters.DefaultPixel = int((flags >> 9) & 1);
  // A five-bit two's complement number: 15 stays 15, 16 becomes -16 and 31 becomes -1.
  int offset = int((flags >> 10) & 0x1F);
  parameters.DsOffset = offset >= 16 ? offset - 32 : offset;
  parameters.RefinementTemplate = int((flags >> 15) & 1);
  // Only refinement template 0 has adaptive pixels in the data; for template 1 the instance count
  // follows at once.
  if (parameters.Refine && parameters.RefinementTemplate == 0)
    ReadAdaptivePixels(reader, parameters.RefinementAdaptive, 2);
  parameters.InstanceCount = reader.Read(4);
  TdxJBIG2SymbolList symbols = ReferredSymbols(segment);
  // With an empty list any identifier would be out of range and abort the whole image, so the
  // region is left out instead.
  if (symbols.empty()) return;
  TdxJBIG2Decoder decoder(reader.Rest(), int64_t(symbols.size()), FBudget.get());
  TdxJBIG2Bitmap region = DecodeJBIG2TextRegion(decoder, parameters, symbols);
  if (segment.GetType() != kIntermediateTextRegion)
    ComposeOntoPage(region, info.X, info.Y, info.Operator);
}

// Stores the exported symbols in the segment itself, where ReferredSymbols finds them for later
// segments. That is why this method takes a segment it can change.
void TdxJBIG2PageDecoder::ProcessSymbolDictionary(TdxJBIG2SegmentHeader& segment) {
  TFieldReader reader(segment.FData);
  uint32_t flags = reader.Read(2);
  if (flags & 1) TdxPDFUtils::Abort();  // Huffman coding is not supported
  TdxJBIG2SymbolDictionaryParameters parameters;
  parameters.RefinementAggregate = (flags & 2) != 0;
  parameters.Template = int((flags >> 10) & 3);
  parameters.RefinementTemplate = int((flags >> 12) & 1);
  ReadAdaptivePixels(reader, parameters.Adaptive, parameters.Template == 0 ? 4 : 1);
  if (parameters.RefinementAggregate && parameters.RefinementTemplate == 0)
    ReadAdaptivePixels(reader, parameters.RefinementAdaptive, 2);
  // The exported count comes before the new count.
  parameters.ExportedCount = reader.Read(4);
  parameters.NewCount = reader.Read(4);
  segment.FSymbols = DecodeJBIG2SymbolDictionary(reader.Rest(), parameters,
                                                 ReferredSymbols(segment), FBudget.get());
}

// Returns false only at the end of the page, which makes Decode leave the remaining segments
// unprocessed.
bool TdxJBIG2PageDecoder::ProcessSegment(TdxJBIG2SegmentHeader& segment, bool global) {
  int type = segment.GetType();
  if (type == kSymbolDictionary) {
    ProcessSymbolDictionary(segment);
    return true;
  }
  // Globals hold dictionaries; anything they would draw has no page.
  if (global) return true;
  switch (type) {
    case kPageInformation:
      ProcessPageInformation(segment);
      break;
    case kEndOfStripe:
      ProcessEndOfStripe(segment);
      break;
    case kEndOfPage:
      return false;
    case kIntermediateTextRegion:
    case kImmediateTextRegion:
    case kImmediateLosslessTextRegion:
      ProcessTextRegion(segment);
      break;
    case kIntermediateGenericRegion:
    case kImmediateGenericRegion:
    case kImmediateLosslessGenericRegion:
      ProcessGenericRegion(segment);
      break;
    case 40:  // refinement regions
    case 42:
    case 43:
      TdxPDFUtils::Abort();  // not supported: no image rather than part of one
    default:
      // Pattern dictionaries and halftone regions (not decoded), profiles,
      // tables, extensions and the like: read and skipped, so that the
      // regions decoded still show.
      break;
  }
  return true;
}

TBytes TdxJBIG2PageDecoder::GetResult() const {
  if (!FPage) return {};
  const TdxJBIG2Bitmap& page = *FPage;
  // Without an image size the page's own width, height and stride decide the layout of the result.
  if (FImageSize.Width <= 0 || FImageSize.Height <= 0) {
    TBytes result = page.GetData();
    for (uint8_t& byte : result) byte = uint8_t(~byte);
    return result;
  }
  // Rows of the image's size; what the page does not cover is white.
  int64_t stride = (int64_t(FImageSize.Width) + 7) / 8;
  // Stride is in whole bytes: a width of 10 gives 17 / 8 = 2. The fill is 0xFF because a 1 is
  // white once the page's bits are inverted.
  TBytes result(size_t(stride * FImageSize.Height), 0xFF);
  // The page may be narrower than the image, so the copy stops at the shorter of the two rows.
  int64_t copied = std::min(stride, page.GetStride());
  for (int y = 0; y < std::min(FImageSize.Height, page.GetHeight()); ++y) {
    const uint8_t* from = page.Row(y);
    uint8_t* to = result.data() + y * stride;
    for (int64_t i = 0; i < copied; ++i) to[i] = uint8_t(~from[i]);
  }
  return result;
}

// Globals go first in both stages: their numbers are then taken before the page's, and their
// dictionaries are ready when page segments refer to them.
TBytes TdxJBIG2PageDecoder::Decode() {
  if (FGlobals && !FGlobals->empty()) ReadSegments(*FGlobals, true);
  ReadSegments(FData, false);
  int64_t bytes = int64_t(FData.size()) + (FGlobals ? int64_t(FGlobals->size()) : 0);
  // The budget is built from the input size and the number of segments, so it can be made only
  // after all headers are read and must exist before any is processed.
  FBudget = std::make_unique<TdxJBIG2Budget>(
      bytes, int64_t(FGlobalSegments.size() + FPageSegments.size()));
  for (auto& segment : FGlobalSegments) ProcessSegment(*segment, true);
  for (auto& segment : FPageSegments)
    if (!ProcessSegment(*segment, false)) break;
  TBytes result = GetResult();
  // Bitmaps are released against the budget: they go before it.
  FPage.reset();
  // An abort that skips these lines keeps the same order: FBudget is declared before the lists and
  // the page, so it is destroyed after them.
  for (auto* list : {&FGlobalSegments, &FPageSegments})
    for (auto& segment : *list) segment->FSymbols.clear();
  return result;
}

// The result is assigned only when the whole decode succeeds, so a failure returns empty bytes and
// never part of a page.
TBytes TdxJBIG2Image::Decode(const TBytes& data, const TBytes* globalSegments, TdxSize imageSize) {
  TBytes result;
  TdxPDFUtils::RunOptional(
      [&] { result = TdxJBIG2PageDecoder(data, globalSegments, imageSize).Decode(); });
  return result;
}
