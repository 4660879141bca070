/*
 * Wraps an OpenSSL certificate and, when there is one, its private key, and turns the
 * certificate's fields into texts, dates and flags. ParsePfx opens PKCS#12 data for both Load and
 * LoadChain and hands over handles that the caller then owns. Every object holds its own OpenSSL
 * references, so copies share the underlying certificate and key, and Clear gives the references
 * back. The getters test for a missing certificate first and return an empty value, so an empty
 * object can be queried.
 */
#include "pdf/interactive/x509_certificate.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "pdf/base/crypto/hash_algorithm.h"
#include "pdf/interactive/x509_exception.h"
#include "platform/stream.h"
#include "platform/time_zone.h"

namespace {

// A row of the tables that translate OpenSSL's numeric object identifiers into display names.
struct TNidName {
  int Nid;
  const char* Name;
};

// The name the table gives the NID; null when it has none.
template <size_t N>
const char* FindName(const std::array<TNidName, N>& table, int nid) {
  for (const TNidName& entry : table)
    if (entry.Nid == nid) return entry.Name;
  return nullptr;
}

std::string OidText(const ASN1_OBJECT* object) {
  char oid[128];
  // The last argument, 1, asks for the dotted number even when OpenSSL knows a name for the
  // object.
  OBJ_obj2txt(oid, sizeof(oid), object, 1);
  return oid;
}

// The attribute keys of distinguished-name texts, where they differ from OpenSSL's short names.
std::string AttributeKey(const ASN1_OBJECT* object) {
  // OpenSSL's own short names are, for example, ST and emailAddress where this table has S and E.
  static constexpr std::array<TNidName, 14> kKeys = {{{NID_commonName, "CN"},
                                                      {NID_localityName, "L"},
                                                      {NID_organizationName, "O"},
                                                      {NID_organizationalUnitName, "OU"},
                                                      {NID_pkcs9_emailAddress, "E"},
                                                      {NID_countryName, "C"},
                                                      {NID_stateOrProvinceName, "S"},
                                                      {NID_streetAddress, "STREET"},
                                                      {NID_title, "T"},
                                                      {NID_givenName, "G"},
                                                      {NID_initials, "I"},
                                                      {NID_surname, "SN"},
                                                      {NID_domainComponent, "DC"},
                                                      {NID_serialNumber, "SERIALNUMBER"}}};
  const char* key = FindName(kKeys, OBJ_obj2nid(object));
  return key != nullptr ? std::string(key) : "OID." + OidText(object);
}

std::string EntryText(const X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  // Converts from whichever string type the certificate uses. A negative length means failure,
  // with no buffer to free; otherwise the buffer belongs to this function and must go back through
  // OPENSSL_free.
  int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0) return {};
  std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

// A value in double quotes, inner quotes doubled, when it holds a separator or
// starts or ends with a blank, so that the text still splits into its entries.
std::string QuotedValue(const std::string& value) {
  // Blanks inside a value need no quotes, only those at its ends. The value Sales, North is quoted
  // because of its comma, and a"b becomes "a""b".
  bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  for (char c : value)
    if (std::strchr(",+=\"\n<>#;", c) != nullptr) quote = true;
  if (!quote) return value;
  std::string text = "\"";
  for (char c : value) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

// Joins the entries in the order the name stores them, as in CN=Test, OU="Sales, North", C=DE. A
// null name gives an empty text.
std::string NameText(const X509_NAME* name) {
  std::string text;
  if (name == nullptr) return text;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    if (!text.empty()) text += ", ";
    text += AttributeKey(X509_NAME_ENTRY_get_object(entry)) + "=" + QuotedValue(EntryText(entry));
  }
  return text;
}

// Picks one readable value for a name by trying the attributes in the order listed: a name with an
// organization and a unit but no common name shows the unit. Empty when it has none of the four.
std::string SimpleDisplayName(const X509_NAME* name) {
  if (name == nullptr) return {};
  for (int nid :
       {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    // Starting from -1 searches from the first entry, so the first of several equal attributes is
    // taken; a negative result means there is none.
    int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index >= 0) return EntryText(X509_NAME_get_entry(name, index));
  }
  return {};
}

TdxPDFDateTime LocalTime(const ASN1_TIME* time) {
  std::tm tm{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1) return TdxPDFDateTime::Null();
  // The broken-down time is in UTC, which timegm expects; mktime would take it for local time and
  // shift the result.
  int64_t unixTime = static_cast<int64_t>(timegm(&tm));
  // The offset is asked for the certificate's own moment, not the present one, so dates in summer
  // and winter can differ in offset.
  return TdxPDFDateTime::FromUnixTime(unixTime, TimeZone::LocalUtcOffset(unixTime) / 60);
}

// Serves key algorithms and signature algorithms alike, which is why the table holds both RSA and
// sha256RSA. An identifier without a row is shown as its dotted number.
std::string ObjectName(const ASN1_OBJECT* object) {
  static constexpr std::array<TNidName, 14> kNames = {{{NID_rsaEncryption, "RSA"},
                                                       {NID_X9_62_id_ecPublicKey, "ECC"},
                                                       {NID_dsa, "DSA"},
                                                       {NID_ED25519, "Ed25519"},
                                                       {NID_md5WithRSAEncryption, "md5RSA"},
                                                       {NID_sha1WithRSAEncryption, "sha1RSA"},
                                                       {NID_sha256WithRSAEncryption, "sha256RSA"},
                                                       {NID_sha384WithRSAEncryption, "sha384RSA"},
                                                       {NID_sha512WithRSAEncryption, "sha512RSA"},
                                                       {NID_rsassaPss, "RSASSA-PSS"},
                                                       {NID_ecdsa_with_SHA1, "sha1ECDSA"},
                                                       {NID_ecdsa_with_SHA256, "sha256ECDSA"},
                                                       {NID_ecdsa_with_SHA384, "sha384ECDSA"},
                                                       {NID_ecdsa_with_SHA512, "sha512ECDSA"}}};
  const char* name = FindName(kNames, OBJ_obj2nid(object));
  return name != nullptr ? std::string(name) : OidText(object);
}

// PFX files made by older tools (and by Windows) encrypt their certificates with
// RC2, which OpenSSL keeps in its legacy provider; it is loaded on the first
// file that needs it and unloaded at exit. Whether it loaded shows in the retry.
void LoadLegacyProvider() {
  static std::once_flag once;
  static OSSL_PROVIDER* defaultProvider = nullptr;
  static OSSL_PROVIDER* legacyProvider = nullptr;
  // Files opened on several threads may get here together; call_once loads the providers a single
  // time and makes the others wait.
  std::call_once(once, [] {
    // Loading one provider by hand stops the default one from loading by itself.
    defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    // Either pointer can be null here, for instance when the legacy module is not installed, hence
    // the tests.
    std::atexit([] {
      if (legacyProvider != nullptr) OSSL_PROVIDER_unload(legacyProvider);
      if (defaultProvider != nullptr) OSSL_PROVIDER_unload(defaultProvider);
    });
  });
}

}  // namespace

