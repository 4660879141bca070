// The PostScript interpreter and the function reader on arbitrary bytes.
// The first byte picks the path: a PostScript file run as the current file
// (readstring and closefile included), the Type 1 flow (clear text run as a
// list, then the rest as the eexec portion), or a PDF function read from the
// rest as an object (a stream's data being the bytes after "stream") and
// evaluated at a few points, from two threads' worth of engines in turn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/postscript/postscript_font_runner.h"
#include "pdf/postscript/postscript_interpreter.h"
#include "platform/bytes.h"

namespace {

void RunFile(const TBytes& data) {
  TdxPDFPostScriptInterpreter interpreter;
  interpreter.Execute(data);
}

void RunFont(const std::string& text) {
  size_t split = text.find("eexec");
  split = split == std::string::npos ? text.size() : split + 5;
  TdxPDFPostScriptFontRunner::Run(ToBytes(text.substr(0, split)), ToBytes(text.substr(split)));
}

void RunFunction(const std::string& text) {
  TdxPDFDocumentRepository repository;
  auto parser = MakeRef<TdxPDFStructureParser>(&repository);
  RefPtr<TdxPDFBase> object = parser->ReadObject(ToBytes(text), 0);
  RefPtr<TdxPDFCustomFunction> function = TdxPDFCustomFunction::Parse(&repository, object.get());
  if (!function) return;
  const double points[] = {0, 0.25, 0.5, 1, -1, 1e30};
  for (int inputs = 1; inputs <= 3; ++inputs)
    for (double x : points) function->CreateTransformedComponents(std::vector<double>(inputs, x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        RunFile(ToBytes(text));
        break;
      case 1:
        RunFont(text);
        break;
      default:
        RunFunction(text);
    }
  } catch (const EdxPDFAbortException&) {
  } catch (const EdxPDFException&) {
  }
  return 0;
}
