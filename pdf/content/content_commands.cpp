/*
 * Gives the content stream commands their behaviour: how they take their operands, act on an
 * interpreter and are written back as PDF. A command is built from the operand stack, from ready
 * values or from packed words, looks up its named resource at that moment, and keeps the result in
 * its fields. Operands come off the stack last first, so constructors pop them in the reverse of
 * their order in the stream. Execute turns the fields into calls on the interpreter, which holds
 * the drawing state that commands share, so the order of those calls matters. Write generally puts
 * the operands out in stream order and then the operator, with resource names passed through the
 * writer context when there is one.
 */
#include "pdf/content/content_commands.h"

#include <algorithm>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/content/command_interpreter.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"

// Text

void TdxPDFBeginTextCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.BeginText();
}

void TdxPDFEndTextCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.EndText();
}

TdxPDFSetTextFontCommand::TdxPDFSetTextFontCommand(TdxPDFCommandOperandStack& operands,
                                                   TdxPDFResources* resources) {
  // The name stands before the size in the stream, so the size is popped first: "/F1 12 Tf" gives
  // 12, then F1. Without resources FFont stays empty, yet the name is kept so that Write can still
  // put the command out.
  FFontSize = operands.PopAsSingle();
  FFontName = operands.PopAsString();
  if (resources) FFont = resources->GetFont(FFontName);
}

TdxPDFSetTextFontCommand::TdxPDFSetTextFontCommand(TdxPDFCustomFont* font, TdxPDFResources*,
                                                   double fontSize, std::string fontName)
    : FFont(font), FFontSize(fontSize), FFontName(std::move(fontName)) {
  // The test is on the member because the parameter has been moved from. A command made from a
  // font without a name takes the font's base font name, so Write has something to put before the
  // size.
  if (FFontName.empty() && font) FFontName = font->BaseFont();
}

void TdxPDFSetTextFontCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // Without a font the size isn't passed on either, so the interpreter goes on with the font and
  // size it had.
  if (FFont) interpreter.SetTextFont(FFont.get(), FFontSize);
}

void TdxPDFSetTextFontCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                                     TdxPDFResources*) const {
  writer.WriteSpace();
  // With a context the name is the one the context gives for this font; without one the name held
  // by the command goes out unchanged.
  writer.WriteName(context ? context->GetFontName(FFontName) : FFontName);
  WriteNumberCommand(writer, static_cast<float>(FFontSize));
}

TdxPDFSetCharacterSpacingCommand::TdxPDFSetCharacterSpacingCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*)
    : FSpacing(operands.PopAsSingle()) {}

void TdxPDFSetCharacterSpacingCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetCharacterSpacing(FSpacing);
}

void TdxPDFSetCharacterSpacingCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                             TdxPDFResources*) const {
  WriteNumberCommand(writer, FSpacing);
}

void TdxPDFSetWordSpacingCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetWordSpacing(FSpacing);
}

void TdxPDFSetTextHorizontalScalingCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetTextHorizontalScaling(FValue);
}

void TdxPDFSetTextLeadingCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetTextLeading(FValue);
}

void TdxPDFSetTextRiseCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetTextRise(FValue);
}

void TdxPDFSetTextRenderingModeCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // A mode outside the enumeration must not be cast to it, so it acts as plain filling: 9 is drawn
  // as trmFill. The range test relies on the modes running without gaps from trmFill to trmClip.
  bool valid = FMode >= trmFill && FMode <= trmClip;
  interpreter.SetTextRenderingMode(valid ? static_cast<TdxPDFTextRenderingMode>(FMode) : trmFill);
}

void TdxPDFSetTextRenderingModeCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                              TdxPDFResources*) const {
  // Writes the number as it was read, not the one Execute falls back to, so a mode of 9 is still 9
  // after a round trip.
  WriteIntegerCommand(writer, FMode);
}

void TdxPDFStartTextLineCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.StartTextLine();
}

void TdxPDFStartTextLineCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                       TdxPDFResources*) const {
  WriteOperator(writer);
}

TdxPDFStartTextLineWithOffsetsCommand::TdxPDFStartTextLineWithOffsetsCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*) {
  // The stream gives x before y, so y comes off the stack first.
  FOffset.Y = operands.PopAsSingle();
  FOffset.X = operands.PopAsSingle();
}

// Reads the two-word form made by Pack: x in word 0 and y in word 1. The two must change together.
TdxPDFStartTextLineWithOffsetsCommand::TdxPDFStartTextLineWithOffsetsCommand(const uint32_t* words)
    : FOffset(PDFPackedWords::ToFloat(words[0]), PDFPackedWords::ToFloat(words[1])) {}

void TdxPDFStartTextLineWithOffsetsCommand::Pack(uint32_t* words) const {
  words[0] = PDFPackedWords::FromFloat(FOffset.X);
  words[1] = PDFPackedWords::FromFloat(FOffset.Y);
}

void TdxPDFStartTextLineWithOffsetsCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.StartTextLineWithOffsets(FOffset);
}

void TdxPDFStartTextLineWithOffsetsCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                                  TdxPDFResources*) const {
  WritePointCommand(writer, FOffset);
}

void TdxPDFStartTextLineWithOffsetsAndLeadingCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // The leading is the vertical offset with its sign turned: an offset of (0, -12) moves down by
  // 12 and sets a leading of 12, which later moves to the next line then use.
  interpreter.SetTextLeading(-FOffset.Y);
  interpreter.StartTextLineWithOffsets(FOffset);
}

TdxPDFCustomMatrixCommand::TdxPDFCustomMatrixCommand(TdxPDFCommandOperandStack& operands,
                                                     TdxPDFResources*) {
  // The pops are separate statements because C++ leaves the order in which function arguments are
  // evaluated open; written inside the Create call, they could land in the wrong elements. For "1
  // 0 0 1 50 20" f is 20, e is 50 and a, popped last, is 1.
  float f = operands.PopAsSingle();
  float e = operands.PopAsSingle();
  float d = operands.PopAsSingle();
  float c = operands.PopAsSingle();
  float b = operands.PopAsSingle();
  float a = operands.PopAsSingle();
  FMatrix = TdxPDFTransformationMatrix::Create(a, b, c, d, e, f);
}

TdxPDFCustomMatrixCommand::TdxPDFCustomMatrixCommand(const uint32_t* words) {
  // Word 0 tells whether there was a matrix at all. On 0 the other six words are ignored and
  // FMatrix stays as default constructed.
  if (words[0] == 0) return;
  FMatrix = TdxPDFTransformationMatrix::Create(
      PDFPackedWords::ToFloat(words[1]), PDFPackedWords::ToFloat(words[2]),
      PDFPackedWords::ToFloat(words[3]), PDFPackedWords::ToFloat(words[4]),
      PDFPackedWords::ToFloat(words[5]), PDFPackedWords::ToFloat(words[6]));
}

