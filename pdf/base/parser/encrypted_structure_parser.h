#pragma once

#include <cstdint>

#include "pdf/base/parser/structure_parser.h"

// The structure parser of one indirect object of an encrypted document: every
// string is decrypted for that object's number and generation as it is read,
// and streams take the repository's encryption service (they decrypt their data
// when decoded). Objects inside object streams, cross-reference streams, the
// /Encrypt dictionary and the trailer are read with the plain parser instead.
class TdxPDFEncryptedStructureParser : public TdxPDFStructureParser {
 public:
  TdxPDFEncryptedStructureParser(TdxPDFCustomRepository* repository, int32_t number,
                                 int32_t generation);

  int32_t Number() const { return FNumber; }
  int32_t Generation() const { return FGeneration; }

 protected:
  std::string DecodeStringData(std::string data) override;

 private:
  int32_t FNumber;
  int32_t FGeneration;
};
