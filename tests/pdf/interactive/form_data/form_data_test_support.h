#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pdf/interactive/form_data/form_data.h"
#include "platform/stream.h"

namespace FormDataTest {

using TEntry = std::pair<std::string, std::vector<std::string>>;
using TEntries = std::vector<TEntry>;

// Every node below the root, breadth first, with its dotted name and values.
inline TEntries Entries(const TdxPDFFormData& root) {
  TEntries entries;
  std::deque<std::pair<std::string, TdxPDFFormData*>> queue;
  for (int i = 0; i < root.Count(); ++i) queue.emplace_back(root.Item(i)->Name(), root.Item(i));
  while (!queue.empty()) {
    auto [name, node] = queue.front();
    queue.pop_front();
    entries.emplace_back(name, node->Values());
    for (int i = 0; i < node->Count(); ++i)
      queue.emplace_back(name + "." + node->Item(i)->Name(), node->Item(i));
  }
  return entries;
}

// A tree with the given leaves, made through dotted names.
inline void Fill(TdxPDFFormData& root, const TEntries& leaves) {
  for (const auto& [name, values] : leaves) root.GetItem(name)->ValueHolder().SetValues(values);
}

inline std::string Save(TdxPDFFormData& root, TdxPDFFormDataFormat format) {
  TMemoryStream stream;
  root.SaveToStream(stream, format);
  const TBytes& bytes = stream.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Loads the bytes, the format taken from the content.
inline void Load(TdxPDFFormData& root, const std::string& bytes) {
  TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
  root.LoadFromStream(stream);
}

}  // namespace FormDataTest
