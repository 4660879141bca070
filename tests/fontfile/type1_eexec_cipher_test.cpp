/*
 * Tests the Type 1 eexec cipher by encrypting known text and decrypting it again, in binary and
 * hexadecimal form, then by decrypting installed fonts. The round trips rest on four lead bytes
 * that Encrypt puts before the text and Decrypt drops.
 */
#include "fontfile/type1_eexec_cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/fontfile/cff_test_support.h"

namespace {
// A negative length stands for the size of the whole data. When no cipher can be created the
// result is the single byte 0xEE, which a test can tell from a part that decrypts to nothing.
TBytes Decrypt(const TBytes& data, int64_t start = 0, int64_t length = -1) {
  auto cipher = TdxPDFType1FontEexecCipher::CreateCipher(
      data, start, length < 0 ? static_cast<int64_t>(data.size()) : length);
  return cipher ? cipher->Decrypt() : TBytes{0xEE};
}

TBytes Encrypt(const TBytes& plain) {
  return TdxPDFType1FontEexecBinaryCipher(plain).Encrypt();
}

// The separator follows each digit, not each pair, so white space also lands inside a pair.
std::string Hex(const TBytes& bytes, const std::string& separator) {
  static const char* digits = "0123456789abcdef";
  std::string result;
  for (uint8_t b : bytes)
    result += std::string(1, digits[b >> 4]) + separator + digits[b & 15] + separator;
  return result;
}
}  // namespace

TEST(Type1EexecCipher, DecryptsBinaryAndHexadecimalForms) {
  TBytes plain = ToBytes("dup /Private 8 dict dup begin");
  TBytes binary = Encrypt(plain);
  EXPECT_EQ(binary.size(), plain.size() + 4);
  EXPECT_EQ(Decrypt(binary), plain);
  std::string hex = Hex(binary, "");
  EXPECT_EQ(Decrypt(ToBytes(hex)), plain);
  // White space between and inside digit pairs changes nothing.
  EXPECT_EQ(Decrypt(ToBytes("\r\n " + Hex(binary, " \n"))), plain);
  // A foreign character ends the part; an odd digit is dropped.
  EXPECT_EQ(Decrypt(ToBytes(hex.substr(0, 20) + "x" + hex.substr(20))),
            TBytes(plain.begin(), plain.begin() + 6));
  // Twenty digits are ten bytes; less the four lead bytes, six bytes of text remain. The 21st
  // digit has no partner and adds nothing.
  EXPECT_EQ(Decrypt(ToBytes(hex.substr(0, 21))), TBytes(plain.begin(), plain.begin() + 6));
}

TEST(Type1EexecCipher, HandlesShortAndOutOfRangeParts) {
  TBytes data = {1, 2, 3, 4};
  // Four bytes are just the lead bytes, so the text is empty; three bytes are too few and give no
  // cipher at all.
  EXPECT_EQ(Decrypt(data), TBytes{});
  EXPECT_EQ(TdxPDFType1FontEexecCipher::CreateCipher(TBytes{1, 2, 3}, 0, 3), nullptr);
  // The end is clamped to the data: a length beyond it reads what is there.
  TBytes plain = ToBytes("abc");
  TBytes binary = Encrypt(plain);
  EXPECT_EQ(Decrypt(binary, 0, 1 << 30), plain);
  // A start past the seven bytes of data, or below zero, gives no cipher instead of being clamped
  // like the end.
  EXPECT_EQ(TdxPDFType1FontEexecCipher::CreateCipher(binary, 100, 10), nullptr);
  EXPECT_EQ(TdxPDFType1FontEexecCipher::CreateCipher(binary, -5, 10), nullptr);
}

TEST(Type1EexecCipher, LeadBytesNeverLookHexadecimalOnAnyThread) {
  TBytes plain(64, 'A');
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        TBytes binary = Encrypt(plain);
        // If the encrypted bytes passed for hexadecimal, Decrypt would take them for digits and
        // lose the text.
        if (TdxPDFType1FontEexecCipher::IsASCIICipher(binary, 0) || Decrypt(binary) != plain)
          ++failures[static_cast<size_t>(t)];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Type1EexecCipher, DecryptsTheInstalledType1Fonts) {
  auto files = TestFontFiles::InstalledType1Fonts();
  if (files.empty()) GTEST_SKIP() << "no Type 1 fonts installed";
  for (const std::string& file : files) {
    TBytes data = TestFontFiles::ReadBinaryFile(file);
    std::string text = BytesToString(data);
    size_t eexec = text.find("eexec");
    ASSERT_NE(eexec, std::string::npos) << file;
    size_t start = eexec + 5;
    while (start < data.size() &&
           (data[start] == '\r' || data[start] == '\n' || data[start] == ' '))
      ++start;
    // The length runs to the end of the file, beyond the encrypted part, so the test looks for
    // names inside the result and does not compare the whole text.
    std::string plain = BytesToString(
        Decrypt(data, static_cast<int64_t>(start), static_cast<int64_t>(data.size() - start)));
    EXPECT_NE(plain.find("/Private"), std::string::npos) << file;
    EXPECT_NE(plain.find("/CharStrings"), std::string::npos) << file;
  }
}
