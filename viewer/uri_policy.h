#pragma once

#include <QUrl>
#include <string>

// What a link's URI may do. A URI is the document's data: it is opened only
// through the desktop's URL handler, never put into a command line.
enum class TdxPDFUriVerdict {
  // An absolute http, https or mailto URL.
  Open,
  // Any other scheme, a relative or path-like target, a mailto URL that
  // attaches files: only when the user agrees to the whole target shown.
  Ask,
  // Nothing to open: empty, control characters, script or data schemes, or
  // a relative target without a document folder to resolve it against.
  Refuse
};

struct TdxPDFUriDecision {
  TdxPDFUriVerdict Verdict = TdxPDFUriVerdict::Refuse;
  // What the desktop is given.
  QUrl Url;
};

// A relative target resolves against the folder of the document's file.
TdxPDFUriDecision ClassifyUri(const std::string& uri, const std::string& documentFileName);