TdxX509Certificate::TdxX509Certificate() = default;

TdxX509Certificate::TdxX509Certificate(TByteSpan pfx, std::string_view password) {
  Load(pfx, password);
}

TdxX509Certificate::TdxX509Certificate(const std::string& fileName, std::string_view password)
    : FFileName(fileName) {
  TBytes pfx;
  // Only reading the file is inside the try. Load stays outside, so that its own messages about
  // the format or the password reach the caller unchanged.
  try {
    pfx = ReadFileBytes(fileName);
  } catch (const std::exception&) {
    throw EdxX509Exception("The certificate file \"" + fileName + "\" cannot be read");
  }
  Load(pfx, password);
}

// Takes a reference of its own, so the caller keeps the one it has and must still free it. A null
// handle leaves the object empty.
TdxX509Certificate::TdxX509Certificate(X509* handle) {
  if (handle != nullptr && X509_up_ref(handle) == 1) FCertificate = handle;
}

TdxX509Certificate::TdxX509Certificate(const TdxX509Certificate& other) {
  *this = other;
}

TdxX509Certificate::TdxX509Certificate(const TdxX509Certificate& other, const std::string& fileName)
    : TdxX509Certificate(other) {
  // Has to follow the delegated copy, which has already set the other object's file name.
  FFileName = fileName;
}

