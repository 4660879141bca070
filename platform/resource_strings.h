#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The process-wide repository of user texts by identifier. Products register
// their built-in texts, in one table or several; the first registration of an
// identifier is kept. A language table may override any text later.
class TdxResourceStringsRepository {
 public:
  using TTexts = std::vector<std::pair<std::string, std::string>>;

  static TdxResourceStringsRepository& Instance();

  // Adds the product's texts; identifiers already registered keep their text.
  void Register(const std::string& product, const TTexts& texts);
  // Removes the texts this product registered, and only those.
  void Unregister(const std::string& product);
  bool IsRegistered(const std::string& product) const;

  // The override when one is set, else the built-in text; the identifier itself when unknown.
  std::string GetText(const std::string& id) const;
  void SetOverride(const std::string& id, const std::string& text);
  void ClearOverrides();

 private:
  mutable std::mutex FLock;
  struct TText {
    std::string Product;
    std::string Text;
  };
  // The identifiers each product registered.
  std::map<std::string, std::vector<std::string>> FProducts;
  std::map<std::string, TText> FTexts;
  std::map<std::string, std::string> FOverrides;
};