void TdxPDFCustomMatrixCommand::Pack(uint32_t* words) const {
  // The packed form takes seven words: this flag, then a to f in words 1 to 6. The flag keeps a
  // null matrix apart from one whose elements happen to be zero.
  words[0] = FMatrix.IsNull() ? 0 : 1;
  const float elements[6] = {FMatrix.A(), FMatrix.B(), FMatrix.C(),
                             FMatrix.D(), FMatrix.E(), FMatrix.F()};
  for (int i = 0; i < 6; ++i) words[i + 1] = PDFPackedWords::FromFloat(elements[i]);
}

void TdxPDFCustomMatrixCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                      TdxPDFResources*) const {
  // For a null matrix the operator goes out alone, without operands.
  if (!FMatrix.IsNull()) FMatrix.Write(writer);
  WriteOperator(writer);
}

void TdxPDFSetTextMatrixCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetTextMatrix(FMatrix);
}

void TdxPDFShowTextCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // The null stands for the absence of position adjustments;
  // TdxPDFShowTextWithGlyphPositioningCommand passes its offsets in that place.
  interpreter.ShowText(FText, nullptr);
}

void TdxPDFShowTextCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                  TdxPDFResources*) const {
  writer.WriteSpace();
  // The text is character codes, not readable characters, and may hold bytes that a literal string
  // would have to escape. In hexadecimal no byte needs that: the bytes of "AB" become <4142>.
  writer.WriteHexadecimalString(FText);
  WriteOperator(writer);
}

void TdxPDFShowTextOnNextLine::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // The move to the next line has to come before the text, or the text would be shown on the
  // current line.
  interpreter.StartTextLine();
  interpreter.ShowText(FText, nullptr);
}

TdxPDFShowTextOnNextLineWithSpacingCommand::TdxPDFShowTextOnNextLineWithSpacingCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*) {
  // The stream order is word spacing, character spacing, string, so the string is popped first and
  // the word spacing last.
  FText = operands.PopAsBytes();
  FCharacterSpacing = operands.PopAsSingle();
  FWordSpacing = operands.PopAsSingle();
}

void TdxPDFShowTextOnNextLineWithSpacingCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // Both spacings are set before the text is shown so that they already apply to it. They are
  // interpreter state, not arguments of ShowText, and this command does not put the former values
  // back afterwards.
  interpreter.SetWordSpacing(FWordSpacing);
  interpreter.SetCharacterSpacing(FCharacterSpacing);
  interpreter.StartTextLine();
  interpreter.ShowText(FText, nullptr);
}

void TdxPDFShowTextOnNextLineWithSpacingCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                                       TdxPDFResources*) const {
  // The operands go out in stream order, the reverse of the pops in the constructor.
  WriteUnclamped(writer, FWordSpacing);
  WriteUnclamped(writer, FCharacterSpacing);
  writer.WriteSpace();
  writer.WriteHexadecimalString(FText);
  WriteOperator(writer);
}

// Flattens the operand array into FText, the bytes of its strings run together, and FOffsets,
// which holds one adjustment before each byte and one more after the last. For [(AB) -120 (C) 50]
// the text is ABC and the offsets are 0, 0, -120, 50. Both branches must give this same layout,
// since Execute and Write don't know which one ran.
TdxPDFShowTextWithGlyphPositioningCommand::TdxPDFShowTextWithGlyphPositioningCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*) {
  // A number adds to the adjustment of the next non-empty string; an empty
  // string leaves it pending; the last pending adjustment trails the text.
  // Sized once: the command is kept with the page.
  if (const TdxPDFValueArray* values = operands.TopValueArray()) {
    // Bytes holds the characters of the array's strings together, so its size bounds the text; the
    // extra offset is the trailing one.
    FText.reserve(values->Bytes.size());
    FOffsets.reserve(values->Bytes.size() + 1);
    double pending = 0;
    for (const TdxPDFValueArray::TElement& element : values->Elements) {
      if (!element.IsString) {
        // Adjacent numbers are summed: "-100 -20" before a string gives a single adjustment of
        // -120.
        pending += element.IsReal ? element.Real : static_cast<double>(element.Integer);
      } else if (element.Length > 0) {
        // An element holds no bytes of its own, just the offset and length of its part of the
        // shared Bytes.
        auto bytes = values->Bytes.begin() + static_cast<std::ptrdiff_t>(element.Offset);
        FText.insert(FText.end(), bytes, bytes + static_cast<std::ptrdiff_t>(element.Length));
        FOffsets.push_back(pending);
        // The adjustment belongs to the first byte of the string, so the rest get zeros. The
        // length is known to be above zero here; for an empty string the unsigned subtraction
        // would wrap round to a huge count.
        FOffsets.insert(FOffsets.end(), element.Length - 1, 0.0);
        pending = 0;
      }
    }
    // Pushed even when it is zero, so that the offsets number one more than the bytes of the text.
    FOffsets.push_back(pending);
    // The operand was only looked at until now. It is removed after the loop because values points
    // to it, and it must be removed so that it isn't left for a later command.
    operands.Pop();
    return;
  }
  // The general form, an array of objects, for operands that were not gathered as plain values.
  // Without an array the text and the offsets both stay empty.
  RefPtr<TdxPDFArray> array = operands.PopAsArray();
  if (!array) return;
  // A first pass adds up the string lengths, so that the two vectors can be reserved at the right
  // size before the second pass fills them.
  size_t length = 0;
  for (const auto& element : array->ElementList())
    if (element->ObjectType() == otString)
      length += static_cast<TdxPDFString*>(element.get())->Value().size();
  FText.reserve(length);
  FOffsets.reserve(length + 1);
  double pending = 0;
  for (const auto& element : array->ElementList()) {
    TdxPDFBaseType kind = element->ObjectType();
    if (kind == otInteger || kind == otDouble) {
      pending += static_cast<TdxPDFNumericObject*>(element.get())->AsDouble();
    } else if (kind == otString) {
      const std::string& bytes = static_cast<TdxPDFString*>(element.get())->Value();
      // Skipping an empty string leaves pending as it is, so the adjustment reaches the next
      // string that has bytes. It also keeps the size below from being taken down from zero.
      if (bytes.empty()) continue;
      FText.insert(FText.end(), bytes.begin(), bytes.end());
      FOffsets.push_back(pending);
      FOffsets.insert(FOffsets.end(), bytes.size() - 1, 0.0);
      pending = 0;
    }
  }
  FOffsets.push_back(pending);
}

