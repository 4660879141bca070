#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The process-wide repository of user texts by identifier. Products register
// their built-in texts; a language table may override any text later.
class TdxResourceStringsRepository {
 public:
  using TTexts = std::vector<std::pair<std::string, std::string>>;

  static TdxResourceStringsRepository& Instance();

  void Register(const std::string& product, const TTexts& texts);
  void Unregister(const std::string& product);
  bool IsRegistered(const std::string& product) const;

  // The override when one is set, else the built-in text; the identifier itself when unknown.
  std::string GetText(const std::string& id) const;
  void SetOverride(const std::string& id, const std::string& text);
  void ClearOverrides();

 private:
  mutable std::mutex FLock;
  std::map<std::string, TTexts> FProducts;
  std::map<std::string, std::string> FTexts;
  std::map<std::string, std::string> FOverrides;
};
