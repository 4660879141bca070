#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "pdf/base/containers/referenced_object_dictionary.h"

// Generates the names of resources added to one resource category.
class TdxPDFNamedObjectDictionary {
 public:
  TdxPDFNamedObjectDictionary(std::string resourceKey, std::string prefix)
      : FResourceKey(std::move(resourceKey)), FPrefix(std::move(prefix)) {}

  // A name that is not a key of the dictionary.
  std::string GetNewResourceName(const TdxPDFStringReferencedObjectDictionary& dictionary);
  std::string GetNewResourceName(const TdxPDFStringReferencedObjectDictionary& dictionary,
                                 std::string name);
  bool ContainsValue(int32_t number) const;
  void ClearResourceNames();

  const std::string& ResourceKey() const { return FResourceKey; }
  std::unordered_map<std::string, int32_t>& Names() { return FDictionary; }
  int32_t NextResourceNumber() const { return FNextResourceNumber; }

 private:
  std::unordered_map<std::string, int32_t> FDictionary;
  std::string FResourceKey;
  std::string FPrefix;
  int32_t FNextResourceNumber = 0;
};