void TdxPDFShowTextWithGlyphPositioningCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.ShowText(FText, &FOffsets);
}

void TdxPDFShowTextWithGlyphPositioningCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                                      TdxPDFResources*) const {
  // The offsets may be empty when there was no array operand, so an index past their end reads as
  // zero.
  auto offsetAt = [this](size_t index) { return index < FOffsets.size() ? FOffsets[index] : 0.0; };
  // Rebuilds an array from the flat form: a new string starts wherever an offset is not zero. Text
  // ABC with offsets 0, 0, -120, 50 comes out as <4142>, -120, <43>, 50. Strings that had no
  // adjustment between them are joined, which shows the same text.
  writer.WriteString(" [");
  size_t count = FText.size();
  size_t i = 0;
  while (i < count) {
    if (offsetAt(i) != 0) writer.WriteDouble(static_cast<float>(offsetAt(i)));
    // The run takes the byte at i whatever its offset, since that offset has just been written;
    // starting at i itself would stop at once and the loop would not advance.
    size_t end = i + 1;
    while (end < count && offsetAt(end) == 0) ++end;
    writer.WriteHexadecimalString(TBytes(FText.begin() + static_cast<std::ptrdiff_t>(i),
                                         FText.begin() + static_cast<std::ptrdiff_t>(end)));
    i = end;
  }
  // After the loop i equals the number of bytes, so this is the trailing adjustment. It is written
  // when it isn't zero, as it still moves the position for the text that follows.
  if (i < FOffsets.size() && FOffsets[i] != 0) writer.WriteDouble(static_cast<float>(FOffsets[i]));
  writer.WriteString("]");
  WriteOperator(writer);
}

// Type 3 glyph metrics

TdxPDFSetCharWidthCommand::TdxPDFSetCharWidthCommand(TdxPDFCommandOperandStack& operands,
                                                     TdxPDFResources*) {
  ReadWidth(operands);
}

void TdxPDFSetCharWidthCommand::ReadWidth(TdxPDFCommandOperandStack& operands) {
  // The top operand is the vertical displacement, which is dropped; the horizontal one below it is
  // the width.
  operands.PopAsSingle();
  FWidth = operands.PopAsSingle();
}

void TdxPDFSetCharWidthCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                      TdxPDFResources*) const {
  WriteNumber(writer, FWidth);
  // The vertical displacement is not stored, so a zero stands in its place to keep the operand
  // count the operator expects.
  WriteInteger(writer, 0);
  WriteOperator(writer);
}

TdxPDFSetCacheDeviceCommand::TdxPDFSetCacheDeviceCommand(TdxPDFCommandOperandStack& operands,
                                                         TdxPDFResources*) {
  // The box lies above the two displacements on the stack, so it has to be popped before
  // ReadWidth. For "500 0 10 -20 480 700" the top is 700, the right 480, the bottom -20 and the
  // left 10; then 0 is dropped and the width is 500.
  FBoundingBox.Top = operands.PopAsSingle();
  FBoundingBox.Right = operands.PopAsSingle();
  FBoundingBox.Bottom = operands.PopAsSingle();
  FBoundingBox.Left = operands.PopAsSingle();
  ReadWidth(operands);
}

void TdxPDFSetCacheDeviceCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                        TdxPDFResources*) const {
  WriteNumber(writer, FWidth);
  WriteInteger(writer, 0);
  // Lower left corner first, then the upper right one, which is the stream order.
  for (float value : {FBoundingBox.Left, FBoundingBox.Bottom, FBoundingBox.Right, FBoundingBox.Top})
    WriteNumber(writer, value);
  WriteOperator(writer);
}

// Colour

TdxPDFSetColorCommand::TdxPDFSetColorCommand(TdxPDFCommandOperandStack& operands,
                                             TdxPDFResources*) {
  // The colour is made from FComponents, so the components have to be read first.
  ReadComponents(operands);
  FColor = TdxPDFColor::Create(FComponents);
}

// FColor is made from the member, as the parameter has been moved from. Members are initialised in
// the order the class declares them, so FComponents must stay declared before FColor.
TdxPDFSetColorCommand::TdxPDFSetColorCommand(std::vector<double> components)
    : FComponents(std::move(components)), FColor(TdxPDFColor::Create(FComponents)) {}

void TdxPDFSetColorCommand::ReadComponents(TdxPDFCommandOperandStack& operands) {
  // The number of components isn't fixed by the operator but by the colour space in use, so
  // whatever is left on the stack is taken. The size is set before the first pop, because Count
  // would no longer give the full number afterwards.
  FComponents.assign(static_cast<size_t>(operands.Count()), 0.0);
  // Fills from the back, since the last component is on top: for "0.1 0.2 0.3" index 2 gets 0.3
  // first. The index is unsigned, so it is tested and then lowered; a test for i >= 0 would never
  // fail.
  for (size_t i = FComponents.size(); i-- > 0;) FComponents[i] = operands.PopAsSingle();
}

void TdxPDFSetColorCommand::WriteOperands(TdxPDFWriter& writer) const {
  for (double component : FComponents) WriteUnclamped(writer, component);
}

void TdxPDFSetColorCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                  TdxPDFResources*) const {
  WriteOperands(writer);
  WriteOperator(writer);
}

TdxPDFSetColorAdvancedCommand::TdxPDFSetColorAdvancedCommand(TdxPDFCommandOperandStack& operands,
                                                             TdxPDFResources* resources) {
  // The pattern name, when there is one, is the last operand. It has to go before ReadComponents,
  // which takes everything left as numbers. An empty name means a plain colour.
  FPatternName = operands.TryPopLastName();
  ReadComponents(operands);
  // Without a name or without resources the pattern is null and the colour rests on the
  // components. The name is kept in either case, so Write can put it out even when no pattern was
  // found.
  TdxPDFCustomPattern* pattern =
      !FPatternName.empty() && resources ? resources->GetPattern(FPatternName) : nullptr;
  FColor = TdxPDFColor::Create(pattern, FComponents);
}

void TdxPDFSetColorAdvancedCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                                          TdxPDFResources*) const {
  WriteOperands(writer);
  // The name follows the components, as in "0.5 0.2 /P1" for a pattern that takes its colour from
  // the operands.
  if (!FPatternName.empty()) {
    writer.WriteSpace();
    writer.WriteName(context ? context->GetPatternName(FPatternName) : FPatternName);
  }
  WriteOperator(writer);
}

void TdxPDFSetColorAdvancedForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetStrokingColor(FColor);
}

void TdxPDFSetColorAdvancedForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetNonStrokingColor(FColor);
}

void TdxPDFSetColorForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetStrokingColor(FColor);
}

void TdxPDFSetColorForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetNonStrokingColor(FColor);
}

namespace {

// The device families get a new colour space at each execution; the
// interpreter keeps its own reference.
template <class TColorSpace>
void SetStrokingDeviceColor(IdxPDFCommandInterpreter& interpreter, const TdxPDFColor& color) {
  RefPtr<TColorSpace> colorSpace = TdxPDFObject::Create<TColorSpace>(nullptr);
  // The space goes before the colour: in PDF, choosing a colour space also resets the colour to
  // the initial one of that space, so the other order would lose the colour just set.
  interpreter.SetStrokingColorSpace(colorSpace.get());
  interpreter.SetStrokingColor(color);
}

template <class TColorSpace>
void SetNonStrokingDeviceColor(IdxPDFCommandInterpreter& interpreter, const TdxPDFColor& color) {
  RefPtr<TColorSpace> colorSpace = TdxPDFObject::Create<TColorSpace>(nullptr);
  // The same order as for stroking, space and then colour, on the separate state used for filling.
  interpreter.SetNonStrokingColorSpace(colorSpace.get());
  interpreter.SetNonStrokingColor(color);
}

}  // namespace

void TdxPDFSetRGBColorSpaceForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetStrokingDeviceColor<TdxPDFRGBDeviceColorSpace>(interpreter, FColor);
}

void TdxPDFSetRGBColorSpaceForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetNonStrokingDeviceColor<TdxPDFRGBDeviceColorSpace>(interpreter, FColor);
}

void TdxPDFSetCMYKColorSpaceForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetStrokingDeviceColor<TdxPDFCMYKDeviceColorSpace>(interpreter, FColor);
}

void TdxPDFSetCMYKColorSpaceForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetNonStrokingDeviceColor<TdxPDFCMYKDeviceColorSpace>(interpreter, FColor);
}

TdxPDFSetGrayColorSpaceCommand::TdxPDFSetGrayColorSpaceCommand(TdxPDFCommandOperandStack& operands,
                                                               TdxPDFResources*) {
  // The value is held between black at 0 and white at 1, so 1.5 becomes 1.
  FGray = std::clamp<double>(operands.PopAsSingle(), 0.0, 1.0);
  // The component list is kept in step with FGray, as the colour is made from it.
  FComponents = {FGray};
  FColor = TdxPDFColor::Create(FComponents);
}

void TdxPDFSetGrayColorSpaceCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                           TdxPDFResources*) const {
  // Writes the clamped value, so a level of 1.5 in the stream goes out as 1.
  WriteNumberCommand(writer, static_cast<float>(FGray));
}

void TdxPDFSetGrayColorSpaceForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetStrokingDeviceColor<TdxPDFGrayDeviceColorSpace>(interpreter, FColor);
}

void TdxPDFSetGrayColorSpaceForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  SetNonStrokingDeviceColor<TdxPDFGrayDeviceColorSpace>(interpreter, FColor);
}

TdxPDFSetColorSpaceCommand::TdxPDFSetColorSpaceCommand(TdxPDFCommandOperandStack& operands,
                                                       TdxPDFResources* resources)
    : TdxPDFCustomNamedCommand(operands, resources) {
  // The name may be that of a resource or of a colour space family. With resources the lookup is
  // left to them; without them a family name is what can still be resolved.
  if (resources)
    FColorSpace = resources->GetColorSpace(FName);
  else
    FColorSpace = TdxPDFRepositoryObjects::CreateFamilyColorSpace(FName, nullptr);
}

std::string TdxPDFSetColorSpaceCommand::GetResourceName(IdxPDFWriterContext* context,
                                                        const std::string& name) const {
  // Without a context there is nothing to map the name with, so it is returned as it stands.
  return context ? context->GetColorSpaceName(name) : name;
}

void TdxPDFSetColorSpaceForStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetStrokingColorSpace(FColorSpace.get());
}

void TdxPDFSetColorSpaceForNonStrokingOperationsCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetNonStrokingColorSpace(FColorSpace.get());
}

// Graphics state

void TdxPDFSaveGraphicsStateCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SaveGraphicsState();
}

void TdxPDFRestoreGraphicsStateCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.RestoreGraphicsState();
}

void TdxPDFModifyTransformationMatrixCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.TransformByCurrentMatrix(FMatrix);
}

void TdxPDFSetLineWidthCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetLineWidth(FLineWidth);
}

void TdxPDFSetLineWidthCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                      TdxPDFResources*) const {
  WriteNumberCommand(writer, FLineWidth);
}

bool TdxPDFSetLineWidthCommand::CompareState(const TdxPDFCustomCommand& other) const {
  // The cast is unchecked, so the caller must pass a command of this same class. The widths are
  // compared exactly, without a tolerance.
  return static_cast<const TdxPDFSetLineWidthCommand&>(other).FLineWidth == FLineWidth;
}

void TdxPDFSetLineCapStyleCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // A style outside the enumeration falls back to butt caps: 5 is drawn as lcsButt. The test
  // relies on the styles running without gaps from lcsButt to lcsProjectingSquare.
  bool valid = FStyle >= lcsButt && FStyle <= lcsProjectingSquare;
  interpreter.SetLineCapStyle(valid ? static_cast<TdxPDFLineCapStyle>(FStyle) : lcsButt);
}

void TdxPDFSetLineCapStyleCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                         TdxPDFResources*) const {
  // Writes the style as read, even one that Execute replaces.
  WriteIntegerCommand(writer, FStyle);
}

void TdxPDFSetLineJoinStyleCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // As with the caps, a value outside the range must not reach the cast; it is drawn with miter
  // joins, while Write keeps the number that was read.
  bool valid = FStyle >= ljsMiter && FStyle <= ljsBevel;
  interpreter.SetLineJoinStyle(valid ? static_cast<TdxPDFLineJoinStyle>(FStyle) : ljsMiter);
}

void TdxPDFSetLineJoinStyleCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                          TdxPDFResources*) const {
  WriteIntegerCommand(writer, FStyle);
}

void TdxPDFSetMiterLimitCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetMiterLimit(FLimit);
}

void TdxPDFSetMiterLimitCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                       TdxPDFResources*) const {
  WriteNumberCommand(writer, FLimit);
}

