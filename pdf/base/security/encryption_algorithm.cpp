/*
 * Derives the file key of the PDF standard security handler from a password, checks it against the
 * stored hashes, and crypts data with RC4 under a key made for each object. When reading, Read
 * must come first, because the checks digest the document ID, /O and /P; a successful check then
 * stores the file key that the object keys start from. When writing, InitializeForWriting computes
 * the same fields from the passwords and WriteDictionary stores them. The handler revision steers
 * the steps: up to 2 they run once, above that the MD5 and RC4 steps are repeated.
 */
#include "pdf/base/security/encryption_algorithm.h"

#include <algorithm>
#include <cstring>

#include "pdf/base/crypto/cipher.h"
#include "pdf/base/crypto/hash_algorithm.h"
#include "pdf/base/crypto/md5.h"
#include "pdf/base/crypto/rc4.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/security/encrypt_dictionary_values.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

using Values = TdxPDFEncryptDictionaryValues;

// /P masks of the permissions, in member order.
const uint32_t kRevision2Masks[8] = {4, 4, 16, 8, 16, 32, 32, 8};
// Each permission has its own bit here, while revision 2 shares bits between two members. Flag 4
// grants both print members there, but only pdpAllowPrint here, where high resolution needs 2048.
const uint32_t kRevision3Masks[8] = {4, 2048, 16, 8, 512, 32, 256, 1024};

// The /P value before any permission is added: the bits used by the masks are clear, as are bits 0
// and 1, and the rest are set. Revision 3 also clears bits 8 to 11, where its masks 256 to 2048
// lie.
constexpr uint32_t kRevision2Flags = 0xFFFFFFC0;
constexpr uint32_t kRevision3Flags = 0xFFFFF0C0;

// The salt text that follows the object number of an AES object key.
const uint8_t kAESSalt[4] = {0x73, 0x41, 0x6C, 0x54};

// Makes the key of one RC4 pass by xoring every byte with the pass number. Pass 0 leaves the key
// as it is.
TBytes XorKey(const TBytes& key, uint8_t value) {
  TBytes result(key);
  for (auto& b : result) b ^= value;
  return result;
}

// A plain cast would wrap: 4294967298 would become 2 and pass for a real revision.
int32_t ToInt32(int64_t value) {
  return value < INT32_MIN || value > INT32_MAX ? dxPDFUndefinedNumber
                                                : static_cast<int32_t>(value);
}

}  // namespace

bool dxRequestPassword(const TdxGetPasswordEvent& handler, TdxPDFCustomEncryptionAlgorithm* sender,
                       std::string& password) {
  password.clear();
  return handler ? handler(sender, password) : false;
}

// Fills short passwords up to 32 bytes, stands for the empty password and is also input to the /U
// hash. Changing a byte would break the keys of existing files.
const uint8_t TdxPDFCustomEncryptionAlgorithm::PasswordPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

TdxPDFCustomEncryptionAlgorithm::TdxPDFCustomEncryptionAlgorithm() = default;

TdxPDFCustomEncryptionAlgorithm::~TdxPDFCustomEncryptionAlgorithm() {
  std::fill(FEncryptionKey.begin(), FEncryptionKey.end(), 0);
}

void TdxPDFCustomEncryptionAlgorithm::Read(const TdxPDFDocumentID& documentID,
                                           const TdxPDFDictionary* dictionary) {
  // The ID comes first because the RC4 classes preset the revision and key length there. In the
  // other order the presets would overwrite the /R and /Length just read.
  SetDocumentID(documentID);
  ReadEncryptDictionary(dictionary);
}

void TdxPDFCustomEncryptionAlgorithm::SetDocumentID(const TdxPDFDocumentID& documentID) {
  FDocumentID = documentID;
}

