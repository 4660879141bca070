/*
 * Builds small PDF files as text and turns objects and whole documents back into text, so that
 * tests can compare what was read with what is written. The file text goes to a loader; what is
 * saved goes through a memory stream, either back into a second document or out as a string.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/document.h"
#include "pdf/document/objects/writer_helper.h"
#include "platform/stream.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/pdf/document/model/model_test_support.h"

// A file of three pages (objects 10, 11, 12; 612 x 792, unless the objects give
// them) whose catalog has the extra entries, with the extra objects.
inline std::string NavigationFile(const std::string& catalogEntries,
                                  std::map<int, std::string> objects = {}, int pageCount = 3) {
  std::string kids;
  for (int i = 0; i < pageCount; ++i) {
    // emplace keeps an entry the caller gave, so a test can replace a page: with its own object
    // 10, page 0 is that one and only 11 and 12 are made here.
    objects.emplace(10 + i, "<< /Type /Page /Parent 2 0 R /Name /P" + std::to_string(i) + " >>");
    kids += std::to_string(10 + i) + " 0 R ";
  }
  // Assigned, not emplaced: objects 1 and 2 are built here even if the caller gave them.
  objects[1] = "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>";
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
               " /MediaBox [0 0 612 792] >>";
  return MakeFile(objects);
}

// The object as PDF syntax.
inline std::string WrittenSyntax(TdxPDFBase* object) {
  TMemoryStream stream;
  TdxPDFWriter writer(&stream, false);
  if (object) object->Write(writer);
  return BytesToString(stream.Bytes());
}

inline std::unique_ptr<TdxPDFDocument> SaveAndReload(TdxPDFDocument& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  auto copy = std::make_unique<TdxPDFDocument>();
  copy->LoadFromStream(stream);
  return copy;
}

inline std::string SavedText(TdxPDFDocument& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  return BytesToString(stream.Bytes());
}
