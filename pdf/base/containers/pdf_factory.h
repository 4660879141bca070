#pragma once

#include <map>
#include <string>
#include <string_view>

// A registry of classes by name. TClass is whatever the owner needs to make an
// instance (a creator function or a table of class operations). The first
// registration of a name stays in force; names are case-sensitive.
template <class TClass>
class TdxPDFFactory {
 public:
  void Register(const std::string& key, TClass cls) { FClasses.emplace(key, cls); }
  void UnregisterClass(const std::string& key) { FClasses.erase(key); }
  bool TryGetClass(std::string_view key, TClass& cls) const {
    auto it = FClasses.find(key);
    if (it == FClasses.end()) return false;
    cls = it->second;
    return true;
  }
  bool IsRegistered(std::string_view key) const { return FClasses.find(key) != FClasses.end(); }
  int Count() const { return static_cast<int>(FClasses.size()); }

 private:
  std::map<std::string, TClass, std::less<>> FClasses;
};
