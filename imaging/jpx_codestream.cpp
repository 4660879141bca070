/*
 * Turns the bytes of a JP2 file or bare codestream into one header structure: image grid, coding
 * style, quantization and, per tile, a list of packet bodies and overrides. The entry point picks
 * box or marker parsing by the first byte; the box walk descends into the JP2 header and hands a
 * codestream box to the same marker loop. That loop needs the size segment before the others,
 * because it sizes the per-component and per-tile lists they fill. Malformed structure raises,
 * while data that merely stops early ends the marker loop and keeps what was read.
 */
#include "imaging/jpx_codestream.h"

#include <algorithm>

#include "imaging/imaging_limits.h"
#include "imaging/jpx_exception.h"

namespace {

// Big-endian fields of one box or marker segment; reading past its end is a
// truncated structure.
class TCursor {
 public:
  explicit TCursor(TByteSpan data) : FData(data) {}
  int64_t Position() const { return FPosition; }
  int64_t Left() const { return static_cast<int64_t>(FData.size()) - FPosition; }
  void Skip(int64_t count) {
    if (count < 0 || count > Left()) JPXRaiseInvalidFormat();
    FPosition += count;
  }
  // Big-endian: bytes 0x01 0x02 read with a count of 2 give 0x0102 = 258. The bounds test comes
  // first, so a failed read leaves the position unchanged.
  uint32_t Read(int bytes) {
    if (bytes > Left()) JPXRaiseInvalidFormat();
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | FData[size_t(FPosition++)];
    return value;
  }
  // The result is a view into the same bytes, not a copy, so the underlying data must outlive it.
  TByteSpan Take(int64_t count) {
    if (count < 0 || count > Left()) JPXRaiseInvalidFormat();
    TByteSpan result = FData.subspan(size_t(FPosition), size_t(count));
    FPosition += count;
    return result;
  }

