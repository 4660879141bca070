#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class TdxPDFBase;

// The registry of objects that exist once per document (fonts, images,
// resources). It holds no references: owners unregister before they go.
class TdxPDFUniqueReferences {
 public:
  void Add(const std::string& key, int32_t number, TdxPDFBase* object);
  void Remove(const std::string& key);
  void Clear();
  bool ContainsKey(const std::string& key, int32_t number) const;
  // True when that very object is registered.
  bool ContainsValue(const TdxPDFBase* object) const;
  bool TryGetValue(int32_t number, TdxPDFBase*& object) const;
  bool TryGetValue(const std::string& key, TdxPDFBase*& object) const;

 private:
  std::mutex FLock;
  std::unordered_map<std::string, TdxPDFBase*> FDictionary;
  std::unordered_map<int32_t, TdxPDFBase*> FNumbers;
  std::vector<TdxPDFBase*> FReferences;
};
