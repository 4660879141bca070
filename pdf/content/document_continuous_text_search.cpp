/*
 * Runs a whole search pass on the first Find, stores the matches and a closing record in one list,
 * then only moves an index through that list on later calls. SearchNext drives it: the base class
 * supplies matches through FindNextMatch, and Step picks the record that GetSearchResult hands
 * out. An index of -1 means no record has been stepped to yet.
 */
#include "pdf/content/document_continuous_text_search.h"

#include "pdf/base/utils/pdf_exceptions.h"

TdxPDFPageTextRanges TdxPDFDocumentContinuousTextSearch::FoundRanges() const {
  TdxPDFPageTextRanges ranges;
  for (const TdxPDFDocumentTextSearchResult& result : FSearchResultList)
    if (result.Status == tssFound) ranges.push_back(result.Range);
  return ranges;
}

TdxPDFDocumentTextSearchResult TdxPDFDocumentContinuousTextSearch::GetSearchResult() const {
  if (FSearchResultList.empty()) return Empty(tssNotFound);
  return FSearchResultList[static_cast<size_t>(std::max(FCurrentResultIndex, 0))];
}

void TdxPDFDocumentContinuousTextSearch::BeginSearch() {
  FCurrentResultIndex = -1;
  FNotFoundRecordIndex = -1;
  FSearchResultList.clear();
  TdxPDFDocumentSequentialTextSearch::BeginSearch();
}

void TdxPDFDocumentContinuousTextSearch::Restart() {
  // The collected pass stays; only the stepping turns round.
}

void TdxPDFDocumentContinuousTextSearch::SearchNext() {
  if (!Completed() && SearchStart()) {
    ClearProcessedPages();
    BeginSearch();
    FCollectedDirection = Direction();
    FCurrentResultIndex = 0;
    try {
      while (FindNextMatch()) {
      }
    } catch (const EdxPDFAbortException&) {
      // Stopped half way: nothing of the pass is kept, the next Find starts anew.
      FSearchResultList.clear();
      FCurrentResultIndex = -1;
      throw;
    }
    FSearchResultList.push_back(Empty(HasResults() ? tssFinished : tssNotFound));
    FNotFoundRecordIndex = static_cast<int>(FSearchResultList.size()) - 1;
    // Back to -1 so that the Step below lands on the first record instead of skipping it.
    FCurrentResultIndex = -1;
    SetCompleted(true);
  }
  Step();
}

void TdxPDFDocumentContinuousTextSearch::Step() {
  int count = static_cast<int>(FSearchResultList.size());
  if (count == 0) return;
  int step = Direction() == FCollectedDirection ? 1 : -1;
  if (FCurrentResultIndex < 0) {
    FCurrentResultIndex = step > 0 ? 0 : count - 1;
    return;
  }
  // The second modulo wraps backward steps, since C++ keeps the sign: with 4 records, index 0 and
  // step -1, -1 + 4 gives 3.
  FCurrentResultIndex = ((FCurrentResultIndex + step) % count + count) % count;
}
