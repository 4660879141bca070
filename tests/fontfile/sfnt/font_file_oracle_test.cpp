// Our reading, writing, look-ups and subsets of real font programs against FreeType.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/font_fixtures.h"
#include "tests/fontfile/support/font_program_checks.h"
#include "tests/fontfile/support/freetype_face.h"

namespace {

TEST(FontFileOracle, FixtureFontsAgreeWithFreeType) {
  // Build hands back empty bytes when the script leaves no output, so the assertion stops the test
  // before the checks run on nothing.
  for (const char* name : {"glyphs", "cmaps"}) {
    TBytes data = FontFixtures::Build(name);
    ASSERT_FALSE(data.empty());
    FontProgramChecks::CheckFontProgram(data, name);
  }
}

TEST(FontFileOracle, InstalledFontsAgreeWithFreeType) {
  auto fonts = FontFixtures::InstalledFonts();
  // The fonts depend on the machine, so having none of them is a skip and not a failure.
  if (fonts.empty()) GTEST_SKIP() << "no installed fonts";
  for (const auto& path : fonts)
    FontProgramChecks::CheckFontProgram(FontFixtures::ReadBytes(path), path);
}

}  // namespace
