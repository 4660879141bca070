/*
 * Runs a table of link targets through ClassifyUri, each together with the path of the open
 * document, and checks the verdict and the URL handed back with it. The rows all use
 * /docs/file.pdf, so relative targets resolve from /docs. A last check passes a relative target
 * with an empty document path and expects a refusal.
 */
#include <gtest/gtest.h>

#include "viewer/uri_policy.h"

namespace {

TEST(UriPolicy, WhatOpensWhatAsksWhatIsRefused) {
  using V = TdxPDFUriVerdict;
  struct TCase {
    const char* Uri;
    V Verdict;
    // The expected URL in fully encoded form. It is left empty in the refused rows, where the URL
    // is not compared.
    const char* Url;
  };
  const TCase cases[] = {
      {"http://example.com/a?b=c", V::Open, "http://example.com/a?b=c"},
      {"HTTPS://Example.com/", V::Open, "https://example.com/"},
      {"mailto:someone@example.com", V::Open, "mailto:someone@example.com"},
      {"mailto:a@example.com?subject=Hi&body=x", V::Open, "mailto:a@example.com?subject=Hi&body=x"},
      // Parameters that attach the user's files: asked first, whatever their spelling.
      {"mailto:a@example.com?attach=/home/u/.ssh/id_rsa", V::Ask,
       "mailto:a@example.com?attach=/home/u/.ssh/id_rsa"},
      {"mailto:a@example.com?subject=x&Attachment=%2Fetc%2Fpasswd", V::Ask,
       "mailto:a@example.com?subject=x&Attachment=%2Fetc%2Fpasswd"},
      {"MAILTO:a@example.com?%61ttach=~/x", V::Ask, "mailto:a@example.com?attach=~/x"},
      {"ftp://example.com/file", V::Ask, "ftp://example.com/file"},
      {"file:///etc/passwd", V::Ask, "file:///etc/passwd"},
      {"smb://server/share", V::Ask, "smb://server/share"},
      // A space keeps it from the plain web form: the user sees it first.
      {"http://example.com/a b", V::Ask, "http://example.com/a%20b"},
      {"http:///etc/passwd", V::Ask, "http:///etc/passwd"},
      {"/usr/bin/xterm", V::Ask, "file:///usr/bin/xterm"},
      {"other.pdf", V::Ask, "file:///docs/other.pdf"},
      {"../up.sh", V::Ask, "file:///up.sh"},
      {"; rm -rf ~", V::Ask, "file:///docs/;%20rm%20-rf%20~"},
      {"", V::Refuse, ""},
      {"javascript:alert(1)", V::Refuse, ""},
      {"JavaScript:alert(1)", V::Refuse, ""},
      {"data:text/html,<b>x</b>", V::Refuse, ""},
      {"http://example.com/\n", V::Refuse, ""},
      {"http://exa\x01mple.com/", V::Refuse, ""},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Uri);
    TdxPDFUriDecision decision = ClassifyUri(item.Uri, "/docs/file.pdf");
    EXPECT_EQ(decision.Verdict, item.Verdict);
    if (item.Verdict != V::Refuse) {
      // Encoding is part of the check: the space in "a b" must come back as %20, while %61ttach
      // must come back as attach.
      EXPECT_EQ(decision.Url.toString(QUrl::FullyEncoded).toStdString(), item.Url);
    }
  }
  // A relative target without a document file has nothing to resolve against.
  EXPECT_EQ(ClassifyUri("other.pdf", "").Verdict, V::Refuse);
}

}  // namespace
