/*
 * Creates a deferred CID font from each base font name and reads the tag and the remaining name
 * back; a name without a proper tag must come back whole, with an empty tag.
 */
#include <gtest/gtest.h>

#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/type0_font.h"

namespace {

// A subset tag is exactly six capitals and "+"; anything else is part of the name.
TEST(SubsetTagTest, SixCapitalsAndPlusMakeTheTag) {
  struct TCase {
    const char* BaseFont;
    const char* Tag;
    const char* Name;
  };
  // The near misses each break one condition: a small letter, five or seven capitals, or "-" in
  // place of "+".
  const TCase cases[] = {
      {"ABCDEF+Arial", "ABCDEF", "Arial"},
      {"ABcDEF+X", "", "ABcDEF+X"},
      {"abcdef+X", "", "abcdef+X"},
      {"ABCDE+X", "", "ABCDE+X"},
      {"ABCDEFG+X", "", "ABCDEFG+X"},
      {"ABCDEF-X", "", "ABCDEF-X"},
      {"Arial", "", "Arial"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.BaseFont);
    auto descriptor = TdxPDFObject::Create<TdxPDFCIDType2FontDescriptor>(nullptr);
    RefPtr<TdxPDFDeferredCIDType2Font> font =
        TdxPDFDeferredCIDType2Font::Create(c.BaseFont, descriptor.get());
    EXPECT_EQ(font->SubsetName(), c.Tag);
    EXPECT_EQ(font->Name(), c.Name);
  }
}

}  // namespace
