/*
 * Finds the PDF corpus on disk and hands out its file list and fact rows, with environment
 * variables choosing the folder and the size of the sweep. An absent corpus gives empty lists, not
 * errors.
 */
#include "tests/support/corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace TestCorpus {

// QV_CORPUS_DIR in the environment points elsewhere (a worktree has no ../shared).
std::string Root() {
  // A variable that is set but empty counts as unset.
  const char* env = std::getenv("QV_CORPUS_DIR");
  return env && *env ? env : QV_CORPUS_DIR;
}

bool Available() {
  std::error_code ec;
  return fs::is_directory(Root(), ec);
}

std::vector<std::string> PdfFiles() {
  std::vector<std::string> files;
  if (!Available()) return files;
  std::error_code ec;
  // With the error code the walk does not throw when a folder cannot be read; it ends there and
  // keeps the files found so far.
  for (auto it = fs::recursive_directory_iterator(Root(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".pdf") files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool FullSweep() {
  const char* full = std::getenv("QV_CORPUS_FULL");
  return full && std::string(full) == "1";
}

std::vector<std::vector<std::string>> FactRows() {
  std::vector<std::vector<std::string>> rows;
  for (const char* table : {"pdfjs.tsv", "qpdf.tsv"}) {
    std::ifstream in(Root() + "/" + table);
    std::string line;
    // Drops the header; a table that cannot be opened fails here and adds no rows.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> columns;
      std::stringstream row(line);
      for (std::string column; std::getline(row, column, '\t');) columns.push_back(column);
      // Blank and short lines are left out, so callers may index the first eight columns
      // unchecked.
      if (columns.size() >= 8) rows.push_back(std::move(columns));
    }
  }
  return rows;
}

}  // namespace TestCorpus
