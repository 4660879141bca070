#pragma once

#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

// One embedded file of a fixture: the name as the file gives it (any bytes),
// its content and description.
struct TEmbeddedFileSpec {
  std::string Name;
  std::string Data;
  std::string Description;
};

// pageCount pages of 200 x 300 points, each filled with a gray that
// differs by page, and a black bar whose height grows with the page number.
// With outline, the bookmarks (page numbers from 1):
//   A -> 2 (children A1 -> 3 (child A1a -> 4), A2 -> 6 /XYZ)
//   B -> 8, red, bold and italic
//   C -> page index 99 (none of the document)
//   D (no destination; child D1 -> 10)
// The embedded files go into the /EmbeddedFiles name tree in the given order.
std::string WriteNavigationFixture(const QTemporaryDir& folder, int pageCount, bool outline,
                                   const std::vector<TEmbeddedFileSpec>& files,
                                   const std::string& name = "navigation.pdf");

// Three pages; `bookmarks` top-level bookmarks "Bookmark N" going to page
// N % 3 + 1, the first of them (closed) with `children` children "Child N";
// `attachments` files named "file(1000000 + attachments - N).txt" in file
// order, so that the sorted list runs backwards.
std::string WriteWideNavigationFixture(const QTemporaryDir& folder, int bookmarks, int children,
                                       int attachments, const std::string& name = "wide.pdf");
