/*
 * Decrypts strings and streams of encrypted PDF files, with a cipher picked per crypt filter for
 * /V 4 and AES-256 for /V 5. In the /V 5 class, ReadEncryptDictionary has to run first, because it
 * cuts the salts out of the password strings. CheckUserPassword or CheckOwnerPassword then hashes
 * a candidate with those salts, and TryFileKey stores the recovered key in FEncryptionKey. Decrypt
 * and DecryptString depend on that member, so a password check must have succeeded before them.
 * The methods for encrypting and for writing the dictionary raise exceptions.
 */
#include "pdf/base/security/aes_encryption_algorithm.h"

#include <algorithm>

#include "pdf/base/crypto/cipher.h"
#include "pdf/base/crypto/sha2.h"
#include "pdf/base/security/encrypt_dictionary_values.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

constexpr size_t kMaxPasswordLength = 127;
constexpr size_t kHashLength = 48;

// AES-256 without padding and with a zero initialisation vector.
TBytes DecryptAES256Blocks(const TBytes& key, const TBytes& data) {
  IdxCryptoKeyPtr cryptoKey =
      TdxCryptoKey::Create(TdxCryptoProvider::Create({}, PROV_RSA_AES), key, CALG_AES_256);
  TBytes output;
  // The inputs are whole 16-byte blocks (32 bytes of key, 16 of permissions), so there is no
  // padding to strip and the output is as long as the input.
  TdxCipher::Decrypt(*cryptoKey, data, output, false);
  return output;
}

// The range must lie inside data; callers establish that before the call.
TBytes Slice(const TBytes& data, size_t start, size_t count) {
  return TBytes(data.begin() + start, data.begin() + start + count);
}

}  // namespace

// TdxPDFAESBasedEncryptionAlgorithm

TBytes TdxPDFAESBasedEncryptionAlgorithm::Encrypt(const TBytes&, int32_t, int32_t) const {
  TdxPDFUtils::RaiseNotImplementedException();
}

TBytes TdxPDFAESBasedEncryptionAlgorithm::EncryptString(const TBytes&, int32_t, int32_t) const {
  TdxPDFUtils::RaiseNotImplementedException();
}

void TdxPDFAESBasedEncryptionAlgorithm::WriteDictionary(TdxPDFDictionary*) const {
  TdxPDFUtils::RaiseNotImplementedException();
}

void TdxPDFAESBasedEncryptionAlgorithm::InitializeForWriting(const TdxPDFDocumentID&,
                                                             TdxPDFDocumentPermissions,
                                                             const std::string&,
                                                             const std::string&) {
  TdxPDFUtils::RaiseNotImplementedException();
}

// TdxPDFMixedEncryptionAlgorithm

void TdxPDFMixedEncryptionAlgorithm::ReadEncryptDictionary(const TdxPDFDictionary* dictionary) {
  TdxPDFAESBasedEncryptionAlgorithm::ReadEncryptDictionary(dictionary);
  if (FSecurityHandlerRevision == 4) ReadCryptFilters(dictionary);
}

// Streams and strings arrive here with their own filters, so one document can encrypt them
// differently. Identity passes the bytes through, AESV2 uses a key derived from the object's
// number and generation, and any other method goes to RC4.
TBytes TdxPDFMixedEncryptionAlgorithm::DecryptWith(const TdxPDFCryptFilter& filter,
                                                   const TBytes& data, int32_t number,
                                                   int32_t generation) const {
  if (filter.Identity) return data;
  if (filter.Method == cmvAESV2)
    return DecryptAES(ComputeObjectKey(number, generation, cmvAESV2), data);
  return CryptRC4(data, number, generation);
}

TBytes TdxPDFMixedEncryptionAlgorithm::Decrypt(const TBytes& data, int32_t number,
                                               int32_t generation) const {
  return DecryptWith(FStreamFilter, data, number, generation);
}

TBytes TdxPDFMixedEncryptionAlgorithm::DecryptString(const TBytes& data, int32_t number,
                                                     int32_t generation) const {
  return DecryptWith(FStringFilter, data, number, generation);
}

// TdxPDFAESEncryptionAlgorithm