void TdxPDFCustomEncryptionAlgorithm::ReadEncryptDictionary(const TdxPDFDictionary* dictionary) {
  // The revision must be known before DecodePermissions below, which picks its masks by it.
  FSecurityHandlerRevision = ToInt32(Values::GetInteger(dictionary, "R", dxPDFUndefinedNumber));
  FUserPasswordHash = ReadPasswordHash(dictionary, "U");
  // /P may be written as an unsigned number; only its 32 bits count.
  FEncryptionFlags = static_cast<uint32_t>(Values::GetInteger(dictionary, "P", 0));
  FEncryptMetadata = Values::GetBoolean(dictionary, "EncryptMetadata", true);
  FKeyLength = ReadKeyLength(dictionary);
  FOwnerPasswordHash = ReadPasswordHash(dictionary, "O");
  FPermissions = DecodePermissions(FEncryptionFlags);
}

TBytes TdxPDFCustomEncryptionAlgorithm::ReadPasswordHash(const TdxPDFDictionary* dictionary,
                                                         const char* key) const {
  TBytes hash = Values::GetBytes(dictionary, key);
  // The whole of /O goes into the MD5 input of the file key and /U is compared by position, so a
  // value of another length is refused here.
  if (hash.size() != 32) TdxPDFUtils::Abort();
  return hash;
}

int TdxPDFCustomEncryptionAlgorithm::ReadKeyLength(const TdxPDFDictionary* dictionary) const {
  // RC4 keys of the file have 40 to 128 bits; a stray /Length must not size the key past the
  // digest.
  int64_t bits = Values::GetInteger(dictionary, "Length", 40);
  // A /Length of 128 gives 16 bytes. One of 16 gives 2 and is raised to 5, and 256 gives 32 and is
  // cut to 16.
  return static_cast<int>(std::clamp<int64_t>(bits / 8, 5, 16));
}

TdxPDFCryptFilter TdxPDFCustomEncryptionAlgorithm::ReadCryptFilter(const TdxPDFDictionary* filters,
                                                                   const std::string& name) {
  TdxPDFCryptFilter filter;
  filter.Method = FCryptMethodVersion;
  if (name == "Identity") {
    filter.Identity = true;
    return filter;
  }
  const TdxPDFDictionary* definition = Values::GetDictionary(filters, name);
  // A filter that /CF does not define keeps the method and key length of the dictionary.
  if (!definition) return filter;
  std::string method = Values::GetName(definition, "CFM");
  if (method == "V2")
    filter.Method = cmvV2;
  else if (method == "AESV2")
    filter.Method = cmvAESV2;
  else
    filter.Method = cmvAESV3;
  return filter;
}

void TdxPDFCustomEncryptionAlgorithm::ReadCryptFilters(const TdxPDFDictionary* dictionary) {
  const TdxPDFDictionary* filters = Values::GetDictionary(dictionary, "CF");
  // Both filters default to /Identity.
  FStreamFilterName = Values::GetName(dictionary, "StmF", "Identity");
  FStringFilterName = Values::GetName(dictionary, "StrF", "Identity");
  FEmbeddedFileFilterName = Values::GetName(dictionary, "EFF", FStreamFilterName);
  if (FSecurityHandlerRevision >= 5) {
    FEncodedOwnerPassword = Values::GetBytes(dictionary, "OE");
    FEncodedUserPassword = Values::GetBytes(dictionary, "UE");
    FEncryptedPermissions = Values::GetBytes(dictionary, "Perms");
  }
  // Both filters are resolved before FCryptMethodVersion changes below, because a filter that /CF
  // does not define takes its method from that field.
  FStreamFilter = ReadCryptFilter(filters, FStreamFilterName);
  FStringFilter = ReadCryptFilter(filters, FStringFilterName);

  // The filter in use gives the method and the key length.
  const std::string* name = !FStreamFilter.Identity   ? &FStreamFilterName
                            : !FStringFilter.Identity ? &FStringFilterName
                                                      : nullptr;
  // With both filters /Identity there is no method to take over, so the values read so far stay.
  if (!name) return;
  // FKeyLength is shared by strings and streams; when both filters are in use, the stream filter
  // decides it.
  const TdxPDFCryptFilter& filter = name == &FStreamFilterName ? FStreamFilter : FStringFilter;
  FCryptMethodVersion = filter.Method;
  const TdxPDFDictionary* definition = Values::GetDictionary(filters, *name);
  if (!definition) return;
  switch (filter.Method) {
    // The AES methods fix the key size, so a /Length in the filter is not looked at.
    case cmvAESV2:
      FKeyLength = 16;
      break;
    case cmvAESV3:
      FKeyLength = 32;
      break;
    case cmvV2: {
      int64_t maxBytes = FSecurityHandlerRevision >= 5 ? 32 : 16;
      int64_t length = Values::GetInteger(definition, "Length", dxPDFUndefinedNumber);
      if (length == dxPDFUndefinedNumber) break;  // the dictionary's /Length stands
      // The filter's /Length is accepted in bytes or in bits, and the two ranges never overlap.
      // With a limit of 16 bytes, 16 and 128 both give 16, while 20 and 44 fit neither form and
      // stop the read.
      if (length >= 5 && length <= maxBytes)
        FKeyLength = static_cast<int>(length);
      else if (length >= 40 && length <= maxBytes * 8 && length % 8 == 0)
        FKeyLength = static_cast<int>(length / 8);
      else
        TdxPDFUtils::Abort();
      break;
    }
  }
}

