/*
 * Writes PDF files for the navigation pane tests: one function makes a varied document, the other
 * a document with as many bookmarks and attachments as asked. Both put the objects together as
 * text in a TPdfFileBuilder, end the section, save the builder's text in the caller's folder and
 * return its path. Object numbers come from fixed arithmetic, so a reference can be written before
 * the object it names. A numbering formula therefore has to change at both ends, where the object
 * is referred to and where it is added.
 */
#include "tests/viewer/navigation/navigation_fixture.h"

#include <fstream>

#include "tests/support/pdf_file_builder.h"

namespace {

// Gives a PDF hex string, two digits a byte, so names with parentheses, backslashes or bytes
// outside ASCII need no escaping: "b.txt" becomes <622E747874>.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string result = "<";
  // Unsigned, because a negative char would make c >> 4 a negative index into digits.
  for (unsigned char c : bytes) {
    result += digits[c >> 4];
    result += digits[c & 15];
  }
  return result + ">";
}

// Takes an index from 0; a page and its content stream use two numbers, so index 3 is "16 0 R"
// with its content in 17.
std::string PageRef(int index) {
  return std::to_string(10 + 2 * index) + " 0 R";
}

}  // namespace

// Pages take the numbers from 10, the outline 100 to 108 and the files those from 300. With an
// outline the pages stay below 100 up to pageCount 45 (the last uses 98 and 99); with files they
// stay below 300 up to 145.
std::string WriteNavigationFixture(const QTemporaryDir& folder, int pageCount, bool outline,
                                   const std::vector<TEmbeddedFileSpec>& files,
                                   const std::string& name) {
  TPdfFileBuilder builder;
  std::string names;
  if (!files.empty()) {
    std::string entries;
    // A name tree needs its keys in sorted order; starting at 1000 keeps them all four digits long
    // for up to 9000 files, so text order equals number order.
    for (size_t i = 0; i < files.size(); ++i)
      entries +=
          Hex("key" + std::to_string(1000 + i)) + " " + std::to_string(300 + 2 * i) + " 0 R ";
    names = " /Names << /EmbeddedFiles << /Names [" + entries + "] >> >>";
  }
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R" +
                           std::string(outline ? " /Outlines 100 0 R" : "") + names + " >>");
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += PageRef(i) + " ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  for (int i = 0; i < pageCount; ++i) {
    const int number = 10 + 2 * i;
    builder.AddObject(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " +
                                  std::to_string(number + 1) + " 0 R >>");
    // Runs from 0.3 to 0.9 over eight pages and then repeats. The bar tells pages of equal gray
    // apart: its height is 20 at i = 0 and 250 at i = 10, then wraps to 23 at i = 11. It is at
    // most 269, so from y = 20 it stays inside the page.
    const double gray = 0.3 + 0.6 * (i % 8) / 7.0;
    builder.AddStream(number + 1, "",
                      std::to_string(gray) + " g 0 0 200 300 re f 0 g 20 20 40 " +
                          std::to_string(20 + (i * 23) % 250) +
                          " re f 1 0 0 rg 120 200 60 60 re f\n");
  }
  if (outline) {
    // Takes page numbers from 1: dest(8) refers to index 7, object 24. The bookmarks reach page
    // 10, so with fewer pages some of them name page objects that are not written.
    auto dest = [](int page, const std::string& kind = "/Fit") {
      return " /Dest [" + PageRef(page - 1) + " " + kind + "]";
    };
    builder.AddObject(100, "<< /Type /Outlines /First 101 0 R /Last 107 0 R /Count 4 >>");
    builder.AddObject(101,
                      "<< /Title (A) /Parent 100 0 R /Next 104 0 R /First 102 0 R /Last 103 0 R"
                      " /Count 2" +
                          dest(2) + " >>");
    // The negative count marks A1 as closed, while A's positive one leaves A open.
    builder.AddObject(102,
                      "<< /Title (A1) /Parent 101 0 R /Next 103 0 R /First 106 0 R /Last 106 0 R"
                      " /Count -1" +
                          dest(3) + " >>");
    builder.AddObject(106, "<< /Title (A1a) /Parent 102 0 R" + dest(4) + " >>");
    builder.AddObject(
        103, "<< /Title (A2) /Parent 101 0 R /Prev 102 0 R" + dest(6, "/XYZ 0 300 0") + " >>");
    builder.AddObject(
        104, "<< /Title (B) /Parent 100 0 R /Prev 101 0 R /Next 105 0 R /C [1 0 0] /F 3" + dest(8) +
                 " >>");
    // An integer in place of a page reference, so no page object is needed for it.
    builder.AddObject(
        105, "<< /Title (C) /Parent 100 0 R /Prev 104 0 R /Next 107 0 R /Dest [99 /Fit] >>");
    builder.AddObject(107,
                      "<< /Title (D) /Parent 100 0 R /Prev 105 0 R /First 108 0 R /Last 108 0 R"
                      " /Count 1 >>");
    builder.AddObject(108, "<< /Title (D1) /Parent 107 0 R" + dest(10) + " >>");
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const int number = 300 + 2 * int(i);
    const TEmbeddedFileSpec& file = files[i];
    builder.AddObject(number, "<< /Type /Filespec /F " + Hex(file.Name) + " /UF " + Hex(file.Name) +
                                  " /Desc " + Hex(file.Description) + " /EF << /F " +
                                  std::to_string(number + 1) + " 0 R >> >>");
    // /Size is the real length of the data and /ModDate is fixed, so both are known without
    // reading the stream.
    builder.AddStream(number + 1,
                      "/Type /EmbeddedFile /Params << /Size " + std::to_string(file.Data.size()) +
                          " /ModDate (D:20240102030405Z) >>",
                      file.Data);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  // Binary mode keeps line ends unchanged, since the byte offsets in a PDF must match the file.
  // The temporary stream closes at the end of this statement, so the file can be opened once the
  // path is returned.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

std::string WriteWideNavigationFixture(const QTemporaryDir& folder, int bookmarks, int children,
                                       int attachments, const std::string& name) {
  TPdfFileBuilder builder;
  const int pageCount = 3;
  // The attachments' objects after the bookmarks', two each.
  const int files = 1000 + bookmarks + children;
  std::string names;
  if (attachments > 0) {
    std::string entries;
    // Seven digits in every key keep the tree sorted for up to 9,000,000 attachments.
    for (int i = 0; i < attachments; ++i)
      entries +=
          "(k" + std::to_string(1000000 + i) + ") " + std::to_string(files + 2 * i) + " 0 R ";
    names = " /Names << /EmbeddedFiles << /Names [" + entries + "] >> >>";
  }
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R" +
                           std::string(bookmarks > 0 ? " /Outlines 100 0 R" : "") + names + " >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R] /Count 3 >>");
  for (int i = 0; i < pageCount; ++i)
    builder.AddObject(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  // Siblings from 1000, the first one's children from 1000 + bookmarks.
  auto chain = [&](int first, int count, int parent, const std::string& title) {
    for (int i = 0; i < count; ++i) {
      std::string entries = "/Title (" + title + " " + std::to_string(i) + ") /Parent " +
                            std::to_string(parent) + " 0 R /Dest [" +
                            std::to_string(10 + i % pageCount) + " 0 R /Fit]";
      if (i > 0) entries += " /Prev " + std::to_string(first + i - 1) + " 0 R";
      if (i + 1 < count) entries += " /Next " + std::to_string(first + i + 1) + " 0 R";
      // Only the top-level chain starts at 1000, as the children's begins at least one higher, so
      // a child never gets children of its own.
      if (i == 0 && first == 1000 && children > 0)
        entries += " /First " + std::to_string(1000 + bookmarks) + " 0 R /Last " +
                   std::to_string(1000 + bookmarks + children - 1) + " 0 R /Count -" +
                   std::to_string(children);
      builder.AddObject(first + i, "<< " + entries + " >>");
    }
  };
  if (bookmarks > 0) {
    builder.AddObject(100, "<< /Type /Outlines /First 1000 0 R /Last " +
                               std::to_string(1000 + bookmarks - 1) + " 0 R /Count " +
                               std::to_string(bookmarks) + " >>");
    chain(1000, bookmarks, 100, "Bookmark");
    chain(1000 + bookmarks, children, 1000, "Child");
  }
  // Named backwards, so that the list's order is not the file's.
  for (int i = 0; i < attachments; ++i) {
    const int number = files + 2 * i;
    // With 10000 attachments, i = 0 is named file1010000.txt and i = 9999 file1000001.txt.
    builder.AddObject(number, "<< /Type /Filespec /F (file" +
                                  std::to_string(1000000 + attachments - i) + ".txt) /EF << /F " +
                                  std::to_string(number + 1) + " 0 R >> >>");
    builder.AddStream(number + 1, "/Type /EmbeddedFile", std::to_string(i));
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}
