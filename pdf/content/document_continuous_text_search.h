#pragma once

#include <vector>

#include "pdf/content/document_text_search.h"

// A search that collects every match of a pass at once, then answers each
// Find with the next collected result: the matches in the order found, and
// at the end of the list the record that closes the pass (tssFinished, or
// tssNotFound when nothing was found). OnComplete fires when the pass is
// collected, so a caller can show all matches.
class TdxPDFDocumentContinuousTextSearch : public TdxPDFDocumentSequentialTextSearch {
 public:
  // The ranges of all collected matches, in list order.
  TdxPDFPageTextRanges FoundRanges() const;

 protected:
  TdxPDFDocumentTextSearchResult GetSearchResult() const override;
  void ClearState() override {}
  void Restart() override;
  void BeginSearch() override;
  void SearchNext() override;
  void StoreSearchResult(const TdxPDFDocumentTextSearchResult& result) override {
    FSearchResultList.push_back(result);
  }

 private:
  void Step();

  int FCurrentResultIndex = -1;
  int FNotFoundRecordIndex = -1;
  // The direction the list was collected in: stepping follows it, and runs
  // back through the list when the caller turns round.
  TdxPDFDocumentTextSearchDirection FCollectedDirection = tsdForward;
  std::vector<TdxPDFDocumentTextSearchResult> FSearchResultList;
};
