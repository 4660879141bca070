/*
 * Turns PDF content into plain text that a test can compare with an expected string. One path is
 * static: content text is parsed into a command list, which is then either written back as PDF
 * bytes or described line by line, with nested lists indented under their group. The other path is
 * dynamic: the recording interpreter is called while commands run and adds one text entry to
 * FCalls for each drawing or state call it overrides. Both paths format their points and numbers
 * through the same helpers, so the same value reads alike in either text. Objects for a repository
 * can also be built from PDF syntax.
 */
#include "tests/pdf/content/content_test_support.h"

#include <sstream>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/xobject.h"

namespace ContentTest {

// There is no space after the comma, so a point stays one field in the space-separated lines built
// from it.
std::string Point(TdxPointF p) {
  return TdxPDFUtils::FormatPDFNumber(p.X) + "," + TdxPDFUtils::FormatPDFNumber(p.Y);
}

namespace {

std::string N(double value) {
  return TdxPDFUtils::FormatPDFNumber(value);
}

// Two digits per byte, high half first: the byte 0x4A gives b >> 4 = 4 and b & 15 = 10, so "4A".
// Unprintable bytes can therefore stand in a description without breaking its line.
std::string Hex(const TBytes& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string Numbers(const std::vector<double>& values) {
  std::string text = "[";
  // The separator goes before every value but the first, so an empty vector gives "[]".
  for (size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + N(values[i]);
  return text + "]";
}

// Appends to out depth first: a command's own line, then its nested list one level deeper at two
// spaces a level. A group gets no closing line, so its end shows only in the indentation falling
// back.
void DescribeList(const TdxPDFCommandList& list, int indent, std::string& out) {
  for (const auto& command : list) {
    out += std::string(static_cast<size_t>(indent) * 2, ' ') + Describe(*command) + "\n";
    if (TdxPDFCommandList* nested = command->GetCommandList())
      DescribeList(*nested, indent + 1, out);
  }
}

}  // namespace

TdxPDFCommandListPtr Parse(std::string_view content, TdxPDFResources* resources,
                           TdxPDFCustomRepository* repository) {
  auto list = MakeRef<TdxPDFCommandList>();
  // Read takes the repository before the resources, the reverse of this function's own parameters.
  // Both may be null here, as they are by default.
  TdxPDFContentReader::Read(*list, ToBytes(content), repository, resources);
  return list;
}

// Reads from offset 0 with a new parser for each call, so no parser position carries over from one
// object to the next.
RefPtr<TdxPDFBase> ParseObject(std::string_view text, TdxPDFCustomRepository* repository) {
  auto parser = MakeRef<TdxPDFStructureParser>(repository);
  return parser->ReadObject(ToBytes(text), 0);
}

// The text must yield an object, since the result is used without a null check.
void AddObject(TdxPDFCustomRepository& repository, int32_t number, std::string_view text) {
  RefPtr<TdxPDFBase> object = ParseObject(text, &repository);
  object->SetNumber(number);
  // A stream and its dictionary are separate objects, each with its own number. Both get it, so
  // code that is handed only the dictionary still finds the number the stream is stored under.
  if (auto* stream = PDFCast<TdxPDFStream>(object.get())) stream->Dictionary()->SetNumber(number);
  repository.Add(number, object.get(), true);
}

std::string Serialize(const TdxPDFCommandList& list) {
  return BytesToString(list.ToByteArray(nullptr));
}

std::string Describe(const TdxPDFCommandList& list) {
  std::string out;
  DescribeList(list, 0, out);
  return out;
}

// Starts from the command's name and appends the fields of the first class that matches; a command
// that matches no branch is described by its name alone. The order of the branches matters:
// dynamic_cast also accepts derived classes, so a class must be tested before any base of it that
// is tested too, or the base's branch takes it and its extra fields are lost. Expected strings in
// tests depend on the order and form of the fields.
std::string Describe(const TdxPDFCustomCommand& command) {
  std::string text = command.GetName();
  auto add = [&](const std::string& field) { text += " " + field; };
  if (auto* c = dynamic_cast<const TdxPDFUnknownCommand*>(&command)) {
    // Replaces the starting text instead of adding to it, so that the operator found in the
    // content is shown behind the word "unknown".
    text = "unknown " + c->Name();
    for (const auto& operand : c->Operands()) {
      auto* stream = new TdxPDFMemoryStream();
      // Operands may be any kind of object, so each is written in PDF syntax by a writer of its
      // own and the bytes written become the field.
      TdxPDFWriter writer(stream, true);
      operand->Write(writer);
      add(BytesToString(stream->Data()));
    }
  } else if (auto* c = dynamic_cast<const TdxPDFSetTextFontCommand*>(&command)) {
    add(c->FontName());
    add(N(c->FontSize()));
    // Tells whether the command holds a font object, apart from the name it was given: a name that
    // led to no font still shows, followed by "no-font".
    add(c->Font() ? "font" : "no-font");
  } else if (auto* c = dynamic_cast<const TdxPDFSetCharacterSpacingCommand*>(&command)) {
    add(N(c->Spacing()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetTextHorizontalScalingCommand*>(&command)) {
    add(N(c->Value()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetTextLeadingCommand*>(&command)) {
    add(N(c->Value()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetTextRiseCommand*>(&command)) {
    add(N(c->Value()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetTextRenderingModeCommand*>(&command)) {
    add(std::to_string(c->Mode()));
  } else if (auto* c = dynamic_cast<const TdxPDFStartTextLineWithOffsetsCommand*>(&command)) {
    add(Point(c->Offset()));
  } else if (auto* c = dynamic_cast<const TdxPDFCustomMatrixCommand*>(&command)) {
    const auto& m = c->Matrix();
    add(Numbers({m.A(), m.B(), m.C(), m.D(), m.E(), m.F()}));
  } else if (auto* c = dynamic_cast<const TdxPDFShowTextOnNextLineWithSpacingCommand*>(&command)) {
    add(N(c->WordSpacing()));
    add(N(c->CharacterSpacing()));
    add(Hex(c->Text()));
  } else if (auto* c = dynamic_cast<const TdxPDFShowTextCommand*>(&command)) {
    add(Hex(c->Text()));
  } else if (auto* c = dynamic_cast<const TdxPDFShowTextWithGlyphPositioningCommand*>(&command)) {
    add(Hex(c->Text()));
    add(Numbers(c->Offsets()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetCacheDeviceCommand*>(&command)) {
    add(N(c->Width()));
    const TdxRectF& b = c->BoundingBox();
    // Lower left corner first, then upper right, which is the order of a PDF rectangle.
    add(Numbers({b.Left, b.Bottom, b.Right, b.Top}));
  } else if (auto* c = dynamic_cast<const TdxPDFSetCharWidthCommand*>(&command)) {
    add(N(c->Width()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetColorAdvancedCommand*>(&command)) {
    add(Numbers(c->Components()));
    // The name and the pattern are reported separately, so a named pattern missing from the color
    // shows as "pattern=P1 no-pattern".
    if (!c->PatternName().empty()) add("pattern=" + c->PatternName());
    add(c->Color().FPattern ? "with-pattern" : "no-pattern");
  } else if (auto* c = dynamic_cast<const TdxPDFSetColorCommand*>(&command)) {
    add(Numbers(c->Components()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetColorSpaceCommand*>(&command)) {
    add(c->Name());
    add(c->ColorSpace() ? "space=" + c->ColorSpace()->GetTypeName() : "no-space");
  } else if (auto* c = dynamic_cast<const TdxPDFSetLineWidthCommand*>(&command)) {
    add(N(c->LineWidth()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetLineCapStyleCommand*>(&command)) {
    add(std::to_string(c->Style()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetLineJoinStyleCommand*>(&command)) {
    add(std::to_string(c->Style()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetMiterLimitCommand*>(&command)) {
    add(N(c->Limit()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetLineStyleCommand*>(&command)) {
    // The dash pattern and its phase make one field pair, as in "[3 2] 0"; a command without a
    // line style gives "none".
    add(c->LineStyle() ? Numbers(c->LineStyle()->Pattern()) + " " + N(c->LineStyle()->Phase())
                       : "none");
  } else if (auto* c = dynamic_cast<const TdxPDFSetRenderingIntentCommand*>(&command)) {
    add(TdxPDFUtils::ConvertToStr(c->RenderingIntent()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetFlatnessToleranceCommand*>(&command)) {
    add(N(c->FlatnessTolerance()));
  } else if (auto* c = dynamic_cast<const TdxPDFSetGraphicsStateParametersCommand*>(&command)) {
    add(c->Name());
    add(c->GetGraphicsStateParameters() ? "parameters" : "no-parameters");
  } else if (auto* c = dynamic_cast<const TdxPDFAppendRectangleCommand*>(&command)) {
    add(Point(c->Point()));
    add(N(c->Size().Width) + "x" + N(c->Size().Height));
  } else if (auto* c = dynamic_cast<const TdxPDFCustomPathCommand*>(&command)) {
    add(Point(c->Point()));
  } else if (auto* c = dynamic_cast<const TdxPDFAppendBezierCurveCommand*>(&command)) {
    add(Point(c->P1()));
    add(Point(c->P2()));
    add(Point(c->P3()));
  } else if (auto* c = dynamic_cast<const TdxPDFCustomAppendBezierCurveCommand*>(&command)) {
    add(Point(c->P1()));
    add(Point(c->P2()));
  } else if (auto* c = dynamic_cast<const TdxPDFPaintImageCommand*>(&command)) {
    // The fields after the size carry labels because the mask and the color space are left out
    // when absent; without labels the remaining ones could be mistaken for each other.
    text = "inline-image";
    TdxPDFDocumentImage* image = c->Image();
    add(std::to_string(image->Width()) + "x" + std::to_string(image->Height()));
    add("bpc=" + std::to_string(image->BitsPerComponent()));
    if (image->ImageMask()) add("mask");
    if (!c->ColorSpaceName().empty()) add("cs=" + c->ColorSpaceName());
    add("filters=" + std::to_string(image->Filters().Count()));
    add("data=" + Hex(image->Data()));
  } else if (auto* c = dynamic_cast<const TdxPDFPaintXObjectCommand*>(&command)) {
    add(c->Name());
    add(c->XObject() ? "xobject" : "no-xobject");
  } else if (auto* c = dynamic_cast<const TdxPDFPaintShadingPatternCommand*>(&command)) {
    add(c->Name());
    add(c->GetShading() ? "shading" : "no-shading");
  } else if (auto* c = dynamic_cast<const TdxPDFMarkedContentCommand*>(&command)) {
    // The first begin operator stands for the group whichever form the content used. The
    // difference shows in what follows: "dictionary" when properties are held, "properties=" when
    // they were named.
    text = c->GetBeginOperators()[0];
    add(c->Tag());
    if (c->Properties()) add("dictionary");
    if (!c->PropertiesName().empty()) add("properties=" + c->PropertiesName());
  } else if (dynamic_cast<const TdxPDFCommandGroup*>(&command)) {
    // Tested last, so a group class with a branch above keeps its own description and any other
    // group reads as "BX". Its commands are not listed here; DescribeList adds them.
    text = "BX";
  }
  return text;
}

}  // namespace ContentTest

// One item per current path, separated by spaces: a closed rectangle that starts at 0,0 and has 3
// segments gives "rect(0,0+3,closed)". With no paths the result is empty, so a fill is then
// recorded as "fill " with its trailing space.
std::string TRecordingInterpreter::PathText() const {
  std::string text;
  for (const auto& path : Paths()) {
    text += text.empty() ? "" : " ";
    text += path->IsRectangular() ? "rect" : "path";
    text += "(" + ContentTest::Point(path->StartPoint());
    text += "+" + std::to_string(path->SegmentCount()) + (path->IsClosed() ? ",closed" : "") + ")";
  }
  return text;
}

void TRecordingInterpreter::FillPaths(bool nonzero) {
  // The shape is turned into text at once, so the entry stays as it was when the paths change
  // later.
  FCalls.push_back(std::string(nonzero ? "fill " : "fill-evenodd ") + PathText());
}

void TRecordingInterpreter::StrokePaths() {
  FCalls.push_back("stroke " + PathText());
}

void TRecordingInterpreter::IntersectClip() {
  FCalls.push_back(std::string("clip") +
                   (ClipUseNonZeroWindingRule().value_or(true) ? " " : "-evenodd ") + PathText());
}

void TRecordingInterpreter::DrawImage(TdxPDFDocumentImage* image) {
  FCalls.push_back("image " + std::to_string(image->Width()) + "x" +
                   std::to_string(image->Height()));
}

void TRecordingInterpreter::DrawShading(TdxPDFCustomShading*) {
  FCalls.push_back("shading");
}

void TRecordingInterpreter::DrawForm(TdxPDFXForm* form) {
  FCalls.push_back("form " + std::to_string(form->Number()));
  // The base class call sits between the two entries, so whatever it makes this interpreter record
  // appears inside "form N" and "end-form". If it throws, the closing entry is not added.
  TdxPDFCustomCommandInterpreter::DrawForm(form);
  FCalls.push_back("end-form");
}

void TRecordingInterpreter::DrawString(const TdxPDFStringData& data) {
  std::string text = "text ";
  // The bytes of each character code are copied unchanged, so the entry is readable only where the
  // codes are themselves printable characters.
  for (const auto& code : data.GetCharCodes()) text += std::string(code.begin(), code.end());
  // The position is the text matrix applied to the origin, so it is the start of the string before
  // the current transformation matrix is applied.
  text += " at " + ContentTest::Point(TextState().FTextMatrix.Transform({0, 0}));
  text += " advances";
  for (double advance : data.FAdvances) text += " " + TdxPDFUtils::FormatPDFNumber(advance);
  FCalls.push_back(text);
}

void TRecordingInterpreter::SaveGraphicsState() {
  FCalls.push_back("save");
  // The base class must still run here and in RestoreGraphicsState, since this override only
  // records; without it the log would show a save that never reached the interpreter's state.
  TdxPDFCustomCommandInterpreter::SaveGraphicsState();
}

void TRecordingInterpreter::RestoreGraphicsState() {
  FCalls.push_back("restore");
  TdxPDFCustomCommandInterpreter::RestoreGraphicsState();
}

void TRecordingInterpreter::ExecuteUnknownCommand(const std::string& name) {
  FCalls.push_back("unknown " + name);
}

// Gives the whole log as one string in call order, such as "save; fill rect(0,0+3,closed);
// restore"; an empty log gives an empty string.
std::string TRecordingInterpreter::Joined() const {
  std::string text;
  for (const std::string& call : FCalls) text += (text.empty() ? "" : "; ") + call;
  return text;
}
