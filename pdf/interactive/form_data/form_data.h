#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/interactive/form_data/form_data_format.h"
#include "pdf/interactive/form_data/form_data_value.h"

class TStream;

// One node of a form data tree: the values of one field, its child nodes by
// partial name. A file's data are read into an unbound tree; a document's
// fields give a tree whose nodes are bound to them, and assigning the first to
// the second imports the values by name. Children keep the order in which
// they were added; names compare case-sensitively.
class TdxPDFFormData {
 public:
  // An unbound node with a plain value holder.
  TdxPDFFormData();
  // A node whose values live in the holder (bound to a field).
  explicit TdxPDFFormData(std::unique_ptr<TdxPDFFormDataValue> value);
  ~TdxPDFFormData();
  TdxPDFFormData(const TdxPDFFormData&) = delete;
  TdxPDFFormData& operator=(const TdxPDFFormData&) = delete;

  const std::string& Name() const { return FName; }
  TdxPDFInteractiveFormFieldType FieldType() const { return FValue->GetFieldType(); }
  // The child stored under the key; else, for a key without ".", a new
  // unbound child of that name; else the first part's node (found or made)
  // asked for the rest. Every step tries the whole remaining key first, so
  // "a.b" finds a child named "a.b" before a "b" below an "a". A key that
  // would make the tree deeper than TdxPDFInteractiveLimits::MaxFormDataDepth, or more
  // than TdxPDFInteractiveLimits::MaxFormDataNodes nodes, is a silent abort.
  TdxPDFFormData* GetItem(std::string_view key);
  // The child stored under the key, or null.
  TdxPDFFormData* FindItem(std::string_view key) const;
  // Null removes the child under the key; else the node takes the key as its
  // name and replaces or joins the children.
  void SetItem(std::string_view key, std::unique_ptr<TdxPDFFormData> node);
  int Count() const { return static_cast<int>(FItems.size()); }
  TdxPDFFormData* Item(int index) const { return FItems[static_cast<size_t>(index)].get(); }

  // The values joined by CR LF, trimmed of spaces and control characters.
  std::string Value() const;
  // One value per line of the text.
  void SetValue(std::string_view text);
  // The values (a bound node's are taken from its field now).
  const std::vector<std::string>& Values() const { return FValue->GetValue(); }
  TdxPDFFormDataValue& ValueHolder() const { return *FValue; }

  // Takes the other node's value when the names agree, then does the same for
  // every child that both have. Nothing for null or another name.
  void Assign(const TdxPDFFormData* other);
  // Resets the values of this node and of every node below it.
  void Reset();

  // The data of a file or stream, in the format its content shows.
  // EdxPDFException with ReadErrorMessage for any failure of reading; what was
  // read before the failure stays in the tree.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void LoadFromStream(TStream& stream, TdxPDFFormDataFormat format);
  // The tree saved in the format the file name's extension gives. The file is
  // replaced in one step: a failed save leaves any earlier file as it was.
  void SaveToFile(const std::string& fileName);
  void SaveToStream(TStream& stream, TdxPDFFormDataFormat format);

 private:
  TdxPDFFormData* AddChild(std::string_view name);

  std::string FName;
  std::unique_ptr<TdxPDFFormDataValue> FValue;
  std::vector<std::unique_ptr<TdxPDFFormData>> FItems;
  std::unordered_map<std::string, TdxPDFFormData*> FIndex;
  // The tree's root (this node for a root) and the depth below it; the root
  // counts the nodes that GetItem made.
  TdxPDFFormData* FRoot = this;
  int FDepth = 0;
  int64_t FCreatedNodes = 0;
};
