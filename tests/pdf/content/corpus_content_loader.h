#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/document/document_repository.h"
#include "pdf/document/resources.h"
#include "platform/bytes.h"

// The least loader that reaches a file's content streams without the
// document class: every "N G obj" in the bytes is parsed into a repository
// (later ones replace earlier ones, objects of object streams are added),
// then pages, form XObjects and tiling patterns give their decoded content
// with their resources. Encrypted files are read as they are.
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

  TdxPDFDocumentRepository* Repository() const { return FRepository.get(); }
  std::vector<TContent> Contents();
  int ObjectCount() const { return static_cast<int>(FNumbers.size()); }

 private:
  void ReadObjects(const TBytes& data);
  void ReadObjectStream(int32_t number);
  TBytes Decode(TdxPDFBase* object);

  RefPtr<TdxPDFDocumentRepository> FRepository;
  std::vector<int32_t> FNumbers;
};
