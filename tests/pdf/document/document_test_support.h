#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "tests/support/pdf_file_builder.h"

// A file of these objects (number to body; a body starting "stream:" becomes a
// stream of the rest) with one table and /Root 1 0 R.
inline std::string MakeFile(const std::map<int, std::string>& objects,
                            const std::string& trailerEntries = "") {
  TPdfFileBuilder builder("1.4");
  for (const auto& [number, body] : objects) {
    if (body.rfind("stream:", 0) == 0)
      builder.AddStream(number, "", body.substr(7));
    else
      builder.AddObject(number, body);
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R " + trailerEntries});
  return builder.Text();
}

// A document loaded from the text.
inline std::unique_ptr<TdxPDFDocument> LoadDocument(const std::string& text) {
  auto document = std::make_unique<TdxPDFDocument>();
  document->LoadFromBytes(ToBytes(text));
  return document;
}

// A document of count pages, each with its number as /Name, under one /Pages node.
inline std::string PagesFile(int count) {
  std::map<int, std::string> objects;
  std::string kids;
  for (int i = 0; i < count; ++i) {
    objects[10 + i] = "<< /Type /Page /Parent 2 0 R /Name /P" + std::to_string(i) + " >>";
    kids += std::to_string(10 + i) + " 0 R ";
  }
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
               " /MediaBox [0 0 612 792] >>";
  return MakeFile(objects);
}

// The /Name of each page, in the list's order.
inline std::vector<std::string> PageNames(const TdxPDFDocument& document) {
  std::vector<std::string> names;
  TdxPDFPageList* pages = document.Catalog()->Pages();
  for (int i = 0; i < pages->Count(); ++i) {
    TdxPDFDictionary* dictionary = pages->GetPage(i)->Dictionary();
    names.push_back(dictionary ? dictionary->GetString("Name") : "?");
  }
  return names;
}

// Counts what a document reports.
struct TDocumentEvents : IdxPDFDocumentListener {
  explicit TDocumentEvents(TdxPDFDocument& document) {
    document.AddListener(this);
    document.OnLoaded = [this](TdxPDFDocument*, const TdxPDFDocumentLoadInfo&) {
      Log.push_back("loaded");
    };
    document.OnUnloaded = [this](TdxPDFDocument*) { Log.push_back("unloaded"); };
    document.OnChanged = [this](TdxPDFDocument*) { Log.push_back("changed"); };
  }
  void DocumentChanged(TdxPDFDocumentChanges changes) override { Changes.push_back(changes); }

  std::vector<std::string> Log;
  std::vector<TdxPDFDocumentChanges> Changes;
};
