/*
 * Turns the operators of a PDF content stream into command objects that can be run against an
 * interpreter and written back as text. A registered operator is built from the operand stack and
 * the resources of its stream, while inline images and groups come from the parser. The
 * constructor fixes the operands, Execute is const and passes their effect to the interpreter, and
 * Write puts them out again with the operator. Commands made up of a few numbers can also pass
 * through Pack and the constructor from words, which have to agree on count and order. Operators
 * with the same operands share a base class, and the leaf classes supply the name and the Execute
 * that set them apart.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/content/command_factory.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/fonts/font_selection.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

// Declared only by name: the members below hold or return pointers to these types, and code that
// calls into them needs their own headers.
class TdxPDFCustomColorSpace;
class TdxPDFCustomFont;
class TdxPDFCustomProperties;
class TdxPDFCustomShading;
class TdxPDFDictionary;
class TdxPDFDocumentImage;
class TdxPDFGraphicsStateParameters;
class TdxPDFXObject;

// The content operators. Each pops the operands it takes (the last operand
// first): a missing operand or one of the wrong kind reads as 0, an empty
// text or nothing, and operands it does not take stay for the next operator.

// Commands of the classes that declare QV_PDF_PACKED_COMMAND are kept in a
// command list as their numbers (Pack) and built again from them (the
// constructor from words).

// Operators without operands.
template <class TSelf>
class TdxPDFSimpleCommand : public TdxPDFCustomCommand {
 public:
  // Without operands there is nothing to store: the class alone is enough to build the command
  // again, so Pack is not overridden here.
  static constexpr int PackedWordCount = 0;
  TdxPDFSimpleCommand() = default;
  // Neither argument is read, so operands left by earlier content stay on the stack: after 5 BT
  // the 5 is still there for the next operator.
  TdxPDFSimpleCommand(TdxPDFCommandOperandStack&, TdxPDFResources*) {}
  // Present because packed commands are built through this signature; with a count of 0 the
  // pointer has no words behind it and must not be read.
  explicit TdxPDFSimpleCommand(const uint32_t*) {}
  const TdxPDFPackedCommandClass* GetPackedClass() const override {
    // TSelf is the leaf class, so a packed command is built again with its own name and Execute
    // and not as a bare simple command.
    return PDFPackedClassOf<TSelf>();
  }
  // The constant is declared in the leaf class, after this base. That works because the body of a
  // template member is instantiated only once the leaf class is complete.
  std::string GetName() const override { return std::string(TSelf::OperatorName); }
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override {
    WriteOperator(writer);
  }
};

// Text

class TdxPDFBeginTextCommand : public TdxPDFSimpleCommand<TdxPDFBeginTextCommand> {
  // The members after this macro have to be public, since the base template reads OperatorName
  // from outside the class. Bases that start without the macro write public themselves.
  QV_PDF_COMMAND_KIND(TdxPDFBeginTextCommand)
  static constexpr std::string_view OperatorName = "BT";
  using TdxPDFSimpleCommand::TdxPDFSimpleCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// No group ties ET to its BT, as one does for BX and BDC: the two are separate commands, so
// whatever a text object opens and closes has to live in the interpreter.
class TdxPDFEndTextCommand : public TdxPDFSimpleCommand<TdxPDFEndTextCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFEndTextCommand)
  static constexpr std::string_view OperatorName = "ET";
  using TdxPDFSimpleCommand::TdxPDFSimpleCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Serves two kinds of callers: as a command it is run and written, and as a font selection it
// hands out the font together with the name it was chosen by. It is not packed, since a reference
// and a string do not fit into a fixed number of words.
class TdxPDFSetTextFontCommand : public TdxPDFCustomCommand, public IdxPDFFontSelection {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextFontCommand)
  static constexpr std::string_view OperatorName = "Tf";
  // In /F1 12 Tf the size 12 lies on top of the stack, so it is taken before the name F1.
  TdxPDFSetTextFontCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  // The font's base font name stands for the name when none is given.
  TdxPDFSetTextFontCommand(TdxPDFCustomFont* font, TdxPDFResources* resources, double fontSize,
                           std::string fontName = {});
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  // Lent from the reference the command holds, so the pointer is good as long as the command
  // lives; a caller that keeps the font longer needs a reference of its own.
  TdxPDFCustomFont* Font() const override { return FFont.get(); }
  double FontSize() const { return FFontSize; }
  const std::string& FontName() const override { return FFontName; }

 private:
  RefPtr<TdxPDFCustomFont> FFont;
  double FFontSize = 0;
  std::string FFontName;
};

// Its one single fits into one word. The class is also the base of Tw, which uses the same field
// for another setting, so a change to reading, packing or writing here changes both operators.
class TdxPDFSetCharacterSpacingCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetCharacterSpacingCommand)
  static constexpr std::string_view OperatorName = "Tc";
  // The second argument is the number of words. It has to change together with Pack and the
  // constructor from words, or the command that comes back is not the one that was stored.
  QV_PDF_PACKED_COMMAND(TdxPDFSetCharacterSpacingCommand, 1)
  TdxPDFSetCharacterSpacingCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  // Pass 0.0f and not a bare 0: the literal 0 converts equally well to the pointer of the
  // constructor from words, and the call would be ambiguous. The same goes for the double
  // constructor of the number commands and the width constructor of w.
  explicit TdxPDFSetCharacterSpacingCommand(float spacing) : FSpacing(spacing) {}
  explicit TdxPDFSetCharacterSpacingCommand(const uint32_t* words)
      : FSpacing(PDFPackedWords::ToFloat(words[0])) {}
  void Pack(uint32_t* words) const override { words[0] = PDFPackedWords::FromFloat(FSpacing); }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  float Spacing() const { return FSpacing; }

 protected:
  float FSpacing = 0;
};

// Differs from Tc only in kind, name and Execute. The packed declaration is repeated for this
// class so that a stored Tw comes back as Tw; with the inherited one it would be built as Tc and
// change the character spacing.
class TdxPDFSetWordSpacingCommand : public TdxPDFSetCharacterSpacingCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetWordSpacingCommand)
  static constexpr std::string_view OperatorName = "Tw";
  QV_PDF_PACKED_COMMAND(TdxPDFSetWordSpacingCommand, 1)
  using TdxPDFSetCharacterSpacingCommand::TdxPDFSetCharacterSpacingCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Tz, TL and Ts: one number.
template <class TSelf>
class TdxPDFNumberCommand : public TdxPDFCustomCommand {
 public:
  // Two words because the value is a double; Tc, w, M and i hold singles and need one. Nothing is
  // rounded on the way through a command list.
  static constexpr int PackedWordCount = 2;
  TdxPDFNumberCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FValue(operands.PopAsSingle()) {}
  explicit TdxPDFNumberCommand(double value) : FValue(value) {}
  explicit TdxPDFNumberCommand(const uint32_t* words) : FValue(PDFPackedWords::ToDouble(words)) {}
  const TdxPDFPackedCommandClass* GetPackedClass() const override {
    return PDFPackedClassOf<TSelf>();
  }
  void Pack(uint32_t* words) const override { PDFPackedWords::FromDouble(FValue, words); }
  std::string GetName() const override { return std::string(TSelf::OperatorName); }
  // The value is narrowed to a single only here. A command made with 0.1 keeps and packs the
  // double, and passes the nearest single, about 0.10000000149, on to be written.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override {
    WriteNumberCommand(writer, static_cast<float>(FValue));
  }
  double Value() const { return FValue; }

 protected:
  double FValue;
};

// Value() is the number as it stands in the content, so 50 Tz gives 50 and not 0.5. Any conversion
// from percent belongs in Execute, since Write puts out this same field.
class TdxPDFSetTextHorizontalScalingCommand
    : public TdxPDFNumberCommand<TdxPDFSetTextHorizontalScalingCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextHorizontalScalingCommand)
  static constexpr std::string_view OperatorName = "Tz";
  using TdxPDFNumberCommand::TdxPDFNumberCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// In PDF the leading is a setting that takes effect later, when T*, ' or " moves to the next line,
// so TL has to be run before those operators to count for them.
class TdxPDFSetTextLeadingCommand : public TdxPDFNumberCommand<TdxPDFSetTextLeadingCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextLeadingCommand)
  static constexpr std::string_view OperatorName = "TL";
  using TdxPDFNumberCommand::TdxPDFNumberCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetTextRiseCommand : public TdxPDFNumberCommand<TdxPDFSetTextRiseCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextRiseCommand)
  static constexpr std::string_view OperatorName = "Ts";
  using TdxPDFNumberCommand::TdxPDFNumberCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Keeps the integer that was read and not an enum, so a mode the interpreter does not know is not
// lost: 9 Tr is packed, built again and written with its 9.
class TdxPDFSetTextRenderingModeCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextRenderingModeCommand)
  static constexpr std::string_view OperatorName = "Tr";
  // Two words for an int64_t. The modes 0 to 7 would fit into one, but then a larger number could
  // not come back whole.
  QV_PDF_PACKED_COMMAND(TdxPDFSetTextRenderingModeCommand, 2)
  TdxPDFSetTextRenderingModeCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FMode(operands.PopAsInteger()) {}
  explicit TdxPDFSetTextRenderingModeCommand(const uint32_t* words)
      : FMode(PDFPackedWords::ToInteger(words)) {}
  void Pack(uint32_t* words) const override { PDFPackedWords::FromInteger(FMode, words); }
  std::string GetName() const override { return std::string(OperatorName); }
  // A mode outside 0 .. 7 is kept for writing and draws as fill.
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  int64_t Mode() const { return FMode; }

 private:
  int64_t FMode;
};

// Holds no data, yet spells out its constructors, name and packing instead of using the simple
// command template, because Td and TD derive from it and replace those parts with their own.
class TdxPDFStartTextLineCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFStartTextLineCommand)
  static constexpr std::string_view OperatorName = "T*";
  QV_PDF_PACKED_COMMAND(TdxPDFStartTextLineCommand, 0)
  TdxPDFStartTextLineCommand() = default;
  TdxPDFStartTextLineCommand(TdxPDFCommandOperandStack&, TdxPDFResources*) {}
  explicit TdxPDFStartTextLineCommand(const uint32_t*) {}
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
};

// Adds an offset to T*. The word count, Pack and the constructor from words all have to be
// replaced together, since the inherited ones store nothing and the offset would be lost in a
// command list.
class TdxPDFStartTextLineWithOffsetsCommand : public TdxPDFStartTextLineCommand {
  QV_PDF_COMMAND_KIND(TdxPDFStartTextLineWithOffsetsCommand)
  static constexpr std::string_view OperatorName = "Td";
  QV_PDF_PACKED_COMMAND(TdxPDFStartTextLineWithOffsetsCommand, 2)
  TdxPDFStartTextLineWithOffsetsCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  explicit TdxPDFStartTextLineWithOffsetsCommand(const uint32_t* words);
  void Pack(uint32_t* words) const override;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  TdxPointF Offset() const { return FOffset; }

 protected:
  // The first operand is x and the last is y. For 10 -12 Td the -12 is popped first and then the
  // 10, which gives x 10 and y -12.
  TdxPointF FOffset;
};

// Operands, packing and writing are those of Td; only the name and Execute are new. In PDF, 0 -14
// TD moves as Td does and also sets the leading to 14, so that a later T* repeats the step.
class TdxPDFStartTextLineWithOffsetsAndLeadingCommand
    : public TdxPDFStartTextLineWithOffsetsCommand {
  QV_PDF_COMMAND_KIND(TdxPDFStartTextLineWithOffsetsAndLeadingCommand)
  static constexpr std::string_view OperatorName = "TD";
  QV_PDF_PACKED_COMMAND(TdxPDFStartTextLineWithOffsetsAndLeadingCommand, 2)
  using TdxPDFStartTextLineWithOffsetsCommand::TdxPDFStartTextLineWithOffsetsCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// cm and Tm: six numbers a b c d e f.
class TdxPDFCustomMatrixCommand : public TdxPDFCustomCommand {
 public:
  // The operands come off the stack from f back to a: for 1 0 0 1 50 20 cm the 20 is taken first
  // as f, then 50 as e, and the leading 1 last as a.
  TdxPDFCustomMatrixCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  explicit TdxPDFCustomMatrixCommand(const TdxPDFTransformationMatrix& matrix) : FMatrix(matrix) {}
  TdxPDFCustomMatrixCommand(double a, double b, double c, double d, double e, double f)
      : FMatrix(TdxPDFTransformationMatrix::Create(a, b, c, d, e, f)) {}
  // Whether the matrix has a value, then its six elements.
  explicit TdxPDFCustomMatrixCommand(const uint32_t* words);
  // Fills seven words: the flag is needed because six numbers alone cannot say that the matrix has
  // no value. Each element gets a single 32-bit word, so digits beyond that may not survive
  // packing. The leaf classes have to declare the count as 7.
  void Pack(uint32_t* words) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }

 protected:
  TdxPDFTransformationMatrix FMatrix;
};

// Has the same operands and packing as cm but does not answer GetConcatenatedMatrix: in PDF, Tm
// replaces the text matrix and does not multiply into the current transformation.
class TdxPDFSetTextMatrixCommand : public TdxPDFCustomMatrixCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetTextMatrixCommand)
  static constexpr std::string_view OperatorName = "Tm";
  QV_PDF_PACKED_COMMAND(TdxPDFSetTextMatrixCommand, 7)
  using TdxPDFCustomMatrixCommand::TdxPDFCustomMatrixCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// The string stays as raw bytes. How many bytes make up a character depends on the font in force
// when the command runs, so the text cannot be split into characters here.
class TdxPDFShowTextCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFShowTextCommand)
  static constexpr std::string_view OperatorName = "Tj";
  TdxPDFShowTextCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FText(operands.PopAsBytes()) {}
  explicit TdxPDFShowTextCommand(TBytes text) : FText(std::move(text)) {}
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  // A space, the text as a hexadecimal string, the operator.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  const TBytes& Text() const { return FText; }

 protected:
  // For the operator ", whose own constructor takes the string together with two more operands.
  TdxPDFShowTextCommand() = default;
  TBytes FText;
};

// Its operand is that of Tj. The move to the next line has no operand either, so it depends on the
// leading in force when the command runs and not on anything stored here.
class TdxPDFShowTextOnNextLine : public TdxPDFShowTextCommand {
  QV_PDF_COMMAND_KIND(TdxPDFShowTextOnNextLine)
  static constexpr std::string_view OperatorName = "'";
  using TdxPDFShowTextCommand::TdxPDFShowTextCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// The operands stand as word spacing, character spacing, string. For 2 0.5 (Hi) " they are popped
// as Hi, 0.5 and 2, so CharacterSpacing() is 0.5 and WordSpacing() is 2. Write has to put the word
// spacing first again, or the two would change places on the next read.
class TdxPDFShowTextOnNextLineWithSpacingCommand : public TdxPDFShowTextCommand {
  QV_PDF_COMMAND_KIND(TdxPDFShowTextOnNextLineWithSpacingCommand)
  static constexpr std::string_view OperatorName = "\"";
  // Pops the string, then the character spacing, then the word spacing.
  TdxPDFShowTextOnNextLineWithSpacingCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  double CharacterSpacing() const { return FCharacterSpacing; }
  double WordSpacing() const { return FWordSpacing; }

 private:
  double FCharacterSpacing = 0;
  double FWordSpacing = 0;
};

// The array of strings and numbers is flattened into one text and one table of adjustments. [(AB)
// -120 (C)] TJ gives the bytes ABC and the offsets 0, 0, -120, 0: the -120 stands before the byte
// at index 2, and the last entry is for a number after the end of the text.
class TdxPDFShowTextWithGlyphPositioningCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFShowTextWithGlyphPositioningCommand)
  static constexpr std::string_view OperatorName = "TJ";
  TdxPDFShowTextWithGlyphPositioningCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  // Stores both as they come, so the caller has to keep the rule on their sizes: three bytes go
  // with four offsets, and an empty text still goes with one.
  TdxPDFShowTextWithGlyphPositioningCommand(TBytes text, std::vector<double> offsets)
      : FText(std::move(text)), FOffsets(std::move(offsets)) {}
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  const TBytes& Text() const { return FText; }
  // One per byte plus a trailing one: the adjustment before byte i.
  const std::vector<double>& Offsets() const { return FOffsets; }

 private:
  TBytes FText;
  // Indexed by byte and not by character: in a font with two-byte codes, character n begins at
  // offset 2n.
  std::vector<double> FOffsets;
};

// Type 3 glyph metrics; executing them does nothing.

class TdxPDFSetCharWidthCommand : public TdxPDFCustomCommand {
  // PDF gives d0 two operands, wx and wy, of which one width is kept here.
  QV_PDF_COMMAND_KIND(TdxPDFSetCharWidthCommand)
  static constexpr std::string_view OperatorName = "d0";
  TdxPDFSetCharWidthCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  std::string GetName() const override { return std::string(OperatorName); }
  // The metrics are data for whoever measures the glyph: they are read through Width(), or for d1
  // also through GetGlyphBoundingBox. d1 inherits this empty body.
  void Execute(IdxPDFCommandInterpreter&) const override {}
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  double Width() const { return FWidth; }

 protected:
  // For d1, whose box lies above its width on the stack. Starting from the operand constructor
  // would take the box numbers for the width; from this one d1 can pop the box first and then read
  // the width with ReadWidth.
  TdxPDFSetCharWidthCommand() = default;
  void ReadWidth(TdxPDFCommandOperandStack& operands);
  double FWidth = 0;
};

// In 750 0 10 -20 700 650 d1 the first pair belongs to the width, and the last four numbers are
// the corners 10, -20 and 700, 650 of the box. The 650 is on top and comes off first.
class TdxPDFSetCacheDeviceCommand : public TdxPDFSetCharWidthCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetCacheDeviceCommand)
  static constexpr std::string_view OperatorName = "d1";
  TdxPDFSetCacheDeviceCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  std::string GetName() const override { return std::string(OperatorName); }
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  const TdxRectF& BoundingBox() const { return FBoundingBox; }
  // Lets a caller ask for the glyph box without knowing the class of the command. The answer is
  // true whatever the box holds, even when its numbers are all 0, so the caller has to judge the
  // size itself.
  bool GetGlyphBoundingBox(TdxRectF& box) const override {
    box = FBoundingBox;
    return true;
  }

 private:
  TdxRectF FBoundingBox;
};

// Colour

class TdxPDFSetColorCommand : public TdxPDFCustomCommand {
 public:
  // Every operand on the stack as a number, the deepest first.
  TdxPDFSetColorCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  explicit TdxPDFSetColorCommand(std::vector<double> components);
  // The components unclamped, then the operator.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  const std::vector<double>& Components() const { return FComponents; }
  const TdxPDFColor& Color() const { return FColor; }

 protected:
  // For derived classes that have something else to pop before the row of numbers, or that take
  // one number in its place.
  TdxPDFSetColorCommand() = default;
  // Takes all that is on the stack, because the number of components depends on the colour space,
  // which the command does not know. Values come off in reverse and have to be turned round: 0.1
  // 0.2 0.3 sc is popped as 0.3, 0.2, 0.1 and kept as 0.1, 0.2, 0.3. Nothing is left for the next
  // operator.
  void ReadComponents(TdxPDFCommandOperandStack& operands);
  void WriteOperands(TdxPDFWriter& writer) const;

  // The numbers as they were read, which Write needs so that a value outside the usual range is
  // written back unchanged. FColor beside it is the form handed out by Color(), so a change to one
  // has to be made in the other.
  std::vector<double> FComponents;
  TdxPDFColor FColor;
};

// SCN and scn: components and, last, an optional pattern name.
class TdxPDFSetColorAdvancedCommand : public TdxPDFSetColorCommand {
 public:
  // The name is the top operand, so it has to be taken before the rest is read as numbers. 0.2 0.4
  // /P1 scn gives the pattern name P1 and the components 0.2 and 0.4; without a name on top,
  // PatternName() stays empty and the operands are all components.
  TdxPDFSetColorAdvancedCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  // Replaces the base's Write because the pattern name has to follow the components, where reading
  // looks for it.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  const std::string& PatternName() const { return FPatternName; }

 protected:
  std::string FPatternName;
};

// Stroking and filling are two classes and not one class with a flag: both read and write in the
// same way, and each Execute addresses its own colour. The pairs that follow, down to CS and cs,
// are built alike.
class TdxPDFSetColorAdvancedForStrokingOperationsCommand : public TdxPDFSetColorAdvancedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorAdvancedForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "SCN";
  using TdxPDFSetColorAdvancedCommand::TdxPDFSetColorAdvancedCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetColorAdvancedForNonStrokingOperationsCommand : public TdxPDFSetColorAdvancedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorAdvancedForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "scn";
  using TdxPDFSetColorAdvancedCommand::TdxPDFSetColorAdvancedCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// SC and sc take numbers alone and so derive straight from the component base. A name among their
// operands is not taken for a pattern but read as a number, which gives 0.
class TdxPDFSetColorForStrokingOperationsCommand : public TdxPDFSetColorCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "SC";
  using TdxPDFSetColorCommand::TdxPDFSetColorCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetColorForNonStrokingOperationsCommand : public TdxPDFSetColorCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "sc";
  using TdxPDFSetColorCommand::TdxPDFSetColorCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Adds named access to the first three components for RG and rg; reading and writing stay those of
// the colour base.
class TdxPDFSetRGBColorSpaceCustomCommand : public TdxPDFSetColorCommand {
 public:
  using TdxPDFSetColorCommand::TdxPDFSetColorCommand;
  float R() const { return Component(0); }
  float G() const { return Component(1); }
  float B() const { return Component(2); }

 private:
  // The check keeps a command with too few operands usable: 0.5 rg has one component, so R() is
  // 0.5 while G() and B() are 0. Without it they would index past the end of the vector.
  float Component(size_t index) const {
    return index < FComponents.size() ? static_cast<float>(FComponents[index]) : 0;
  }
};

class TdxPDFSetRGBColorSpaceForStrokingOperationsCommand
    : public TdxPDFSetRGBColorSpaceCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetRGBColorSpaceForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "RG";
  using TdxPDFSetRGBColorSpaceCustomCommand::TdxPDFSetRGBColorSpaceCustomCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetRGBColorSpaceForNonStrokingOperationsCommand
    : public TdxPDFSetRGBColorSpaceCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetRGBColorSpaceForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "rg";
  using TdxPDFSetRGBColorSpaceCustomCommand::TdxPDFSetRGBColorSpaceCustomCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// K and k have no accessors by name. Callers go through Components(), which holds fewer than four
// numbers when operands were missing, so its size has to be tested before indexing.
class TdxPDFSetCMYKColorSpaceForStrokingOperationsCommand : public TdxPDFSetColorCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetCMYKColorSpaceForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "K";
  using TdxPDFSetColorCommand::TdxPDFSetColorCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetCMYKColorSpaceForNonStrokingOperationsCommand : public TdxPDFSetColorCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetCMYKColorSpaceForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "k";
  using TdxPDFSetColorCommand::TdxPDFSetColorCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// G and g: one number clamped to 0 .. 1.
class TdxPDFSetGrayColorSpaceCommand : public TdxPDFSetColorCommand {
 public:
  // Takes one number where the colour base takes them all: for 7 0.5 g the gray is 0.5 and the 7
  // stays on the stack.
  TdxPDFSetGrayColorSpaceCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  double Gray() const { return FGray; }

 protected:
  // Already limited, so readers need no check of their own: 1.5 g gives 1 and -2 g gives 0.
  double FGray = 0;
};

class TdxPDFSetGrayColorSpaceForStrokingOperationsCommand : public TdxPDFSetGrayColorSpaceCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetGrayColorSpaceForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "G";
  using TdxPDFSetGrayColorSpaceCommand::TdxPDFSetGrayColorSpaceCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetGrayColorSpaceForNonStrokingOperationsCommand
    : public TdxPDFSetGrayColorSpaceCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetGrayColorSpaceForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "g";
  using TdxPDFSetGrayColorSpaceCommand::TdxPDFSetGrayColorSpaceCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Keeps the name from the content and, beside it, a reference to the colour space it stands for.
// Execute can then work from the object without going back to the resources.
class TdxPDFSetColorSpaceCommand : public TdxPDFCustomNamedCommand {
 public:
  TdxPDFSetColorSpaceCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  TdxPDFCustomColorSpace* ColorSpace() const { return FColorSpace.get(); }

 protected:
  // Supplies the name to be written. It is given the context because content may be written for
  // other resources than it was read with, where the old name need not lead to this colour space.
  std::string GetResourceName(IdxPDFWriterContext* context, const std::string& name) const override;

  RefPtr<TdxPDFCustomColorSpace> FColorSpace;
};

class TdxPDFSetColorSpaceForStrokingOperationsCommand : public TdxPDFSetColorSpaceCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorSpaceForStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "CS";
  using TdxPDFSetColorSpaceCommand::TdxPDFSetColorSpaceCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFSetColorSpaceForNonStrokingOperationsCommand : public TdxPDFSetColorSpaceCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetColorSpaceForNonStrokingOperationsCommand)
  static constexpr std::string_view OperatorName = "cs";
  using TdxPDFSetColorSpaceCommand::TdxPDFSetColorSpaceCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Graphics state

class TdxPDFSaveGraphicsStateCommand : public TdxPDFSimpleCommand<TdxPDFSaveGraphicsStateCommand> {
  // q and Q hold no state. Execute is const, so what q saves has to live in the interpreter, and
  // the same command can be run any number of times.
  QV_PDF_COMMAND_KIND(TdxPDFSaveGraphicsStateCommand)
  static constexpr std::string_view OperatorName = "q";
  using TdxPDFSimpleCommand::TdxPDFSimpleCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFRestoreGraphicsStateCommand
    : public TdxPDFSimpleCommand<TdxPDFRestoreGraphicsStateCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFRestoreGraphicsStateCommand)
  static constexpr std::string_view OperatorName = "Q";
  using TdxPDFSimpleCommand::TdxPDFSimpleCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Shares its data layout with Tm and takes it over from the matrix base, including the seven words
// when packed.
class TdxPDFModifyTransformationMatrixCommand : public TdxPDFCustomMatrixCommand {
  QV_PDF_COMMAND_KIND(TdxPDFModifyTransformationMatrixCommand)
  static constexpr std::string_view OperatorName = "cm";
  QV_PDF_PACKED_COMMAND(TdxPDFModifyTransformationMatrixCommand, 7)
  using TdxPDFCustomMatrixCommand::TdxPDFCustomMatrixCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  // Lets a caller see the matrix without running the command. The address is that of a member and
  // dies with this object. As cm can be stored packed, the object may have been built just for the
  // moment, so copy the matrix to keep it longer.
  const TdxPDFTransformationMatrix* GetConcatenatedMatrix() const override { return &Matrix(); }
};

class TdxPDFSetLineWidthCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetLineWidthCommand)
  static constexpr std::string_view OperatorName = "w";
  TdxPDFSetLineWidthCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FLineWidth(operands.PopAsSingle()) {}
  explicit TdxPDFSetLineWidthCommand(float width) : FLineWidth(width) {}
  QV_PDF_PACKED_COMMAND(TdxPDFSetLineWidthCommand, 1)
  explicit TdxPDFSetLineWidthCommand(const uint32_t* words)
      : FLineWidth(PDFPackedWords::ToFloat(words[0])) {}
  void Pack(uint32_t* words) const override { words[0] = PDFPackedWords::FromFloat(FLineWidth); }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  float LineWidth() const { return FLineWidth; }

 protected:
  // Of the commands declared here only w and gs override this; for the others the base class
  // decides what counts as equal.
  bool CompareState(const TdxPDFCustomCommand& other) const override;

 private:
  float FLineWidth;
};

// Like Tr and j it keeps the raw integer in two words. The fallback for an unknown number belongs
// in Execute and not in the constructor: replacing it while reading would change what Write puts
// out.
class TdxPDFSetLineCapStyleCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetLineCapStyleCommand)
  static constexpr std::string_view OperatorName = "J";
  TdxPDFSetLineCapStyleCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FStyle(operands.PopAsInteger()) {}
  QV_PDF_PACKED_COMMAND(TdxPDFSetLineCapStyleCommand, 2)
  explicit TdxPDFSetLineCapStyleCommand(const uint32_t* words)
      : FStyle(PDFPackedWords::ToInteger(words)) {}
  void Pack(uint32_t* words) const override { PDFPackedWords::FromInteger(FStyle, words); }
  std::string GetName() const override { return std::string(OperatorName); }
  // A style outside the three is kept for writing and draws as butt.
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  int64_t Style() const { return FStyle; }

 private:
  int64_t FStyle;
};

// Stored just as J is, but an unknown number falls back to another style, miter instead of butt,
// so the two operators cannot share one mapping without care.
class TdxPDFSetLineJoinStyleCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetLineJoinStyleCommand)
  static constexpr std::string_view OperatorName = "j";
  TdxPDFSetLineJoinStyleCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FStyle(operands.PopAsInteger()) {}
  QV_PDF_PACKED_COMMAND(TdxPDFSetLineJoinStyleCommand, 2)
  explicit TdxPDFSetLineJoinStyleCommand(const uint32_t* words)
      : FStyle(PDFPackedWords::ToInteger(words)) {}
  void Pack(uint32_t* words) const override { PDFPackedWords::FromInteger(FStyle, words); }
  std::string GetName() const override { return std::string(OperatorName); }
  // A style outside the three is kept for writing and draws as miter.
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  int64_t Style() const { return FStyle; }

 private:
  int64_t FStyle;
};

// The number is kept as read, with no range applied as i does, so a missing operand leaves a limit
// of 0.
class TdxPDFSetMiterLimitCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetMiterLimitCommand)
  static constexpr std::string_view OperatorName = "M";
  TdxPDFSetMiterLimitCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*)
      : FLimit(operands.PopAsSingle()) {}
  QV_PDF_PACKED_COMMAND(TdxPDFSetMiterLimitCommand, 1)
  explicit TdxPDFSetMiterLimitCommand(const uint32_t* words)
      : FLimit(PDFPackedWords::ToFloat(words[0])) {}
  void Pack(uint32_t* words) const override { words[0] = PDFPackedWords::FromFloat(FLimit); }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  float Limit() const { return FLimit; }

 private:
  float FLimit;
};

// Stricter than the other operators, which read a wrong operand as 0 or nothing: this constructor
// can throw. In [3 2] 0 d the phase 0 is on top and is taken before the pattern. Only operands
// that are present are tested, so a d with an empty stack does not throw for that reason.
class TdxPDFSetLineStyleCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetLineStyleCommand)
  static constexpr std::string_view OperatorName = "d";
  // A present phase must be a number and a present pattern an array of
  // numbers, else EInvalidCast (the parse of the stream ends there).
  TdxPDFSetLineStyleCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  TdxPDFLineStyle* LineStyle() const { return FLineStyle.get(); }

 private:
  RefPtr<TdxPDFLineStyle> FLineStyle;
};

// The name operand is turned into an enum value while reading and is not kept itself, unlike the
// raw numbers of Tr, J and j. Write therefore has only the enum value to make the name from.
class TdxPDFSetRenderingIntentCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetRenderingIntentCommand)
  static constexpr std::string_view OperatorName = "ri";
  TdxPDFSetRenderingIntentCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  TdxPDFRenderingIntent RenderingIntent() const { return FRenderingIntent; }

 private:
  TdxPDFRenderingIntent FRenderingIntent;
};

class TdxPDFSetFlatnessToleranceCommand : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetFlatnessToleranceCommand)
  static constexpr std::string_view OperatorName = "i";
  // Clamped to 0 .. 100.
  TdxPDFSetFlatnessToleranceCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  // The constructor from words takes the value without clamping it again. It relies on the operand
  // constructor having done so before Pack: 250 i is already 100 when it is stored.
  QV_PDF_PACKED_COMMAND(TdxPDFSetFlatnessToleranceCommand, 1)
  explicit TdxPDFSetFlatnessToleranceCommand(const uint32_t* words)
      : FFlatnessTolerance(PDFPackedWords::ToFloat(words[0])) {}
  void Pack(uint32_t* words) const override {
    words[0] = PDFPackedWords::FromFloat(FFlatnessTolerance);
  }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  float FlatnessTolerance() const { return FFlatnessTolerance; }

 private:
  float FFlatnessTolerance;
};

// Not packed, as it holds a reference and a name. Several settings can change at once through one
// parameter object, which is shared with whoever else holds it, so changing that object changes
// the effect of this command too.
class TdxPDFSetGraphicsStateParametersCommand : public TdxPDFCustomNamedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFSetGraphicsStateParametersCommand)
  static constexpr std::string_view OperatorName = "gs";
  TdxPDFSetGraphicsStateParametersCommand(TdxPDFCommandOperandStack& operands,
                                          TdxPDFResources* resources);
  // Made from an object and without a name, so a usable name has to be found through
  // GetResourceName when the command is written.
  explicit TdxPDFSetGraphicsStateParametersCommand(TdxPDFGraphicsStateParameters* parameters);
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  // Null when the command has no parameter object, in which case only the name is left; callers
  // have to test for it.
  TdxPDFGraphicsStateParameters* GetGraphicsStateParameters() const override {
    return FParameters.get();
  }

 protected:
  std::string GetResourceName(IdxPDFWriterContext* context, const std::string& name) const override;
  // Equal parameter objects; without any, equal names.
  bool CompareState(const TdxPDFCustomCommand& other) const override;

 private:
  RefPtr<TdxPDFGraphicsStateParameters> FParameters;
};

// Path construction

class TdxPDFCustomPathCommand : public TdxPDFCustomCommand {
 public:
  // The top operand is y: for 10 20 m the 20 is popped first and then the 10, which gives the
  // point 10, 20.
  TdxPDFCustomPathCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  explicit TdxPDFCustomPathCommand(TdxPointF point) : FPoint(point) {}
  // The point's x and y.
  explicit TdxPDFCustomPathCommand(const uint32_t* words);
  // Two words are enough for m and l. A derived class with more data has to override this together
  // with its word count and its constructor from words, as re does.
  void Pack(uint32_t* words) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  TdxPointF Point() const { return FPoint; }

 protected:
  // For re, whose width and height lie above the point on the stack; the operand constructor would
  // take them for y and x.
  TdxPDFCustomPathCommand() = default;
  TdxPointF FPoint;
};

class TdxPDFBeginPathCommand : public TdxPDFCustomPathCommand {
  QV_PDF_COMMAND_KIND(TdxPDFBeginPathCommand)
  static constexpr std::string_view OperatorName = "m";
  QV_PDF_PACKED_COMMAND(TdxPDFBeginPathCommand, 2)
  using TdxPDFCustomPathCommand::TdxPDFCustomPathCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

class TdxPDFAppendLineSegmentCommand : public TdxPDFCustomPathCommand {
  QV_PDF_COMMAND_KIND(TdxPDFAppendLineSegmentCommand)
  static constexpr std::string_view OperatorName = "l";
  QV_PDF_PACKED_COMMAND(TdxPDFAppendLineSegmentCommand, 2)
  using TdxPDFCustomPathCommand::TdxPDFCustomPathCommand;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// The inherited point is the corner and FSize the extent. 10 20 30 40 re pops 40 and 30 into the
// size, then 20 and 10 into the point. It is packed in the order of the operands, 10, 20, 30, 40,
// and not in the order they were popped.
class TdxPDFAppendRectangleCommand : public TdxPDFCustomPathCommand {
  QV_PDF_COMMAND_KIND(TdxPDFAppendRectangleCommand)
  static constexpr std::string_view OperatorName = "re";
  // Pops height, width, then y, x.
  TdxPDFAppendRectangleCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  TdxPDFAppendRectangleCommand(double x, double y, double width, double height);
  QV_PDF_PACKED_COMMAND(TdxPDFAppendRectangleCommand, 4)
  // x, y, width, height.
  explicit TdxPDFAppendRectangleCommand(const uint32_t* words);
  void Pack(uint32_t* words) const override;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  TdxSizeF Size() const { return FSize; }

 private:
  // PDF allows a negative width or height, so the stored point need not be the lower left corner
  // of the rectangle.
  TdxSizeF FSize;
};

// Holds the two points that c, v and y share, but what they mean depends on the leaf class. In c
// both are control points. In v FP1 is the second control point and FP2 the end, and in y FP1 is
// the first control point and FP2 the end. Code that sees only P1() and P2() has to know the
// operator as well.
class TdxPDFCustomAppendBezierCurveCommand : public TdxPDFCustomCommand {
 public:
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext*, TdxPDFResources*) const override;
  // FP1 and FP2, x then y.
  void Pack(uint32_t* words) const override;
  TdxPointF P1() const { return FP1; }
  TdxPointF P2() const { return FP2; }

 protected:
  TdxPDFCustomAppendBezierCurveCommand() = default;
  explicit TdxPDFCustomAppendBezierCurveCommand(const uint32_t* words);
  // Pops y and x of FP2, then of FP1.
  void ReadPoints(TdxPDFCommandOperandStack& operands);
  // The step that differs between the curves: c overrides it to add its third point, so the shared
  // Write need not be replaced.
  virtual void WritePoints(TdxPDFWriter& writer) const;

  TdxPointF FP1;
  TdxPointF FP2;
};

// In 1 2 3 4 5 6 c the end point lies on top. It has to be popped into FP3 before ReadPoints takes
// 3, 4 as FP2 and 1, 2 as FP1; in the other order the points would be mixed up.
class TdxPDFAppendBezierCurveCommand : public TdxPDFCustomAppendBezierCurveCommand {
  QV_PDF_COMMAND_KIND(TdxPDFAppendBezierCurveCommand)
  static constexpr std::string_view OperatorName = "c";
  TdxPDFAppendBezierCurveCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources*);
  QV_PDF_PACKED_COMMAND(TdxPDFAppendBezierCurveCommand, 6)
  explicit TdxPDFAppendBezierCurveCommand(const uint32_t* words);
  // Needs two words more than the base, for FP3. Without this override the end of the curve would
  // be lost in a command list.
  void Pack(uint32_t* words) const override;
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  TdxPointF P3() const { return FP3; }

 protected:
  void WritePoints(TdxPDFWriter& writer) const override;

 private:
  TdxPointF FP3;
};

// The first control point of v is the current point of the path. It is known only when the path is
// built, so it is not stored here and Execute has to rely on the interpreter for it.
class TdxPDFAppendBezierCurveWithPreviousControlPointCommand
    : public TdxPDFCustomAppendBezierCurveCommand {
  QV_PDF_COMMAND_KIND(TdxPDFAppendBezierCurveWithPreviousControlPointCommand)
  static constexpr std::string_view OperatorName = "v";
  QV_PDF_PACKED_COMMAND(TdxPDFAppendBezierCurveWithPreviousControlPointCommand, 4)
  explicit TdxPDFAppendBezierCurveWithPreviousControlPointCommand(const uint32_t* words)
      : TdxPDFCustomAppendBezierCurveCommand(words) {}
  TdxPDFAppendBezierCurveWithPreviousControlPointCommand(TdxPDFCommandOperandStack& operands,
                                                         TdxPDFResources*) {
    ReadPoints(operands);
  }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// The end point also serves as the second control point, so four numbers describe the curve: 1 2 5
// 6 y draws the same as 1 2 5 6 5 6 c.
class TdxPDFAppendBezierCurveWithNextControlPointCommand
    : public TdxPDFCustomAppendBezierCurveCommand {
  QV_PDF_COMMAND_KIND(TdxPDFAppendBezierCurveWithNextControlPointCommand)
  static constexpr std::string_view OperatorName = "y";
  QV_PDF_PACKED_COMMAND(TdxPDFAppendBezierCurveWithNextControlPointCommand, 4)
  explicit TdxPDFAppendBezierCurveWithNextControlPointCommand(const uint32_t* words)
      : TdxPDFCustomAppendBezierCurveCommand(words) {}
  TdxPDFAppendBezierCurveWithNextControlPointCommand(TdxPDFCommandOperandStack& operands,
                                                     TdxPDFResources*) {
    ReadPoints(operands);
  }
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Carries no point: the line goes back to the start of the current subpath, which is known only
// while the path is being built.
class TdxPDFClosePathCommand : public TdxPDFSimpleCommand<TdxPDFClosePathCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFClosePathCommand)
  static constexpr std::string_view OperatorName = "h";
  using TdxPDFSimpleCommand::TdxPDFSimpleCommand;
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Path painting and clipping

#define QV_PDF_PAINTING_COMMAND(TClass, Text)                           \
  class TClass : public TdxPDFSimpleCommand<TClass> {                   \
    QV_PDF_COMMAND_KIND(TClass)                                         \
    static constexpr std::string_view OperatorName = Text;              \
    using TdxPDFSimpleCommand::TdxPDFSimpleCommand;                     \
    void Execute(IdxPDFCommandInterpreter& interpreter) const override; \
  };

// Each line defines a complete simple command class, so no semicolon follows. The macro only
// declares Execute: a new painting operator needs a body for it and has to be registered as well.
QV_PDF_PAINTING_COMMAND(TdxPDFStrokePathCommand, "S")
QV_PDF_PAINTING_COMMAND(TdxPDFCloseAndStrokePathCommand, "s")
QV_PDF_PAINTING_COMMAND(TdxPDFFillPathUsingNonzeroWindingNumberRuleCommand, "f")
QV_PDF_PAINTING_COMMAND(TdxPDFFillPathUsingEvenOddRuleCommand, "f*")
QV_PDF_PAINTING_COMMAND(TdxPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand, "B")
QV_PDF_PAINTING_COMMAND(TdxPDFFillAndStrokePathUsingEvenOddRuleCommand, "B*")
QV_PDF_PAINTING_COMMAND(TdxPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand, "b")
QV_PDF_PAINTING_COMMAND(TdxPDFCloseFillAndStrokePathUsingEvenOddRuleCommand, "b*")
QV_PDF_PAINTING_COMMAND(TdxPDFEndPathWithoutFillingAndStrokingCommand, "n")
#undef QV_PDF_PAINTING_COMMAND

template <class TSelf>
class TdxPDFCustomModifyClippingPathCommand : public TdxPDFSimpleCommand<TSelf> {
 public:
  using TdxPDFSimpleCommand<TSelf>::TdxPDFSimpleCommand;
  // The answer false means the even-odd rule. W overrides it with true and W* relies on this
  // default, so changing the default would change how W* clips.
  virtual bool UseNonzeroWindingRule() const { return false; }
  // Declared without a body, so it has to be instantiated for each TSelf where it is defined;
  // another clipping operator would otherwise fail to link.
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
};

// Passes itself as TSelf, which gives it its own name and packed class although Execute is shared
// with W*.
class TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand
    : public TdxPDFCustomModifyClippingPathCommand<
          TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand)
  static constexpr std::string_view OperatorName = "W";
  using TdxPDFCustomModifyClippingPathCommand::TdxPDFCustomModifyClippingPathCommand;
  bool UseNonzeroWindingRule() const override { return true; }
};

class TdxPDFModifyClippingPathUsingEvenOddRuleCommand
    : public TdxPDFCustomModifyClippingPathCommand<
          TdxPDFModifyClippingPathUsingEvenOddRuleCommand> {
  QV_PDF_COMMAND_KIND(TdxPDFModifyClippingPathUsingEvenOddRuleCommand)
  static constexpr std::string_view OperatorName = "W*";
  using TdxPDFCustomModifyClippingPathCommand::TdxPDFCustomModifyClippingPathCommand;
};

// XObjects and shadings

class TdxPDFPaintXObjectCommand : public TdxPDFCustomNamedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFPaintXObjectCommand)
  static constexpr std::string_view OperatorName = "Do";
  // The resources are needed twice: to find the object by its name and, later, for a form that has
  // none of its own. They have to stay alive as long as the command can be run.
  TdxPDFPaintXObjectCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  std::string GetName() const override { return std::string(OperatorName); }
  // An image is drawn; a form is drawn with its commands, parsed on first use
  // with the resources this command was read with when it has none.
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  TdxPDFXForm* GetXForm() const override;
  TdxPDFXObject* XObject() const { return FXObject.get(); }
  // The resources the command was read with (a form without its own takes them).
  TdxPDFResources* Resources() const { return FResources; }

 protected:
  // For inline images, which arrive as an object and have no name to look up.
  TdxPDFPaintXObjectCommand(TdxPDFXObject* xobject, TdxPDFResources* resources);
  std::string GetResourceName(IdxPDFWriterContext* context, const std::string& name) const override;

  // Not held: the content's owner keeps its resources.
  TdxPDFResources* FResources = nullptr;
  // Held by a reference, in contrast to the resources: the object lives on with the command even
  // if the resources let go of it.
  RefPtr<TdxPDFXObject> FXObject;
};

// An inline image (BI ... ID ... EI), made by the parser.
class TdxPDFPaintImageCommand : public TdxPDFPaintXObjectCommand {
  // Declares no operator name and inherits GetName, so it answers "Do" like its base; tell the two
  // apart by kind and not by name. It has no constructor from operands, so it cannot be made the
  // way an operator is.
  QV_PDF_COMMAND_KIND(TdxPDFPaintImageCommand)
  TdxPDFPaintImageCommand(TdxPDFDocumentImage* image, std::string colorSpaceName,
                          bool dataEndSearched = false);
  // Replaces the inherited form because an inline image has no entry in the resources to refer to:
  // its description and data have to stand in the content itself.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  // There is no image field in this class: the image is the object held by the base, given back
  // under its own type.
  TdxPDFDocumentImage* Image() const;
  const std::string& ColorSpaceName() const { return FColorSpaceName; }
  // The data had no usable length and ended at an "EI" that what followed
  // confirmed; content written again may be read back with another extent.
  bool DataEndSearched() const { return FDataEndSearched; }

 private:
  std::string FColorSpaceName;
  bool FDataEndSearched;
};

class TdxPDFPaintShadingPatternCommand : public TdxPDFCustomNamedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFPaintShadingPatternCommand)
  static constexpr std::string_view OperatorName = "sh";
  TdxPDFPaintShadingPatternCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  std::string GetName() const override { return std::string(OperatorName); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  // Gives the shading to callers that do not know the class of the command. The pointer is lent
  // from FShading and lasts as long as the command does.
  TdxPDFCustomShading* GetShading() const override { return FShading.get(); }

 protected:
  std::string GetResourceName(IdxPDFWriterContext* context, const std::string& name) const override;

 private:
  RefPtr<TdxPDFCustomShading> FShading;
};

// Groups made by the parser

// A compatibility section (BX ... EX): its commands run as usual.
class TdxPDFCommandGroup : public TdxPDFCustomCommand {
  QV_PDF_COMMAND_KIND(TdxPDFCommandGroup)
  TdxPDFCommandGroup();
  // A label and not an operator, as a group is opened and closed by two different ones; use
  // GetBeginOperators and GetEndOperator for what stands in the content.
  std::string GetName() const override { return "Command Group"; }
  // The list is used without a test for null, so the constructor has to create it. An empty
  // section has a list with 0 commands, not a missing one.
  int GetCommandCount() const override { return FCommands->GetCommandCount(); }
  // No constructor takes a list, so the commands between the begin and end operators are added
  // through this pointer after the group is made.
  TdxPDFCommandList* GetCommandList() const override { return FCommands.get(); }
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  // The begin operators, each command, the end operator.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  // Virtual, like the end operator, so that a derived group can change its brackets without
  // repeating how its commands are written.
  virtual std::vector<std::string> GetBeginOperators() const { return {"BX"}; }
  virtual std::string GetEndOperator() const { return "EX"; }

 protected:
  // Kept apart from Write so that a marked-content sequence can put its tag and properties out
  // first and then use the common part. In a content stream operands precede their operator, so
  // that order matters.
  void WriteGroup(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                  TdxPDFResources* resources) const;

  TdxPDFCommandListPtr FCommands;
};

// A marked-content sequence (BMC or BDC ... EMC).
class TdxPDFMarkedContentCommand : public TdxPDFCommandGroup {
  // Comes in three forms. A tag alone, as in /Span BMC, leaves the properties unset; a dictionary
  // or a name, as in /OC /MC0 BDC, goes with BDC.
  QV_PDF_COMMAND_KIND(TdxPDFMarkedContentCommand)
  explicit TdxPDFMarkedContentCommand(std::string tag);
  // A copy of the property dictionary.
  TdxPDFMarkedContentCommand(std::string tag, const TdxPDFDictionary* properties);
  // Properties named by a resource name: the name is kept and written back.
  TdxPDFMarkedContentCommand(std::string tag, TdxPDFResources* resources,
                             std::string propertiesName);
  ~TdxPDFMarkedContentCommand() override;
  std::string GetName() const override { return "Marked Content"; }
  // Has to fit the operands that are written: BMC takes the tag alone and BDC takes the tag and
  // the properties, so the wrong one would leave an operand over or find one missing when the
  // content is read again.
  std::vector<std::string> GetBeginOperators() const override;
  std::string GetEndOperator() const override { return "EMC"; }
  // The tag, the properties (dictionary or name), then the group.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  const std::string& Tag() const { return FTag; }
  TdxPDFCustomProperties* Properties() const { return FProperties.get(); }
  const std::string& PropertiesName() const { return FPropertiesName; }

 private:
  std::string FTag;
  // Null for a sequence that has only a tag, so callers of Properties() have to test it.
  RefPtr<TdxPDFCustomProperties> FProperties;
  // Empty when the properties came as a dictionary or not at all. When it is set, Write uses the
  // name in place of the dictionary.
  std::string FPropertiesName;
};

// Registers the 62 operator classes and the catch-all, in their order.
void RegisterContentCommands(TdxPDFCommandFactory& factory);
