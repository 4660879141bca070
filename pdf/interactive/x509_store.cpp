/*
 * Loads certificates from disk into owning lists. The store's number and location give a path,
 * which Open reads either as one bundle or as a folder of files; the accessors open a closed store
 * on first use. A store passes over what it cannot read and sets aside the names of PKCS#12 files
 * that do not load, whereas Import raises an exception.
 */
#include "pdf/interactive/x509_store.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/interactive_limits.h"
#include "pdf/interactive/x509_exception.h"
#include "platform/stream.h"

namespace fs = std::filesystem;

// The text is also the last part of the folder that Path returns, so changing one moves that store
// on disk.
const char* TdxX509Store::StoreNameText(int storeName) {
  switch (storeName) {
    case 1:
      return "AddressBook";
    case 2:
      return "AuthRoot";
    case 4:
      return "Disallowed";
    case 6:
      return "Root";
    case 7:
      return "TrustedPeople";
    case 8:
      return "TrustedPublisher";
    default:
      return "My";
  }
}

namespace {

// These two numbers share the system bundle, whatever the store's location is.
bool IsRootStore(int storeName) {
  return storeName == 2 || storeName == 6;
}

// The file's bytes when it is a regular file within the limit; empty otherwise.
TBytes ReadLimited(const fs::path& path, int64_t limit) {
  // With an error code, a missing or unreadable file gives an empty result and no exception.
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {};
  const auto size = fs::file_size(path, error);
  // The size is checked before reading, so an oversized file is never loaded. A file of exactly
  // the limit is accepted.
  if (error || size == 0 || size > static_cast<uintmax_t>(limit)) return {};
  TBytes bytes;
  if (!TdxPDFUtils::RunOptional([&] { bytes = ReadFileBytes(path.string()); })) return {};
  return bytes;
}

// Every PEM certificate of the bytes, or the one DER certificate they hold.
std::vector<X509*> ReadCertificates(const TBytes& bytes) {
  // The caller owns the returned handles and must release each with X509_free.
  std::vector<X509*> result;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return result;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())), BIO_free);
  // Reading ends at the first block that fails: the certificates before it are kept, those after
  // it are not reached.
  while (bio && static_cast<int>(result.size()) < TdxPDFInteractiveLimits::MaxStoreCertificates) {
    X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (certificate == nullptr) break;
    result.push_back(certificate);
  }
  // DER is tried only when no PEM certificate was found.
  if (result.empty()) {
    const unsigned char* p = bytes.data();
    if (X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(bytes.size())))
      result.push_back(certificate);
  }
  // Even a good PEM file ends with an error in the queue, because the last read finds no further
  // block.
  ERR_clear_error();
  return result;
}

}  // namespace

// TdxX509CertificateList

void TdxX509CertificateList::Add(const TdxX509Certificate& certificate) {
  // Each entry is allocated on its own, so references from Item stay valid while the list grows.
  FItems.push_back(std::make_unique<TdxX509Certificate>(certificate));
}

void TdxX509CertificateList::Import(const std::string& fileName, std::string_view password) {
  TBytes pfx;
  try {
    pfx = ReadFileBytes(fileName);
  } catch (const std::exception&) {
    // Read failures become the same exception type that LoadChain raises, so callers handle one
    // type.
    throw EdxX509Exception("The certificate file \"" + fileName + "\" cannot be read");
  }
  Import(pfx, password);
}

void TdxX509CertificateList::Import(TByteSpan pfx, std::string_view password) {
  // The whole chain is loaded before the first Add, so a wrong password leaves the list as it was.
  for (const TdxX509Certificate& certificate : TdxX509Certificate::LoadChain(pfx, password))
    Add(certificate);
}

// Appends to what the target already holds. The target must be another list, since adding to the
// one being walked would invalidate the loop.
void TdxX509CertificateList::CopyTo(TdxX509CertificateList& list) const {
  for (const auto& item : FItems) list.Add(*item);
}

// TdxX509Store

