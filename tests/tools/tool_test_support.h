#pragma once

#include <string>

#include "tests/support/process.h"

// Runs qvpdf-tool with the arguments (a shell command line's rest, quoted by the caller).
inline TestProcess::TResult RunTool(const std::string& arguments) {
  return TestProcess::Run(std::string(QV_TOOL_PATH) + " " + arguments);
}