// Passwords, revisions 2 to 4

TBytes TdxPDFCustomEncryptionAlgorithm::EncodePassword(const std::string& text) const {
  std::string bytes = dxAnsiBytes(text);
  TBytes result(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 32));
  // The result has exactly 32 bytes: a password of 3 bytes takes the first 29 of the padding, one
  // of 32 takes none, and an empty one becomes the same bytes as GetEmptyPassword.
  result.insert(result.end(), PasswordPadding, PasswordPadding + (32 - result.size()));
  return result;
}

TBytes TdxPDFCustomEncryptionAlgorithm::GetEmptyPassword() const {
  return TBytes(PasswordPadding, PasswordPadding + 32);
}

// An MD5 digest has 16 bytes, so a FKeyLength of 32 must not reach the code that cuts keys from
// it.
int TdxPDFCustomEncryptionAlgorithm::MD5KeyLength() const {
  return std::clamp(FKeyLength, 5, 16);
}

// Digests the padded password, /O, /P, the first ID string and perhaps a metadata marker, in that
// order. These fields must be set before the call, and a change to any of them yields another key.
TBytes TdxPDFCustomEncryptionAlgorithm::ComputeEncryptionKey(const TBytes& password) const {
  size_t n = static_cast<size_t>(MD5KeyLength());
  TdxMD5Context context;
  dxMD5Init(context);
  dxMD5Update(context, password.data(), password.size());
  dxMD5Update(context, FOwnerPasswordHash.data(), FOwnerPasswordHash.size());
  uint8_t flags[4];
  // /P goes in low byte first: 0xFFFFFFD4 becomes D4 FF FF FF.
  for (int i = 0; i < 4; ++i) flags[i] = static_cast<uint8_t>(FEncryptionFlags >> (8 * i));
  dxMD5Update(context, flags, 4);
  dxMD5Update(context, FDocumentID.First.data(), FDocumentID.First.size());
  if (FSecurityHandlerRevision >= 4 && !FEncryptMetadata) {
    static const uint8_t kNoMetadata[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    dxMD5Update(context, kNoMetadata, 4);
  }
  uint8_t digest[16];
  dxMD5Final(context, digest);
  // The 50 extra rounds digest only the first n bytes of the previous digest, so the key length
  // affects the result and not just where it is cut.
  if (!IsRevision2()) {
    for (int i = 0; i < 50; ++i) {
      dxMD5Init(context);
      dxMD5Update(context, digest, n);
      dxMD5Final(context, digest);
    }
  }
  return TBytes(digest, digest + n);
}

// Revision 2 encrypts the padding string itself. Later revisions encrypt an MD5 of the padding and
// the first ID string in 20 RC4 passes, with the key xored by 0 to 19.
TBytes TdxPDFCustomEncryptionAlgorithm::ComputeUserPasswordHash(const TBytes& encryptionKey) const {
  if (IsRevision2())
    return TdxRC4Cipher::Crypt(encryptionKey, TBytes(PasswordPadding, PasswordPadding + 32));
  TdxMD5Context context;
  dxMD5Init(context);
  dxMD5Update(context, PasswordPadding, 32);
  dxMD5Update(context, FDocumentID.First.data(), FDocumentID.First.size());
  TBytes hash(16);
  dxMD5Final(context, hash.data());
  for (int i = 0; i < 20; ++i)
    hash = TdxRC4Cipher::Crypt(XorKey(encryptionKey, static_cast<uint8_t>(i)), hash);
  // Filler that brings /U to the 32 bytes ReadPasswordHash demands. CheckUserPassword compares
  // only the first 16 for these revisions.
  hash.insert(hash.end(), PasswordPadding, PasswordPadding + 16);
  return hash;
}

TBytes TdxPDFCustomEncryptionAlgorithm::ComputeOwnerKey(const TBytes& ownerPassword) const {
  TBytes digest = dxMD5Calc(ownerPassword);
  // Unlike the rounds of the file key, these digest all 16 bytes; the key is cut to length only at
  // the end.
  if (!IsRevision2())
    for (int i = 0; i < 50; ++i) digest = dxMD5Calc(digest);
  digest.resize(static_cast<size_t>(MD5KeyLength()));
  return digest;
}

bool TdxPDFCustomEncryptionAlgorithm::CheckUserPassword(const TBytes& password) {
  if (FUserPasswordHash.size() != 32) return false;
  TBytes key = ComputeEncryptionKey(password);
  TBytes hash = ComputeUserPasswordHash(key);
  size_t compared = IsRevision2() ? 32 : 16;
  // The file key is replaced only after a match, so a failed attempt leaves the earlier one in
  // place.
  if (!std::equal(hash.begin(), hash.begin() + compared, FUserPasswordHash.begin())) return false;
  FEncryptionKey = std::move(key);
  return true;
}

// /O is the padded user password encrypted under the owner key. Decrypting it with a wrong owner
// password gives bytes that the user check then rejects, so no separate owner comparison is
// needed, and success leaves the same file key as the user password.
bool TdxPDFCustomEncryptionAlgorithm::CheckOwnerPassword(const TBytes& password) {
  if (FOwnerPasswordHash.size() != 32) return false;
  TBytes key = ComputeOwnerKey(password);
  TBytes userPassword;
  if (IsRevision2()) {
    userPassword = TdxRC4Cipher::Crypt(key, FOwnerPasswordHash);
  } else {
    userPassword = FOwnerPasswordHash;
    // Undoes the 20 passes of InitializeForWriting with the same pass keys. RC4 is its own
    // inverse, so Crypt also decrypts.
    for (int i = 19; i >= 0; --i)
      userPassword = TdxRC4Cipher::Crypt(XorKey(key, static_cast<uint8_t>(i)), userPassword);
  }
  return CheckUserPassword(userPassword);
}

bool TdxPDFCustomEncryptionAlgorithm::TryPasswordBytes(const TBytes& password) {
  // The owner check goes first because one password can serve as both. Tried as the user password
  // first, it would open the document without owner rights.
  if (CheckOwnerPassword(password)) {
    FIsOwnerKey = true;
    return true;
  }
  return CheckUserPassword(password);
}

// Permissions

TdxPDFDocumentPermissions TdxPDFCustomEncryptionAlgorithm::DecodePermissions(uint32_t flags) const {
  TdxPDFDocumentPermissions result;
  if (FSecurityHandlerRevision < 2) return result;
  // For revision 3, a /P of -44 is 0xFFFFFFD4, which lacks 8 and 32, so editing and text
  // annotations are denied and the other six permissions granted.
  const uint32_t* masks = FSecurityHandlerRevision == 2 ? kRevision2Masks : kRevision3Masks;
  for (int i = 0; i < 8; ++i)
    if (flags & masks[i]) result.Include(static_cast<TdxPDFDocumentPermission>(i));
  return result;
}

uint32_t TdxPDFCustomEncryptionAlgorithm::EncodePermissions(
    TdxPDFDocumentPermissions permissions) const {
  bool revision2 = FSecurityHandlerRevision == 2;
  const uint32_t* masks = revision2 ? kRevision2Masks : kRevision3Masks;
  uint32_t flags = revision2 ? kRevision2Flags : kRevision3Flags;
  // Under revision 2 a shared bit also grants its partner: pdpAllowFillFields alone sets 32, which
  // decodes to text annotations as well. All permissions under revision 3 give 0xFFFFFFFC.
  for (int i = 0; i < 8; ++i)
    if (permissions.Contains(static_cast<TdxPDFDocumentPermission>(i))) flags |= masks[i];
  return flags;
}

// Data

TBytes TdxPDFCustomEncryptionAlgorithm::ComputeObjectKey(int32_t number, int32_t generation,
                                                         TdxPDFCryptMethodVersion method) const {
  // Needs the file key, so a password check or InitializeForWriting must have succeeded. The low
  // three bytes of the number and the low two of the generation follow it, low byte first: object
  // 258, generation 0 appends 02 01 00 00 00.
  TBytes buffer(FEncryptionKey);
  for (int i = 0; i < 3; ++i)
    buffer.push_back(static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * i)));
  for (int i = 0; i < 2; ++i)
    buffer.push_back(static_cast<uint8_t>(static_cast<uint32_t>(generation) >> (8 * i)));
  if (method == cmvAESV2) buffer.insert(buffer.end(), kAESSalt, kAESSalt + 4);
  TBytes digest = dxMD5Calc(buffer);
  // A file key of 5 bytes gives an object key of 10; from 11 bytes on it is the full digest of 16.
  digest.resize(std::min<size_t>(FEncryptionKey.size() + 5, 16));
  return digest;
}

