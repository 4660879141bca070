/*
 * Builds a small certificate hierarchy with the openssl command and packs its leaves into PFX
 * files for tests. The first call of Folder() or Error() runs Make() once: it creates the
 * temporary folder, writes the extension sections, then chains MakeCertificate and MakePfx with
 * &&, so the first failing command ends the work. A failure shows as an empty folder name with the
 * reason in error. Path() only joins strings, so Folder() must have been called before it.
 */
#include "tests/support/x509_test_files.h"

#include <stdlib.h>

#include <fstream>
#include <mutex>

#include "tests/support/process.h"

namespace X509TestFiles {
namespace {

std::string folder, error;

// MakeCertificate picks a section by name from ext.cnf. [nousage] has no keyUsage at all, unlike
// [encipher], whose keyUsage lacks digitalSignature.
const char* kExtensions = R"([ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[signer]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, nonRepudiation
[ecsigner]
keyUsage = digitalSignature
[encipher]
keyUsage = keyEncipherment, dataEncipherment
[nousage]
basicConstraints = CA:false
)";

// Runs inside the folder, so commands name their files without a path; folder must be set first.
bool Run(const std::string& command) {
  TestProcess::TResult result =
      TestProcess::Run("cd " + TestProcess::Quote(folder) + " && " + command);
  if (result.Status != 0) error = command + ": " + result.Err;
  return result.Status == 0;
}

// A key and a certificate request for the subject, then the certificate
// issued by the CA named (self-signed for an empty issuer).
bool MakeCertificate(const std::string& name, const std::string& keyType,
                     const std::string& subject, const std::string& issuer,
                     const std::string& serial, const std::string& section) {
  std::string newKey =
      keyType == "ec"        ? "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256"
      : keyType == "ed25519" ? "openssl genpkey -algorithm ED25519"
                             : "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048";
  std::string extensions = section.empty() ? "" : " -extfile ext.cnf -extensions " + section;
  // The issuer's .pem and .key must exist by now, so Make() creates each CA before what it signs.
  std::string ca = issuer.empty() ? " -signkey " + name + ".key"
                                  : " -CA " + issuer + ".pem -CAkey " + issuer + ".key";
  return Run(newKey + " -out " + name + ".key 2>/dev/null") &&
         Run("openssl req -new -key " + name + ".key -subj " + TestProcess::Quote(subject) +
             " -out " + name + ".csr") &&
         Run("openssl x509 -req -in " + name + ".csr" + ca + " -set_serial " + serial +
             " -days 30 -sha256" + extensions + " -out " + name + ".pem 2>/dev/null");
}

// The certificate may have another name than the PFX: legacy.pfx holds ecsigner.pem and
// ecsigner.key. The password is quoted because it contains a space.
bool MakePfx(const std::string& name, const std::string& certificate, const std::string& extra) {
  return Run("openssl pkcs12 -export -out " + name + ".pfx -in " + certificate + ".pem -inkey " +
             certificate + ".key -name " + TestProcess::Quote("QV " + certificate) + " -passout " +
             TestProcess::Quote(std::string("pass:") + kPassword) + " " + extra);
}

void Make() {
  // mkdtemp writes the name over the Xs, so this has to be a writable array.
  char pattern[] = "/tmp/qv-x509-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "no temporary folder";
    return;
  }
  folder = pattern;
  std::atexit([] { TestProcess::Run("rm -rf " + TestProcess::Quote(folder)); });
  // The temporary stream closes at the end of the statement, so the file is complete before
  // openssl reads it.
  std::ofstream(Path("ext.cnf")) << kExtensions;
  bool made =
      MakeCertificate("root", "rsa", "/C=RS/O=QV Test/CN=QV Test Root", "", "1", "ca") &&
      MakeCertificate("inter", "rsa", "/C=RS/O=QV Test/OU=Signing/CN=QV Test Intermediate", "root",
                      "2", "ca") &&
      MakeCertificate("signer", "rsa", "/C=RS/ST=Beograd/O=QV Test, d.o.o./CN=Pera Signer", "inter",
                      "0x0A0201", "signer") &&
      MakeCertificate("ecsigner", "ec", "/C=RS/O=QV Test/CN=Elliptic Signer", "root", "0x8A01",
                      "ecsigner") &&
      MakeCertificate("encipher", "rsa", "/O=QV Test/OU=Mail", "root", "5", "encipher") &&
      MakeCertificate("nousage", "ec", "/CN=No Usage", "root", "6", "nousage") &&
      MakeCertificate("v1", "ec", "/CN=Version One", "root", "7", "") &&
      // A key the SHA-1 signer cannot sign with.
      MakeCertificate("edsigner", "ed25519", "/CN=Edwards Signer", "root", "8", "ecsigner") &&
      Run("cat inter.pem root.pem > chain.pem") &&
      // The signer's certificate first, then its chain: the last one listed is the root.
      MakePfx("signer", "signer", "-certfile chain.pem") && MakePfx("ecsigner", "ecsigner", "") &&
      MakePfx("legacy", "ecsigner", "-legacy") && MakePfx("encipher", "encipher", "") &&
      MakePfx("nousage", "nousage", "") && MakePfx("v1", "v1", "") &&
      MakePfx("nokey", "signer", "-nokeys") && MakePfx("edsigner", "edsigner", "") &&
      // A PFX file without a password.
      Run("openssl pkcs12 -export -out open.pfx -in ecsigner.pem -inkey ecsigner.key "
          "-passout pass:");
  // Some files may exist by now; the empty name tells callers not to use a partial set.
  if (!made) folder.clear();
}

}  // namespace

const std::string& Folder() {
  static std::once_flag once;
  std::call_once(once, Make);
  return folder;
}

const std::string& Error() {
  // Makes sure Make() has run, so the reason is final whichever function is called first.
  Folder();
  return error;
}

std::string Path(const std::string& name) {
  return folder + "/" + name;
}

}  // namespace X509TestFiles
