#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"

// Runs qvpdf-tool with the arguments (a shell command line's rest, quoted by the caller).
inline TestProcess::TResult RunTool(const std::string& arguments) {
  return TestProcess::Run(std::string(QV_TOOL_PATH) + " " + arguments);
}

// Ends the file with a table whose trailer names object 1 as the catalog and
// writes it to the test's temporary folder; returns its path.
inline std::string WriteFixture(TPdfFileBuilder& builder, const std::string& name) {
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}
