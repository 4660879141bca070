#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(QvpdfTool, VersionPrintsNameAndExitsZero) {
  std::string command = std::string(QV_TOOL_PATH) + " --version";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(buffer, n).rfind("qvpdf-tool ", 0), 0u);
}
