#pragma once
// Tag to table class: a table under a registered tag is read into its class,
// any other table is held as plain bytes.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFileTableRegistry {
 public:
  using TCreateTable = std::function<std::unique_ptr<TdxFontFileBinaryTable>(const TBytes&)>;
  static const TdxFontFileTableRegistry& Instance();

  bool Contains(const std::string& tag) const { return FClasses.count(tag) != 0; }
  // The registered class for non-empty bytes under a registered tag, else a
  // plain table; its name is the tag either way.
  std::unique_ptr<TdxFontFileBinaryTable> CreateTableByTag(const std::string& tag,
                                                           const TBytes& data) const;

 private:
  TdxFontFileTableRegistry();
  template <class T>
  void Register() {
    FClasses.emplace(T::Tag(), [](const TBytes& data) { return std::make_unique<T>(data); });
  }
  std::unordered_map<std::string, TCreateTable> FClasses;
};
