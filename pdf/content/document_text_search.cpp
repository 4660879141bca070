/*
 * Finds a phrase by stepping word by word through one loaded page at a time. Find sets up or
 * continues a search through Prepare, then SearchNext runs FindNextMatch, which alternates
 * MoveNext and MatchAtCurrentWord until a match or a full circle. FPageIndex and FWordIndex keep
 * the position between calls, while FStartPageIndex and FStartWordIndex hold the anchor where the
 * circle closes. LoadPage locks a page's recognised content, and ReleasePage must undo that while
 * FDocument still points to the same document. A handler's abort sets FAborted, which makes
 * Prepare start afresh.
 */
#include "pdf/content/document_text_search.h"

#include <cmath>
#include <cwctype>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/bidi_text.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"

namespace {

const char16_t* const kWordDelimiters[] = {u"?",  u"<", u"=",  u",", u".",  u"!", u"@", u"#", u"$",
                                           u"%",  u"^", u"&",  u"*", u"(",  u")", u"+", u"_", u"-",
                                           u"=",  u"~", u"`",  u"{", u"}",  u"[", u"}", u";", u":",
                                           u"\"", u">", u"||", u"|", u"\\", u"/"};

// The piece stays at the end of its word: "a,b" becomes "a,\r\nb". It must not be empty, as the
// position would then never advance.
void InsertBreakAfter(std::u16string& text, std::u16string_view piece) {
  std::u16string result;
  size_t position = 0;
  while (true) {
    size_t found = text.find(piece, position);
    if (found == std::u16string::npos) break;
    result.append(text, position, found + piece.size() - position);
    result += u"\r\n";
    position = found + piece.size();
  }
  result.append(text, position, std::u16string::npos);
  text = std::move(result);
}

std::u16string UpperCase(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::u16string& text, const std::u16string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TdxPDFDocumentSequentialTextSearch::TdxPDFDocumentSequentialTextSearch() = default;

// The page is unlocked through FDocument, so the document must outlive this object unless Reset
// has already released the page.
TdxPDFDocumentSequentialTextSearch::~TdxPDFDocumentSequentialTextSearch() {
  ReleasePage();
}

// The phrase and the page text both pass through here, so they break alike. Neighbouring breaks
// leave an empty word between them: "a, b" becomes "a,", "" and "b", while a break at the very end
// adds none.
std::vector<std::u16string> TdxPDFDocumentSequentialTextSearch::SplitIntoWords(
    const std::u16string& phrase) {
  std::u16string text;
  for (char16_t c : phrase) {
    if (c == u'\t')
      text += u"\r\n";
    else
      text += c;
  }
  for (const char16_t* delimiter : kWordDelimiters) InsertBreakAfter(text, delimiter);
  std::u16string result;
  for (char16_t c : text) {
    if (c == u' ') {
      result += u"\r\n";
      continue;
    }
    result += c;
    if (TdxPDFBaseTextUtils::IsCJK(c)) result += u"\r\n";
  }
  if (result == u"\r\n") result.clear();
  std::vector<std::u16string> words;
  size_t position = 0;
  while (position < result.size()) {
    size_t end = result.find(u"\r\n", position);
    if (end == std::u16string::npos) {
      words.push_back(result.substr(position));
      break;
    }
    words.push_back(result.substr(position, end - position));
    position = end + 2;
  }
  return words;
}

int TdxPDFDocumentSequentialTextSearch::PageCount() const {
  return FDocument && FDocument->Catalog() ? FDocument->Catalog()->Pages()->Count() : 0;
}

TdxPDFDocumentTextSearchResult TdxPDFDocumentSequentialTextSearch::Empty(
    TdxPDFDocumentTextSearchStatus status) const {
  TdxPDFDocumentTextSearchResult result;
  result.Range.PageIndex = FPageIndex;
  result.Status = status;
  return result;
}

void TdxPDFDocumentSequentialTextSearch::Reset() {
  ClearProcessedPages();
  // Prepare accepts no empty phrase, so clearing the string makes the next search set itself up
  // from its page index.
  FSearchString.clear();
  ReleasePage();
  BeginSearch();
}

void TdxPDFDocumentSequentialTextSearch::BeginSearch() {
  FSearchStart = true;
  SetCompleted(false);
}

void TdxPDFDocumentSequentialTextSearch::ClearState() {
  SetCompleted(false);
  ClearProcessedPages();
  ReportProgress();
}

void TdxPDFDocumentSequentialTextSearch::Restart() {
  BeginSearch();
  ClearProcessedPages();
  ReportProgress();
}

// OnComplete is raised on a real change in either direction, so a search that begins again after
// completion raises it too.
void TdxPDFDocumentSequentialTextSearch::SetCompleted(bool value) {
  if (FCompleted == value) return;
  FCompleted = value;
  if (OnComplete) OnComplete();
}

void TdxPDFDocumentSequentialTextSearch::MarkProcessed() {
  if (FProcessedPageIndexes.insert(FPageIndex).second) ReportProgress();
}

void TdxPDFDocumentSequentialTextSearch::ReportProgress() {
  int count = PageCount();
  if (!OnProgress || count == 0) return;
  // With 3 pages, one page left behind gives 33 and two give 67.
  int percent = static_cast<int>(
      std::lround(100.0 * static_cast<double>(FProcessedPageIndexes.size()) / count));
  OnProgress(FDocument, FPageIndex, std::min(percent, 100));
}

TdxPDFDocumentTextSearchResult TdxPDFDocumentSequentialTextSearch::Find(
    TdxPDFDocument* document, const std::u16string& text, int pageIndex,
    TdxPDFDocumentTextSearchOptions options) {
  if (document != FDocument) {
    // ReleasePage reaches the locked page through FDocument, so it has to run before the pointer
    // changes.
    ReleasePage();
    FAborted = true;
    FDocument = document;
    BeginSearch();
  }
  try {
    if (!Prepare(text, pageIndex, options)) {
      StoreSearchResult(Empty(tssNotFound));
      SetCompleted(true);
      return GetSearchResult();
    }
    // A change of direction alone continues from the current match.
    if (options.Direction != FOptions.Direction) {
      FOptions.Direction = options.Direction;
      Restart();
    }
    FOptions = options;
    SearchNext();
  } catch (const EdxPDFAbortException&) {
    // Stopped by the progress handler: the next call starts anew.
    FAborted = true;
  }
  return GetSearchResult();
}

std::vector<TdxPDFPageTextRange> TdxPDFDocumentSequentialTextSearch::FindAll(
    TdxPDFDocument* document, const std::u16string& text, int pageIndex,
    TdxPDFDocumentTextSearchOptions options) {
  std::vector<TdxPDFPageTextRange> ranges;
  // Forces Prepare to set up from pageIndex even when the same phrase was searched before; the
  // loop then ends once the search is back at its first match.
  FAborted = true;
  while (true) {
    TdxPDFDocumentTextSearchResult result = Find(document, text, pageIndex, options);
    // An aborted Find returns the stored result, which can still be the previous match, so the
    // flag is tested before the status.
    if (FAborted || result.Status != tssFound) break;
    ranges.push_back(result.Range);
  }
  return ranges;
}

bool TdxPDFDocumentSequentialTextSearch::Prepare(const std::u16string& text, int pageIndex,
                                                 TdxPDFDocumentTextSearchOptions options) {
  int count = PageCount();
  if (text.empty() || !FDocument || count == 0) return false;
  // A repeated call with the same phrase, case and whole-word options skips this block, so
  // pageIndex counts only when a search is set up.
  if (FAborted || text != FSearchString || options.CaseSensitive != FOptions.CaseSensitive ||
      options.WholeWords != FOptions.WholeWords) {
    FAborted = false;
    FOptions = options;
    FPageIndex = std::clamp(pageIndex, 0, count - 1);
    FLastSearchResult = Empty(tssNotFound);
    FWordIndex = -1;
    ClearProcessedPages();
    LoadPage();
    int start = FPageIndex;
    // Pages without words are passed over; coming back to the starting page means that there is
    // nothing to search.
    if (FPageWords.empty()) {
      do {
        MoveNext();
        if (FPageIndex == start) return false;
      } while (FPageWords.empty());
      // Stand before the page's first word in the direction of the search.
      FWordIndex = options.Direction == tsdForward ? -1 : static_cast<int>(FPageWords.size());
    }
    BeginSearch();
    FHasResults = false;
    FSearchString = text;
    FStartPageIndex = FPageIndex;
    // -1 means that no word has been compared yet; FindNextMatch puts a real anchor here.
    FStartWordIndex = -1;
    FSearchWords = SplitIntoWords(text);
  }
  if (FCompleted) ClearState();
  return true;
}

void TdxPDFDocumentSequentialTextSearch::SearchNext() {
  try {
    bool found = FindNextMatch();
    SetCompleted(!found);
    if (!found) StoreSearchResult(Empty(FHasResults ? tssFinished : tssNotFound));
  } catch (const EdxPDFAbortException&) {
    FAborted = true;
  }
}

bool TdxPDFDocumentSequentialTextSearch::FindNextMatch() {
  while (true) {
    FFoundWords.clear();
    MoveNext();
    // The phrase has to fit into the words left on this page: with 10 page words and a phrase of
    // 3, index 7 is the last start tried. A phrase running over a page end is not found.
    if (!FPageWords.empty() && !FSearchWords.empty() &&
        static_cast<int>(FPageWords.size()) >= static_cast<int>(FSearchWords.size()) + FWordIndex &&
        MatchAtCurrentWord())
      break;
    // The anchor turns from -1 into word 0 of the starting page only after this test. Set earlier,
    // it would end a forward search at its first word; set now, it stops a search without matches
    // after one full circle.
    if (AtAnchor()) return false;
    if (FStartWordIndex == -1) FStartWordIndex = 0;
    if (!FSearchStart && AtAnchor()) return false;
  }
  if (FStartWordIndex == -1) FStartWordIndex = 0;
  if (FSearchStart) {
    FStartPageIndex = FPageIndex;
    FStartWordIndex = FWordIndex;
    FSearchStart = false;
    FHasResults = true;
  } else if (AtAnchor()) {
    // Back at the first match of the pass. Stepping back one word lets the next call find it
    // again: for a forward match at word 4 the index becomes 3, and MoveForward returns to 4.
    FSearchStart = true;
    FWordIndex += FOptions.Direction == tsdForward ? -1 : 1;
    return false;
  }
  const TdxPDFTextWord& first = *FFoundWords.front();
  const TdxPDFTextWordPart& lastPart = *FFoundWords.back()->Parts().back();
  TdxPDFDocumentTextSearchResult result;
  result.Status = tssFound;
  // The range takes whole page words even if the phrase matched only a part: "port" found in
  // "reports" selects all of it. A last part with WrapOffset 4 and 3 characters ends the range at
  // 7.
  result.Range = TdxPDFPageTextRange::Create(FPageIndex, first.Index(), 0, lastPart.WordIndex(),
                                             lastPart.WrapOffset() + lastPart.CharacterCount());
  StoreSearchResult(result);
  return true;
}

std::u16string TdxPDFDocumentSequentialTextSearch::GetPageText() const {
  TdxBiDiStringBuilder builder;
  size_t end = std::min(FPageWords.size(), FWordIndex + FSearchWords.size());
  for (size_t i = static_cast<size_t>(FWordIndex); i < end; ++i) {
    for (const TdxPDFTextWordPartPtr& part : FPageWords[i]->Parts()) {
      for (const TdxPDFTextCharacter& character : part->Characters()) {
        std::u16string text = character.Text;
        // Arabic-Indic digits match the ASCII digits of a phrase.
        for (char16_t& c : text)
          if (c >= 0x0660 && c <= 0x0669) c = static_cast<char16_t>(u'0' + (c - 0x0660));
        builder.Append(text);
      }
      // Only a part that ends its word adds a space, so a word split into several parts is read as
      // one.
      if (part->WordEnded()) builder.Append(u" ");
    }
  }
  std::u16string text = builder.EndCurrentLineAndGetString();
  while (!text.empty() && text.back() <= 32) text.pop_back();
  return text;
}

// Without WholeWords a single search word may lie anywhere in the page word. In a longer phrase
// the first word must end its page word, middle words must be equal and the last must begin its
// page word: "light house" matches "moonlight houses". FSearchWords must not be empty, which
// FindNextMatch checks first.
bool TdxPDFDocumentSequentialTextSearch::MatchAtCurrentWord() {
  if (FWordIndex < 0) return false;
  std::vector<std::u16string> pageWords = SplitIntoWords(GetPageText());
  if (pageWords.empty()) return false;
  bool whole = FOptions.WholeWords;
  auto normal = [&](const std::u16string& s) { return FOptions.CaseSensitive ? s : UpperCase(s); };
  std::u16string p0 = normal(pageWords[0]), s0 = normal(FSearchWords[0]);
  size_t count = FSearchWords.size();
  if (count == 1) {
    if (whole ? p0 != s0 : p0.find(s0) == std::u16string::npos) return false;
    FFoundWords.push_back(FPageWords[FWordIndex]);
    return true;
  }
  if (whole ? p0 != s0 : !EndsWith(p0, s0)) return false;
  for (size_t i = 1; i < count; ++i) {
    if (i >= pageWords.size()) return false;
    std::u16string p = normal(pageWords[i]), s = normal(FSearchWords[i]);
    bool last = i + 1 == count;
    if ((!last || whole) ? p != s : !StartsWith(p, s)) return false;
  }
  for (size_t i = 0; i < count && FWordIndex + i < FPageWords.size(); ++i)
    FFoundWords.push_back(FPageWords[FWordIndex + i]);
  return true;
}

void TdxPDFDocumentSequentialTextSearch::MoveNext() {
  if (FOptions.Direction == tsdBackward)
    MoveBackward();
  else
    MoveForward();
}

void TdxPDFDocumentSequentialTextSearch::MoveForward() {
  if (FWordIndex < static_cast<int>(FPageWords.size()) - 1) {
    ++FWordIndex;
    return;
  }
  // Runs before the page changes, because it records and reports FPageIndex; an abort raised by
  // the handler here leaves the position unchanged.
  MarkProcessed();
  FPageIndex = FPageIndex + 1 >= PageCount() ? 0 : FPageIndex + 1;
  FWordIndex = 0;
  LoadPage();
}

void TdxPDFDocumentSequentialTextSearch::MoveBackward() {
  // An index equal to the word count is allowed: it stands after the last word, where Prepare and
  // FindNextMatch can leave it.
  if (FWordIndex > 0 && FWordIndex <= static_cast<int>(FPageWords.size())) {
    --FWordIndex;
    return;
  }
  MarkProcessed();
  FPageIndex = FPageIndex <= 0 ? PageCount() - 1 : FPageIndex - 1;
  LoadPage();
  FWordIndex = FPageWords.empty() ? -1 : static_cast<int>(FPageWords.size()) - 1;
}

void TdxPDFDocumentSequentialTextSearch::LoadPage() {
  if (FRecognizedContentPageIndex == FPageIndex && FPageContent) return;
  ReleasePage();
  if (FPageIndex < 0 || FPageIndex >= PageCount()) return;
  TdxPDFPage* page = FDocument->Catalog()->Pages()->GetPage(FPageIndex);
  // Read before ForPage, which may parse the commands; ReleasePage later packs only those that the
  // search caused to be parsed.
  FParsedHere = !page->HasCommands();
  FPageContent = TdxPDFRecognizedContent::ForPage(page);
  page->LockRecognizedContent();
  FRecognizedContentPageIndex = FPageIndex;
  FPageWords = FPageContent->TextLines.GetWordList();
}

void TdxPDFDocumentSequentialTextSearch::ReleasePage() {
  if (FRecognizedContentPageIndex >= 0 && FDocument && FRecognizedContentPageIndex < PageCount()) {
    TdxPDFPage* page = FDocument->Catalog()->Pages()->GetPage(FRecognizedContentPageIndex);
    page->UnlockRecognizedContent();
    page->PackRecognizedContent();
    // The commands parsed for the search alone go with its text: a pass
    // over a long book kept every page's (100 MB for 1,242 pages).
    if (FParsedHere) page->PackCommands();
  }
  FParsedHere = false;
  FRecognizedContentPageIndex = -1;
  FPageContent = nullptr;
  FPageWords.clear();
}
