#pragma once
// The bounds of forms' data files and of the certificate stores that
// signatures read.
#include <cstddef>
#include <cstdint>

struct TdxPDFInteractiveLimits {
  // --- Form data files -------------------------------------------------------

  // Bytes of a form data file (FDF, XFDF, XML, text) that are read (64 MiB):
  // real files hold field values and are a few kilobytes; a larger one is
  // refused before it is held. A variable so that tests can lower it.
  static inline int64_t MaxFormDataSize = int64_t(64) << 20;
  // Nodes a form data file may create (2^18): far above any real form, and
  // each node is a name and a value list in memory.
  static constexpr int64_t MaxFormDataNodes = int64_t(1) << 18;
  // Levels of a form data tree: the fields of a document nest no deeper than
  // TdxPDFDocumentLimits::MaxFieldDepth; a dotted name or FDF /Kids deeper
  // than this fails the read.
  static constexpr int MaxFormDataDepth = 64;

  // --- Certificates ----------------------------------------------------------

  // One certificate or PFX file of a store: real ones are a few kilobytes
  // (a long chain tens of them); a larger file is skipped unread.
  static constexpr int64_t MaxCertificateFileSize = 1 << 20;
  // The system's CA bundle: a few hundred certificates, under a megabyte.
  static constexpr int64_t MaxCertificateBundleSize = 64 << 20;
  // Certificates of one store: the system bundle holds a few hundred.
  static constexpr int MaxStoreCertificates = 10000;
};
