// The Type 1 and CFF readers on arbitrary bytes. Input starting with "%" is
// a Type 1 program (clear text up to "eexec", the rest encrypted), read
// through the PostScript interpreter and written back as clear text; any
// other input is a CFF program, written by both writers, which must read
// back with the same charstrings.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "fontfile/cff_writer.h"
#include "fontfile/type1_eexec_cipher.h"
#include "fontfile/type1_font_program.h"

namespace {
void ReadType1(const TBytes& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t eexec = text.find("eexec");
  int64_t plain = eexec == std::string_view::npos ? static_cast<int64_t>(bytes.size())
                                                  : static_cast<int64_t>(eexec + 6);
  if (plain > static_cast<int64_t>(bytes.size())) plain = static_cast<int64_t>(bytes.size());
  try {
    auto program = TdxPDFType1FontClassicFontProgram::Parse(
        "F", bytes, plain, static_cast<int64_t>(bytes.size()) - plain);
    if (program) program->ToPostScript();
  } catch (const std::exception&) {
  }
}

void ReadCFF(const TBytes& bytes) {
  RefPtr<TdxType1FontCompactFontProgram> program;
  try {
    program = TdxType1FontCompactFontProgram::Parse(bytes);
    program->Validate();
  } catch (const std::exception&) {
    return;
  }
  for (auto write : {&TdxCompactFontFormatTopDictIndexWriter::Write,
                     &TdxPDFCompactFontFormatTopDictIndexWriter::Write}) {
    TBytes written;
    try {
      written = write(*program);
    } catch (const std::exception&) {
      // Texts missing from the String INDEX cannot be written.
      continue;
    }
    auto reread = TdxType1FontCompactFontProgram::Parse(written);
    if (reread->CharStrings() != program->CharStrings()) __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, data + size);
  if (auto cipher = TdxPDFType1FontEexecCipher::CreateCipher(bytes, 0, static_cast<int64_t>(size)))
    cipher->Decrypt();
  if (size > 0 && data[0] == '%')
    ReadType1(bytes);
  else
    ReadCFF(bytes);
  return 0;
}
