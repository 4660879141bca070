/*
 * Turns an operator's text and the operand stack into a command object, through one registry
 * shared by the process. A lookup hands back a class record, whose Create function takes the
 * operands; a text without a record goes onto the stack itself and ends in the catch-all command,
 * which can later write operator and operands back. Lookups take the lock shared and registration
 * takes it exclusively, so the registry may change while content is parsed.
 */
#include "pdf/content/command_factory.h"

#include <mutex>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/content/command_interpreter.h"
#include "pdf/content/content_commands.h"
#include "pdf/document/objects/writer_context.h"

TdxPDFCommandFactory& TdxPDFCommandFactory::Instance() {
  // Made and filled once, safely against concurrent first users; never
  // destroyed, so that renderers finishing late never meet a dead registry.
  static TdxPDFCommandFactory* instance = [] {
    auto* factory = new TdxPDFCommandFactory();
    // The registry is passed in because a call to Instance() from here would re-enter the
    // initialization of the static, which is undefined behaviour.
    RegisterContentCommands(*factory);
    return factory;
  }();
  return *instance;
}

std::string_view TdxPDFCommandFactory::CanonicalName(std::string_view name) {
  return name == "F" ? std::string_view("f") : name;
}

TdxPDFCustomCommandPtr TdxPDFCommandFactory::CreateCommand(std::string_view name,
                                                           TdxPDFCommandOperandStack& operands,
                                                           TdxPDFResources* resources) const {
  if (name.empty()) return nullptr;
  const TdxPDFCustomCommandClass* cls = nullptr;
  {
    // Held for the lookup only, so commands are built outside the lock. The record must outlive
    // the call, as the static records of PDFCommandClassOf do.
    std::shared_lock lock(FLock);
    FClasses.TryGetClass(CanonicalName(name), cls);
    if (!cls) {
      FClasses.TryGetClass("", cls);
      // Pushed last, the name lies on top, where the constructor of the catch-all pops it first:
      // with 1, 2 and "XY" on the stack, "XY" goes before 2.
      operands.Push(MakeRef<TdxPDFString>(std::string(name)));
    }
  }
  if (!cls) {
    // The catch-all was unregistered: the operator still takes its operands.
    return MakeRef<TdxPDFUnknownCommand>(operands, resources);
  }
  return cls->Create(operands, resources);
}

const TdxPDFCustomCommandClass* TdxPDFCommandFactory::FindClass(std::string_view name) const {
  if (name.empty()) return nullptr;
  std::shared_lock lock(FLock);
  const TdxPDFCustomCommandClass* cls = nullptr;
  FClasses.TryGetClass(CanonicalName(name), cls);
  return cls;
}

bool TdxPDFCommandFactory::IsKnownCommand(std::string_view name) const {
  std::shared_lock lock(FLock);
  return FClasses.IsRegistered(CanonicalName(name));
}

void TdxPDFCommandFactory::RegisterCommand(const TdxPDFCustomCommandClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  FClasses.Register(std::string(cls->Name), cls);
}

void TdxPDFCommandFactory::UnregisterCommand(const TdxPDFCustomCommandClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  const TdxPDFCustomCommandClass* registered = nullptr;
  // Compared by record, since another class may hold the text: removing a class whose registration
  // lost to an earlier one leaves the earlier one in place.
  if (FClasses.TryGetClass(cls->Name, registered) && registered == cls)
    FClasses.UnregisterClass(std::string(cls->Name));
}

int TdxPDFCommandFactory::Count() const {
  std::shared_lock lock(FLock);
  return FClasses.Count();
}

TdxPDFCustomCommandPtr PDFCreateCommand(std::string_view name, TdxPDFCommandOperandStack& operands,
                                        TdxPDFResources* resources) {
  return TdxPDFCommandFactory::Instance().CreateCommand(name, operands, resources);
}

void TdxPDFCommandName::Write(TdxPDFWriter& writer) const {
  writer.WriteString(FName);
}

TdxPDFCustomNamedCommand::TdxPDFCustomNamedCommand(TdxPDFCommandOperandStack& operands,
                                                   TdxPDFResources*)
    : FName(operands.PopAsString()) {}

void TdxPDFCustomNamedCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext* context,
                                     TdxPDFResources*) const {
  writer.WriteSpace();
  writer.WriteName(GetResourceName(context, FName));
  WriteOperator(writer);
}

TdxPDFUnknownCommand::TdxPDFUnknownCommand(TdxPDFCommandOperandStack& operands,
                                           TdxPDFResources* resources)
    : TdxPDFCustomNamedCommand(operands, resources) {
  // The base constructor has already popped the name, so the count covers operands alone. Pops
  // come from the top, hence the filling from the end: 1 2 3 pops as 3, 2, 1 and is stored as 1,
  // 2, 3, the order Write needs.
  FOperands.resize(static_cast<size_t>(operands.Count()));
  for (size_t i = FOperands.size(); i-- > 0;) FOperands[i] = operands.PopAsObject();
}

void TdxPDFUnknownCommand::Execute(IdxPDFCommandInterpreter& interpreter) const {
  interpreter.ExecuteUnknownCommand(FName);
}

void TdxPDFUnknownCommand::Write(TdxPDFWriter& writer, IdxPDFWriterContext*,
                                 TdxPDFResources*) const {
  // Written back as it stood, so that content written again keeps operators
  // this reader does not know (and what they mean to other readers).
  for (const auto& operand : FOperands) {
    writer.WriteSpace();
    operand->Write(writer);
  }
  writer.WriteSpace();
  writer.WriteString(FName);
}
