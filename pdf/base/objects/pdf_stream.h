#pragma once

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "platform/bytes.h"
#include "platform/shared_bytes.h"

class IdxPDFEncryptionInfo;
class TdxPDFStreamFilters;

class TdxPDFBaseStream : public TdxPDFBase {
 public:
  explicit TdxPDFBaseStream(TSharedBytes data = {}) : FData(std::move(data)) {}
  // The raw bytes: still encoded and, in an encrypted file, encrypted. Read
  // from a file, a view into the document's copy of it.
  const TSharedBytes& Data() const { return FData; }
  void SetData(TSharedBytes data) { FData = std::move(data); }

 protected:
  TSharedBytes FData;
};

// The PDF stream: a dictionary and data decoded through its filters on demand.
class TdxPDFStream : public TdxPDFBaseStream {
 public:
  TdxPDFStream(TSharedBytes data, RefPtr<TdxPDFDictionary> dictionary,
               IdxPDFEncryptionInfo* encryptionInfo = nullptr);
  ~TdxPDFStream() override;

  TdxPDFBaseType ObjectType() const override { return otStream; }
  void Write(TdxPDFWriter& writer) const override;

  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Also makes the dictionary point back at this stream.
  void SetDictionary(RefPtr<TdxPDFDictionary> dictionary);
  IdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo; }
  void SetEncryptionInfo(IdxPDFEncryptionInfo* info) { FEncryptionInfo = info; }

  // The data decrypted for this stream's own number and generation, or the raw
  // data as it is (shared, not copied).
  TSharedBytes DecryptedData() const;
  // The data run through the filters of the stream's dictionary.
  TBytes UncompressData(bool decryptData) const;
  TBytes UncompressData(const TdxPDFStreamFilters& filters, bool decryptData) const;
  TBytes UncompressedData() const { return UncompressData(true); }
  // The decrypted data run through its filters, or the silent abort where a
  // filter fails (where UncompressedData gives what the others made of it).
  TBytes UncompressedDataOrAbort() const;

 private:
  IdxPDFEncryptionInfo* FEncryptionInfo;
  RefPtr<TdxPDFDictionary> FDictionary;
};

using TdxPDFStreamPtr = RefPtr<TdxPDFStream>;

// The property list of a marked-content sequence: a copy of a dictionary's resolved entries.
class TdxPDFCustomProperties : public TdxPDFBase {
 public:
  explicit TdxPDFCustomProperties(const TdxPDFDictionary* dictionary);
  void Write(TdxPDFWriter& writer) const override;
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
};
