/*
 * Ties a stream's bytes to its dictionary and decodes them on demand. Decryption comes first,
 * keyed by the stream's own number and generation; then the filters run in list order, each taking
 * the output of the one before. The stored bytes stay encoded, so every call decodes them afresh.
 * TdxPDFCustomProperties apart from this only copies a dictionary and writes the copy.
 */
#include "pdf/base/objects/pdf_stream.h"

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/writer/pdf_writer.h"

TdxPDFStream::TdxPDFStream(TSharedBytes data, RefPtr<TdxPDFDictionary> dictionary,
                           IdxPDFEncryptionInfo* encryptionInfo)
    : TdxPDFBaseStream(std::move(data)), FEncryptionInfo(encryptionInfo) {
  SetDictionary(std::move(dictionary));
}

TdxPDFStream::~TdxPDFStream() {
  SetDictionary(nullptr);
}

void TdxPDFStream::SetDictionary(RefPtr<TdxPDFDictionary> dictionary) {
  if (FDictionary == dictionary) return;
  // The back pointer is cleared only while it still names this stream; the dictionary may have
  // been given to another stream since.
  if (FDictionary && FDictionary->StreamRef() == this) FDictionary->SetStreamRef(nullptr);
  FDictionary = std::move(dictionary);
  if (FDictionary) FDictionary->SetStreamRef(this);
}

void TdxPDFStream::Write(TdxPDFWriter& writer) const {
  if (FDictionary) FDictionary->Write(writer);
}

TSharedBytes TdxPDFStream::DecryptedData() const {
  if (FEncryptionInfo && !FData.empty())
    return FEncryptionInfo->Decrypt(FData.ToBytes(), FNumber, FGeneration);
  return FData;
}

TBytes TdxPDFStream::UncompressData(bool decryptData) const {
  TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(FDictionary.get());
  return UncompressData(filters, decryptData);
}

TBytes TdxPDFStream::UncompressData(const TdxPDFStreamFilters& filters, bool decryptData) const {
  const auto& items = filters.Items();
  if (decryptData && FEncryptionInfo && !FData.empty()) {
    TBytes data = FEncryptionInfo->Decrypt(FData.ToBytes(), FNumber, FGeneration);
    for (const auto& filter : items) data = filter->Decode(data);
    return data;
  }
  // Data in the clear goes to the first filter as it lies in the file's copy.
  if (items.empty()) return FData.ToBytes();
  // The first filter reads the stored bytes through a span, so no copy is made before decoding.
  TBytes data = items.front()->Decode(FData.Span());
  for (size_t i = 1; i < items.size(); ++i) data = items[i]->Decode(data);
  return data;
}

TBytes TdxPDFStream::UncompressedDataOrAbort() const {
  const TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(FDictionary.get());
  // Kept in a local because the span passed to the first filter points into it.
  TSharedBytes data = DecryptedData();
  if (filters.Count() == 0) return data.ToBytes();
  TBytes result = filters[0]->DecodeOrAbort(data.Span());
  for (int i = 1; i < filters.Count(); ++i) result = filters[i]->DecodeOrAbort(result);
  return result;
}

TdxPDFCustomProperties::TdxPDFCustomProperties(const TdxPDFDictionary* dictionary)
    : FDictionary(MakeRef<TdxPDFDictionary>()) {
  // A null source leaves an empty dictionary, so Write still has one to write.
  if (!dictionary) return;
  for (const auto& entry : dictionary->Entries())
    FDictionary->Add(entry.first, dictionary->GetObject(entry.first));
}

void TdxPDFCustomProperties::Write(TdxPDFWriter& writer) const {
  FDictionary->Write(writer);
}
