#pragma once

#include <string>

// Certificates, keys and PFX files made once per test run by the openssl
// command in a temporary folder: a root CA, an intermediate CA and leaves
// issued by them (RSA, EC and Ed25519 keys, with and without digitalSignature).
namespace X509TestFiles {

// The folder holding the files; empty (and the reason in Error()) when openssl failed.
const std::string& Folder();
const std::string& Error();
// Folder() + "/" + name.
std::string Path(const std::string& name);

// The password of every PFX file made here.
constexpr const char* kPassword = "s3cret pass";

}  // namespace X509TestFiles
