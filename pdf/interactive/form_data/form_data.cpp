/*
 * Holds form values as a tree of named nodes, reached by dotted names. Each node owns its children
 * in order and also indexes them by name, and both must change together. The nodes share the
 * root's count of created nodes, which limits the tree's size. Reading and writing the file
 * formats is left to the reader and writer classes.
 */
#include "pdf/interactive/form_data/form_data.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "pdf/interactive/form_data/form_data_writer.h"
#include "pdf/interactive/interactive_limits.h"
#include "platform/atomic_file.h"
#include "platform/stream.h"

TdxPDFFormData::TdxPDFFormData() : FValue(std::make_unique<TdxPDFFormDataValue>()) {}

// A null holder is replaced by an empty one, since the other methods use FValue without a check.
TdxPDFFormData::TdxPDFFormData(std::unique_ptr<TdxPDFFormDataValue> value)
    : FValue(value ? std::move(value) : std::make_unique<TdxPDFFormDataValue>()) {}

TdxPDFFormData::~TdxPDFFormData() = default;

// Looks among direct children only, and a dot in the key is not split.
TdxPDFFormData* TdxPDFFormData::FindItem(std::string_view key) const {
  auto found = FIndex.find(std::string(key));
  return found == FIndex.end() ? nullptr : found->second;
}

TdxPDFFormData* TdxPDFFormData::AddChild(std::string_view name) {
  // Both limits are checked before anything changes. The count is of nodes created, so removing
  // one through SetItem does not lower it.
  if (FDepth >= TdxPDFInteractiveLimits::MaxFormDataDepth) TdxPDFUtils::Abort();
  if (FRoot->FCreatedNodes >= TdxPDFInteractiveLimits::MaxFormDataNodes) TdxPDFUtils::Abort();
  ++FRoot->FCreatedNodes;
  auto child = std::make_unique<TdxPDFFormData>();
  child->FName = std::string(name);
  child->FRoot = FRoot;
  child->FDepth = FDepth + 1;
  TdxPDFFormData* result = child.get();
  FItems.push_back(std::move(child));
  FIndex[result->FName] = result;
  return result;
}

TdxPDFFormData* TdxPDFFormData::GetItem(std::string_view key) {
  // A loop rather than the recursion the rule suggests: a hostile name has
  // thousands of dots.
  TdxPDFFormData* node = this;
  // The whole key is tried before it is split, so a child named "a.b" wins over "b" under "a". For
  // "a.b.c" with only "a" present, the loop steps into "a", adds "b", then adds "c" and returns
  // it.
  for (;;) {
    if (TdxPDFFormData* found = node->FindItem(key)) return found;
    size_t dot = key.find('.');
    if (dot == std::string_view::npos) return node->AddChild(key);
    std::string_view first = key.substr(0, dot);
    TdxPDFFormData* next = node->FindItem(first);
    node = next ? next : node->AddChild(first);
    key.remove_prefix(dot + 1);
  }
}

// The key names a direct child. An existing one is replaced in its place, a new one goes to the
// end, and a null node removes the entry.
void TdxPDFFormData::SetItem(std::string_view key, std::unique_ptr<TdxPDFFormData> node) {
  std::string name(key);
  auto found = FIndex.find(name);
  auto position = FItems.end();
  if (found != FIndex.end()) {
    // The search needs the index entry, so it comes before the erase.
    position = std::find_if(FItems.begin(), FItems.end(),
                            [&found](const auto& item) { return item.get() == found->second; });
    FIndex.erase(found);
  }
  if (!node) {
    if (position != FItems.end()) FItems.erase(position);
    return;
  }
  node->FName = name;
  // The new subtree now belongs to this tree: its depths and root follow.
  std::vector<TdxPDFFormData*> pending{node.get()};
  node->FDepth = FDepth + 1;
  while (!pending.empty()) {
    TdxPDFFormData* current = pending.back();
    pending.pop_back();
    current->FRoot = FRoot;
    for (auto& child : current->FItems) {
      child->FDepth = current->FDepth + 1;
      pending.push_back(child.get());
    }
  }
  // Indexed before the move below, which leaves node empty.
  FIndex[name] = node.get();
  if (position != FItems.end())
    *position = std::move(node);
  else
    FItems.push_back(std::move(node));
}

std::string TdxPDFFormData::Value() const {
  return TdxPDFFormDataValue::PrepareValue(TdxPDFFormDataValue::JoinLines(Values()));
}

void TdxPDFFormData::SetValue(std::string_view text) {
  FValue->SetValues(TdxPDFFormDataValue::SplitLines(text));
}

// Copies values only between nodes of equal names and adds none: children found only in the other
// tree are ignored, and those found only here keep their values.
void TdxPDFFormData::Assign(const TdxPDFFormData* other) {
  if (!other || other->FName != FName) return;
  SetValue(other->Value());
  for (const auto& child : other->FItems)
    if (TdxPDFFormData* own = FindItem(child->FName)) own->Assign(child.get());
}

void TdxPDFFormData::Reset() {
  FValue->Reset();
  for (auto& child : FItems) child->Reset();
}

void TdxPDFFormData::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TdxPDFFormData::LoadFromStream(TStream& stream) {
  LoadFromStream(stream, DetectFormDataFormat(stream));
}

void TdxPDFFormData::LoadFromStream(TStream& stream, TdxPDFFormDataFormat format) {
  TdxPDFFormDataReader(*this).Read(stream, format);
}

void TdxPDFFormData::SaveToFile(const std::string& fileName) {
  TAtomicFileWriter file(fileName);
  SaveToStream(file.Stream(), GetFormDataFormatByExtension(fileName));
  // Comes last, so an exception while writing leaves the file uncommitted.
  file.Commit();
}

void TdxPDFFormData::SaveToStream(TStream& stream, TdxPDFFormDataFormat format) {
  TdxPDFFormDataWriter::Write(stream, *this, format);
}