 private:
  TByteSpan FData;
  int64_t FPosition = 0;
};

// Box types are compared as the big-endian 32-bit number ReadBoxes gets from the second header
// field.
constexpr uint32_t kSignatureBox = 0x6A502020;
constexpr uint32_t kFileTypeBox = 0x66747970;
constexpr uint32_t kImageHeaderBox = 0x69686472;
constexpr uint32_t kColorSpecificationBox = 0x636F6C72;
constexpr uint32_t kJP2HeaderBox = 0x6A703268;
constexpr uint32_t kContiguousCodeStreamBox = 0x6A703263;

// Only the second byte of each marker; the 0xFF before it is read and checked separately.
constexpr int kSOC = 0x4F, kSIZ = 0x51, kCOD = 0x52, kQCD = 0x5C, kQCC = 0x5D, kSOT = 0x90,
              kSOD = 0x93, kEOC = 0xD9;

// Rounds up for either sign, with b positive: 7 / 2 gives 4, and -7 / 2 gives -3, since integer
// division truncates toward zero.
int64_t CeilDiv(int64_t a, int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Sixteen bits: the upper five are the exponent, the lower eleven the mantissa. 0x4A10 gives
// exponent 9 and mantissa 528.
TdxJPXQuantizationComponentParameters::TStep ReadStep(TCursor& cursor) {
  uint32_t value = cursor.Read(2);
  return {int(value >> 11), int(value & 0x7FF)};
}

// Sqcd/Sqcc and the step sizes of the rest of the segment; none for an unknown style.
std::optional<TdxJPXQuantizationComponentParameters> ReadQuantization(TCursor& cursor) {
  uint32_t style = cursor.Read(1);
  TdxJPXQuantizationComponentParameters result;
  // The style byte packs two fields: 0x42 means 2 guard bits and style 2.
  result.FGuardBits = int(style >> 5);
  switch (style & 0x1F) {
    case 0:
      result.FStyle = qsNone;
      while (cursor.Left() > 0) result.FSteps.push_back({int(cursor.Read(1) >> 3), 0});
      break;
    case 1:
      result.FStyle = qsScalarDerived;
      result.FSteps.push_back(ReadStep(cursor));
      break;
    case 2:
      result.FStyle = qsScalarExpounded;
      while (cursor.Left() >= 2) result.FSteps.push_back(ReadStep(cursor));
      break;
    default:
      return std::nullopt;
  }
  // Guarantees at least one step in any returned value, which StepOf relies on when it takes the
  // first entry for the derived style.
  if (result.FSteps.empty()) JPXRaiseInvalidFormat();
  return result;
}

class TReader {
 public:
  TdxJPXCodestreamHeader FHeader;
  bool FSizeRead = false, FCodingStyleRead = false, FQuantizationRead = false;

  void ReadBoxes(TByteSpan data, int depth);
  void ReadCodestream(TByteSpan data);

 private:
  void ReadSize(TCursor& segment);
  void ReadCodingStyle(TCursor& segment);
  // False when the data ends before the tile-part's data starts.
  bool ReadTilePart(TCursor& stream, int64_t sotStart, TCursor& segment);
  // A marker segment's body after its length field; false at the data's end.
  static bool ReadSegment(TCursor& stream, TByteSpan& body);
};

// Walks sibling boxes at one nesting level. Depth 0 is the file itself; a JP2 header box recurses
// with its content only, so a child cannot read past its parent.
void TReader::ReadBoxes(TByteSpan data, int depth) {
  // Bounds the recursion, as header boxes nested in one another would otherwise use up the stack.
  if (depth > TdxImagingLimits::JPXMaxBoxNesting) JPXRaiseInvalidFormat();
  TCursor cursor(data);
  bool first = true;
  bool colorSeen = false;
  while (cursor.Left() > 0) {
    // After the last box, bytes too few for a box's header are no box
    // (Ghostscript ends its streams with a carriage return).
    if (depth == 0 && cursor.Left() < 8) break;
    int64_t lbox = cursor.Read(4);
    uint32_t tbox = cursor.Read(4);
    int64_t length;
    // A length of 0 means the box runs to the end of the enclosing data.
    if (lbox == 0) {
      length = cursor.Left();
    } else if (lbox == 1) {
      uint64_t extended = (uint64_t(cursor.Read(4)) << 32) | cursor.Read(4);
      // The extended length includes its own 16 header bytes. Comparing as unsigned before the
      // cast keeps a huge value from becoming negative.
      if (extended < 16 || extended - 16 > uint64_t(cursor.Left())) JPXRaiseInvalidFormat();
      length = int64_t(extended - 16);
    } else {
      if (lbox < 8) JPXRaiseInvalidFormat();
      // The length field counts the 8 header bytes, so 8 means an empty box.
      length = lbox - 8;
    }
    if (length > cursor.Left()) JPXRaiseInvalidFormat();
    TByteSpan content = cursor.Take(length);
    TCursor box(content);
    if (depth > 0 && first && tbox != kImageHeaderBox) return;  // the JP2 header ends there
    first = false;
    switch (tbox) {
      case kSignatureBox:
        if (length != 4 || box.Read(4) != 0x0D0A870A) JPXRaiseInvalidFormat();
        break;
      case kFileTypeBox:
        if (length < 12 || length % 4 != 0) JPXRaiseInvalidFormat();
        break;
      case kImageHeaderBox:
        // The length test runs first and the reads follow in order, because || evaluates left to
        // right. The values are only checked for zero; the dimensions kept come from the SIZ
        // segment.
        if (length != 14 || box.Read(4) == 0 || box.Read(4) == 0 || box.Read(2) == 0)
          JPXRaiseInvalidFormat();
        break;
      case kColorSpecificationBox: {
        if (length <= 2) JPXRaiseInvalidFormat();
        if (box.Read(1) == 1 && length != 7) JPXRaiseInvalidFormat();
        colorSeen = true;
        break;
      }
      case kJP2HeaderBox:
        ReadBoxes(content, depth + 1);
        break;
      case kContiguousCodeStreamBox:
        ReadCodestream(content);
        break;
      default:
        break;
    }
  }
  // A nested header must hold a colour specification; the top level has no such demand.
  if (depth > 0 && !colorSeen) JPXRaiseInvalidFormat();
}

// The length field counts its own two bytes, so 2 is an empty body. A bad or overlong length
// returns false instead of raising, which lets the callers stop and keep what they have.
bool TReader::ReadSegment(TCursor& stream, TByteSpan& body) {
  if (stream.Left() < 2) return false;
  int64_t length = stream.Read(2);
  if (length < 2 || length - 2 > stream.Left()) return false;
  body = stream.Take(length - 2);
  return true;
}

// Fills the grid and components, then allocates the lists that later segments write into. The
// 32-bit fields are held in 64 bits, so adding an offset to a tile side cannot overflow.
void TReader::ReadSize(TCursor& segment) {
  TdxJPXSize& size = FHeader.FSize;
  segment.Skip(2);  // Rsiz
  size.FGridWidth = segment.Read(4);
  size.FGridHeight = segment.Read(4);
  size.FGridHorizontalOffset = segment.Read(4);
  size.FGridVerticalOffset = segment.Read(4);
  size.FTileWidth = segment.Read(4);
  size.FTileHeight = segment.Read(4);
  size.FTileHorizontalOffset = segment.Read(4);
  size.FTileVerticalOffset = segment.Read(4);
  int64_t count = segment.Read(2);
  if (size.FGridWidth <= 0 || size.FGridHeight <= 0 || size.FTileWidth <= 0 ||
      size.FTileHeight <= 0 || count == 0 || count > TdxImagingLimits::JPXMaxComponents ||
      segment.Left() != 3 * count)
    JPXRaiseInvalidFormat();
  // The origins as the codestream bounds them: the image lies inside the
  // grid and the first tile covers the image's origin.
  if (size.FGridHorizontalOffset >= size.FGridWidth ||
      size.FGridVerticalOffset >= size.FGridHeight ||
      size.FTileHorizontalOffset > size.FGridHorizontalOffset ||
      size.FTileVerticalOffset > size.FGridVerticalOffset ||
      size.FTileHorizontalOffset + size.FTileWidth <= size.FGridHorizontalOffset ||
      size.FTileVerticalOffset + size.FTileHeight <= size.FGridVerticalOffset)
    JPXRaiseInvalidFormat();
  size.FComponents.resize(size_t(count));
  int64_t samples = 0;
  for (TdxJPXComponent& component : size.FComponents) {
    uint32_t ssiz = segment.Read(1);
    // The low seven bits store the depth minus one and the top bit the sign: 0x07 is 8 bits
    // unsigned, 0x87 is 8 bits signed.
    component.FBitsPerComponent = int(ssiz & 0x7F) + 1;
    component.FIsSigned = (ssiz & 0x80) != 0;
    component.FHorizontalSeparation = int(segment.Read(1));
    component.FVerticalSeparation = int(segment.Read(1));
    // A separation of zero must be refused here, as it is the divisor in the next two statements.
    if (component.FBitsPerComponent > 38 || component.FHorizontalSeparation == 0 ||
        component.FVerticalSeparation == 0)
      JPXRaiseInvalidFormat();
    // Counts the multiples of the separation inside the image area. Grid width 17, offset 3 and
    // separation 2 give 9 - 2 = 7 samples, at 4, 6 and so on to 16.
    const int64_t width = CeilDiv(size.FGridWidth, component.FHorizontalSeparation) -
                          CeilDiv(size.FGridHorizontalOffset, component.FHorizontalSeparation);
    const int64_t height = CeilDiv(size.FGridHeight, component.FVerticalSeparation) -
                           CeilDiv(size.FGridVerticalOffset, component.FVerticalSeparation);
    // Each side first, so that the product cannot overflow.
    if (width > TdxImagingLimits::JPXMaxSamples || height > TdxImagingLimits::JPXMaxSamples ||
        width * height > TdxImagingLimits::JPXMaxSamples - samples)
      JPXRaiseInvalidFormat();
    // The running total makes the sample limit apply to all components together.
    samples += width * height;
  }
  // Tiles are counted from the tile origin, with a partial last one included: width 1000, origin 0
  // and tile width 256 give 4.
  FHeader.FNumXTiles = CeilDiv(size.FGridWidth - size.FTileHorizontalOffset, size.FTileWidth);
  FHeader.FNumYTiles = CeilDiv(size.FGridHeight - size.FTileVerticalOffset, size.FTileHeight);
  if (FHeader.FNumXTiles * FHeader.FNumYTiles > TdxImagingLimits::JPXMaxTiles)
    JPXRaiseInvalidFormat();
  FHeader.FCodingStyleComponents.assign(size_t(count), {});
  // An empty entry marks a component with no usable quantization yet; the final check in Read
  // refuses any left over.
  FHeader.FQuantizationParameters.assign(size_t(count), std::nullopt);
  FHeader.FTiles.assign(size_t(FHeader.TileCount()), {});
  FSizeRead = true;
}

void TReader::ReadCodingStyle(TCursor& segment) {
  // Ten bytes is the fixed part, without precinct sizes.
  if (segment.Left() < 10) JPXRaiseInvalidFormat();
  TdxJPXDefaultCodingStyle& style = FHeader.FDefaultCodingStyle;
  int scod = int(segment.Read(1));
  uint32_t order = segment.Read(1);
  // Only the resolution-major orders and LRCP are decoded.
  if (order > poResolutionPositionComponentLayer) JPXRaiseInvalidFormat();
  style.FStyle = scod;
  style.FProgressionOrder = TdxJPXProgressionOrder(order);
  style.FLayerCount = int(segment.Read(2));
  style.FMultipleTransformation = segment.Read(1) != 0;
  TdxJPXCodingStyleComponent component;
  component.FDecompositionLevelCount = int(segment.Read(1));
  // Stored as the exponent minus 2, so 4 means 64 samples. The limit of 12 on the sum below caps a
  // block at 4096 coefficients, and with a minimum of 2 each, either exponent at 10.
  component.FCodeBlockWidthExponent = int(segment.Read(1) & 0xF) + 2;
  component.FCodeBlockHeightExponent = int(segment.Read(1) & 0xF) + 2;
  component.FCodeBlockCodingStyle = int(segment.Read(1));
  component.FUseWaveletTransformation = segment.Read(1) == 1;
  if (style.FLayerCount == 0 ||
      component.FDecompositionLevelCount > TdxImagingLimits::JPXMaxDecompositionLevels ||
      component.FCodeBlockWidthExponent + component.FCodeBlockHeightExponent > 12)
    JPXRaiseInvalidFormat();
  // One entry per resolution, preset to exponents of 15, which stay in force when the bit tested
  // next is clear.
  component.FPrecinctSizes.assign(size_t(component.FDecompositionLevelCount) + 1, {});
  if (scod & 1) {
    for (size_t r = 0; r < component.FPrecinctSizes.size(); ++r) {
      uint32_t value = segment.Read(1);
      TdxJPXPrecinctSize& precinct = component.FPrecinctSizes[r];
      // Width is in the low half and height in the high half: 0x76 gives a width exponent of 6 and
      // a height exponent of 7.
      precinct.FWidthExponent = int(value & 0xF);
      precinct.FHeightExponent = int(value >> 4);
      // Only the lowest resolution may have precincts of one sample.
      if (r > 0 && (precinct.FWidthExponent == 0 || precinct.FHeightExponent == 0))
        JPXRaiseInvalidFormat();
    }
  }
  for (TdxJPXCodingStyleComponent& each : FHeader.FCodingStyleComponents) each = component;
  FCodingStyleRead = true;
}

// Expects the stream just after the SOT segment, and sotStart at that marker's first byte, because
// Psot counts from there. On success the stream stands after the tile-part's data, ready for the
// next marker.
bool TReader::ReadTilePart(TCursor& stream, int64_t sotStart, TCursor& segment) {
  if (segment.Left() < 8) JPXRaiseInvalidFormat();
  int64_t tileIndex = segment.Read(2);
  int64_t psot = segment.Read(4);
  if (!FSizeRead || tileIndex >= FHeader.TileCount()) JPXRaiseInvalidFormat();
  std::vector<TdxJPXTilePart>& tile = FHeader.FTiles[size_t(tileIndex)];
  // The tile-part header, up to SOD.
  while (true) {
    if (stream.Left() < 2) return false;  // the data ends in the tile-part header
    if (stream.Read(1) != 0xFF) JPXRaiseInvalidFormat();
    int code = int(stream.Read(1));
    // SOD has no length field, so the loop must leave before ReadSegment takes packet data for a
    // length.
    if (code == kSOD) break;
    TByteSpan body;
    if (!ReadSegment(stream, body)) return false;
    TCursor marker(body);
    if (code == kCOD) {
      ReadCodingStyle(marker);
    } else if (code == kQCD) {
      auto parameters = ReadQuantization(marker);
      for (auto& each : FHeader.FQuantizationParameters) each = parameters;
      FQuantizationRead = true;
    } else if (code == kQCC) {
      TdxJPXTilePart part;
      // The component index takes one byte below 257 components and two from there on.
      part.FComponentIndex = int(marker.Read(FHeader.ComponentCount() < 257 ? 1 : 2));
      if (part.FComponentIndex >= FHeader.ComponentCount()) JPXRaiseInvalidFormat();
      part.FQuantization = ReadQuantization(marker);
      // Overrides are appended before this tile-part's packet body, so list order tells which data
      // follows them.
      tile.push_back(std::move(part));
    }
  }
  // Psot 0: the last tile-part, running to the end of the codestream (a
  // closing EOC excluded); a Psot beyond the data is a truncated file.
  int64_t length =
      psot == 0 ? stream.Left() : std::min(sotStart + psot - stream.Position(), stream.Left());
  // Negative when Psot is shorter than the tile-part header already read.
  if (length < 0) JPXRaiseInvalidFormat();
  TByteSpan body = stream.Take(length);
  if (psot == 0 && body.size() >= 2 && body[body.size() - 2] == 0xFF &&
      body[body.size() - 1] == kEOC)
    body = body.first(body.size() - 2);
  TdxJPXTilePart part;
  // Copies the bytes, so the header stays valid after the input is gone.
  part.FStream.assign(body.begin(), body.end());
  tile.push_back(std::move(part));
  return true;
}

void TReader::ReadCodestream(TByteSpan data) {
  TCursor stream(data);
  int markerIndex = 0;
  while (stream.Left() >= 2) {
    int64_t start = stream.Position();
    if (stream.Read(1) != 0xFF) break;
    int code = int(stream.Read(1));
    // SOC first, SIZ second.
    if ((markerIndex == 0 && code != kSOC) || (markerIndex == 1 && code != kSIZ))
      JPXRaiseInvalidFormat();
    ++markerIndex;
    // SOC and EOC carry no segment and must be handled before ReadSegment.
    if (code == kSOC) continue;
    if (code == kEOC) break;
    TByteSpan body;
    if (!ReadSegment(stream, body)) break;  // the data ends inside the marker
    TCursor segment(body);
    switch (code) {
      case kSIZ:
        // A second SIZ would reset the lists already filled, tiles included.
        if (FSizeRead) JPXRaiseInvalidFormat();
        ReadSize(segment);
        break;
      case kCOD:
        ReadCodingStyle(segment);
        break;
      case kQCD: {
        auto parameters = ReadQuantization(segment);
        for (auto& each : FHeader.FQuantizationParameters) each = parameters;
        FQuantizationRead = true;
        break;
      }
      case kQCC: {
        if (segment.Left() < 2) JPXRaiseInvalidFormat();
        int64_t index = segment.Read(FHeader.ComponentCount() < 257 ? 1 : 2);
        if (index >= FHeader.ComponentCount()) JPXRaiseInvalidFormat();
        FHeader.FQuantizationParameters[size_t(index)] = ReadQuantization(segment);
        break;
      }
      case kSOT:
        if (!ReadTilePart(stream, start, segment)) return;
        break;
      default:
        break;  // COC, POC, RGN, comments and pointer markers are not used
    }
  }
}

}  // namespace

// The derived style stores one step and lowers its exponent by one per level below the deepest:
// exponent 10 with 5 levels at nb 3 gives 8. The other styles look the index up, so a segment with
// too few steps fails here, not while it is read.
TdxJPXQuantizationComponentParameters::TStep TdxJPXQuantizationComponentParameters::StepOf(
    int index, int nb, int levels) const {
  if (FStyle == qsScalarDerived) {
    TStep step = FSteps[0];
    step.Exponent -= levels - nb;
    return step;
  }
  if (index < 0 || size_t(index) >= FSteps.size()) JPXRaiseInvalidFormat();
  return FSteps[size_t(index)];
}

TdxJPXCodestreamHeader TdxJPXCodestreamReader::Read(TByteSpan data) {
  TReader reader;
  // A bare codestream starts with 0xFF. Empty input also goes this way, reads nothing and fails
  // the check below.
  if (data.empty() || data[0] == 0xFF)
    reader.ReadCodestream(data);
  else
    reader.ReadBoxes(data, 0);
  if (!reader.FSizeRead || !reader.FCodingStyleRead || !reader.FQuantizationRead)
    JPXRaiseInvalidFormat();
  for (const auto& parameters : reader.FHeader.FQuantizationParameters)
    if (!parameters) JPXRaiseInvalidFormat();
  // Gray, colour and colour with more: two components have no reading.
  if (reader.FHeader.ComponentCount() == 2) JPXRaiseInvalidFormat();
  // The explicit move matters: returning a member of a local would otherwise copy all the tile
  // data.
  return std::move(reader.FHeader);
}

namespace {

// Division by 2^shift, rounded up; the shift must be from 0 to 62 for the step to fit.
int64_t CodestreamCeilShift(int64_t value, int shift) {
  const int64_t step = int64_t(1) << shift;
  return value >= 0 ? (value + step - 1) / step : -((-value) / step);
}

}  // namespace

// The component with the fewest levels decides: 5 and 3 levels give 3.
int TdxJPXCodestreamHeader::MaxReduction() const {
  if (FCodingStyleComponents.empty()) return 0;
  int most = FCodingStyleComponents.front().FDecompositionLevelCount;
  for (const TdxJPXCodingStyleComponent& style : FCodingStyleComponents)
    most = std::min(most, style.FDecompositionLevelCount);
  return std::max(most, 0);
}

// Both grid edges are rounded before subtracting, so the result can differ from halving the width.
// Grid width 18 and offset 3 at reduction 1 give 9 - 2 = 7, although half of 15 rounds up to 8.
int64_t TdxJPXCodestreamHeader::ReducedWidth(int reduction) const {
  return CodestreamCeilShift(FSize.FGridWidth, reduction) -
         CodestreamCeilShift(FSize.FGridHorizontalOffset, reduction);
}

// Can reach 0 for a thin image: grid height 6 and offset 5 at reduction 1 give 3 - 3.
int64_t TdxJPXCodestreamHeader::ReducedHeight(int reduction) const {
  return CodestreamCeilShift(FSize.FGridHeight, reduction) -
         CodestreamCeilShift(FSize.FGridVerticalOffset, reduction);
}
