#pragma once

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

// Searches the recognised words of the pages for a phrase, one match per
// call; a repeated call continues after the last match, wrapping round the
// document, and reports tssFinished once it is back at its first match.
// Holds one page's recognised text at a time. Main thread only.
class TdxPDFDocumentSequentialTextSearch {
 public:
  TdxPDFDocumentSequentialTextSearch();
  ~TdxPDFDocumentSequentialTextSearch();
  TdxPDFDocumentTextSearchResult Find(TdxPDFDocument* document, const std::u16string& text,
                                      int pageIndex, TdxPDFDocumentTextSearchOptions options);
  // Every match from the page on, in the order of the direction.
  std::vector<TdxPDFPageTextRange> FindAll(TdxPDFDocument* document, const std::u16string& text,
                                           int pageIndex, TdxPDFDocumentTextSearchOptions options);
  void Reset();

  // The phrase split at tabs, spaces, CJK characters and after delimiters.
  static std::vector<std::u16string> SplitIntoWords(const std::u16string& text);

 private:
  bool Prepare(const std::u16string& text, int pageIndex, TdxPDFDocumentTextSearchOptions options);
  void BeginSearch();
  void ClearState() { FCompleted = false; }
  void SearchNext();
  bool FindNextMatch();
  bool MatchAtCurrentWord();
  std::u16string GetPageText() const;
  void MoveNext();
  void MoveForward();
  void MoveBackward();
  void LoadPage();
  void ReleasePage();
  int PageCount() const;
  bool AtAnchor() const { return FPageIndex == FStartPageIndex && FWordIndex == FStartWordIndex; }
  TdxPDFDocumentTextSearchResult Empty(TdxPDFDocumentTextSearchStatus status) const;

  bool FAborted = false;
  bool FCompleted = false;
  TdxPDFDocument* FDocument = nullptr;
  bool FHasResults = false;
  TdxPDFTextWordList FFoundWords;
  TdxPDFDocumentTextSearchResult FLastSearchResult;
  int FPageIndex = 0;
  RefPtr<TdxPDFRecognizedContent> FPageContent;
  TdxPDFTextWordList FPageWords;
  TdxPDFDocumentTextSearchOptions FOptions;
  int FRecognizedContentPageIndex = -1;
  bool FSearchStart = true;
  std::u16string FSearchString;
  int FStartPageIndex = 0;
  int FStartWordIndex = -1;
  std::vector<std::u16string> FSearchWords;
  int FWordIndex = -1;
};
