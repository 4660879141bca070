#include "pdf/interactive/x509_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/interactive/x509_utils.h"
#include "platform/temporary_folder.h"
#include "tests/support/x509_test_files.h"

namespace {

namespace fs = std::filesystem;
using X509TestFiles::Path;

// Sets an environment variable for the scope.
class TEnvironmentScope {
 public:
  TEnvironmentScope(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    setenv(name, value.c_str(), 1);
  }
  ~TEnvironmentScope() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

TEST(X509StoreTest, TheRootStoreIsTheSystemBundle) {
  if (!fs::exists(TdxX509Store::SystemBundlePath())) GTEST_SKIP() << "no CA bundle";
  for (int name : {6, 2}) {
    TdxX509Store store(name, slLocalMachine);
    EXPECT_EQ(store.Path(), TdxX509Store::SystemBundlePath());
    EXPECT_GT(store.Certificates().Count(), 10);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.Certificates().Item(0).HasPrivateKey());
    store.Close();
    EXPECT_FALSE(store.IsOpen());
  }
}

// The user's store is a folder of files under the XDG data directory: PFX
// files without a password give their certificate with its key, the ones that
// need a password are listed for the caller, certificates come without keys,
// and anything else is left alone.
TEST(X509StoreTest, TheUserStoreIsAFolderOfFiles) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TTemporaryFolder data("qv-store-");
  TEnvironmentScope scope("XDG_DATA_HOME", data.Path());
  TdxX509Store store;
  const std::string folder = data.Path() + "Quillon Soft/qvpdf/certificates/My";
  EXPECT_EQ(fs::path(store.Path()), fs::path(folder));
  EXPECT_EQ(store.Certificates().Count(), 0);  // no folder yet: an empty store
  fs::create_directories(folder);
  fs::copy_file(Path("open.pfx"), folder + "/a-open.pfx");
  fs::copy_file(Path("signer.pfx"), folder + "/b-locked.P12");
  fs::copy_file(Path("root.pem"), folder + "/c-root.pem");
  std::ofstream(folder + "/d-junk.pfx") << "not PKCS#12";
  std::ofstream(folder + "/e-notes.txt") << "-----BEGIN CERTIFICATE-----";
  store.Open();
  TdxX509CertificateList& certificates = store.Certificates();
  ASSERT_EQ(certificates.Count(), 2);
  EXPECT_EQ(certificates.Item(0).IssuedTo(), "Elliptic Signer");
  EXPECT_TRUE(certificates.Item(0).HasPrivateKey());
  EXPECT_EQ(certificates.Item(0).FileName(), folder + "/a-open.pfx");
  EXPECT_EQ(certificates.Item(1).IssuedTo(), "QV Test Root");
  EXPECT_FALSE(certificates.Item(1).HasPrivateKey());
  EXPECT_EQ(store.LockedFiles(),
            (std::vector<std::string>{folder + "/b-locked.P12", folder + "/d-junk.pfx"}));
  // Other stores are folders of their own; the machine's lie under /etc.
  EXPECT_EQ(fs::path(TdxX509Store(7).Path()),
            fs::path(data.Path() + "Quillon Soft/qvpdf/certificates/TrustedPeople"));
  EXPECT_EQ(TdxX509Store(slLocalMachine).Path(), "/etc/qvpdf/certificates/My");
}

TEST(X509StoreTest, ListsImportWholeChains) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TdxX509CertificateList list;
  list.Import(Path("signer.pfx"), X509TestFiles::kPassword);
  // The certificate of the key first, with the key, then the chain.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0).IssuedTo(), "Pera Signer");
  EXPECT_TRUE(list.Item(0).HasPrivateKey());
  EXPECT_FALSE(list.Item(1).HasPrivateKey());
  EXPECT_FALSE(list.Item(2).HasPrivateKey());
  TdxX509CertificateList copy;
  list.CopyTo(copy);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_THROW(list.Import(Path("signer.pfx"), "wrong"), std::exception);
  EXPECT_EQ(list.Count(), 3);
}

TEST(X509StoreTest, StoreTexts) {
  struct TCase {
    int Name;
    const char* Text;
  } cases[] = {{1, "AddressBook"},
               {2, "AuthRoot"},
               {3, "My"},
               {4, "Disallowed"},
               {5, "My"},
               {6, "Root"},
               {7, "TrustedPeople"},
               {8, "TrustedPublisher"},
               {0, "My"}};
  for (const TCase& test : cases) EXPECT_EQ(TdxX509Utils::StoreNameToStr(test.Name), test.Text);
  EXPECT_EQ(TdxX509Utils::StoreLocationToStr(slCurrentUser), "CurrentUser");
  EXPECT_EQ(TdxX509Utils::StoreLocationToStr(slLocalMachine), "LocalMachine");
  TdxX509Store store;
  EXPECT_EQ(store.StoreName(), 5);
  EXPECT_EQ(store.Location(), slCurrentUser);
}

}  // namespace