TdxX509Certificate& TdxX509Certificate::operator=(const TdxX509Certificate& other) {
  // Without this test Clear would release the very handles that are about to be copied.
  if (this == &other) return *this;
  Clear();
  if (other.FCertificate != nullptr && X509_up_ref(other.FCertificate) == 1)
    FCertificate = other.FCertificate;
  // The key is taken only when the certificate was, so that a key does not stand without its
  // certificate.
  if (FCertificate != nullptr && other.FPrivateKey != nullptr &&
      EVP_PKEY_up_ref(other.FPrivateKey) == 1)
    FPrivateKey = other.FPrivateKey;
  FFileName = other.FFileName;
  return *this;
}

TdxX509Certificate::~TdxX509Certificate() {
  Clear();
}

// The OpenSSL free functions drop one reference and accept null, so this also works on an empty
// object. Setting the pointers to null lets it be called again; the file name is left alone.
void TdxX509Certificate::Clear() {
  EVP_PKEY_free(FPrivateKey);
  X509_free(FCertificate);
  FPrivateKey = nullptr;
  FCertificate = nullptr;
}

namespace {

// The certificate of PKCS#12 data that matches its key, with the key, and the
// other certificates (owned by the caller) when asked.
void ParsePfx(TByteSpan pfx, std::string_view password, X509*& certificate, EVP_PKEY*& key,
              std::vector<X509*>* others) {
  // Set before anything can throw, so that on every exception the caller sees null handles and has
  // nothing to free. Whatever they held before is not released, so they must come in empty.
  certificate = nullptr;
  key = nullptr;
  // The password gets a NUL-terminated copy of our own, wiped however we leave.
  std::vector<char> secret(password.begin(), password.end());
  secret.push_back('\0');
  struct TWipe {
    std::vector<char>& Buffer;
    ~TWipe() { OPENSSL_cleanse(Buffer.data(), Buffer.size()); }
  } wipe{secret};

  // The decoder moves the pointer it is given, so it gets this local one. The size test keeps the
  // cast to long in range where long has 32 bits; larger data is reported as not PKCS#12.
  const unsigned char* data = pfx.data();
  PKCS12* p12 = pfx.size() <= static_cast<size_t>(INT32_MAX)
                    ? d2i_PKCS12(nullptr, &data, static_cast<long>(pfx.size()))
                    : nullptr;
  if (p12 == nullptr) {
    // OpenSSL keeps errors in a queue for each thread; left there, they could be taken for the
    // failure of a later call.
    ERR_clear_error();
    throw EdxX509Exception("The certificate data is not PKCS#12 data");
  }
  STACK_OF(X509)* chain = nullptr;
  // PKCS12_parse gives the certificate whose local key identifier matches the
  // key's, the rest of the chain separately.
  int parsed = PKCS12_parse(p12, secret.data(), &key, &certificate, &chain);
  // The MAC check tells a wrong password from contents that could not be decrypted. An empty
  // password is tried in two forms, as an empty text and as no password, because PKCS#12 writers
  // derive different MAC keys from the two.
  bool passwordRight = PKCS12_verify_mac(p12, secret.data(), -1) == 1 ||
                       (password.empty() && PKCS12_verify_mac(p12, nullptr, 0) == 1);
  if (parsed != 1 && passwordRight) {
    // The password is right but the contents could not be decrypted.
    LoadLegacyProvider();
    // The same call once more, now with the legacy algorithms available; if it fails again, the
    // exception below is thrown.
    parsed = PKCS12_parse(p12, secret.data(), &key, &certificate, &chain);
  }
  ERR_clear_error();
  PKCS12_free(p12);
  // Without a key there is no match: the first certificate listed then.
  if (parsed == 1 && certificate == nullptr && sk_X509_num(chain) > 0)
    certificate = sk_X509_shift(chain);
  // Shifting takes a certificate off the stack together with its ownership. For a null stack
  // sk_X509_num gives -1, so the loop does not run.
  if (parsed == 1 && others != nullptr)
    while (sk_X509_num(chain) > 0) others->push_back(sk_X509_shift(chain));
  // Frees what is still on the stack: the rest of the chain when the caller did not ask for it,
  // nothing when it was moved to others.
  sk_X509_pop_free(chain, X509_free);
  if (parsed != 1) {
    EVP_PKEY_free(key);
    X509_free(certificate);
    key = nullptr;
    certificate = nullptr;
    throw EdxX509Exception("The certificate cannot be opened: wrong password or damaged data");
  }
  // A key that does not belong to the certificate is dropped while the certificate stays, so the
  // caller gets either a matching pair or no key. A key without any certificate is dropped too.
  if (certificate == nullptr || (key != nullptr && X509_check_private_key(certificate, key) != 1)) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
}

}  // namespace

