#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/document/document_repository.h"
#include "pdf/document/resources.h"
#include "platform/bytes.h"

// A corpus file loaded through the document repository's load path (with the
// passwords of the suites), and the content streams it reaches: every page of
// the page tree with its own or inherited resources, and every form XObject
// and tiling pattern among the file's objects with its resources.
class TCorpusContentLoader {
 public:
  struct TContent {
    std::string Kind;  // "page", "form" or "pattern"
    int32_t Number = 0;
    TBytes Data;
    RefPtr<TdxPDFResources> Resources;
  };

  explicit TCorpusContentLoader(const std::string& path);
  ~TCorpusContentLoader();

  // False when the file does not load (not PDF, or no password opened it).
  bool Loaded() const { return FLoaded; }
  TdxPDFDocumentRepository* Repository() const { return FRepository.get(); }
  std::vector<TContent> Contents();

 private:
  void AddPages(TdxPDFDictionary* node, TdxPDFDictionary* resourcesOwner, int level,
                std::vector<TContent>& contents);
  TBytes Decode(TdxPDFBase* object);

  RefPtr<TdxPDFDocumentRepository> FRepository;
  int32_t FRootNumber = dxPDFUndefinedNumber;
  bool FLoaded = false;
  std::vector<const TdxPDFDictionary*> FVisited;
};
