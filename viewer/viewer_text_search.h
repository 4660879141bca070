#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/document_continuous_text_search.h"
#include "pdf/content/document_text_search.h"

class TdxPDFCustomViewer;
class TdxPDFReadingRelease;
class TdxPDFTextHighlight;

// The viewer's search: runs the document search from the current page,
// selects a match and scrolls it into view, reports the end of a pass, and
// with the find panel's highlighting on collects every match of the pass
// and marks them all. While it runs the hit test rests, the find panel's
// parts are disabled, and the only input taken is Esc, which stops it.
class TdxPDFViewerTextSearch {
 public:
  explicit TdxPDFViewerTextSearch(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerTextSearch();

  // With the stored options; the result is filled on every path.
  void Find(const std::u16string& text, TdxPDFDocumentTextSearchResult& result);
  void Find(const std::u16string& text, TdxPDFDocumentTextSearchResult& result,
            TdxPDFDocumentTextSearchOptions options);
  // Every match of the document from page 0, without messages or selection.
  void Find(const std::u16string& text, TdxPDFPageTextRanges& foundRanges,
            TdxPDFDocumentTextSearchOptions options);
  bool IsSearching() const { return FLockCount > 0; }
  void ResetSearch();
  // Stops a running search at its next page (the next Find starts anew).
  void Cancel() { FCancelRequested = true; }
  const std::u16string& SearchString() const { return FSearchString; }
  const TdxPDFDocumentTextSearchOptions& Options() const { return FOptions; }

  // The search highlights; shown per the viewer's highlight visibility.
  void AddHighlight(const TdxPDFPageTextRanges& ranges);
  void ClearHighlights();
  const std::vector<std::unique_ptr<TdxPDFTextHighlight>>& Highlights() const {
    return FHighlights;
  }

  // The end-of-pass message; a message box when unset.
  std::function<void(const QString& message)> OnShowMessage;

 private:
  TdxPDFDocumentSequentialTextSearch& ActiveSearch();
  void TakeValueBeingTyped();
  void BeginSearch();
  void EndSearch();
  void HighlightResults();
  void Progress(int pageIndex, int percent);
  void PublishHighlights();

  // A search that reads more pages than this gives back, at its end, the
  // forms it parsed after them and the file's pages it read.
  static constexpr int ReadingReleasePages = 8;

  TdxPDFCustomViewer* FViewer;
  int FLockCount = 0;
  int FPagesRead = 0;
  std::unique_ptr<TdxPDFReadingRelease> FReadingRelease;
  bool FCancelRequested = false;
  qint64 FLastEventsTime = 0;
  TdxPDFDocumentTextSearchOptions FOptions;
  std::u16string FSearchString;
  std::unique_ptr<TdxPDFDocumentContinuousTextSearch> FAdvancedTextSearch;
  std::unique_ptr<TdxPDFDocumentSequentialTextSearch> FTextSearch;
  std::vector<std::unique_ptr<TdxPDFTextHighlight>> FHighlights;
};
