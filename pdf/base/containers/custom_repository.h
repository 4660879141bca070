#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/containers/base_references.h"
#include "pdf/base/objects/pdf_base.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFStream;
class TdxPDFInteger;
class TdxPDFNumericObject;
class IdxPDFEncryptionInfo;

// The platform's invalid-cast error: an object of an unexpected kind.
class EInvalidCast : public std::runtime_error {
 public:
  EInvalidCast() : std::runtime_error("Invalid class typecast") {}
};

// A table of objects by object number.
class TdxPDFCustomRepository : public TdxPDFReferencedObject {
 public:
  TdxPDFCustomRepository();
  ~TdxPDFCustomRepository() override;

  // The table entry or null; the document repository resolves and locks.
  virtual TdxPDFReferencedObject* LookupObject(int32_t number);
  virtual std::string DecryptString(const std::string& text) { return text; }
  virtual void Clear();
  // What the structure parser needs of its repository: the dictionaries it fills
  // (a plain one here; the document repository gives its reader dictionary) and
  // the encryption service of strings and streams (none here).
  virtual RefPtr<TdxPDFDictionary> CreateDictionary();
  virtual IdxPDFEncryptionInfo* GetEncryptionInfo() { return nullptr; }

  // Objects whose parsing is under way. While an object is being parsed a
  // look-up of its number answers nothing, so references that lead back into it
  // (two streams whose /Length point at each other) cannot recurse. Begin is
  // false when the object is already being parsed or too many parses are nested;
  // the caller then answers nothing as well. Used under the repository's lock.
  bool BeginParseObject(int32_t number);
  void EndParseObject(int32_t number);
  // Virtual so that a repository shared between threads asks under its lock.
  virtual bool IsObjectBeingParsed(int32_t number) const;

  // LookupObject, but nothing for an object being parsed.
  TdxPDFBase* GetObject(int32_t number);
  TdxPDFArray* GetArray(int32_t number);
  TdxPDFDictionary* GetDictionary(int32_t number);
  // EInvalidCast for a kind that is neither stream nor dictionary.
  TdxPDFStream* GetStream(int32_t number);
  TdxPDFInteger* GetInteger(int32_t number);
  TdxPDFNumericObject* GetNumericObject(int32_t number);
  // One level: a reference resolves to the object under its number.
  TdxPDFBase* ResolveReference(TdxPDFBase* object);

  // Adds the object; a taken number keeps its object unless canReplace.
  void Add(int32_t number, TdxPDFReferencedObject* object, bool canReplace);
  // A cross-reference row, the same way; false when the number kept its entry.
  bool AddRow(int32_t number, const TdxPDFCrossReferenceRow& row, bool canReplace);
  void Remove(int32_t number);
  void TrimExcess() { FReferences->TrimExcess(); }
  int32_t MaxObjectNumber() const { return FReferences->MaxKey(); }
  TdxPDFBaseReferences& References() { return *FReferences; }

 protected:
  std::unique_ptr<TdxPDFBaseReferences> FReferences;

 private:
  std::vector<int32_t> FObjectsBeingParsed;
};

// Marks an object as being parsed for the scope's lifetime; Entered is false
// when the repository refused (see BeginParseObject), and nothing is marked then.
class TdxPDFParseObjectScope {
 public:
  TdxPDFParseObjectScope(TdxPDFCustomRepository& repository, int32_t number)
      : FRepository(repository), FNumber(number), FEntered(repository.BeginParseObject(number)) {}
  ~TdxPDFParseObjectScope() {
    if (FEntered) FRepository.EndParseObject(FNumber);
  }
  TdxPDFParseObjectScope(const TdxPDFParseObjectScope&) = delete;
  TdxPDFParseObjectScope& operator=(const TdxPDFParseObjectScope&) = delete;
  bool Entered() const { return FEntered; }

 private:
  TdxPDFCustomRepository& FRepository;
  int32_t FNumber;
  bool FEntered;
};