TdxX509Store::TdxX509Store(int storeName, TdxX509StoreLocation location)
    : FStoreName(storeName), FLocation(location) {}

std::string TdxX509Store::SystemBundlePath() {
  return "/etc/ssl/certs/ca-certificates.crt";
}

std::string TdxX509Store::UserStoresFolder() {
  std::string base;
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only absolute paths count. With XDG_DATA_HOME set to "data" and HOME to "/home/u", the base is
  // "/home/u/.local/share".
  if (data && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // An empty folder passes through Path to Open, which then reads nothing.
  if (base.empty()) return {};
  return base + "/Quillon Soft/qvpdf/certificates";
}

std::string TdxX509Store::Path() const {
  if (IsRootStore(FStoreName)) return SystemBundlePath();
  if (FLocation == slLocalMachine)
    return std::string("/etc/qvpdf/certificates/") + StoreNameText(FStoreName);
  const std::string folder = UserStoresFolder();
  return folder.empty() ? folder : folder + "/" + StoreNameText(FStoreName);
}

void TdxX509Store::Open() {
  // Clearing first keeps a second Open from doubling the entries and locked files.
  Close();
  const std::string path = Path();
  if (!path.empty()) {
    if (IsRootStore(FStoreName))
      ReadBundle(path);
    else
      ReadFolder(path);
  }
  // Set even when nothing was found, so that the accessors do not search the disk again on each
  // call.
  FOpen = true;
}

void TdxX509Store::Close() {
  FCertificates.Clear();
  FLockedFiles.clear();
  FOpen = false;
}

// The list belongs to the store, and the next Open or Close empties it.
TdxX509CertificateList& TdxX509Store::Certificates() {
  if (!FOpen) Open();
  return FCertificates;
}

const std::vector<std::string>& TdxX509Store::LockedFiles() {
  if (!FOpen) Open();
  return FLockedFiles;
}

void TdxX509Store::ReadBundle(const std::string& path) {
  for (X509* certificate :
       ReadCertificates(ReadLimited(path, TdxPDFInteractiveLimits::MaxCertificateBundleSize))) {
    FCertificates.Add(TdxX509Certificate(certificate));
    // The list's entry shares the certificate, so only the reader's own reference is released
    // here.
    X509_free(certificate);
  }
}

void TdxX509Store::ReadFolder(const std::string& path) {
  std::error_code error;
  std::vector<fs::path> files;
  // A missing folder sets the error at once and gives no files; an error midway keeps the paths
  // found so far.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    files.push_back(it->path());
  // Directory order is unspecified. Sorting makes the order of entries, and which files come
  // before the limit, repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // Checked between files only, so a PEM file with several certificates can take the count past
    // the limit.
    if (FCertificates.Count() >= TdxPDFInteractiveLimits::MaxStoreCertificates) break;
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const TBytes bytes = ReadLimited(file, TdxPDFInteractiveLimits::MaxCertificateFileSize);
    if (bytes.empty()) continue;
    if (extension == ".pfx" || extension == ".p12") {
      const bool read = TdxPDFUtils::RunOptional([&] {
        std::vector<TdxX509Certificate> chain = TdxX509Certificate::LoadChain(bytes, {});
        // Only the certificate that matches the key becomes an entry; the rest of the chain is
        // left out.
        if (!chain.empty()) {
          TdxX509Certificate& first = chain.front();
          // The store's entry names its file, so that it can be opened again with the key.
          FCertificates.Add(TdxX509Certificate(first, file.string()));
        }
      });
      // LoadChain raises the same exception for damaged data as for a wrong password, so damaged
      // files are listed here too.
      if (!read) FLockedFiles.push_back(file.string());
    } else if (extension == ".pem" || extension == ".crt" || extension == ".cer" ||
               extension == ".der") {
      for (X509* certificate : ReadCertificates(bytes)) {
        FCertificates.Add(TdxX509Certificate(certificate));
        X509_free(certificate);
      }
    }
  }
}