void TdxX509Certificate::Load(TByteSpan pfx, std::string_view password) {
  // No certificate at all gives an empty one, as for empty data.
  ParsePfx(pfx, password, FCertificate, FPrivateKey, nullptr);
}

// The certificate that goes with the key comes first, followed by the others in the order of the
// stack. Only the first can carry a private key. Data without certificates gives an empty vector,
// and unreadable data throws.
std::vector<TdxX509Certificate> TdxX509Certificate::LoadChain(TByteSpan pfx,
                                                              std::string_view password) {
  X509* certificate = nullptr;
  EVP_PKEY* key = nullptr;
  std::vector<X509*> others;
  ParsePfx(pfx, password, certificate, key, &others);
  std::vector<TdxX509Certificate> result;
  if (certificate != nullptr) {
    // The parsed handles already carry a reference, so they are stored directly; passing the
    // certificate to the constructor would add a second one.
    result.emplace_back();
    result.back().FCertificate = certificate;
    result.back().FPrivateKey = key;
  }
  for (X509* other : others) {
    result.emplace_back(other);
    // The new element has taken its own reference, so the one ParsePfx handed over is released
    // here.
    X509_free(other);
  }
  return result;
}

std::string TdxX509Certificate::FriendlyName() const {
  if (FCertificate == nullptr) return {};
  int length = 0;
  // OpenSSL attaches the PKCS#12 friendly name to the certificate as its alias. The bytes belong
  // to the certificate and come with a length, so they are copied by length.
  unsigned char* alias = X509_alias_get0(FCertificate, &length);
  return alias != nullptr ? std::string(reinterpret_cast<char*>(alias), length) : std::string();
}

std::string TdxX509Certificate::Subject() const {
  return FCertificate != nullptr ? NameText(X509_get_subject_name(FCertificate)) : std::string();
}

std::string TdxX509Certificate::Issuer() const {
  return FCertificate != nullptr ? NameText(X509_get_issuer_name(FCertificate)) : std::string();
}

std::string TdxX509Certificate::IssuedTo() const {
  return FCertificate != nullptr ? SimpleDisplayName(X509_get_subject_name(FCertificate))
                                 : std::string();
}

std::string TdxX509Certificate::IssuedBy() const {
  return FCertificate != nullptr ? SimpleDisplayName(X509_get_issuer_name(FCertificate))
                                 : std::string();
}

std::string TdxX509Certificate::SerialNumber() const {
  if (FCertificate == nullptr) return {};
  const ASN1_INTEGER* serial = X509_get0_serialNumber(FCertificate);
  // The encoded integer's content octets, as stored (a leading zero byte included).
  unsigned char* der = nullptr;
  // Encoding the integer gives tag, length and content: 200 becomes 02 02 00 C8, of which the
  // content is 00 C8.
  int length = i2d_ASN1_INTEGER(serial, &der);
  if (length <= 0) return {};
  const unsigned char* p = der;
  long contentLength = 0;
  int tag = 0, xclass = 0;
  std::string text;
  // ASN1_get_object moves p past the tag and length; the bit 0x80 in its result signals an error,
  // and the text then stays empty.
  if ((ASN1_get_object(&p, &contentLength, &tag, &xclass, length) & 0x80) == 0)
    text = TdxHashAlgorithm::ToString(TBytes(p, p + contentLength));
  // Only the copy p was moved, so der still points at the start of the buffer, as freeing it
  // requires.
  OPENSSL_free(der);
  return text;
}

// The SHA-1 digest of the whole encoded certificate, whichever algorithm the certificate itself is
// signed with.
std::string TdxX509Certificate::Thumbprint() const {
  if (FCertificate == nullptr) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(FCertificate, EVP_sha1(), digest, &length) != 1) return {};
  return TdxHashAlgorithm::ToString(TBytes(digest, digest + length));
}

