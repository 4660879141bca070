/*
 * Builds the dictionaries and arrays that a save writes. Values and model objects added by
 * reference are first registered with the helper, and the number it returns becomes the stored
 * reference. Stream data is compressed and measured as soon as it is set, but encrypted only in
 * Write. For a null pointer a dictionary leaves the key out, while an array stores a null.
 */
#include "pdf/document/objects/writer_dictionary.h"

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// A number the context refused (-1) gives null.
RefPtr<TdxPDFBase> ReferenceTo(int32_t number) {
  if (number < 0) return MakeRef<TdxPDFNull>();
  return MakeRef<TdxPDFWriterReference>(number);
}

}  // namespace

void TdxPDFWriterDictionary::Add(std::string_view key, const TdxPDFColor& color) {
  if (!color.IsNull()) Add(key, MakeRef<TdxPDFArray>(color.FComponents));
}

void TdxPDFWriterDictionary::Add(std::string_view key, const std::vector<std::string>& lines) {
  if (!lines.empty()) Add(key, MakeRef<TdxPDFArray>(lines));
}

void TdxPDFWriterDictionary::AddInline(std::string_view key, TdxPDFObject* object) {
  if (object) Add(key, object->CreateWriterObject(*FHelper));
}

void TdxPDFWriterDictionary::AddNameOrReference(std::string_view key, TdxPDFObject* object) {
  // The key is left out when the helper returns no value.
  if (RefPtr<TdxPDFBase> value = FHelper->GetNameOrReference(object)) Add(key, std::move(value));
}

void TdxPDFWriterDictionary::AddReference(std::string_view key, TdxPDFBase* data) {
  if (data) Add(key, ReferenceTo(FHelper->RegisterIndirectValue(data)));
}

void TdxPDFWriterDictionary::AddReference(std::string_view key, TdxPDFObject* object) {
  if (object) Add(key, ReferenceTo(FHelper->RegisterIndirectObject(object)));
}

void TdxPDFWriterDictionary::AddReference(std::string_view key, const TBytes& data) {
  AddReference(key, data, false);
}

void TdxPDFWriterDictionary::AddReference(std::string_view key, const TBytes& data,
                                          bool skipIfEmpty) {
  if (data.empty() && skipIfEmpty) return;
  // The cast selects the overload for model objects, which registers the stream as an object and
  // not as a bare value. Empty data still gets a stream unless skipIfEmpty is set.
  AddReference(key, static_cast<TdxPDFObject*>(FHelper->CreateStream(data)));
}

void TdxPDFWriterDictionary::SetTextJustify(int32_t value) {
  Add("Q", MakeRef<TdxPDFInteger>(value));
}

void TdxPDFWriterDictionary::SetStreamData(const TSharedBytes& data, bool canCompress,
                                           bool canEncrypt) {
  // An existing /Filter means the bytes are already encoded, so it has to be added before this
  // call. Compressing them again would leave that entry describing the wrong encoding.
  if (Contains("Filter") || !canCompress) {
    FStreamData = data;
  } else {
    FStreamData = TdxPDFFlateDecodeFilter::Encode(data);
    if (!FStreamData.empty()) Add("Filter", MakeRef<TdxPDFName>("FlateDecode"));
  }
  // Counts the bytes kept, not those passed in: 1000 bytes compressed to 400 give 400. Encryption
  // can change the size again, which Write accounts for.
  Add("Length", MakeRef<TdxPDFInteger>(static_cast<int64_t>(FStreamData.size())));
  FStreamDataCanEncrypt = canEncrypt;
  FHasStreamData = true;
}

void TdxPDFWriterDictionary::Write(TdxPDFWriter& writer) const {
  // With no stream data, no permission to encrypt or no encryption in the writer, the stored
  // entries are already right and the base class writes them.
  if (!FHasStreamData || !FStreamDataCanEncrypt || !writer.EncryptionInfo()) {
    TdxPDFDictionary::Write(writer);
    return;
  }
  // The data is encrypted for the object being written; /Length follows the
  // encrypted bytes. Nothing here is changed, so writing again gives the same output.
  TBytes data = writer.Encrypt(FStreamData.ToBytes());
  writer.WriteOpenDictionary();
  const auto& entries = OwnEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    writer.WriteName(entries[i].first);
    writer.WriteSpace();
    // The stored /Length still counts the unencrypted bytes. If 400 bytes encrypt to 432, 432 is
    // written here and the entry itself keeps 400.
    if (entries[i].first == "Length")
      writer.WriteInteger(static_cast<int64_t>(data.size()));
    else
      entries[i].second->Write(writer);
    if (i + 1 < entries.size()) writer.WriteSpace();
  }
  writer.WriteCloseDictionary();
  WriteStreamData(writer, data);
}

// Gives out the kept bytes unencrypted. The encrypted path in Write sends its own copy and does
// not come through here.
void TdxPDFWriterDictionary::WriteStreamContent(TdxPDFWriter& writer) const {
  if (FHasStreamData) WriteStreamData(writer, FStreamData);
}

// The generation is ignored, because writer references are always made with generation 0.
void TdxPDFWriterArray::AddReference(int32_t number, int32_t) {
  Add(ReferenceTo(number));
}

void TdxPDFWriterArray::AddReference(TdxPDFBase* data) {
  if (!data) {
    // A null keeps the later elements in place: in an array of a, null and b, b stays at index 2.
    AddNull();
    return;
  }
  AddReference(FHelper->RegisterIndirectValue(data), 0);
}

void TdxPDFWriterArray::AddReference(TdxPDFObject* object) {
  if (!object) {
    AddNull();
    return;
  }
  AddReference(FHelper->RegisterIndirectObject(object), 0);
}