TdxPDFSetLineStyleCommand::TdxPDFSetLineStyleCommand(TdxPDFCommandOperandStack& operands,
                                                     TdxPDFResources*) {
  // The dash array comes before the phase in the stream, as in "[3 2] 0 d", so the phase is popped
  // first.
  RefPtr<TdxPDFBase> phase = operands.PopAsObject();
  RefPtr<TdxPDFBase> pattern = operands.PopAsObject();
  // A missing operand passes as null and is left to TdxPDFLineStyle::Create. An operand of the
  // wrong type ends the construction, so no command comes of it.
  if (phase && !PDFCast<TdxPDFNumericObject>(phase.get())) throw EInvalidCast();
  if (pattern && !PDFCast<TdxPDFArray>(pattern.get())) throw EInvalidCast();
  FLineStyle = TdxPDFLineStyle::Create(pattern.get(), phase.get());
}

void TdxPDFSetLineStyleCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetLineStyle(FLineStyle.get());
}

void TdxPDFSetLineStyleCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                      TdxPDFResources*) const {
  // Without a line style there are no operands to give, so the operator is left out as well.
  if (!FLineStyle) return;
  writer.WriteString(" [");
  // The numbers go between the brackets and the phase after them; an empty pattern gives empty
  // brackets, which in PDF means a solid line.
  for (double value : FLineStyle->Pattern()) WriteNumber(writer, value);
  writer.WriteString("]");
  WriteNumber(writer, FLineStyle->Phase());
  WriteOperator(writer);
}

TdxPDFSetRenderingIntentCommand::TdxPDFSetRenderingIntentCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*)
    : FRenderingIntent(TdxPDFUtils::ConvertToRenderingIntent(operands.PopAsString())) {}

void TdxPDFSetRenderingIntentCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetRenderingIntent(FRenderingIntent);
}

void TdxPDFSetRenderingIntentCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                            TdxPDFResources*) const {
  writer.WriteSpace();
  // The name is made from the converted value, as the name that was read isn't kept.
  writer.WriteName(TdxPDFUtils::ConvertToStr(FRenderingIntent));
  WriteOperator(writer);
}

// Limits the tolerance to the range PDF defines, 0 to 100, on construction, so Execute and Write
// see the same value: 250 is both applied and written as 100.
TdxPDFSetFlatnessToleranceCommand::TdxPDFSetFlatnessToleranceCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources*)
    : FFlatnessTolerance(std::clamp(operands.PopAsSingle(), 0.0f, 100.0f)) {}

void TdxPDFSetFlatnessToleranceCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.SetFlatnessTolerance(FFlatnessTolerance);
}

void TdxPDFSetFlatnessToleranceCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                              TdxPDFResources*) const {
  WriteNumberCommand(writer, FFlatnessTolerance);
}

TdxPDFSetGraphicsStateParametersCommand::TdxPDFSetGraphicsStateParametersCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources* resources)
    : TdxPDFCustomNamedCommand(operands, resources) {
  // The base constructor has already taken the name from the operands, so FName is set here.
  // Without resources the command keeps its name but has no effect in Execute.
  if (resources) FParameters = resources->GetGraphicsStateParameters(FName);
}

// Made from the parameters directly, without a resource name.
TdxPDFSetGraphicsStateParametersCommand::TdxPDFSetGraphicsStateParametersCommand(
    TdxPDFGraphicsStateParameters* parameters)
    : FParameters(parameters) {}

void TdxPDFSetGraphicsStateParametersCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  if (FParameters) interpreter.SetGraphicsStateParameters(FParameters.get());
}

std::string TdxPDFSetGraphicsStateParametersCommand::GetResourceName(
    IdxPDFWriterContext* context, const std::string& name) const {
  return context ? context->GetGraphicsStateParametersName(name) : name;
}

bool TdxPDFSetGraphicsStateParametersCommand::CompareState(const TdxPDFCustomCommand& other) const {
  auto& command = static_cast<const TdxPDFSetGraphicsStateParametersCommand&>(other);
  // Parameters are missing on at least one side. The commands then match when both lack them and
  // carry the same name; one with parameters doesn't match one without.
  if (!FParameters || !command.FParameters)
    return !FParameters && !command.FParameters && FName == command.FName;
  // With parameters on both sides their contents decide and the names don't count, so two resource
  // names for equal parameters compare as the same state.
  return FParameters->Equals(command.FParameters.get());
}

// Path construction

TdxPDFCustomPathCommand::TdxPDFCustomPathCommand(TdxPDFCommandOperandStack& operands,
                                                 TdxPDFResources*) {
  // The point is given as x and then y, so y is popped first.
  FPoint.Y = operands.PopAsSingle();
  FPoint.X = operands.PopAsSingle();
}

TdxPDFCustomPathCommand::TdxPDFCustomPathCommand(const uint32_t* words)
    : FPoint(PDFPackedWords::ToFloat(words[0]), PDFPackedWords::ToFloat(words[1])) {}

// Puts x in word 0 and y in word 1. TdxPDFAppendRectangleCommand adds its size after these two
// words, so a change here shifts its layout too.
void TdxPDFCustomPathCommand::Pack(uint32_t* words) const {
  words[0] = PDFPackedWords::FromFloat(FPoint.X);
  words[1] = PDFPackedWords::FromFloat(FPoint.Y);
}

void TdxPDFCustomPathCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                    TdxPDFResources*) const {
  WritePointCommand(writer, FPoint);
}

void TdxPDFBeginPathCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.BeginPath(FPoint);
}

void TdxPDFAppendLineSegmentCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.AppendLineSegment(FPoint);
}

TdxPDFAppendRectangleCommand::TdxPDFAppendRectangleCommand(TdxPDFCommandOperandStack& operands,
                                                           TdxPDFResources*) {
  // Width and height come after the point in the stream and so lie on top. That is why the base
  // constructor that reads a point from the operands isn't used: it would take the size for the
  // point. For "10 20 100 50" the height is 50, the width 100 and the point (10, 20).
  FSize.Height = operands.PopAsSingle();
  FSize.Width = operands.PopAsSingle();
  FPoint.Y = operands.PopAsSingle();
  FPoint.X = operands.PopAsSingle();
}

TdxPDFAppendRectangleCommand::TdxPDFAppendRectangleCommand(double x, double y, double width,
                                                           double height)
    : TdxPDFCustomPathCommand(TdxPointF(static_cast<float>(x), static_cast<float>(y))) {
  FSize.Width = static_cast<float>(width);
  FSize.Height = static_cast<float>(height);
}

