#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"

// Three pages of different sizes and orientations, each with a coloured
// square and a word: 300 x 400 "Alpha" (red), 500 x 250 "Bravo" (blue) and
// a 400 x 200 page turned by /Rotate 90 "Charlie" (green).
inline std::string WritePrintFixture(const std::string& fileName) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R] /Count 3 >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  struct TPage {
    const char* Box;
    const char* Extra;
    const char* Content;
  } const pages[] = {
      {"0 0 300 400", "", "1 0 0 rg 20 280 100 100 re f 0 g BT /F1 28 Tf 40 150 Td (Alpha) Tj ET"},
      {"0 0 500 250", "", "0 0 1 rg 20 130 100 100 re f 0 g BT /F1 28 Tf 200 60 Td (Bravo) Tj ET"},
      {"0 0 400 200", "/Rotate 90",
       "0 0.6 0 rg 20 80 100 100 re f 0 g BT /F1 28 Tf 180 40 Td (Charlie) Tj ET"},
  };
  int number = 10;
  for (const TPage& page : pages) {
    builder.AddObject(number, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [") + page.Box +
                                  "] " + page.Extra + " /Contents " + std::to_string(number + 1) +
                                  " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    builder.AddStream(number + 1, "", page.Content);
    number += 2;
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::ofstream(fileName, std::ios::binary) << builder.Text();
  return fileName;
}

struct TSheetInfo {
  double Width = 0, Height = 0;
};

// The page sizes pdfinfo reads, in points.
inline std::vector<TSheetInfo> SheetSizes(const std::string& pdf) {
  std::vector<TSheetInfo> result;
  std::string info = TestProcess::Run("pdfinfo -f 1 -l 1000 " + TestProcess::Quote(pdf)).Out;
  for (size_t at = 0; (at = info.find("Page", at)) != std::string::npos; ++at) {
    int page = 0;
    TSheetInfo sheet;
    if (std::sscanf(info.c_str() + at, "Page %d size: %lf x %lf pts", &page, &sheet.Width,
                    &sheet.Height) == 3)
      result.push_back(sheet);
  }
  return result;
}

// The text pdftotext reads from one page (from 1).
inline std::string PageText(const std::string& pdf, int page) {
  return TestProcess::Run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                          " " + TestProcess::Quote(pdf) + " -")
      .Out;
}

// The fixture encrypted with permissions that forbid printing (no user
// password: it opens, but may not be printed).
inline std::string WriteLockedPrintFixture(const std::string& plain, const std::string& locked) {
  TdxPDFDocument document;
  document.LoadFromFile(WritePrintFixture(plain));
  TdxPDFSecurityOptions security;
  security.Enabled = true;
  security.Algorithm = eatRC128Bit;
  security.OwnerPassword = "owner";
  security.Permissions = {pdpAllowCopyContent, pdpAllowExtractContent};
  document.SetSecurityOptions(security);
  document.SaveToFile(locked);
  return locked;
}

// A long document: pages of many lines of text over a grid of strokes, so
// that each takes the print job a while. Page n's first line reads
// "Sheet n".
inline std::string WriteLongPrintFixture(const std::string& fileName, int pageCount) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pageCount; ++i) {
    std::string content = "0.5 w 0 0 1 RG\n";
    for (int x = 0; x < 612; x += 6)
      content += std::to_string(x) + " 0 m " + std::to_string(x) + " 792 l " +
                 std::to_string(x + 3) + " 0 l S\n";
    content += "BT /F1 9 Tf 11 TL 40 760 Td (Sheet " + std::to_string(i + 1) + ") Tj\n";
    for (int line = 0; line < 60; ++line)
      content += "(line " + std::to_string(line + 1) +
                 " of a long document that prints a while, word after word) '\n";
    content += "ET";
    const int number = 10 + 2 * i;
    builder.AddObject(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                  std::to_string(number + 1) +
                                  " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    builder.AddStream(number + 1, "", content);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::ofstream(fileName, std::ios::binary) << builder.Text();
  return fileName;
}
