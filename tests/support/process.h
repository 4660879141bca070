#pragma once

#include <string>

// Runs command lines for the tests that drive qvpdf-tool or check our files
// with other tools (qpdf, pdftotext...).
namespace TestProcess {

struct TResult {
  // The exit status; -1 when the command did not start or did not exit.
  int Status = -1;
  std::string Out, Err;
};

// Runs the command line through /bin/sh, as popen does; what it wrote to its
// standard output and standard error, and how it ended.
TResult Run(const std::string& commandLine);

// Whether qpdf is installed and runs.
bool QpdfAvailable();

// The argument in single quotes for the shell, with the quotes in it escaped.
std::string Quote(const std::string& argument);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace TestProcess