// Words 0 and 1 are read by the base as the point, words 2 and 3 here as the size, matching Pack.
TdxPDFAppendRectangleCommand::TdxPDFAppendRectangleCommand(const uint32_t* words)
    : TdxPDFCustomPathCommand(words) {
  FSize.Width = PDFPackedWords::ToFloat(words[2]);
  FSize.Height = PDFPackedWords::ToFloat(words[3]);
}

void TdxPDFAppendRectangleCommand::Pack(uint32_t* words) const {
  TdxPDFCustomPathCommand::Pack(words);
  words[2] = PDFPackedWords::FromFloat(FSize.Width);
  words[3] = PDFPackedWords::FromFloat(FSize.Height);
}

void TdxPDFAppendRectangleCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.AppendRectangle(FPoint.X, FPoint.Y, FSize.Width, FSize.Height);
}

void TdxPDFAppendRectangleCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                         TdxPDFResources*) const {
  // The corner goes before the size, the order in which the operands are read.
  WritePoint(writer, FPoint);
  WriteSize(writer, FSize);
  WriteOperator(writer);
}

TdxPDFCustomAppendBezierCurveCommand::TdxPDFCustomAppendBezierCurveCommand(const uint32_t* words)
    : FP1(PDFPackedWords::ToFloat(words[0]), PDFPackedWords::ToFloat(words[1])),
      FP2(PDFPackedWords::ToFloat(words[2]), PDFPackedWords::ToFloat(words[3])) {}

// Lays the points out one after the other: FP1 in words 0 and 1, FP2 in words 2 and 3. The
// constructor from words reads the same places.
void TdxPDFCustomAppendBezierCurveCommand::Pack(uint32_t* words) const {
  const TdxPointF points[2] = {FP1, FP2};
  for (int i = 0; i < 2; ++i) {
    words[2 * i] = PDFPackedWords::FromFloat(points[i].X);
    words[2 * i + 1] = PDFPackedWords::FromFloat(points[i].Y);
  }
}

// Takes the last four numbers left on the stack, FP2 before FP1. A curve with a third point has to
// pop that point before calling this.
void TdxPDFCustomAppendBezierCurveCommand::ReadPoints(TdxPDFCommandOperandStack& operands) {
  FP2.Y = operands.PopAsSingle();
  FP2.X = operands.PopAsSingle();
  FP1.Y = operands.PopAsSingle();
  FP1.X = operands.PopAsSingle();
}

void TdxPDFCustomAppendBezierCurveCommand::WritePoints(TdxPDFWriter& writer) const {
  WritePoint(writer, FP1);
  WritePoint(writer, FP2);
}

void TdxPDFCustomAppendBezierCurveCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                                 TdxPDFResources*) const {
  WritePoints(writer);
  WriteOperator(writer);
}

TdxPDFAppendBezierCurveCommand::TdxPDFAppendBezierCurveCommand(TdxPDFCommandOperandStack& operands,
                                                               TdxPDFResources*) {
  // FP3 is the end of the curve and stands last in the stream, so it is popped before the base
  // reads the two control points below it. For "1 2 3 4 5 6" FP3 is (5, 6), FP2 is (3, 4) and FP1
  // is (1, 2).
  FP3.Y = operands.PopAsSingle();
  FP3.X = operands.PopAsSingle();
  ReadPoints(operands);
}

TdxPDFAppendBezierCurveCommand::TdxPDFAppendBezierCurveCommand(const uint32_t* words)
    : TdxPDFCustomAppendBezierCurveCommand(words),
      FP3(PDFPackedWords::ToFloat(words[4]), PDFPackedWords::ToFloat(words[5])) {}

// The base fills words 0 to 3, so the third point goes to words 4 and 5 and the whole curve takes
// six words.
void TdxPDFAppendBezierCurveCommand::Pack(uint32_t* words) const {
  TdxPDFCustomAppendBezierCurveCommand::Pack(words);
  words[4] = PDFPackedWords::FromFloat(FP3.X);
  words[5] = PDFPackedWords::FromFloat(FP3.Y);
}

void TdxPDFAppendBezierCurveCommand::WritePoints(TdxPDFWriter& writer) const {
  // The base writes the two control points and the end point follows them, so the six numbers go
  // out in stream order.
  TdxPDFCustomAppendBezierCurveCommand::WritePoints(writer);
  WritePoint(writer, FP3);
}

void TdxPDFAppendBezierCurveCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.AppendBezierCurve(FP1, FP2, FP3);
}

void TdxPDFAppendBezierCurveWithPreviousControlPointCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // The first control point is the current point, which the interpreter knows and this command
  // doesn't. The operands are the second control point and the end.
  interpreter.AppendBezierCurveFromCurrentPoint(FP1, FP2);
}

void TdxPDFAppendBezierCurveWithNextControlPointCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // FP2 is passed twice because the end point is also the second control point: "10 0 20 10" gives
  // controls (10, 0) and (20, 10) and the end (20, 10).
  interpreter.AppendBezierCurve(FP1, FP2, FP2);
}

void TdxPDFClosePathCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.ClosePath();
}

// Path painting and clipping: each ends the path and applies a pending clip.

void TdxPDFStrokePathCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.StrokePaths();
  // The clip comes after the painting, because in PDF a clipping operator affects what is painted
  // after the current path, not the path itself. The painting commands below keep the same order.
  interpreter.ApplyPendingClip();
}

void TdxPDFCloseAndStrokePathCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // Closing comes first so that the stroke includes the segment back to the start of the subpath.
  interpreter.ClosePath();
  interpreter.StrokePaths();
  interpreter.ApplyPendingClip();
}

void TdxPDFFillPathUsingNonzeroWindingNumberRuleCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // True selects the nonzero winding rule and false the even-odd rule, in the other filling
  // commands as well.
  interpreter.FillPaths(true);
  interpreter.ApplyPendingClip();
}

void TdxPDFFillPathUsingEvenOddRuleCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.FillPaths(false);
  interpreter.ApplyPendingClip();
}

void TdxPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // The fill goes first so that the stroke lies on top of it; in the other order the fill would
  // cover the inner half of the line.
  interpreter.FillPaths(true);
  interpreter.StrokePaths();
  interpreter.ApplyPendingClip();
}

void TdxPDFFillAndStrokePathUsingEvenOddRuleCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.FillPaths(false);
  interpreter.StrokePaths();
  interpreter.ApplyPendingClip();
}

void TdxPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // The path has to be closed before it is painted, or the stroke would lack the closing segment;
  // then come fill, stroke and clip, as in the command that doesn't close.
  interpreter.ClosePath();
  interpreter.FillPaths(true);
  interpreter.StrokePaths();
  interpreter.ApplyPendingClip();
}

