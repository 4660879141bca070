#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>
#include <sstream>

#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "tests/viewer/selection_test_support.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"

namespace {

using TWords = std::map<std::string, int>;

TWords Words(const std::string& text) {
  TWords words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) ++words[word];
  return words;
}

int Count(const TWords& words) {
  int count = 0;
  for (const auto& [word, n] : words) count += n;
  return count;
}

// The common multiset over the larger one, as the text agreement measures it.
double Share(const TWords& a, const TWords& b) {
  int common = 0;
  for (const auto& [word, n] : a)
    if (auto it = b.find(word); it != b.end()) common += std::min(n, it->second);
  int larger = std::max(Count(a), Count(b));
  return larger == 0 ? 1.0 : static_cast<double>(common) / larger;
}

// The first page of corpus files, selected whole in the viewer and copied:
// the copy is the tool's text of the page, and its words are pdftotext's.
TEST(SelectionCorpus, SelectAllOfAPageCopiesTheToolsTextAndAgreesWithPdftotext) {
  QV_REQUIRE_CORPUS();
  if (TestProcess::Run("pdftotext -v").Status < 0) GTEST_SKIP() << "no pdftotext";
  // A few dozen files keep the test quick; QV_SELECTION_FILES measures more.
  const int kFiles = qEnvironmentVariableIsSet("QV_SELECTION_FILES")
                         ? qEnvironmentVariableIntValue("QV_SELECTION_FILES")
                         : 40;
  int tried = 0, counted = 0, agreed = 0;
  for (const std::string& file : TestCorpus::PdfFiles()) {
    if (tried == kFiles) break;
    if (QFileInfo(QString::fromStdString(file)).size() > 2'000'000) continue;
    TestProcess::TResult tool =
        TestProcess::Run(std::string(QV_TOOL_PATH) + " text --page 1 " + TestProcess::Quote(file));
    if (tool.Status != 0) continue;
    ++tried;
    TdxPDFViewer viewer;
    try {
      viewer.LoadFromFile(file);
    } catch (const std::exception&) {
      continue;
    }
    if (!viewer.IsDocumentLoaded()) continue;
    TdxPDFViewerSelectionController& selection = *viewer.Controller()->SelectionController();
    selection.SelectText(TdxPDFPageTextRange::Create(0));
    QString copied = QString::fromStdU16String(selection.AsText());
    // A document that forbids copying gives nothing.
    if (!viewer.CanCopy()) {
      EXPECT_TRUE(copied.isEmpty()) << file;
      continue;
    }
    copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::string ours = copied.toStdString();
    EXPECT_EQ(ours, LineEndBlanksDropped(tool.Out.substr(0, tool.Out.find('\f')))) << file;
    std::string peer =
        TestProcess::Run("pdftotext -q -f 1 -l 1 " + TestProcess::Quote(file) + " -").Out;
    TWords peerWords = Words(peer);
    if (Count(peerWords) < 5) continue;
    ++counted;
    if (Share(Words(ours), peerWords) >= 0.9) ++agreed;
  }
  ASSERT_GT(counted, 0);
  double agreement = static_cast<double>(agreed) / counted;
  std::printf("selected text agrees with pdftotext on %d of %d first pages (%.0f %%)\n", agreed,
              counted, agreement * 100);
  RecordProperty("agreement", std::to_string(agreement));
  // The copy is the recognised text, so this is the text agreement of
  // these pages; a floor below the measured share guards against a fall.
  EXPECT_GE(agreement, 0.6);
}

}  // namespace
