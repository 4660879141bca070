#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pdf/content/recognized_content.h"

class TdxPDFDocument;

enum TdxPDFDocumentTextSearchDirection { tsdForward, tsdBackward };
enum TdxPDFDocumentTextSearchStatus { tssFound, tssNotFound, tssFinished };

struct TdxPDFDocumentTextSearchOptions {
  bool CaseSensitive = false;
  TdxPDFDocumentTextSearchDirection Direction = tsdForward;
  bool WholeWords = false;
};

struct TdxPDFDocumentTextSearchResult {
  TdxPDFPageTextRange Range;
  TdxPDFDocumentTextSearchStatus Status = tssNotFound;
};

// Page being searched and the share of the pages left so far, in percent.
// A handler stops the search by raising the silent abort
// (TdxPDFUtils::Abort); the next Find then starts a new pass.
using TdxPDFDocumentTextSearchProgressEvent =
    std::function<void(TdxPDFDocument* document, int pageIndex, int percent)>;

// Searches the recognised words of the pages for a phrase, one match per
// call; a repeated call continues after the last match, wrapping round the
// document, and reports tssFinished once it is back at its first match.
// Holds one page's recognised text at a time. Main thread only.
class TdxPDFDocumentSequentialTextSearch {
 public:
  TdxPDFDocumentSequentialTextSearch();
  virtual ~TdxPDFDocumentSequentialTextSearch();
  TdxPDFDocumentTextSearchResult Find(TdxPDFDocument* document, const std::u16string& text,
                                      int pageIndex, TdxPDFDocumentTextSearchOptions options);
  // Every match from the page on, in the order of the direction.
  std::vector<TdxPDFPageTextRange> FindAll(TdxPDFDocument* document, const std::u16string& text,
                                           int pageIndex, TdxPDFDocumentTextSearchOptions options);
  void Reset();
  // The last Find was stopped by its progress handler.
  bool Aborted() const { return FAborted; }
  bool Completed() const { return FCompleted; }

  TdxPDFDocumentTextSearchProgressEvent OnProgress;
  // Raised whenever the completed state changes.
  std::function<void()> OnComplete;

  // The phrase split at tabs, spaces, CJK characters and after delimiters.
  static std::vector<std::u16string> SplitIntoWords(const std::u16string& text);

 protected:
  virtual TdxPDFDocumentTextSearchResult GetSearchResult() const { return FLastSearchResult; }
  virtual void ClearState();
  virtual void Restart();
  virtual void BeginSearch();
  virtual void SearchNext();
  virtual void StoreSearchResult(const TdxPDFDocumentTextSearchResult& result) {
    FLastSearchResult = result;
  }
  bool FindNextMatch();
  void SetCompleted(bool value);
  void ClearProcessedPages() { FProcessedPageIndexes.clear(); }
  void ReportProgress();
  TdxPDFDocumentTextSearchResult Empty(TdxPDFDocumentTextSearchStatus status) const;
  bool SearchStart() const { return FSearchStart; }
  bool HasResults() const { return FHasResults; }
  TdxPDFDocumentTextSearchDirection Direction() const { return FOptions.Direction; }

 private:
  bool Prepare(const std::u16string& text, int pageIndex, TdxPDFDocumentTextSearchOptions options);
  bool MatchAtCurrentWord();
  std::u16string GetPageText() const;
  void MoveNext();
  void MoveForward();
  void MoveBackward();
  void LoadPage();
  void ReleasePage();
  int PageCount() const;
  bool AtAnchor() const { return FPageIndex == FStartPageIndex && FWordIndex == FStartWordIndex; }
  void MarkProcessed();

  bool FAborted = false;
  bool FCompleted = false;
  TdxPDFDocument* FDocument = nullptr;
  bool FHasResults = false;
  TdxPDFTextWordList FFoundWords;
  TdxPDFDocumentTextSearchResult FLastSearchResult;
  int FPageIndex = 0;
  std::set<int> FProcessedPageIndexes;
  RefPtr<TdxPDFRecognizedContent> FPageContent;
  TdxPDFTextWordList FPageWords;
  TdxPDFDocumentTextSearchOptions FOptions;
  int FRecognizedContentPageIndex = -1;
  // The loaded page's commands were parsed by the search.
  bool FParsedHere = false;
  bool FSearchStart = true;
  std::u16string FSearchString;
  int FStartPageIndex = 0;
  int FStartWordIndex = -1;
  std::vector<std::u16string> FSearchWords;
  int FWordIndex = -1;
};
