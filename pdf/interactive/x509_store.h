#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/interactive/x509_certificate.h"
#include "platform/bytes.h"

class TStream;

// An owning list of certificates.
class TdxX509CertificateList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TdxX509Certificate& Item(int index) const { return *FItems.at(static_cast<size_t>(index)); }
  void Add(const TdxX509Certificate& certificate);
  void Clear() { FItems.clear(); }
  // Appends every certificate of the PKCS#12 data: the one that matches the
  // key first, with the key, then the rest of the chain. EdxX509Exception for
  // a wrong password or damaged data.
  void Import(const std::string& fileName, std::string_view password);
  void Import(TByteSpan pfx, std::string_view password);
  void CopyTo(TdxX509CertificateList& list) const;

 private:
  std::vector<std::unique_ptr<TdxX509Certificate>> FItems;
};

enum TdxX509StoreLocation { slCurrentUser, slLocalMachine };

// A certificate store, read-only. "Root" and "AuthRoot" are the system's CA
// bundle; any other store is a folder of certificate files (PFX and PKCS#12
// files without a password, PEM and DER certificates): the current user's
// under the XDG data directory, the machine's under /etc. PFX files that
// need a password are listed apart, for the caller to open with one.
class TdxX509Store {
 public:
  // Store names by number: 1 "AddressBook", 2 "AuthRoot", 4 "Disallowed",
  // 5 "My", 6 "Root", 7 "TrustedPeople", 8 "TrustedPublisher"; others "My".
  static constexpr int StoreNameMy = 5;

  explicit TdxX509Store(int storeName = StoreNameMy, TdxX509StoreLocation location = slCurrentUser);
  explicit TdxX509Store(TdxX509StoreLocation location) : TdxX509Store(StoreNameMy, location) {}

  // Reads the store's certificates (a store open already is read again).
  void Open();
  void Close();
  bool IsOpen() const { return FOpen; }

  // Opens the store first when it is closed.
  TdxX509CertificateList& Certificates();
  // PFX files of the store that need a password.
  const std::vector<std::string>& LockedFiles();
  TdxX509StoreLocation Location() const { return FLocation; }
  int StoreName() const { return FStoreName; }
  // The file or folder the store is read from.
  std::string Path() const;

  // The system's CA bundle; the folder of the user's stores (an empty text
  // without a home folder).
  static std::string SystemBundlePath();
  static std::string UserStoresFolder();
  static const char* StoreNameText(int storeName);

 private:
  void ReadBundle(const std::string& path);
  void ReadFolder(const std::string& path);

  int FStoreName;
  TdxX509StoreLocation FLocation;
  bool FOpen = false;
  TdxX509CertificateList FCertificates;
  std::vector<std::string> FLockedFiles;
};