// RC4 xors the data with a key stream, so this one function both encrypts and decrypts, and the
// output is as long as the input.
TBytes TdxPDFCustomEncryptionAlgorithm::CryptRC4(const TBytes& data, int32_t number,
                                                 int32_t generation) const {
  return TdxRC4Cipher::Crypt(ComputeObjectKey(number, generation, cmvV2), data);
}

TBytes TdxPDFCustomEncryptionAlgorithm::DecryptAES(const TBytes& key, const TBytes& data) {
  // Data too short to hold the initialisation vector decrypts to nothing instead of failing.
  if (data.size() < 16) return {};
  // The key size alone selects the cipher. An object key from a 5-byte file key has 10 bytes and
  // stops here.
  uint32_t algorithm = key.size() == 16 ? CALG_AES_128 : key.size() == 32 ? CALG_AES_256 : 0;
  if (algorithm == 0) TdxPDFUtils::Abort();
  IdxCryptoKeyPtr cryptoKey =
      TdxCryptoKey::Create(TdxCryptoProvider::Create({}, PROV_RSA_AES), key, algorithm);
  cryptoKey->SetChainingMode(CRYPT_MODE_CBC);
  cryptoKey->SetIV(TBytes(data.begin(), data.begin() + 16));
  TBytes output;
  TdxCipher::Decrypt(*cryptoKey, TBytes(data.begin() + 16, data.end()), output, true);
  return output;
}

