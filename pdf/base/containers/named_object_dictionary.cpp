#include "pdf/base/containers/named_object_dictionary.h"

std::string TdxPDFNamedObjectDictionary::GetNewResourceName(
    const TdxPDFStringReferencedObjectDictionary& dictionary) {
  return GetNewResourceName(dictionary, FPrefix + std::to_string(FNextResourceNumber));
}

std::string TdxPDFNamedObjectDictionary::GetNewResourceName(
    const TdxPDFStringReferencedObjectDictionary& dictionary, std::string name) {
  // The first retry repeats the candidate before the counter moves on, and one
  // number is skipped after the name returned; names already in files rely on it.
  while (dictionary.ContainsKey(name)) {
    name = FPrefix + std::to_string(FNextResourceNumber);
    ++FNextResourceNumber;
  }
  ++FNextResourceNumber;
  return name;
}

bool TdxPDFNamedObjectDictionary::ContainsValue(int32_t number) const {
  for (const auto& entry : FDictionary)
    if (entry.second == number) return true;
  return false;
}

void TdxPDFNamedObjectDictionary::ClearResourceNames() {
  FDictionary.clear();
  FNextResourceNumber = 0;
}