void TdxPDFAESEncryptionAlgorithm::InitializeForWriting(const TdxPDFDocumentID&,
                                                        TdxPDFDocumentPermissions,
                                                        const std::string&, const std::string&) {
  TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(
      "The AES algorithm is not supported for file encryption");
}

void TdxPDFAESEncryptionAlgorithm::SetDocumentID(const TdxPDFDocumentID& documentID) {
  TdxPDFAESBasedEncryptionAlgorithm::SetDocumentID(documentID);
  // Set after the base call, so that 32 bytes, the AES-256 key size, stands whatever that call
  // leaves.
  FKeyLength = 32;
}

TBytes TdxPDFAESEncryptionAlgorithm::ReadPasswordHash(const TdxPDFDictionary* dictionary,
                                                      const char* key) const {
  return TdxPDFEncryptDictionaryValues::GetBytes(dictionary, key);
}

void TdxPDFAESEncryptionAlgorithm::ReadEncryptDictionary(const TdxPDFDictionary* dictionary) {
  TdxPDFAESBasedEncryptionAlgorithm::ReadEncryptDictionary(dictionary);
  // Hash, validation salt and key salt are 48 bytes; some writers pad the strings further.
  if (FOwnerPasswordHash.size() > kHashLength) FOwnerPasswordHash.resize(kHashLength);
  if (FUserPasswordHash.size() > kHashLength) FUserPasswordHash.resize(kHashLength);
  if (FSecurityHandlerRevision != 5 && FSecurityHandlerRevision != 6) return;
  ReadCryptFilters(dictionary);
  FKeyLength = 32;
  // Bytes 0 to 31 are the hash, 32 to 39 the validation salt and 40 to 47 the key salt. A shorter
  // string leaves its salts empty, which the password checks take as a refusal.
  if (FOwnerPasswordHash.size() == kHashLength) {
    FOwnerValidationSalt = Slice(FOwnerPasswordHash, 32, 8);
    FOwnerKeySalt = Slice(FOwnerPasswordHash, 40, 8);
  }
  if (FUserPasswordHash.size() == kHashLength) {
    FUserValidationSalt = Slice(FUserPasswordHash, 32, 8);
    FUserKeySalt = Slice(FUserPasswordHash, 40, 8);
  }
}

// The limit counts bytes, not characters, so it can fall inside a multi-byte character; the hash
// works on plain bytes.
TBytes TdxPDFAESEncryptionAlgorithm::EncodePassword(const std::string& text) const {
  // Conforming writers keep the first 127 bytes of the UTF-8 form.
  return TBytes(text.begin(), text.begin() + std::min(text.size(), kMaxPasswordLength));
}

TBytes TdxPDFAESEncryptionAlgorithm::ComputeHash(const TBytes& password, const TBytes& salt,
                                                 const TBytes& extra) const {
  TdxSHA256HashAlgorithm sha256;
  sha256.Add(password);
  sha256.Add(salt);
  sha256.Add(extra);
  TBytes k = sha256.GetHash();
  // Revision 5 stops at this single SHA-256; revision 6 uses it as the starting value of the
  // rounds below.
  if (FSecurityHandlerRevision < 6) return k;

  IdxCryptoProviderPtr provider = TdxCryptoProvider::Create({}, PROV_RSA_AES);
  TBytes round, e;
  // The last byte of E ends the rounds by round 287 at the latest.
  for (int i = 0;; ++i) {
    round.clear();
    round.insert(round.end(), password.begin(), password.end());
    round.insert(round.end(), k.begin(), k.end());
    round.insert(round.end(), extra.begin(), extra.end());
    e.clear();
    e.reserve(round.size() * 64);
    // 64 copies make the length a multiple of 16 for any password, so the cipher needs no padding.
    // A 4-byte password, a 32-byte k and 48 extra bytes give 84 * 64 = 5376 bytes, or 336 blocks.
    for (int n = 0; n < 64; ++n) e.insert(e.end(), round.begin(), round.end());
    // k is 32, 48 or 64 bytes long depending on the previous round's hash, so the 32 bytes taken
    // for key and vector are there in every round.
    IdxCryptoKeyPtr key = TdxCryptoKey::Create(provider, Slice(k, 0, 16), CALG_AES_128);
    key->SetChainingMode(CRYPT_MODE_CBC);
    key->SetIV(Slice(k, 16, 16));
    CheckCryptoAPIResult(key->Encrypt(e, false));
    int sum = 0;
    // The remainder of the first 16 bytes read as one big-endian number modulo 3. Since 256 leaves
    // 1 when divided by 3, adding the bytes gives the same result: a sum of 100 leaves 1 and
    // selects SHA-384.
    for (int n = 0; n < 16; ++n) sum += e[static_cast<size_t>(n)];
    switch (sum % 3) {
      case 0:
        k = TdxSHA256HashAlgorithm::Calculate(e);
        break;
      case 1:
        k = TdxSHA384HashAlgorithm::Calculate(e);
        break;
      default:
        k = TdxSHA512HashAlgorithm::Calculate(e);
        break;
    }
    // Counted from 1, this was round i + 1: at least 64 rounds, then until E ends in at most round
    // - 32.
    if (i >= 63 && static_cast<int>(e.back()) <= i + 1 - 32) break;
  }
  // The last round may have produced 48 or 64 bytes; the first 32 are the result, the same length
  // as for revision 5.
  k.resize(32);
  return k;
}