// This version and the three below use RC4 without consulting the crypt filters; a class that
// reads filters needs its own overrides to apply them.
TBytes TdxPDFCustomEncryptionAlgorithm::Decrypt(const TBytes& data, int32_t number,
                                                int32_t generation) const {
  return CryptRC4(data, number, generation);
}

TBytes TdxPDFCustomEncryptionAlgorithm::DecryptString(const TBytes& data, int32_t number,
                                                      int32_t generation) const {
  return CryptRC4(data, number, generation);
}

TBytes TdxPDFCustomEncryptionAlgorithm::Encrypt(const TBytes& data, int32_t number,
                                                int32_t generation) const {
  return CryptRC4(data, number, generation);
}

TBytes TdxPDFCustomEncryptionAlgorithm::EncryptString(const TBytes& data, int32_t number,
                                                      int32_t generation) const {
  return CryptRC4(data, number, generation);
}

// Writing

void TdxPDFCustomEncryptionAlgorithm::InitializeForWriting(const TdxPDFDocumentID& documentID,
                                                           TdxPDFDocumentPermissions permissions,
                                                           const std::string& ownerPassword,
                                                           const std::string& userPassword) {
  // Must come first: the RC4 classes set the revision and key length here, and both the /P masks
  // and the key computations below depend on them.
  SetDocumentID(documentID);
  FPermissions = permissions;
  FEncryptionFlags = EncodePermissions(permissions);
  std::string owner = ownerPassword;
  if (owner.empty()) {
    // The user password as owner password would hand owner rights to every reader.
    owner = permissions == TdxPDFDocumentPermissions::All()
                ? userPassword
                : TdxHashAlgorithm::ToString(dxGenerateRandomBytes(16));
  }
  TBytes user = EncodePassword(userPassword);
  TBytes ownerKey = ComputeOwnerKey(EncodePassword(owner));
  // This is pass 0, whose key is unchanged by the xor, so the loop for later revisions starts at
  // 1.
  TBytes hash = TdxRC4Cipher::Crypt(ownerKey, user);
  if (!IsRevision2())
    for (int i = 1; i < 20; ++i)
      hash = TdxRC4Cipher::Crypt(XorKey(ownerKey, static_cast<uint8_t>(i)), hash);
  FOwnerPasswordHash = std::move(hash);
  // The order matters: the file key digests the /O and /P set above, and /U is made with the file
  // key.
  FEncryptionKey = ComputeEncryptionKey(user);
  FUserPasswordHash = ComputeUserPasswordHash(FEncryptionKey);
}