void TdxPDFCloseFillAndStrokePathUsingEvenOddRuleCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  interpreter.ClosePath();
  interpreter.FillPaths(false);
  interpreter.StrokePaths();
  interpreter.ApplyPendingClip();
}

void TdxPDFEndPathWithoutFillingAndStrokingCommand::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // Nothing is painted. This is how a path serves for clipping alone: a clipping command marks it,
  // and this one puts the clip into effect.
  interpreter.ApplyPendingClip();
}

template <class TSelf>
void TdxPDFCustomModifyClippingPathCommand<TSelf>::Execute(
    IdxPDFCommandInterpreter& interpreter) const {
  // Tells the interpreter the rule for the clip but doesn't apply it; that is left to
  // ApplyPendingClip in the command that ends the path.
  interpreter.ModifyClippingPath(UseNonzeroWindingRule());
}

// The template body stands in this source file, so the code for its two uses has to be made here.
// A further class built on the template needs a line of its own, or the program won't link.
template class TdxPDFCustomModifyClippingPathCommand<
    TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand>;
template class TdxPDFCustomModifyClippingPathCommand<
    TdxPDFModifyClippingPathUsingEvenOddRuleCommand>;

// XObjects and shadings

TdxPDFPaintXObjectCommand::TdxPDFPaintXObjectCommand(TdxPDFCommandOperandStack& operands,
                                                     TdxPDFResources* resources)
    : TdxPDFCustomNamedCommand(operands, resources), FResources(resources) {
  // The object is looked up once, while the command is built. FResources is kept as well, because
  // Execute passes it on when the object is a form.
  if (resources) FXObject = resources->GetXObject(FName);
}

// Made from an object already at hand, so there is no resource name.
TdxPDFPaintXObjectCommand::TdxPDFPaintXObjectCommand(TdxPDFXObject* xobject,
                                                     TdxPDFResources* resources)
    : FResources(resources), FXObject(xobject) {}

void TdxPDFPaintXObjectCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // A name that led to no object draws nothing, and the rest of the content goes on.
  if (!FXObject) return;
  if (TdxPDFXForm* form = FXObject->AsXForm()) {
    // Called for its effect, as the result isn't used: the form's commands are obtained before
    // DrawForm is asked to draw it, with the resources of the content that paints the form.
    TdxPDFContentReader::GetFormCommands(form, FResources);
    interpreter.DrawForm(form);
  } else if (auto* image = dynamic_cast<TdxPDFDocumentImage*>(FXObject.get())) {
    // An object that is neither a form nor an image falls through both tests and draws nothing.
    interpreter.DrawImage(image);
  }
}

TdxPDFXForm* TdxPDFPaintXObjectCommand::GetXForm() const {
  return FXObject ? FXObject->AsXForm() : nullptr;
}

std::string TdxPDFPaintXObjectCommand::GetResourceName(IdxPDFWriterContext* context,
                                                       const std::string& name) const {
  return context ? context->GetXObjectName(name) : name;
}

// An image that isn't found by name, such as one held in the stream itself; the base gets the
// image and no resources, and FColorSpaceName is kept for Write.
TdxPDFPaintImageCommand::TdxPDFPaintImageCommand(TdxPDFDocumentImage* image,
                                                 std::string colorSpaceName, bool dataEndSearched)
    : TdxPDFPaintXObjectCommand(image, nullptr),
      FColorSpaceName(std::move(colorSpaceName)),
      FDataEndSearched(dataEndSearched) {}

TdxPDFDocumentImage* TdxPDFPaintImageCommand::Image() const {
  // The unchecked cast rests on the constructor, which accepts no other kind of object than
  // TdxPDFDocumentImage. Code that put another object in FXObject would break it.
  return static_cast<TdxPDFDocumentImage*>(FXObject.get());
}

void TdxPDFPaintImageCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                    TdxPDFResources* resources) const {
  // The image writes itself in full here, so neither a resource name nor the operator is added,
  // unlike in the commands that refer to a resource.
  if (TdxPDFDocumentImage* image = Image())
    image->WriteInlineImage(writer, resources, FColorSpaceName);
}

TdxPDFPaintShadingPatternCommand::TdxPDFPaintShadingPatternCommand(
    TdxPDFCommandOperandStack& operands, TdxPDFResources* resources)
    : TdxPDFCustomNamedCommand(operands, resources) {
  // The shading is looked up while the command is built; if there are no resources, FShading stays
  // empty and Execute does nothing.
  if (resources) FShading = resources->GetShading(FName);
}

void TdxPDFPaintShadingPatternCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  if (FShading) interpreter.DrawShading(FShading.get());
}

std::string TdxPDFPaintShadingPatternCommand::GetResourceName(IdxPDFWriterContext* context,
                                                              const std::string& name) const {
  return context ? context->GetShadingName(name) : name;
}

// Groups

TdxPDFCommandGroup::TdxPDFCommandGroup() : FCommands(MakeRef<TdxPDFCommandList>()) {}

void TdxPDFCommandGroup::Execute(IdxPDFCommandInterpreter& interpreter) const {
  // The list is itself run as a command, so a group nested in it is executed the same way.
  interpreter.ExecuteCommand(FCommands.get());
}

void TdxPDFCommandGroup::WriteGroup(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                                    TdxPDFResources* resources) const {
  // The opening operators, the commands in their order and the closing operator are written from
  // one place, so a group goes out balanced. A nested group writes its own pair through the Write
  // of its command.
  for (const std::string& text : GetBeginOperators()) WriteString(writer, text);
  for (const auto& command : *FCommands) command->Write(writer, context, resources);
  WriteString(writer, GetEndOperator());
}

void TdxPDFCommandGroup::Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                               TdxPDFResources* resources) const {
  WriteGroup(writer, context, resources);
}

// The form with a tag alone: neither properties nor a name for them, which makes GetBeginOperators
// choose "BMC".
TdxPDFMarkedContentCommand::TdxPDFMarkedContentCommand(std::string tag) : FTag(std::move(tag)) {}

// The form whose properties stand in the content as a dictionary; there is no resource name to
// keep.
TdxPDFMarkedContentCommand::TdxPDFMarkedContentCommand(std::string tag,
                                                       const TdxPDFDictionary* properties)
    : FTag(std::move(tag)), FProperties(MakeRef<TdxPDFCustomProperties>(properties)) {}

