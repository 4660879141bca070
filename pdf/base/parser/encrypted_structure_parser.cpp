/*
 * Decrypts each string of one indirect object with that object's number and generation before the
 * base parser decodes it.
 */
#include "pdf/base/parser/encrypted_structure_parser.h"

#include "pdf/base/objects/encryption_info.h"

TdxPDFEncryptedStructureParser::TdxPDFEncryptedStructureParser(TdxPDFCustomRepository* repository,
                                                               int32_t number, int32_t generation)
    : TdxPDFStructureParser(repository), FNumber(number), FGeneration(generation) {}

std::string TdxPDFEncryptedStructureParser::DecodeStringData(std::string data) {
  // Without encryption info the string goes to the base decoding as it was read.
  if (IdxPDFEncryptionInfo* info = GetEncryptionInfo(); info && !data.empty())
    data = BytesToString(info->DecryptString(ToBytes(data), FNumber, FGeneration));
  return TdxPDFStructureParser::DecodeStringData(std::move(data));
}
