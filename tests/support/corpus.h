#pragma once

#include <string>
#include <vector>

// The shared corpus of real PDF files beside the project; empty when absent.
namespace TestCorpus {
std::string Root();
bool Available();
// Every .pdf file below the corpus, sorted.
std::vector<std::string> PdfFiles();
}  // namespace TestCorpus

// Skips the current test when the corpus is not there.
#define QV_REQUIRE_CORPUS()                                              \
  do {                                                                   \
    if (!TestCorpus::Available()) GTEST_SKIP() << "corpus not present"; \
  } while (0)
