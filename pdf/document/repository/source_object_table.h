#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFDocumentRepository;
class TdxPDFObject;
class TdxPDFWriterDataObject;

// What the parsed objects of a source document become when they are written:
// the model still keeps many of its members as the file's dictionaries,
// arrays and streams, whose references carry the source's numbers. Each such
// number stands for one object to write: the model object built from it (a
// page, the catalog, the information dictionary), else one wrapper around the
// parsed object, made on first use and written once however often it is
// referenced. Numbers of missing objects, and of pages that are not written,
// stand for nothing (the reference is written as null).
class TdxPDFSourceObjectTable {
 public:
  // unlistedPages: what a /Type /Pages dictionary that is no model object
  // stands for (the page list of a save; nothing when cloning). A /Type /Page
  // dictionary that is no model object always stands for nothing.
  TdxPDFSourceObjectTable(TdxPDFDocumentRepository* repository, TdxPDFObject* unlistedPages);
  ~TdxPDFSourceObjectTable();
  TdxPDFSourceObjectTable(const TdxPDFSourceObjectTable&) = delete;
  TdxPDFSourceObjectTable& operator=(const TdxPDFSourceObjectTable&) = delete;

  TdxPDFDocumentRepository* Repository() const { return FRepository; }
  void SetModelObject(int32_t number, TdxPDFObject* object);
  void SetNullObject(int32_t number);
  // Numbers above the limit stand for nothing: in a document copied into
  // itself they are the copies being made, not objects of the source.
  void SetNumberLimit(int32_t limit) { FNumberLimit = limit; }

  // The object the number stands for; null for nothing.
  TdxPDFObject* Resolve(int32_t number);
  // The number of the source's indirect object that the parsed object is (a
  // stream's dictionary counts as the stream); dxPDFUndefinedNumber for a
  // direct value.
  int32_t NumberOf(TdxPDFBase* object);

 private:
  TdxPDFDocumentRepository* FRepository;
  TdxPDFObject* FUnlistedPages;
  int32_t FNumberLimit = INT32_MAX;
  std::unordered_map<int32_t, TdxPDFObject*> FModelObjects;
  std::unordered_set<int32_t> FNullObjects;
  std::unordered_map<int32_t, RefPtr<TdxPDFWriterDataObject>> FWrappers;
};
