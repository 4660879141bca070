/*
 * Checks that a temporary folder appears on disk only once its path is asked for, admits its owner
 * alone, and is gone after destruction or Remove.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"

namespace fs = std::filesystem;

TEST(TemporaryFolder, PrivateFolderMadeOnFirstUseAndRemovedWithItsContents) {
  std::string path;
  {
    TTemporaryFolder folder("qv-test-");
    EXPECT_FALSE(folder.Exists());
    path = folder.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(folder.Path(), path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    fs::create_directory(path + "sub");
    std::ofstream(path + "sub/font.ttf") << "data";
    std::ofstream(path + "file.bin") << "data";
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(TemporaryFolder, TwoFoldersNeverShareAPath) {
  TTemporaryFolder first("qv-test-"), second("qv-test-");
  EXPECT_NE(first.Path(), second.Path());
  // Copied before Remove, so the old location can still be looked up on disk.
  std::string old = first.Path();
  first.Remove();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(first.Exists());
}
