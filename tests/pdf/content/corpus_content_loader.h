#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/resources.h"
#include "platform/bytes.h"

// A corpus file loaded as a document (with the passwords of the suites), and
// the content streams it reaches: every page with its own or inherited
// resources, and every form XObject and tiling pattern among the file's
// objects with its resources.
class TCorpusContentLoader {
 public:
  struct TContent {
    std::string Kind;  // "page", "form" or "pattern"
    int32_t Number = 0;
    TBytes Data;
    RefPtr<TdxPDFResources> Resources;
    // A page's bounds; a letter page for forms and patterns.
    TdxRectF Bounds = TdxRectF(0, 792, 612, 0);
  };

  explicit TCorpusContentLoader(const std::string& path);
  ~TCorpusContentLoader();

  // False when the file does not load (not PDF, or no password opened it).
  bool Loaded() const { return FLoaded; }
  TdxPDFDocument& Document() const { return *FDocument; }
  TdxPDFDocumentRepository* Repository() const { return FDocument->Repository(); }
  std::vector<TContent> Contents();

 private:
  std::unique_ptr<TdxPDFDocument> FDocument;
  bool FLoaded = false;
};