// The number as encoded, which is one below the usual name: a v3 certificate gives 2. An empty
// object gives 0, the same as v1.
uint32_t TdxX509Certificate::Version() const {
  return FCertificate != nullptr ? static_cast<uint32_t>(X509_get_version(FCertificate)) : 0;
}

TdxPDFDateTime TdxX509Certificate::ValidFrom() const {
  return FCertificate != nullptr ? LocalTime(X509_get0_notBefore(FCertificate))
                                 : TdxPDFDateTime::Null();
}

TdxPDFDateTime TdxX509Certificate::ValidTo() const {
  return FCertificate != nullptr ? LocalTime(X509_get0_notAfter(FCertificate))
                                 : TdxPDFDateTime::Null();
}

TdxX509CertificateKeyUsage TdxX509Certificate::KeyUsage() const {
  TdxX509CertificateKeyUsage usage;
  if (FCertificate == nullptr) return usage;
  uint32_t bits = X509_get_key_usage(FCertificate);
  if (bits == UINT32_MAX) return usage;  // no key-usage extension
  // Bits 0x80 and 0x40 together give kufDigitalSignature and kufNonRepudiation. The encipher-only
  // and decipher-only bits have no row and are left out.
  static constexpr std::array<std::pair<uint32_t, TdxX509CertificateKeyUsageFlag>, 7> kBits = {{
      {KU_DIGITAL_SIGNATURE, TdxX509CertificateKeyUsageFlag::kufDigitalSignature},
      {KU_NON_REPUDIATION, TdxX509CertificateKeyUsageFlag::kufNonRepudiation},
      {KU_KEY_ENCIPHERMENT, TdxX509CertificateKeyUsageFlag::kufKeyEncipherment},
      {KU_DATA_ENCIPHERMENT, TdxX509CertificateKeyUsageFlag::kufDataEncipherment},
      {KU_KEY_AGREEMENT, TdxX509CertificateKeyUsageFlag::kufKeyAgreement},
      {KU_KEY_CERT_SIGN, TdxX509CertificateKeyUsageFlag::kufKeyCertSign},
      {KU_CRL_SIGN, TdxX509CertificateKeyUsageFlag::kufOfflineCRLSign},
  }};
  for (const auto& [bit, flag] : kBits)
    if ((bits & bit) != 0) usage.insert(flag);
  return usage;
}

std::string TdxX509Certificate::PublicKeyAlgorithmName() const {
  if (FCertificate == nullptr) return {};
  ASN1_OBJECT* algorithm = nullptr;
  // Reads the identifier from the encoded key information, without needing the key itself decoded.
  // The object belongs to the certificate and must not be freed.
  if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr,
                             X509_get_X509_PUBKEY(FCertificate)) != 1 ||
      algorithm == nullptr)
    return {};
  return ObjectName(algorithm);
}

std::string TdxX509Certificate::SignatureAlgorithmName() const {
  if (FCertificate == nullptr) return {};
  // Taken from the signed part of the certificate, not from the copy that stands beside the
  // signature.
  const X509_ALGOR* algorithm = X509_get0_tbs_sigalg(FCertificate);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  return object != nullptr ? ObjectName(object) : std::string();
}

int32_t TdxX509Certificate::PublicKeyLength() const {
  if (FCertificate == nullptr) return 0;
  // Borrowed from the certificate, so it is not freed; null when OpenSSL cannot decode the key.
  // The length is in bits, such as 2048 for an RSA modulus of that size or 256 for a P-256 key.
  EVP_PKEY* key = X509_get0_pubkey(FCertificate);
  return key != nullptr ? EVP_PKEY_get_bits(key) : 0;
}

// Accepts null and empty certificates and answers false for them. A certificate without a
// key-usage extension is refused as well, because KeyUsage then returns an empty set. The validity
// dates are not looked at.
bool IsCertificateUsableForSigning(const TdxX509Certificate* certificate) {
  return certificate != nullptr && !certificate->IsEmpty() && certificate->HasPrivateKey() &&
         certificate->KeyUsage().contains(TdxX509CertificateKeyUsageFlag::kufDigitalSignature);
}
