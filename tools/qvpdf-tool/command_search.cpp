#include <cstdio>
#include <string>

#include "pdf/content/document_text_search.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "platform/text_encoding.h"
#include "tools/qvpdf-tool/tool_commands.h"

// qvpdf-tool search FILE PHRASE [--password PW] [--case] [--whole] [--backward]:
// one line per match in the order the search finds them from page 1: the page
// number, a tab, the matched text. Exit 0 when something is found, 2 when not.
int Search(int argc, char** argv) {
  std::string fileName, phrase, password;
  bool hasPassword = false, hasPhrase = false;
  TdxPDFDocumentTextSearchOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--case") {
      options.CaseSensitive = true;
    } else if (argument == "--whole") {
      options.WholeWords = true;
    } else if (argument == "--backward") {
      options.Direction = tsdBackward;
    } else if (argument.rfind("--", 0) == 0 || hasPhrase) {
      return Usage();
    } else if (fileName.empty()) {
      fileName = argument;
    } else {
      phrase = argument;
      hasPhrase = true;
    }
  }
  if (fileName.empty() || !hasPhrase) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  TdxPDFDocumentSequentialTextSearch search;
  std::vector<TdxPDFPageTextRange> ranges;
  try {
    ranges = search.FindAll(&document, TextEncoding::Utf8ToUtf16(phrase), 0, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  for (const TdxPDFPageTextRange& range : ranges) {
    std::u16string text = TdxPDFTextUtils::ConvertToString({range}, document.Catalog()->Pages());
    while (!text.empty() && text.back() <= 32) text.pop_back();
    // A match over several lines is printed on one: each line break (and
    // the space before it) becomes one space.
    std::u16string line;
    for (char16_t c : text) {
      if (c != u'\r' && c != u'\n')
        line += c;
      else if (!line.empty() && line.back() != u' ')
        line += u' ';
    }
    std::printf("%d\t%s\n", range.PageIndex + 1, TextEncoding::Utf16ToUtf8(line).c_str());
  }
  return ranges.empty() ? 2 : 0;
}
