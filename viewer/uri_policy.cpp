/*
 * Decides whether a link's target opens at once, needs the user's consent or is refused.
 * ClassifyUri starts from Refuse and tries safe URLs, other schemes, absolute paths and finally
 * paths relative to the document, returning at the first kind that fits.
 */
#include "viewer/uri_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#include "pdf/document/model/action.h"

namespace {

bool HasControlCharacters(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A mailto URL whose parameters name files to attach (attach=, attachment=,
// which mail programs honour): the link would send the user's files.
bool AttachesFiles(const QUrl& url) {
  if (url.scheme().compare("mailto", Qt::CaseInsensitive) != 0) return false;
  for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
    // Keys are compared decoded, trimmed and in lower case, so "%41ttach" counts as attach.
    const QString key = item.first.trimmed().toLower();
    if (key == "attach" || key == "attachment") return true;
  }
  return false;
}

}  // namespace

TdxPDFUriDecision ClassifyUri(const std::string& uri, const std::string& documentFileName) {
  TdxPDFUriDecision result;
  if (uri.empty() || HasControlCharacters(uri)) return result;
  const QString text = QString::fromUtf8(uri.data(), static_cast<qsizetype>(uri.size()));
  if (TdxPDFURIAction::IsSafeURI(uri)) {
    QUrl url(text, QUrl::StrictMode);
    if (url.isValid()) {
      result.Verdict = AttachesFiles(url) ? TdxPDFUriVerdict::Ask : TdxPDFUriVerdict::Open;
      result.Url = url;
    }
    // A URI of a safe kind that fails strict parsing stays refused here; the tolerant parse below
    // might mend it and offer it to the user.
    return result;
  }
  QUrl url(text, QUrl::TolerantMode);
  if (!url.isValid()) return result;
  const QString scheme = url.scheme().toLower();
  if (scheme == "javascript" || scheme == "vbscript" || scheme == "data") return result;
  // A single letter before the colon is a drive, not a scheme.
  if (!scheme.isEmpty() && scheme.size() > 1 && !url.isRelative()) {
    result.Verdict = TdxPDFUriVerdict::Ask;
    result.Url = url;
    return result;
  }
  if (QDir::isAbsolutePath(text)) {
    result.Verdict = TdxPDFUriVerdict::Ask;
    result.Url = QUrl::fromLocalFile(text);
    return result;
  }
  if (documentFileName.empty()) return result;
  QFileInfo document(QString::fromStdString(documentFileName));
  result.Verdict = TdxPDFUriVerdict::Ask;
  // For /home/docs/a.pdf the target ../b.pdf becomes /home/b.pdf; folding the dots makes the URL
  // name the actual place.
  result.Url = QUrl::fromLocalFile(QDir::cleanPath(document.absoluteDir().absoluteFilePath(text)));
  return result;
}
