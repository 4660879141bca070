#include "platform/pixel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/gp_bitmap.h"

namespace {

// Pages drawn one after another take buffers of one size in turn: the last
// large buffer released serves the next request it fits closely, and is
// given back when asked; small, much smaller and oversized ones are not kept,
// and none is kept unless asked.
TEST(PixelMemory, TheLastLargeBufferReleasedServesTheNextItHolds) {
  PixelMemory::SetKeepSpare(false);
  void* unkept = PixelMemory::Allocate(PixelMemory::LargeSize);
  ASSERT_NE(unkept, nullptr);
  PixelMemory::Release(unkept);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);
  PixelMemory::SetKeepSpare(true);
  const size_t page = size_t(1275) * 4 * 1650;  // a letter page at 150 dpi
  void* first = PixelMemory::Allocate(page);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (size_t(2) << 20), 0u);
  std::memset(first, 0x5a, page);
  PixelMemory::Release(first);
  void* second = PixelMemory::Allocate(page - 4096);
  EXPECT_EQ(second, first);
  // Its bytes are as good as any: all of them can be written.
  std::memset(second, 0, page - 4096);

  // One kept at a time: releasing two keeps the later one.
  void* other = PixelMemory::Allocate(page);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, second);
  PixelMemory::Release(second);
  PixelMemory::Release(other);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), (page + 4095) / 4096 * 4096);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);

  // A request of half the size takes a buffer twice as large, whose memory
  // is in use already, and gives it back whole: the larger request after it
  // takes it again. A request larger than the buffer kept does not.
  void* large = PixelMemory::Allocate(2 * page);
  PixelMemory::Release(large);
  void* half = PixelMemory::Allocate(page);
  EXPECT_EQ(half, large);
  std::memset(half, 0x5a, page);
  PixelMemory::Release(half);
  void* again = PixelMemory::Allocate(2 * page);
  EXPECT_EQ(again, large);
  std::memset(again, 0, 2 * page);
  PixelMemory::Release(again);
  void* larger = PixelMemory::Allocate(2 * page + (size_t(4) << 20));
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);
  PixelMemory::Release(larger);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), (2 * page + (size_t(4) << 20) + 4095) / 4096 * 4096);

  // Above the kept size, and below the large size, nothing is kept.
  void* huge = PixelMemory::Allocate(PixelMemory::MaxSpareSize + 4096);
  ASSERT_NE(huge, nullptr);
  PixelMemory::Release(huge);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);
  void* small = PixelMemory::Allocate(PixelMemory::LargeSize - 1);
  ASSERT_NE(small, nullptr);
  PixelMemory::Release(small);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);

  // Switched off, the kept buffer goes at once.
  PixelMemory::Release(PixelMemory::Allocate(PixelMemory::LargeSize));
  PixelMemory::SetKeepSpare(false);
  EXPECT_EQ(PixelMemory::ReleaseSpare(), 0u);
}

// A bitmap on reused memory starts as its fill, not as the last page's pixels.
TEST(PixelMemory, ABitmapOnAReusedBufferStartsAsItsFill) {
  PixelMemory::SetKeepSpare(true);
  { TdxGPBitmap red(1100, 1100, dxMakeAlphaColor(255, 255, 0, 0)); }
  TdxGPBitmap white(1100, 1100, dxMakeAlphaColor(255, 255, 255, 255));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{550, 550}, std::pair{1099, 1099}})
    EXPECT_EQ(white.GetPixel(x, y), dxMakeAlphaColor(255, 255, 255, 255)) << x;
  PixelMemory::SetKeepSpare(false);
}

// A page written by SaveToPPMAndRelease, where its buffer is kept, leaves
// it white, drawn rows cleared and white rows left as they were: the next
// white page takes it without a fill (Allocate tells it so, and it is so),
// the file is the one SaveToPPM writes, and a request that only a plain
// owner's buffer, another colour or more bytes than were noted serve says
// nothing is known.
TEST(PixelMemory, APageWrittenAndReleasedLeavesItsBufferWhiteForTheNext) {
  const std::string folder = testing::TempDir();
  const std::string saved = folder + "/qv-pm-saved.ppm", released = folder + "/qv-pm-released.ppm";
  const TdxAlphaColor white = dxMakeAlphaColor(255, 255, 255, 255);
  const int width = 1275, height = 1650;
  const size_t bytes = size_t(width) * 4 * height;
  auto draw = [&](TdxGPBitmap& page) {
    page.SetPixel(0, 0, dxMakeAlphaColor(255, 10, 20, 30));
    page.SetPixel(width - 1, 800, dxMakeAlphaColor(128, 255, 255, 255));  // half-transparent white
    page.SetPixel(17, 801, dxMakeAlphaColor(255, 255, 255, 254));         // nearly white
    page.SetPixel(width / 2, height - 1, dxMakeAlphaColor(255, 0, 0, 0));
  };
  const std::vector<uint8_t> allWhite(bytes, 0xFF);
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    PixelMemory::SetKeepSpare(keep);
    {
      TdxGPBitmap same(width, height, white);
      draw(same);
      ASSERT_TRUE(same.SaveToPPM(saved));
    }
    PixelMemory::ReleaseSpare();
    PixelMemory::SetKeepSpare(keep);
    auto page = std::make_unique<TdxGPBitmap>(width, height, white);
    draw(*page);
    int stride = 0;
    const void* buffer = page->Pixels(stride);
    ASSERT_TRUE(TdxGPBitmap::SaveToPPMAndRelease(std::move(page), released, white));
    std::ifstream a(saved, std::ios::binary), b(released, std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                           std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()));
    bool filled = true;
    void* next = PixelMemory::Allocate(bytes, 0xFFFFFFFFu, filled);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(filled, keep);
    if (keep) {
      EXPECT_EQ(next, buffer);
      EXPECT_EQ(std::memcmp(next, allWhite.data(), bytes), 0);
    }
    // Released by an owner that noted nothing: nothing known.
    PixelMemory::Release(next);
    next = PixelMemory::Allocate(bytes, 0xFFFFFFFFu, filled);
    EXPECT_FALSE(filled);
    PixelMemory::NoteFilled(next, bytes - 4096, 0xFFFFFFFFu);
    PixelMemory::Release(next);
    next = PixelMemory::Allocate(bytes, 0xFFFFFFFFu, filled);
    EXPECT_FALSE(filled);  // more than was noted
    PixelMemory::NoteFilled(next, bytes, 0xFFFFFFFFu);
    PixelMemory::Release(next);
    next = PixelMemory::Allocate(bytes - 4096, 0xFF0000FFu, filled);
    EXPECT_FALSE(filled);  // another value
    PixelMemory::Release(next);
    // A red page after a white one is red.
    {
      auto whitePage = std::make_unique<TdxGPBitmap>(width, height, white);
      draw(*whitePage);
      ASSERT_TRUE(TdxGPBitmap::SaveToPPMAndRelease(std::move(whitePage), released, white));
    }
    TdxGPBitmap red(width, height, dxMakeAlphaColor(255, 255, 0, 0));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, 800}, std::pair{600, 900}})
      EXPECT_EQ(red.GetPixel(x, y), dxMakeAlphaColor(255, 255, 0, 0)) << x << "," << y;
  }
  PixelMemory::SetKeepSpare(false);
  std::remove(saved.c_str());
  std::remove(released.c_str());
}

}  // namespace
