// The CMap parser on arbitrary bytes: a program that reads gives a mapping
// whose lookups and string cutting run over the input itself, and the
// ToUnicode text written from what it maps reads back.
#include <cstddef>
#include <cstdint>
#include <map>

#include "pdf/document/resources/character_mapping.h"
#include "pdf/document/resources/cmap_stream_parser.h"
#include "pdf/interactive/pdf_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, data + size);
  auto mapping = TdxPDFCMapStreamParser::TryRead(nullptr, bytes);
  if (!mapping) return 0;
  TBytes sample(bytes.begin(),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(size, 64)));
  TdxPDFStringCommandData cut = mapping->GetStringData(sample, {});
  std::map<int64_t, std::u16string> texts;
  for (const TdxPDFCharCode& code : cut.FCharCodes) {
    std::u16string text = mapping->MapCode(code.ToBytes());
    int64_t value = 0;
    for (uint8_t b : code) value = value << 8 | b;
    if (!text.empty() && code.size() <= 2) texts[value] = text;
  }
  TBytes written = TdxPDFCharacterMapping::CreateCharacterMappingData(texts, "FUZZ");
  if (!TdxPDFCMapStreamParser::TryRead(nullptr, written)) __builtin_trap();
  return 0;
}