TdxPDFMarkedContentCommand::TdxPDFMarkedContentCommand(std::string tag, TdxPDFResources* resources,
                                                       std::string propertiesName)
    : FTag(std::move(tag)), FPropertiesName(std::move(propertiesName)) {
  // The lookup uses the member, since the parameter has been moved from. The name stays even if
  // nothing is found, so the command is still written with two operands.
  if (resources) FProperties = resources->GetProperties(FPropertiesName);
}

TdxPDFMarkedContentCommand::~TdxPDFMarkedContentCommand() = default;

std::vector<std::string> TdxPDFMarkedContentCommand::GetBeginOperators() const {
  // The condition takes in both tests, as || binds tighter than the conditional operator. Either
  // properties or just their name makes it "BDC", which must agree with Write putting out a second
  // operand.
  return {FProperties || !FPropertiesName.empty() ? "BDC" : "BMC"};
}

void TdxPDFMarkedContentCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                                       TdxPDFResources* resources) const {
  // The tag always goes: "BDC" takes two operands and "BMC" one.
  writer.WriteSpace();
  // The operands are written before WriteGroup, because that begins with the operator and operands
  // come first in a content stream.
  writer.WriteName(FTag);
  writer.WriteSpace();
  // Properties that were found are written by themselves; otherwise the bare name goes out, and
  // with neither the tag stands alone for "BMC".
  if (FProperties)
    FProperties->Write(writer);
  else if (!FPropertiesName.empty())
    writer.WriteName(FPropertiesName);
  WriteGroup(writer, context, resources);
}

// Registration

void RegisterContentCommands(TdxPDFCommandFactory& factory) {
  // Gives the factory the class of each command listed. Marked content and inline images are
  // absent, since the parser builds those itself instead of finding them by operator. A new
  // command made from an operator needs its class added here to be registered with the rest.
  for (const TdxPDFCustomCommandClass* cls : {
           PDFCommandClassOf<TdxPDFBeginTextCommand>(),
           PDFCommandClassOf<TdxPDFEndTextCommand>(),
           PDFCommandClassOf<TdxPDFSetColorSpaceForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetColorSpaceForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetColorAdvancedForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetColorAdvancedForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetColorForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetColorForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetRGBColorSpaceForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetRGBColorSpaceForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetGrayColorSpaceForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetGrayColorSpaceForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetCMYKColorSpaceForStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetCMYKColorSpaceForNonStrokingOperationsCommand>(),
           PDFCommandClassOf<TdxPDFSetTextFontCommand>(),
           PDFCommandClassOf<TdxPDFSetTextHorizontalScalingCommand>(),
           PDFCommandClassOf<TdxPDFSetTextLeadingCommand>(),
           PDFCommandClassOf<TdxPDFSetTextMatrixCommand>(),
           PDFCommandClassOf<TdxPDFSetTextRenderingModeCommand>(),
           PDFCommandClassOf<TdxPDFSetTextRiseCommand>(),
           PDFCommandClassOf<TdxPDFShowTextCommand>(),
           PDFCommandClassOf<TdxPDFShowTextOnNextLine>(),
           PDFCommandClassOf<TdxPDFShowTextWithGlyphPositioningCommand>(),
           PDFCommandClassOf<TdxPDFPaintXObjectCommand>(),
           PDFCommandClassOf<TdxPDFSetCharacterSpacingCommand>(),
           PDFCommandClassOf<TdxPDFSetWordSpacingCommand>(),
           PDFCommandClassOf<TdxPDFAppendLineSegmentCommand>(),
           PDFCommandClassOf<TdxPDFSetLineCapStyleCommand>(),
           PDFCommandClassOf<TdxPDFSetLineStyleCommand>(),
           PDFCommandClassOf<TdxPDFSetLineWidthCommand>(),
           PDFCommandClassOf<TdxPDFSetLineJoinStyleCommand>(),
           PDFCommandClassOf<TdxPDFSetFlatnessToleranceCommand>(),
           PDFCommandClassOf<TdxPDFSetMiterLimitCommand>(),
           PDFCommandClassOf<TdxPDFSetRenderingIntentCommand>(),
           PDFCommandClassOf<TdxPDFStartTextLineCommand>(),
           PDFCommandClassOf<TdxPDFStartTextLineWithOffsetsCommand>(),
           PDFCommandClassOf<TdxPDFStartTextLineWithOffsetsAndLeadingCommand>(),
           PDFCommandClassOf<TdxPDFRestoreGraphicsStateCommand>(),
           PDFCommandClassOf<TdxPDFSaveGraphicsStateCommand>(),
           PDFCommandClassOf<TdxPDFModifyTransformationMatrixCommand>(),
           PDFCommandClassOf<TdxPDFEndPathWithoutFillingAndStrokingCommand>(),
           PDFCommandClassOf<TdxPDFCloseAndStrokePathCommand>(),
           PDFCommandClassOf<TdxPDFCloseFillAndStrokePathUsingEvenOddRuleCommand>(),
           PDFCommandClassOf<TdxPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand>(),
           PDFCommandClassOf<TdxPDFFillAndStrokePathUsingEvenOddRuleCommand>(),
           PDFCommandClassOf<TdxPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand>(),
           PDFCommandClassOf<TdxPDFFillPathUsingEvenOddRuleCommand>(),
           PDFCommandClassOf<TdxPDFFillPathUsingNonzeroWindingNumberRuleCommand>(),
           PDFCommandClassOf<TdxPDFStrokePathCommand>(),
           PDFCommandClassOf<TdxPDFBeginPathCommand>(),
           PDFCommandClassOf<TdxPDFClosePathCommand>(),
           PDFCommandClassOf<TdxPDFAppendRectangleCommand>(),
           PDFCommandClassOf<TdxPDFAppendBezierCurveCommand>(),
           PDFCommandClassOf<TdxPDFAppendBezierCurveWithNextControlPointCommand>(),
           PDFCommandClassOf<TdxPDFAppendBezierCurveWithPreviousControlPointCommand>(),
           PDFCommandClassOf<TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand>(),
           PDFCommandClassOf<TdxPDFModifyClippingPathUsingEvenOddRuleCommand>(),
           PDFCommandClassOf<TdxPDFSetGraphicsStateParametersCommand>(),
           PDFCommandClassOf<TdxPDFPaintShadingPatternCommand>(),
           PDFCommandClassOf<TdxPDFSetCharWidthCommand>(),
           PDFCommandClassOf<TdxPDFSetCacheDeviceCommand>(),
           PDFCommandClassOf<TdxPDFShowTextOnNextLineWithSpacingCommand>(),
           PDFCommandClassOf<TdxPDFUnknownCommand>(),
       })
    factory.RegisterCommand(cls);
}
