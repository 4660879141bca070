#include "platform/installed_fonts_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/installed_fonts.h"

namespace {

// Queries racing the background reading all wait for it and see one font set.
TEST(InstalledFontsLoader, QueriesDuringTheReadingSeeTheSameFonts) {
  std::vector<std::vector<std::string>> seen(4);
  std::vector<std::thread> threads;
  for (auto& names : seen)
    threads.emplace_back([&names] {
      InstalledFonts::StartLoading();
      names = InstalledFonts::FamilyNames();
    });
  for (auto& thread : threads) thread.join();
  InstalledFonts::AwaitLoading();
  for (const auto& names : seen) EXPECT_EQ(names, seen[0]);
  EXPECT_EQ(InstalledFonts::FamilyNames(), seen[0]);
}

}  // namespace
