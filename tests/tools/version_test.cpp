/*
 * Runs the tool with its version switch, checking status and output prefix.
 */
#include <gtest/gtest.h>

#include "tests/tools/tool_test_support.h"

TEST(QvpdfTool, VersionPrintsNameAndExitsZero) {
  TestProcess::TResult run = RunTool("--version");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.rfind("qvpdf-tool ", 0), 0u);
}