// Succeeds only if the decrypted permissions block carries "adb" at bytes 9 to 11 and repeats the
// low three bytes of FEncryptionFlags, lowest first. Flags of -44 (FFFFFFD4 in hexadecimal)
// require D4 FF FF. On failure FEncryptionKey keeps its former value.
bool TdxPDFAESEncryptionAlgorithm::TryFileKey(const TBytes& intermediateKey,
                                              const TBytes& encodedKey) {
  if (encodedKey.size() < 32 || FEncryptedPermissions.size() < 16) return false;
  TBytes fileKey = DecryptAES256Blocks(intermediateKey, Slice(encodedKey, 0, 32));
  // The block is decrypted with the key just recovered, so a wrong key shows up here. For a single
  // block with a zero vector, CBC and ECB give the same bytes.
  TBytes permissions = DecryptAES256Blocks(fileKey, Slice(FEncryptedPermissions, 0, 16));
  if (permissions.size() != 16 || permissions[9] != 'a' || permissions[10] != 'd' ||
      permissions[11] != 'b')
    return false;
  for (int i = 0; i < 3; ++i)
    if (permissions[static_cast<size_t>(i)] != static_cast<uint8_t>(FEncryptionFlags >> (8 * i)))
      return false;
  FEncryptionKey = std::move(fileKey);
  return true;
}

bool TdxPDFAESEncryptionAlgorithm::CheckUserPassword(const TBytes& password) {
  // A salt is present only when the stored string had its full 48 bytes, which also covers the 32
  // bytes compared below.
  if (FUserValidationSalt.empty()) return false;
  TBytes hash = ComputeHash(password, FUserValidationSalt, {});
  if (!std::equal(hash.begin(), hash.end(), FUserPasswordHash.begin())) return false;
  // The validation salt proves the password; the key salt gives a different hash of it, which
  // unlocks the file key.
  return TryFileKey(ComputeHash(password, FUserKeySalt, {}), FEncodedUserPassword);
}

bool TdxPDFAESEncryptionAlgorithm::CheckOwnerPassword(const TBytes& password) {
  // The owner hash also takes in all 48 bytes of the user string, salts included, so a short user
  // string rules out the owner password too.
  if (FOwnerValidationSalt.empty() || FUserPasswordHash.size() != kHashLength) return false;
  TBytes hash = ComputeHash(password, FOwnerValidationSalt, FUserPasswordHash);
  if (!std::equal(hash.begin(), hash.end(), FOwnerPasswordHash.begin())) return false;
  return TryFileKey(ComputeHash(password, FOwnerKeySalt, FUserPasswordHash), FEncodedOwnerPassword);
}

// The object's number and generation play no part, because every object shares the file key.
TBytes TdxPDFAESEncryptionAlgorithm::Decrypt(const TBytes& data, int32_t, int32_t) const {
  return FStreamFilter.Identity ? data : DecryptAES(FEncryptionKey, data);
}

TBytes TdxPDFAESEncryptionAlgorithm::DecryptString(const TBytes& data, int32_t, int32_t) const {
  return FStringFilter.Identity ? data : DecryptAES(FEncryptionKey, data);
}
