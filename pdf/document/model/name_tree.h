#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFCatalog;
class TdxPDFCustomDestination;
class TdxPDFDictionary;
class TdxPDFDocumentRepository;
class TdxPDFFileSpecification;

// A name tree read completely into key -> value, keys in the order first met
// (the first occurrence of a key wins). Values stay as the file gave them
// until first asked for. Written as one leaf whose keys are sorted by their
// bytes, as readers that binary-search a tree need.
class TdxPDFCustomTree {
 public:
  explicit TdxPDFCustomTree(TdxPDFCatalog* catalog) : FCatalog(catalog) {}
  virtual ~TdxPDFCustomTree();
  TdxPDFCustomTree(const TdxPDFCustomTree&) = delete;
  TdxPDFCustomTree& operator=(const TdxPDFCustomTree&) = delete;

  // Reads the tree under the root node (a dictionary or a reference to one),
  // without native recursion: loops in /Kids end at a node already read, and
  // nodes below the depth limit are left out.
  void Read(TdxPDFBase* root);

  int Count() const;
  bool ContainsKey(std::string_view key) const;
  // The keys in the order they were added.
  std::vector<std::string> Keys() const;
  // The value as the file gave it (null for an absent key or one added in code).
  TdxPDFBase* GetRawValue(std::string_view key) const;
  void Remove(std::string_view key);
  // Changed since it was read: a save writes it from the model.
  bool IsModified() const { return FModified; }

  // /Names [key value ...] sorted by key bytes; null for an empty tree.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper);

 protected:
  struct TEntry {
    RefPtr<TdxPDFBase> Raw;
    RefPtr<TdxPDFObject> Model;
    bool Resolved = false;
  };
  // The model object of the entry, made once from its raw value.
  TdxPDFObject* GetModel(std::string_view key);
  virtual RefPtr<TdxPDFObject> CreateModel(TdxPDFBase* raw) = 0;
  // The key as it is written (a cloning context may rename).
  virtual std::string MapKey(TdxPDFWriterHelper& helper, const std::string& key);
  void AddEntry(const std::string& key, TEntry entry);
  void SetModified() { FModified = true; }
  TdxPDFDocumentRepository* Repository() const;

  TdxPDFCatalog* FCatalog;
  mutable std::recursive_mutex FLock;

 private:
  std::unordered_map<std::string, TEntry> FEntries;
  std::vector<std::string> FKeys;
  bool FModified = false;
};

// /Dests: named destinations.
class TdxPDFDestinationTree : public TdxPDFCustomTree {
 public:
  using TdxPDFCustomTree::TdxPDFCustomTree;
  TdxPDFCustomDestination* GetValue(std::string_view key);
  void Add(const std::string& key, TdxPDFCustomDestination* destination);
  // Removes every key whose destination the condition holds for; the count removed.
  int RemoveAll(const std::function<bool(TdxPDFCustomDestination*)>& condition);

 protected:
  RefPtr<TdxPDFObject> CreateModel(TdxPDFBase* raw) override;
  std::string MapKey(TdxPDFWriterHelper& helper, const std::string& key) override;
};

// /EmbeddedFiles: the document's attachments.
class TdxPDFEmbeddedFileSpecificationTree : public TdxPDFCustomTree {
 public:
  using TdxPDFCustomTree::TdxPDFCustomTree;
  TdxPDFFileSpecification* GetValue(std::string_view key);
  // Under its file name, or a new unique key when that is empty or taken.
  std::string Add(TdxPDFFileSpecification* specification);
  // False when the tree does not hold it.
  bool Remove(TdxPDFFileSpecification* specification);
  // A key the tree does not hold.
  std::string GetUniqueKey() const;

 protected:
  RefPtr<TdxPDFObject> CreateModel(TdxPDFBase* raw) override;
};

// The catalog's /Names dictionary: the two trees the model knows. Its other
// trees (JavaScript, page templates, appearances ...) are written as read.
class TdxPDFDocumentNames : public TdxPDFObject {
 public:
  TdxPDFDocumentNames(TdxPDFObject* parent, TdxPDFCatalog* catalog);
  ~TdxPDFDocumentNames() override;
  using TdxPDFObject::Write;

  TdxPDFDestinationTree& PageDestinations() { return FPageDestinations; }
  TdxPDFEmbeddedFileSpecificationTree& EmbeddedFileSpecifications() { return FEmbeddedFiles; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  bool IsModified() const { return FPageDestinations.IsModified() || FEmbeddedFiles.IsModified(); }

  TdxPDFCustomDestination* FindDestination(std::string_view name);
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
  TdxPDFDestinationTree FPageDestinations;
  TdxPDFEmbeddedFileSpecificationTree FEmbeddedFiles;
};
