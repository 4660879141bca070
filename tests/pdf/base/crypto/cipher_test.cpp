/*
 * Checks the RC4 and AES ciphers against published vectors, then the cases vectors do not cover:
 * data processed in pieces, padding, partial blocks, refused keys and random bytes. Keys, texts
 * and expected results are written as hex and pass through FromHex. The AES tests get a CBC key
 * from MakeKey and hand it to TdxCipher, whose last argument turns padding on or off.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pdf/base/crypto/cipher.h"
#include "pdf/base/crypto/rc4.h"

namespace {

// Reads two digits at a time and drops an odd last one: "abc" gives the single byte 0xAB. A pair
// such as "zz" makes std::stoi throw, which fails the test.
TBytes FromHex(const std::string& hex) {
  TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// RFC 6229: key stream bytes at a few offsets, for a 40-bit and a 128-bit key.
TEST(RC4, RFC6229KeyStreams) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
      {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
      {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const auto& c : cases) {
    // XOR with zero bytes leaves the key stream itself as output. The stream has to be produced
    // from its start, so offset 4096 takes 4112 bytes, of which the last 16 are compared.
    TBytes stream = TdxRC4Cipher::Crypt(FromHex(c.key), TBytes(c.offset + 16, 0));
    EXPECT_EQ(TBytes(stream.begin() + static_cast<long>(c.offset), stream.end()), FromHex(c.stream))
        << c.key << " at " << c.offset;
  }
}

TEST(RC4, PiecesContinueTheKeyStreamAndCryptIsItsOwnInverse) {
  TBytes key = FromHex("0102030405");
  TBytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  TBytes whole = TdxRC4Cipher::Crypt(key, data);
  TdxRC4Cipher cipher(key);
  TBytes pieces(data.size());
  // The pieces of 37 and 63 bytes make up the 100. The cipher must carry its state from one call
  // to the next; starting over would spoil everything after byte 37.
  cipher.Process(data.data(), pieces.data(), 37);
  cipher.Process(data.data() + 37, pieces.data() + 37, 63);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(TdxRC4Cipher::Crypt(key, whole), data);
  // An empty key does not divide by zero.
  EXPECT_EQ(TdxRC4Cipher::Crypt({}, TBytes(4)).size(), 4u);
}

const char* const kPlainText =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const kIV = "000102030405060708090a0b0c0d0e0f";

// For one key size, the hex key and the CBC result of encrypting kPlainText with it from kIV.
struct AesCase {
  uint32_t algorithm;
  const char* key;
  const char* cipherText;
};

// NIST SP 800-38A, F.2.1, F.2.3, F.2.5 (CBC).
const AesCase kAesCases[] = {
    {CALG_AES_128, "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {CALG_AES_192, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {CALG_AES_256, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// The chaining mode and the starting vector belong to the key object, so a test can use one key
// for many calls.
IdxCryptoKeyPtr MakeKey(uint32_t algorithm, const TBytes& key, const TBytes& iv) {
  IdxCryptoKeyPtr result =
      TdxCryptoKey::Create(TdxCryptoProvider::Create({}, PROV_RSA_AES), key, algorithm);
  result->SetChainingMode(CRYPT_MODE_CBC);
  result->SetIV(iv);
  return result;
}

TEST(AES, SP800_38A_CBCVectorsBothWays) {
  for (const auto& c : kAesCases) {
    IdxCryptoKeyPtr key = MakeKey(c.algorithm, FromHex(c.key), FromHex(kIV));
    TBytes encrypted, decrypted;
    TdxCipher::Encrypt(*key, FromHex(kPlainText), encrypted, false);
    EXPECT_EQ(encrypted, FromHex(c.cipherText)) << c.key;
    // The same key object serves both directions and must start from kIV again; a chaining value
    // left over from Encrypt would spoil the first block.
    TdxCipher::Decrypt(*key, FromHex(c.cipherText), decrypted, false);
    EXPECT_EQ(decrypted, FromHex(kPlainText)) << c.key;
  }
}

TEST(AES, FinalBlockPadding) {
  IdxCryptoKeyPtr key = MakeKey(CALG_AES_128, FromHex(kAesCases[0].key), FromHex(kIV));
  // 32 hex digits are one block of 16 bytes.
  TBytes block = FromHex(std::string(kPlainText).substr(0, 32));
  TBytes padded, plain;
  TdxCipher::Encrypt(*key, block, padded, true);
  EXPECT_EQ(padded.size(), 32u);
  // The first block is the unpadded encryption's; a full block of 16 x 10 follows.
  EXPECT_EQ(TBytes(padded.begin(), padded.begin() + 16),
            FromHex(std::string(kAesCases[0].cipherText).substr(0, 32)));
  TdxCipher::Decrypt(*key, padded, plain, true);
  EXPECT_EQ(plain, block);

  // Every length from 0 to 33 survives the round trip with padding.
  for (size_t n = 0; n <= 33; ++n) {
    // The fill byte equals the length, so some data looks like padding itself: for n = 16 it is
    // sixteen bytes of 0x10, the same as the block added after it. Only the added block may be
    // removed.
    TBytes data(n, static_cast<uint8_t>(n)), encrypted, decrypted;
    TdxCipher::Encrypt(*key, data, encrypted, true);
    // Padding adds at least one byte, so a whole block grows by another: 0 and 15 bytes give 16,
    // 16 gives 32, and 33 gives 48.
    EXPECT_EQ(encrypted.size(), (n / 16 + 1) * 16) << n;
    TdxCipher::Decrypt(*key, encrypted, decrypted, true);
    EXPECT_EQ(decrypted, data) << n;
  }
}

// A bad padding on the last block keeps that block, padding bytes and all, every time.
TEST(AES, BadPaddingKeepsTheLastBlock) {
  IdxCryptoKeyPtr key = MakeKey(CALG_AES_128, FromHex(kAesCases[0].key), FromHex(kIV));
  TBytes plain =
      FromHex(kPlainText);  // four blocks, the last ending in 0x10: not a padding of 16 x 10
  TBytes encrypted;
  TdxCipher::Encrypt(*key, plain, encrypted, false);
  for (int run = 0; run < 3; ++run) {
    TBytes decrypted;
    TdxCipher::Decrypt(*key, encrypted, decrypted, true);
    EXPECT_EQ(decrypted, plain) << run;
  }
  // A valid-looking padding byte with a mismatching run is bad as well.
  TBytes tail = plain;
  // The text now ends in 04 03 03. The last byte claims three padding bytes, but the third from
  // the end differs, so nothing may be cut off.
  tail.back() = 0x03;
  tail[tail.size() - 2] = 0x03;
  tail[tail.size() - 3] = 0x04;
  TBytes encryptedTail, decryptedTail;
  TdxCipher::Encrypt(*key, tail, encryptedTail, false);
  TdxCipher::Decrypt(*key, encryptedTail, decryptedTail, true);
  EXPECT_EQ(decryptedTail, tail);
}

TEST(AES, WholeBlocksRequiredWithoutPadding) {
  IdxCryptoKeyPtr key = MakeKey(CALG_AES_128, FromHex(kAesCases[0].key), FromHex(kIV));
  TBytes out;
  // 20 bytes are one block and 4 bytes over, which cannot be encrypted without padding.
  EXPECT_THROW(TdxCipher::Encrypt(*key, TBytes(20), out, false), EdxCryptoError);
  // A trailing partial block of a decryption is left as it is.
  TBytes encrypted, decrypted;
  TdxCipher::Encrypt(*key, FromHex(kPlainText), encrypted, false);
  // Leaves two whole blocks and 8 bytes of the third. The two blocks decrypt, and the 8 bytes come
  // out as ciphertext. Padding removal is asked for, yet all 40 bytes must remain.
  encrypted.resize(40);
  TdxCipher::Decrypt(*key, encrypted, decrypted, true);
  ASSERT_EQ(decrypted.size(), 40u);
  EXPECT_EQ(TBytes(decrypted.begin(), decrypted.begin() + 32),
            FromHex(std::string(kPlainText).substr(0, 64)));
  EXPECT_EQ(TBytes(decrypted.begin() + 32, decrypted.end()),
            TBytes(encrypted.begin() + 32, encrypted.end()));
}

TEST(AES, KeysAndAlgorithmTable) {
  EXPECT_THROW(TdxCryptoKey::Create(nullptr, TBytes(15), CALG_AES_128), EdxCryptoError);
  EXPECT_THROW(TdxCryptoKey::Create(nullptr, TBytes(16), CALG_RC4), EdxCryptoError);
  EXPECT_THROW(TdxCryptoProvider::Create({}, 0), EdxCryptoError);
  // The block stays at 16 bytes even with a key of 32.
  EXPECT_EQ(MakeKey(CALG_AES_256, TBytes(32), TBytes(16))->GetBlockSize(), 16);

  uint32_t type = 0, algorithm = 0;
  EXPECT_TRUE(TdxCryptoAlgorithms::GetInfo("AES", 192, type, algorithm));
  EXPECT_EQ(type, 24u);
  EXPECT_EQ(algorithm, 0x660Fu);
  EXPECT_FALSE(TdxCryptoAlgorithms::GetInfo("AES", 100, type, algorithm));
  EXPECT_FALSE(TdxCryptoAlgorithms::GetInfo("aes", 128, type, algorithm));
  // The refused look-ups, an unlisted key size and a name in the wrong case, left the earlier
  // result untouched.
  EXPECT_EQ(algorithm, 0x660Fu);
}

TEST(CryptoRandom, NeverZeroAndNotRepeating) {
  TBytes a = dxGenerateRandomBytes(4096), b = dxGenerateRandomBytes(4096);
  ASSERT_EQ(a.size(), 4096u);
  // Evenly spread bytes would hold about 16 zeros in 4096, so a count of none is hardly luck.
  EXPECT_EQ(std::count(a.begin(), a.end(), 0), 0);
  EXPECT_NE(a, b);
  // Without zero at most 255 values can occur, and 4096 draws should show nearly all of them; 200
  // leaves ample room for chance.
  EXPECT_GT(std::set<uint8_t>(a.begin(), a.end()).size(), 200u);
  EXPECT_TRUE(dxGenerateRandomBytes(0).empty());
}

}  // namespace
