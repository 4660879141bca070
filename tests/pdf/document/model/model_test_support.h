/*
 * Gives model tests two observable classes: a repository that stores change sets and counts
 * batches, and a writing context whose object numbers are predictable, so written references can
 * be compared as text.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/repository/document_repository.h"

// A repository that keeps every change set that reaches it.
class TRecordingRepository : public TdxPDFDocumentRepository {
 public:
  // The base class is not called, so a change ends in this list.
  void Changed(TdxPDFDocumentChanges changes) override { FChanges.push_back(changes); }
  void PerformBatchOperation(const std::function<void()>& proc) override {
    ++FBatchCount;
    TdxPDFDocumentRepository::PerformBatchOperation(proc);
  }

  std::vector<TdxPDFDocumentChanges> FChanges;
  int FBatchCount = 0;
};

// Numbers objects 1, 2, 3 ... in the order they are first registered, as a save does.
class TNumberingContext : public TdxPDFWritingContext {
 public:
  std::string GetDestinationName(const std::string& name) override { return "D_" + name; }
  // A pointer seen before keeps its number: registering A, B, A returns 1, 2, 1.
  int32_t RegisterObject(TdxPDFObject* object) override {
    if (std::find(FObjects.begin(), FObjects.end(), object) == FObjects.end()) {
      FObjects.push_back(object);
      object->SetNumber(static_cast<int32_t>(FObjects.size()));
    }
    return object->Number();
  }
  std::string GetFontName(const std::string& name) override { return "F_" + name; }

  std::vector<TdxPDFObject*> FObjects;
};
