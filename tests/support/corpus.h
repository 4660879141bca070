#pragma once

#include <string>
#include <vector>

// The shared corpus of real PDF files beside the project; empty when absent.
namespace TestCorpus {
std::string Root();
bool Available();
// Every .pdf file below the corpus, sorted.
std::vector<std::string> PdfFiles();
// The rows of the corpus's fact tables (pdfjs.tsv, qpdf.tsv) without their
// headers, each with its eight columns: file, bytes, pages_poppler,
// pages_mupdf, encrypted, version, page1_size_pt, qpdf_check.
std::vector<std::vector<std::string>> FactRows();
// QV_CORPUS_FULL=1 in the environment (as `make bench` sets it): the sweeps
// that `make test` samples take every file.
bool FullSweep();
}  // namespace TestCorpus

// Skips the current test when the corpus is not there.
#define QV_REQUIRE_CORPUS()                                             \
  do {                                                                  \
    if (!TestCorpus::Available()) GTEST_SKIP() << "corpus not present"; \
  } while (0)
