#pragma once

#include <cstdint>
#include <string>

#include "pdf/base/containers/object_list.h"
#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

class IdxPDFEncryptionInfo;
class IdxPDFWriterContext;
class TdxPDFObject;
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
  std::string GetFontName(const std::string& name);
  std::string GetDestinationName(const std::string& name);

  // The object's writer object when it is a name (written inline), else a
  // reference to it written as an indirect object; null for null.
  RefPtr<TdxPDFBase> GetNameOrReference(TdxPDFObject* object);
  // A colour space as a value: the bare family name when its writer object is
  // an array of one item (device spaces), else a reference to it as an indirect object.
  RefPtr<TdxPDFBase> PrepareToWrite(TdxPDFObject* colorSpace);

 private:
  IdxPDFWriterContext* FContext;
  IdxPDFEncryptionInfo* FEncryptionInfo;
  TdxPDFObjectList<TdxPDFWriterDataObject> FTemporaryObjects;
};
