#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/base/objects/pdf_base.h"
#include "platform/geometry.h"

class IdxPDFCommandInterpreter;
class IdxPDFWriterContext;
class TdxPDFCommandList;
class TdxPDFCustomShading;
class TdxPDFGraphicsStateParameters;
class TdxPDFResources;
class TdxPDFWriter;
class TdxPDFXForm;
struct TdxPDFPackedCommandClass;
struct TdxPDFTransformationMatrix;

// One operator of a content stream with its operands already converted and
// its resources already looked up. Commands are made once (by the content
// parser or by value) and never changed afterwards, so they may be executed
// by several interpreters at a time and written any number of times. The
// operator classes live with the content parser; the command list only needs
// this much of them to write itself.
class TdxPDFCustomCommand : public TdxPDFBase {
 public:
  TdxPDFBaseType ObjectType() const override { return otCommand; }
  using TdxPDFBase::Write;

  // The operator text ("Tf", "re", ...); empty for the catch-all command.
  virtual std::string GetName() const { return {}; }
  // 1; a group counts the commands nested in it.
  virtual int GetCommandCount() const { return 1; }
  virtual void Execute(IdxPDFCommandInterpreter& interpreter) const = 0;
  // Appends the command's text, each element after one space; the context
  // may rename resources. The base raises: every operator writes itself.
  virtual void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                     TdxPDFResources* resources) const;
  virtual TdxPDFCommandList* GetCommandList() const { return nullptr; }
  virtual TdxPDFXForm* GetXForm() const { return nullptr; }
  virtual TdxPDFGraphicsStateParameters* GetGraphicsStateParameters() const { return nullptr; }
  virtual TdxPDFCustomShading* GetShading() const { return nullptr; }
  // What a Type 3 font measures its glyph procedures by: the glyph box a d1
  // command sets (false for any other command) and the matrix a cm command
  // concatenates (null for any other).
  virtual bool GetGlyphBoundingBox(TdxRectF&) const { return false; }
  virtual const TdxPDFTransformationMatrix* GetConcatenatedMatrix() const { return nullptr; }
  // How a command list may keep commands of this class without an object
  // (null: always as objects), and the words it keeps of this one.
  virtual const TdxPDFPackedCommandClass* GetPackedClass() const { return nullptr; }
  virtual void Pack(uint32_t*) const {}

  // True for a command of this class or a descendant whose state compares equal.
  bool Equals(const TdxPDFBase* other) const override;

 protected:
  // Whether the other command is of this command's class or below it.
  virtual bool IsKindOf(const TdxPDFCustomCommand* other) const = 0;
  // Asked with a command that IsKindOf accepted; true unless a class compares a value.
  virtual bool CompareState(const TdxPDFCustomCommand& other) const;

  void WriteOperator(TdxPDFWriter& writer) const;
  // Clamped to the 32-bit integer range.
  static void WriteNumber(TdxPDFWriter& writer, double value);
  static void WriteInteger(TdxPDFWriter& writer, int64_t value);
  static void WriteSize(TdxPDFWriter& writer, TdxSizeF size);
  static void WritePoint(TdxPDFWriter& writer, TdxPointF point);
  // The text as it is (the operator texts of groups).
  static void WriteString(TdxPDFWriter& writer, std::string_view text);
  // Not clamped.
  static void WriteUnclamped(TdxPDFWriter& writer, double value);
  // The value rounded to single precision first.
  void WriteNumberCommand(TdxPDFWriter& writer, float value) const;
  void WriteIntegerCommand(TdxPDFWriter& writer, int64_t value) const;
  void WritePointCommand(TdxPDFWriter& writer, TdxPointF point) const;
};

using TdxPDFCustomCommandPtr = RefPtr<TdxPDFCustomCommand>;

// Declares the class test of a command class.
#define QV_PDF_COMMAND_KIND(TClass)                                \
 protected:                                                        \
  bool IsKindOf(const TdxPDFCustomCommand* other) const override { \
    return dynamic_cast<const TClass*>(other) != nullptr;          \
  }                                                                \
                                                                   \
 public:
