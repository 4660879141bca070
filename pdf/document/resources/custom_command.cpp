/*
 * Gives commands their shared behaviour: comparison by class and state, and the helpers that turn
 * operands and operator names into content stream text. Each helper puts a space before its
 * element, and the command helpers write operands first, because the operator follows them in PDF
 * syntax.
 */
#include "pdf/document/resources/custom_command.h"

#include <cxxabi.h>
#include <algorithm>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

// Falls back to the raw type name when demangling fails. The demangled buffer comes from malloc,
// hence std::free as its deleter.
std::string CommandClassNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : type.name();
}

}  // namespace

void TdxPDFCustomCommand::Write(TdxPDFWriter&, IdxPDFWriterContext*, TdxPDFResources*) const {
  TdxPDFUtils::RaiseException(CommandClassNameOf(typeid(*this)) + ".Write is not implemented");
}

bool TdxPDFCustomCommand::Equals(const TdxPDFBase* other) const {
  auto* command = dynamic_cast<const TdxPDFCustomCommand*>(other);
  // A null or foreign object fails the cast. The class test is one-sided: a base command may equal
  // a derived one while the reverse is false.
  return command && IsKindOf(command) && CompareState(*command);
}

bool TdxPDFCustomCommand::CompareState(const TdxPDFCustomCommand&) const {
  return true;
}

void TdxPDFCustomCommand::WriteOperator(TdxPDFWriter& writer) const {
  writer.WriteSpace();
  writer.WriteString(GetName());
}

void TdxPDFCustomCommand::WriteNumber(TdxPDFWriter& writer, double value) {
  writer.WriteSpace();
  // NaN compares false both ways and stays NaN; the writer prints it as 0.
  writer.WriteDouble(std::clamp(value, -2147483648.0, 2147483647.0));
}

void TdxPDFCustomCommand::WriteInteger(TdxPDFWriter& writer, int64_t value) {
  writer.WriteSpace();
  // Saturates instead of wrapping: 5000000000 is written as 2147483647.
  writer.WriteInteger(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void TdxPDFCustomCommand::WriteSize(TdxPDFWriter& writer, TdxSizeF size) {
  WriteNumber(writer, size.Width);
  WriteNumber(writer, size.Height);
}

void TdxPDFCustomCommand::WritePoint(TdxPDFWriter& writer, TdxPointF point) {
  WriteNumber(writer, point.X);
  WriteNumber(writer, point.Y);
}

void TdxPDFCustomCommand::WriteString(TdxPDFWriter& writer, std::string_view text) {
  writer.WriteSpace();
  writer.WriteString(text);
}

void TdxPDFCustomCommand::WriteUnclamped(TdxPDFWriter& writer, double value) {
  writer.WriteSpace();
  writer.WriteDouble(value);
}

void TdxPDFCustomCommand::WriteNumberCommand(TdxPDFWriter& writer, float value) const {
  // The float widens to double exactly, so 0.1 reaches the writer as about 0.10000000149.
  WriteNumber(writer, value);
  WriteOperator(writer);
}

void TdxPDFCustomCommand::WriteIntegerCommand(TdxPDFWriter& writer, int64_t value) const {
  WriteInteger(writer, value);
  WriteOperator(writer);
}

void TdxPDFCustomCommand::WritePointCommand(TdxPDFWriter& writer, TdxPointF point) const {
  WritePoint(writer, point);
  WriteOperator(writer);
}
