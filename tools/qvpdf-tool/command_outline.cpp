#include <cstdio>
#include <string>

#include "pdf/document/document.h"
#include "pdf/document/model/bookmark.h"
#include "pdf/document/model/catalog.h"
#include "tools/qvpdf-tool/navigation_text.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// Depth first without native recursion: bookmarks nest as deep as the file made them.
void PrintBookmarks(const TdxPDFBookmarkList& top) {
  std::vector<std::pair<const TdxPDFBookmarkList*, int>> stack{{&top, 0}};
  std::vector<int> positions{0};
  while (!stack.empty()) {
    auto [list, depth] = stack.back();
    int& position = positions.back();
    if (position >= list->Count()) {
      stack.pop_back();
      positions.pop_back();
      continue;
    }
    TdxPDFBookmark* bookmark = list->Item(position++);
    std::printf("%s%s\t%s\n", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(),
                OneLine(bookmark->Title()).c_str(),
                DescribeOperation(bookmark->Operation()).c_str());
    if (bookmark->Children().Count() > 0) {
      stack.emplace_back(&bookmark->Children(), depth + 1);
      positions.push_back(0);
    }
  }
}

}  // namespace

// qvpdf-tool outline FILE [--password PW]: the bookmark tree, one item a line.
int Outline(int argc, char** argv) {
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(argc, argv, document, fileName)) return status;
  LeaveToProcessEnd(document);
  PrintBookmarks(document.Catalog()->Bookmarks());
  return 0;
}
