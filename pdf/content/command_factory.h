#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/containers/command_operand_stack.h"
#include "pdf/base/containers/pdf_factory.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/custom_command.h"

class TdxPDFResources;

// What the registry keeps of an operator class: its operator text and how to
// make a command from the operand stack, as an object or straight into a list.
struct TdxPDFCustomCommandClass {
  std::string_view Name;
  TdxPDFCustomCommandPtr (*Create)(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  void (*Append)(TdxPDFCommandList& list, TdxPDFCommandOperandStack& operands,
                 TdxPDFResources* resources);
};

// The record of an operator class T: T::OperatorName and T(operands, resources).
// A packed class is appended without an object.
template <class T>
const TdxPDFCustomCommandClass* PDFCommandClassOf() {
  static const TdxPDFCustomCommandClass record{
      T::OperatorName,
      [](TdxPDFCommandOperandStack& operands, TdxPDFResources* resources)
          -> TdxPDFCustomCommandPtr { return MakeRef<T>(operands, resources); },
      [](TdxPDFCommandList& list, TdxPDFCommandOperandStack& operands, TdxPDFResources* resources) {
        if constexpr (requires { T::PackedWordCount; }) {
          if (PDFPackedClassOf<T>()->Kind != 0) {
            T command(operands, resources);
            list.AddPacked(command);
            return;
          }
        }
        list.Add(MakeRef<T>(operands, resources));
      }};
  return &record;
}

// The process-wide registry of operator classes by operator text: the 62
// operators and the catch-all under the empty text, 63 registrations. It is
// filled when first used; the first registration of a text stays.
class TdxPDFCommandFactory {
 public:
  static TdxPDFCommandFactory& Instance();

  // Null for the empty name. An unregistered name is pushed onto the
  // operands as a string and makes the catch-all command, which takes it
  // and every operand left.
  TdxPDFCustomCommandPtr CreateCommand(std::string_view name, TdxPDFCommandOperandStack& operands,
                                       TdxPDFResources* resources) const;
  // The class registered for the text ("F" reads as "f"); null for an
  // unregistered text, which CreateCommand gives to the catch-all.
  const TdxPDFCustomCommandClass* FindClass(std::string_view name) const;
  // Whether the text makes a registered command; "F" is the old spelling of
  // "f" and counts as registered.
  bool IsKnownCommand(std::string_view name) const;
  void RegisterCommand(const TdxPDFCustomCommandClass* cls);
  // Removes the entry of the class's text when it is this class.
  void UnregisterCommand(const TdxPDFCustomCommandClass* cls);
  int Count() const;

 private:
  TdxPDFCommandFactory() = default;
  // "F" reads as "f".
  static std::string_view CanonicalName(std::string_view name);

  mutable std::shared_mutex FLock;
  TdxPDFFactory<const TdxPDFCustomCommandClass*> FClasses;
};

// The registry's CreateCommand.
TdxPDFCustomCommandPtr PDFCreateCommand(std::string_view name, TdxPDFCommandOperandStack& operands,
                                        TdxPDFResources* resources);

// An operator token of the content parser; it never enters a command list.
class TdxPDFCommandName : public TdxPDFBase {
 public:
  explicit TdxPDFCommandName(std::string name) : FName(std::move(name)) {}
  TdxPDFBaseType ObjectType() const override { return otCommandName; }
  // The token as it stood (an operator word inside an array or dictionary).
  void Write(TdxPDFWriter& writer) const override;
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

// A command whose operand is a resource name.
class TdxPDFCustomNamedCommand : public TdxPDFCustomCommand {
 public:
  // Pops the name (a name's or string's text; empty for anything else).
  TdxPDFCustomNamedCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  explicit TdxPDFCustomNamedCommand(std::string name = {}) : FName(std::move(name)) {}
  const std::string& Name() const { return FName; }
  // A space, the resource name as the context gives it, the operator.
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;

 protected:
  virtual std::string GetResourceName(IdxPDFWriterContext* context,
                                      const std::string& name) const = 0;

  std::string FName;
};

// Any operator without a class ("MP", "DP", a misspelled operator). It keeps
// its operands, draws nothing and writes itself back as it was.
class TdxPDFUnknownCommand : public TdxPDFCustomNamedCommand {
  QV_PDF_COMMAND_KIND(TdxPDFUnknownCommand)
  static constexpr std::string_view OperatorName = "";

  // Pops the operator text the registry pushed, then takes every operand left.
  TdxPDFUnknownCommand(TdxPDFCommandOperandStack& operands, TdxPDFResources* resources);
  void Execute(IdxPDFCommandInterpreter& interpreter) const override;
  void Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
             TdxPDFResources* resources) const override;
  // Deepest first.
  const std::vector<RefPtr<TdxPDFBase>>& Operands() const { return FOperands; }

 protected:
  std::string GetResourceName(IdxPDFWriterContext*, const std::string& name) const override {
    return name;
  }

 private:
  std::vector<RefPtr<TdxPDFBase>> FOperands;
};
