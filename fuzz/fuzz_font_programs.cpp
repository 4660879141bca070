// The CFF reader and writers and the Type 1 eexec cipher on arbitrary bytes:
// a program that reads is written by both writers and reads back with the
// same glyphs; the cipher decrypts whatever it is given.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fontfile/cff_writer.h"
#include "fontfile/type1_eexec_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, data + size);
  if (auto cipher = TdxPDFType1FontEexecCipher::CreateCipher(bytes, 0, static_cast<int64_t>(size)))
    cipher->Decrypt();
  RefPtr<TdxType1FontCompactFontProgram> program;
  try {
    program = TdxType1FontCompactFontProgram::Parse(bytes);
    program->Validate();
  } catch (const std::exception&) {
    return 0;
  }
  for (auto write : {&TdxCompactFontFormatTopDictIndexWriter::Write, &TdxPDFCompactFontFormatTopDictIndexWriter::Write}) {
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
  return 0;
}