void TdxPDFCustomEncryptionAlgorithm::WriteDictionary(TdxPDFDictionary* dictionary) const {
  dictionary->Add("V", MakeRef<TdxPDFInteger>(GetVersion()));
  dictionary->Add("R", MakeRef<TdxPDFInteger>(FSecurityHandlerRevision));
  dictionary->Add("Filter", MakeRef<TdxPDFName>("Standard"));
  dictionary->Add("O", MakeRef<TdxPDFSpecialBytes>(FOwnerPasswordHash));
  dictionary->Add("U", MakeRef<TdxPDFSpecialBytes>(FUserPasswordHash));
  // Written only when false, since ReadEncryptDictionary takes a missing entry as true.
  if (!FEncryptMetadata) dictionary->Add("EncryptMetadata", MakeRef<TdxPDFBoolean>(false));
  // /P is written as a signed number: 0xFFFFFFFC becomes -4.
  dictionary->Add("P", MakeRef<TdxPDFInteger>(static_cast<int32_t>(FEncryptionFlags)));
  // In bits, as ReadKeyLength expects: 16 bytes are written as 128.
  dictionary->Add("Length", MakeRef<TdxPDFInteger>(FKeyLength * 8));
}

// The RC4 classes

void TdxPDF40BitEncryptionAlgorithm::SetDocumentID(const TdxPDFDocumentID& documentID) {
  TdxPDFCustomEncryptionAlgorithm::SetDocumentID(documentID);
  // These values stand when writing. When reading, /R replaces the revision afterwards.
  FSecurityHandlerRevision = 2;
  FKeyLength = 5;
}

// The dictionary's /Length is ignored, so even a value of 128 leaves a 5-byte key.
int TdxPDF40BitEncryptionAlgorithm::ReadKeyLength(const TdxPDFDictionary*) const {
  return 5;
}

void TdxPDFGreater40BitEncryptionAlgorithm::SetDocumentID(const TdxPDFDocumentID& documentID) {
  TdxPDFCustomEncryptionAlgorithm::SetDocumentID(documentID);
  FSecurityHandlerRevision = 3;
  // New documents get 128-bit keys; when reading, the inherited ReadKeyLength replaces this with
  // /Length, or 5 bytes if it is absent.
  FKeyLength = 16;
}
