#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/base/containers/object_list.h"
#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

class IdxPDFEncryptionInfo;
class IdxPDFWriterContext;
class TdxPDFObject;
class TdxPDFStream;
class TdxPDFWriterArray;
class TdxPDFWriterDataObject;
class TdxPDFWriterDictionary;

// Turns model objects into writer dictionaries and arrays for one save, one
// cloned object or one command list: it makes the containers, wraps values
// as indirect objects and asks the writing context for numbers and names.
class TdxPDFWriterHelper {
 public:
  // Inline writing: objects keep their own numbers and names.
  TdxPDFWriterHelper();
  TdxPDFWriterHelper(IdxPDFWriterContext* context, IdxPDFEncryptionInfo* encryptionInfo);
  ~TdxPDFWriterHelper();
  TdxPDFWriterHelper(const TdxPDFWriterHelper&) = delete;
  TdxPDFWriterHelper& operator=(const TdxPDFWriterHelper&) = delete;

  IdxPDFWriterContext* Context() const { return FContext; }
  IdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo; }

  RefPtr<TdxPDFWriterArray> CreateArray();
  RefPtr<TdxPDFWriterDictionary> CreateDictionary();
  // A wrapper that writes the value as an indirect object; it lives as long as this helper.
  TdxPDFWriterDataObject* CreateIndirectObject(RefPtr<TdxPDFBase> data);
  // The dictionary (a new one for null) given the data as compressed stream
  // data, as an indirect object.
  TdxPDFWriterDataObject* CreateStream(const TBytes& data);
  TdxPDFWriterDataObject* CreateStream(TdxPDFWriterDictionary* dictionary, const TBytes& data);

  // The number the context gives the object; -1 for null.
  int32_t RegisterIndirectObject(TdxPDFObject* object);
  // The number of a value written as an indirect object: a parsed object that
  // is an indirect object of the source keeps its identity (however often it
  // is referenced, it is written once); any other value is wrapped, once per
  // value. -1 for null or a reference the context writes as null.
  int32_t RegisterIndirectValue(TdxPDFBase* data);
  // A stream of the stream's decoded bytes, compressed, made once however
  // often it is asked for; the stream as it is when it does not decode.
  int32_t RegisterDecodedStream(TdxPDFStream* stream);
  // A content stream: one read from the file is written as it was read
  // (filters and encoded bytes, never decoded); a new one as RegisterDecodedStream.
  int32_t RegisterContentStream(TdxPDFStream* stream);
  // The stream's filters and encoded bytes as the dictionary's stream data.
  static void SetStreamAsRead(TdxPDFWriterDictionary& dictionary, TdxPDFStream* stream);
  std::string GetFontName(const std::string& name);
  std::string GetDestinationName(const std::string& name);
  std::string GetFormFieldName(const std::string& name);
  // False without encryption, else the encryption's metadata flag.
  bool EncryptMetadata() const;

  // Makes a writer object ready to be written: parsed values inside it (the
  // model's raw dictionaries, arrays and streams, and the references between
  // them) are copied with every reference and every nested indirect object
  // replaced by a reference to the number the context gives it. Writer
  // containers are completed in place; a parsed object at the top is copied.
  // A parsed stream keeps its encoded bytes and filters. Nothing changes
  // without a context.
  RefPtr<TdxPDFBase> PrepareWriterObject(TdxPDFBase* object);

  // Writer dictionaries and arrays; parsed dictionaries, arrays and streams.
  static bool IsWriterContainer(const TdxPDFBase* object);
  static bool IsParsedContainer(const TdxPDFBase* object);
  // The object's writer object when it is a name (written inline), else a
  // reference to it written as an indirect object; null for null.
  RefPtr<TdxPDFBase> GetNameOrReference(TdxPDFObject* object);
  // A colour space as a value: the bare family name when its writer object is
  // an array of one item (device spaces), else a reference to it as an indirect object.
  RefPtr<TdxPDFBase> PrepareToWrite(TdxPDFObject* colorSpace);

 private:
  RefPtr<TdxPDFBase> PrepareValue(TdxPDFBase* value, int depth);
  RefPtr<TdxPDFBase> CopyParsedObject(TdxPDFBase* object, int depth);
  void PrepareContainer(TdxPDFBase* container, int depth);

  IdxPDFWriterContext* FContext;
  IdxPDFEncryptionInfo* FEncryptionInfo;
  TdxPDFObjectList<TdxPDFWriterDataObject> FTemporaryObjects;
  // Direct parsed values already wrapped as indirect objects.
  std::unordered_map<const TdxPDFBase*, TdxPDFWriterDataObject*> FWrappedValues;
  std::unordered_map<const TdxPDFBase*, TdxPDFWriterDataObject*> FDecodedStreams;
  std::vector<RefPtr<TdxPDFBase>> FHeldKeys;
};
