#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

class TdxPDFArray;
class TdxPDFStream;
class IdxPDFEncryptionInfo;

// The PDF dictionary: keys are name values without "/", compared exactly;
// insertion order is kept so written output is deterministic.
class TdxPDFDictionary : public TdxPDFBase {
 public:
  using TEntry = std::pair<std::string, RefPtr<TdxPDFBase>>;

  TdxPDFDictionary() = default;
  ~TdxPDFDictionary() override;

  TdxPDFBaseType ObjectType() const override { return otDictionary; }
  void Write(TdxPDFWriter& writer) const override;

  // Sets the key; a null object is stored as a TdxPDFNull.
  void Add(std::string_view key, RefPtr<TdxPDFBase> object);
  void SetValue(std::string_view key, RefPtr<TdxPDFBase> object) { Add(key, std::move(object)); }
  // The stored object, resolved by subclasses that know a repository.
  virtual TdxPDFBase* GetObject(std::string_view key) const;
  // The stored object as it is (an indirect reference stays one).
  TdxPDFBase* GetValue(std::string_view key) const;
  bool TryGetObject(std::string_view key, TdxPDFBase*& object) const;
  bool Contains(std::string_view key) const { return Find(key) >= 0; }
  void Remove(std::string_view key);
  void Clear();
  int Count() const { return static_cast<int>(FEntries.size()); }
  void EnumKeys(const std::function<void(const std::string&)>& proc) const;
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // The stored object's number (meaningful for an indirect reference).
  bool TryGetReference(std::string_view key, int32_t& number) const;

  TdxPDFStream* StreamRef() const { return FStreamRef; }
  void SetStreamRef(TdxPDFStream* stream) { FStreamRef = stream; }
  IdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo; }

  // Replaces indirect references inside the array by their objects; nothing here.
  virtual void ResolveArrayReferences(TdxPDFArray* array) const;
  // Writes the stream part that follows the dictionary.
  virtual void WriteStreamContent(TdxPDFWriter& writer) const;
  // Stores a reference to bytes; only writer dictionaries support it.
  virtual void AddReference(std::string_view key, const TBytes& data);
  virtual bool TryGetArray(std::string_view key, TdxPDFArray*& array) const;

  // Typed accessors, defined with the other dictionary readers.
#include "pdf/base/objects/pdf_dictionary_accessors.inc"

 protected:
  void WriteEntries(TdxPDFWriter& writer) const;
  void WriteStreamData(TdxPDFWriter& writer, const TBytes& data) const;

  IdxPDFEncryptionInfo* FEncryptionInfo = nullptr;
  TdxPDFStream* FStreamRef = nullptr;

 private:
  int Find(std::string_view key) const;
  void RebuildIndex();

  std::vector<TEntry> FEntries;
  // Built once a dictionary grows past a few entries.
  std::unique_ptr<std::unordered_map<std::string_view, int>> FIndex;
};

using TdxPDFDictionaryPtr = RefPtr<TdxPDFDictionary>;
