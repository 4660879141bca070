/*
 * Checks the digest, CRC-32 and lookup3 code against known values and against itself. Messages go
 * through the one-shot functions and are compared as lower-case hex, then the same bytes are fed
 * to the incremental objects in pieces and both routes must agree. The remaining tests cover what
 * surrounds the arithmetic: finalizing and resetting, index and length checks, streams whose
 * position must survive, and text conversion. A hash object is used in the order Add, GetHash, and
 * then Reset before it takes data again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pdf/base/crypto/crc32.h"
#include "pdf/base/crypto/crypto_hash.h"
#include "pdf/base/crypto/lookup3.h"
#include "pdf/base/crypto/md5.h"
#include "pdf/base/crypto/sha2.h"
#include "platform/stream.h"

namespace {

// ToString gives upper-case digits while the tables below hold lower case, so the text is folded
// before comparing. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string Hex(const TBytes& digest) {
  std::string text = TdxHashAlgorithm::ToString(digest);
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length (56 +
// 1 + 8 = 65), so a second block is needed.
const std::string kTwoBlocks448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same situation for 128-byte blocks: 112 bytes plus the padding byte and a 16-byte length
// make 129, one more than fits.
const std::string kTwoBlocks896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
    "rsmnopqrstnopqrstu";

// The algorithm text selects the functions in Implementations, and the digest must be lower-case
// hex because it is compared with the result of Hex.
struct DigestCase {
  const char* algorithm;
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples and RFC 1321 test suite.
const DigestCase kDigests[] = {
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"MD5", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"MD5", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"MD5", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA1", kTwoBlocks448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA256", kTwoBlocks448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA384", "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b"
     "95b"},
    {"SHA384", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c82"
     "5a7"},
    {"SHA384", kTwoBlocks896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746"
     "039"},
    {"SHA512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877ee"
     "c2f63b931bd4741"
     "7a81a538327af927da3e"},
    {"SHA512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "bbd454d4423643c"
     "e80e2a9ac94fa54ca49f"},
    {"SHA512", kTwoBlocks896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b54"
     "33ac7d329eeb6dd"
     "26545e96e55b874be909"},
};

// Every implementation of an algorithm, one-shot over text.
std::vector<std::function<TBytes(const std::string&)>> Implementations(
    const std::string& algorithm) {
  // MD5 has two separate implementations, so each of its table rows is checked twice, once for
  // each.
  if (algorithm == "MD5")
    return {[](const std::string& m) { return TdxMD5HashAlgorithm::Calculate(m); },
            [](const std::string& m) { return dxMD5Calc(m.data(), m.size()); }};
  if (algorithm == "SHA1")
    return {[](const std::string& m) { return TdxSHA1HashAlgorithm::Calculate(m); }};
  if (algorithm == "SHA256")
    return {[](const std::string& m) { return TdxSHA256HashAlgorithm::Calculate(m); }};
  if (algorithm == "SHA384")
    return {[](const std::string& m) { return TdxSHA384HashAlgorithm::Calculate(m); }};
  // Whatever name was not matched above ends here, so a new algorithm in the table needs its own
  // branch or it would be compared with SHA-512 results.
  return {[](const std::string& m) { return TdxSHA512HashAlgorithm::Calculate(m); }};
}

TEST(Hash, PublishedDigests) {
  // The message streamed into the expectation names the algorithm and the text, as a bare mismatch
  // of two digests would not tell which row failed.
  for (const auto& c : kDigests)
    for (const auto& calculate : Implementations(c.algorithm))
      EXPECT_EQ(Hex(calculate(c.message)), c.digest)
          << c.algorithm << " of \"" << c.message << "\"";
}

// Fed in uneven pieces, every block boundary case of the padding is crossed.
TEST(Hash, IncrementalEqualsOneShotAcrossPaddingBoundaries) {
  // With 64-byte blocks, 55 bytes still fit with padding and length (55 + 1 + 8 = 64) and 56 do
  // not. With 128-byte blocks the same step lies between 111 and 112. 119 is 64 + 55, the last fit
  // in a second small block, and 0 covers finalizing without any data.
  for (size_t length : {0, 1, 55, 56, 63, 64, 65, 111, 112, 119, 127, 128, 129, 1000}) {
    std::string message(length, '\0');
    // The pattern repeats only after 256 bytes because 7 is odd, so neighbouring blocks differ and
    // a block that was skipped, doubled or swapped changes the digest.
    for (size_t i = 0; i < length; ++i) message[i] = static_cast<char>(i * 7 + 3);
    TdxSHA256HashAlgorithm sha256;
    TdxSHA512HashAlgorithm sha512;
    TdxMD5HashAlgorithm md5;
    TdxMD5Context own;
    dxMD5Init(own);
    // The steps grow as 1, 3, 7, 15, 31, 63, so pieces start at 0, 1, 4, 11, 26, 57, 120 and
    // rarely line up with a block. For length 65 the pieces are 1, 3, 7, 15, 31 and a last one of
    // 8.
    for (size_t pos = 0, step = 1; pos < length; pos += step, step = step * 2 + 1) {
      // The last piece is cut to what remains, otherwise the step would read beyond the message.
      size_t n = std::min(step, length - pos);
      sha256.Add(message.data() + pos, n);
      sha512.Add(message.data() + pos, n);
      md5.Add(message.data() + pos, n);
      dxMD5Update(own, message.data() + pos, n);
    }
    // dxMD5Final is given a bare pointer, so the buffer must already have the 16 bytes of an MD5
    // digest.
    TBytes ownDigest(16);
    dxMD5Final(own, ownDigest.data());
    EXPECT_EQ(sha256.GetHash(), TdxSHA256HashAlgorithm::Calculate(message)) << length;
    EXPECT_EQ(sha512.GetHash(), TdxSHA512HashAlgorithm::Calculate(message)) << length;
    EXPECT_EQ(md5.GetHash(), TdxMD5HashAlgorithm::Calculate(message)) << length;
    // This is the second GetHash call on the same object, so it also relies on the digest being
    // repeatable.
    EXPECT_EQ(ownDigest, md5.GetHash()) << length;
  }
}

TEST(Hash, MillionTimesA) {
  // A million bytes are exactly 15625 blocks of 64, so the padding forms a block of its own after
  // a long run of full ones.
  std::string message(1000000, 'a');
  EXPECT_EQ(Hex(TdxSHA256HashAlgorithm::Calculate(message)),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// GetHash closes the object: calling it again gives the same digest, adding data throws, and Reset
// starts a new message with nothing left of the old one.
TEST(Hash, FinalizationAndReset) {
  TdxSHA256HashAlgorithm sha;
  sha.Add("abc");
  TBytes digest = sha.GetHash();
  EXPECT_EQ(sha.GetHash(), digest);
  try {
    sha.Add("d");
    // FAIL leaves the test at once, so the steps after Reset are not run on an object that wrongly
    // accepted data.
    FAIL() << "data accepted after the digest";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Hash is already finalized");
  }
  sha.Reset();
  sha.Add("abc");
  EXPECT_EQ(sha.GetHash(), digest);

  TdxMD5HashAlgorithm md5;
  md5.Add("ab");
  TBytes first = md5.GetHash();
  EXPECT_EQ(md5.GetHash(), first);
  EXPECT_THROW(md5.Add("c"), EdxCryptoError);
  md5.Reset();
  // If Reset kept the earlier bytes, this would be the digest of "abab" and differ from the first.
  md5.Add("ab");
  EXPECT_EQ(md5.GetHash(), first);
  EXPECT_EQ(md5.HashSize(), 16);
  EXPECT_EQ(TdxSHA1HashAlgorithm().HashSize(), 20);
  EXPECT_EQ(TdxSHA384HashAlgorithm().HashSize(), 48);
}

TEST(Hash, RangeOverloads) {
  TBytes data(20);
  // Each byte equals its index, so a range that starts or ends one place off gives another digest.
  for (int i = 0; i < 20; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(TdxSHA256HashAlgorithm::Calculate(data, 10, 5),
            TdxSHA256HashAlgorithm::Calculate(data.data() + 10, 5));
  EXPECT_EQ(TdxSHA256HashAlgorithm::Calculate(TBytes{}), TdxSHA256HashAlgorithm::Calculate(""));
  // The text of the exception names the argument at fault. Index 20 is rejected even with length
  // 0, since it is already past the last byte, and 10 with 11 fails because 10 + 11 = 21 exceeds
  // the 20 bytes.
  struct Case {
    int index, length;
    const char* error;
  } cases[] = {{20, 0, "AIndex"}, {-1, 1, "AIndex"}, {10, 11, "ALength"}, {0, -1, "ALength"}};
  for (const auto& c : cases) {
    try {
      TdxSHA256HashAlgorithm::Calculate(data, c.index, c.length);
      // ADD_FAILURE records the failure without leaving, so the other cases still run.
      ADD_FAILURE() << c.index << "," << c.length;
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(Hash, StreamFromStartAndPositionKept) {
  TMemoryStream stream(ToBytes("abc"));
  // The position is set inside the data on purpose: hashing from here would cover only "c", while
  // the expected digest is that of all of "abc".
  stream.SetPosition(2);
  EXPECT_EQ(Hex(TdxSHA1HashAlgorithm::Calculate(stream)),
            "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(stream.GetPosition(), 2);
}

TEST(Hash, OwnMD5OfTextInAnsi) {
  // ASCII text has the same bytes in either encoding, so this is the plain digest of "abc". The
  // function returns upper-case hex itself, hence no call to Hex.
  EXPECT_EQ(dxMD5CalcStr("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // "é" is the one byte E9 in Windows-1252.
  EXPECT_EQ(dxMD5CalcStr("\xC3\xA9"), TdxHashAlgorithm::ToString(dxMD5Calc(TBytes{0xE9})));
}

TEST(Hash, BigEndianAndHexText) {
  // The result is the argument with its bytes reversed, which on a little-endian machine lies in
  // memory as 01 02 03 04.
  EXPECT_EQ(TdxHashAlgorithm::ToBigEndian(uint32_t{0x01020304}), 0x04030201u);
  EXPECT_EQ(TdxHashAlgorithm::ToBigEndian(uint64_t{0x0102030405060708}), 0x0807060504030201u);
  // The zero byte must keep both digits, or the text would no longer be two characters for each
  // byte.
  EXPECT_EQ(TdxHashAlgorithm::ToString({0x00, 0xAB, 0x5f}), "00AB5F");
}

TEST(Hash, CryptoHashByIdentifier) {
  TdxCryptoHashAlgorithm sha1(CALG_SHA1);
  sha1.Add("abc");
  EXPECT_EQ(Hex(sha1.GetHash()), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // An unknown identifier is refused in the constructor, before any data can be added.
  EXPECT_THROW(TdxCryptoHashAlgorithm(0x1234), EdxCryptoError);
}

TEST(Crc32, CheckValueAndStreamRange) {
  // 0xCBF43926 is the usual check value of CRC-32 for the nine digits.
  EXPECT_EQ(dxCRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(dxCRC32("", 0), 0u);
  TMemoryStream stream(ToBytes("xx123456789yy"));
  // Position 5 lies inside the range that is read, so the next two lines show that the offset
  // counts from the start of the stream and that the position is put back.
  stream.SetPosition(5);
  EXPECT_EQ(dxCRC32(stream, 2, 9), 0xCBF43926u);
  EXPECT_EQ(stream.GetPosition(), 5);
  // A range past the end takes what is there.
  EXPECT_EQ(dxCRC32(stream, 2, 1000), dxCRC32("123456789yy", 11));
}

TEST(Lookup3, PublishedValues) {
  const char* text = "Four score and seven years ago";
  EXPECT_EQ(HashBytesJenkins("", 0, 0), 0xdeadbeefu);
  // For empty input the seed is simply added to the starting constant: 0xdeadbeef + 0xdeadbeef,
  // kept to 32 bits, is 0xbd5b7dde.
  EXPECT_EQ(HashBytesJenkins("", 0, 0xdeadbeef), 0xbd5b7ddeu);
  // The 30 bytes are two full 12-byte blocks and a tail of 6, so both the mixing loop and the
  // handling of the tail take part. The next line changes only the seed.
  EXPECT_EQ(HashBytesJenkins(text, 30, 0), 0x17770551u);
  EXPECT_EQ(HashBytesJenkins(text, 30, 1), 0xcd628161u);
}

}  // namespace
