// The ribbon in a narrow window or a longer language: small buttons drop
// their captions one at a time from the right, only until the ribbon fits,
// then large buttons the same way; no caption is cut short; the window
// never needs to be wider than it is.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <vector>

#include "shell/form_pdf.h"
#include "shell/ribbon.h"
#include "tests/shell/shell_test_support.h"

namespace {

TEST(RibbonFit, SmallButtonsDropTheirCaptionsFromTheRightOnlyUntilItFits) {
  EnsureApplication();
  TShellSandbox sandbox;
  TFormPDF form(std::make_unique<TRecordingDialogs>());
  form.showNormal();
  struct TCase {
    int Width;
    int Language;
    // Small buttons showing their captions, File to Zoom (of 2, 0, 3, 7, 0).
    std::vector<int> Captions;
    // Large buttons showing theirs (of 4, 1, 0, 0, 3).
    std::vector<int> LargeCaptions = {4, 1, 0, 0, 3};
  } cases[] = {
      {1800, 0, {2, 0, 3, 7, 0}},
      {1800, 2, {2, 0, 3, 7, 0}},
      // Cyrillic at 1600: the Rotate View caption, then the two of the
      // views' column (the wider first, which alone gains little).
      {1600, 0, {2, 0, 3, 7, 0}},
      {1600, 2, {2, 0, 3, 4, 0}},
      {1400, 0, {2, 0, 3, 7, 0}},
      {1400, 2, {2, 0, 3, 3, 0}},
      {1024, 0, {2, 0, 3, 0, 0}},
      {1024, 2, {2, 0, 0, 0, 0}},
      // Narrower still: the large buttons' captions go from the right too,
      // where they had been cut short in the File group first.
      {800, 0, {0, 0, 0, 0, 0}},
      {800, 2, {0, 0, 0, 0, 0}, {4, 1, 0, 0, 1}},
      {700, 0, {0, 0, 0, 0, 0}, {4, 1, 0, 0, 1}},
      {700, 2, {0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
      {660, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.Width) + " " + std::to_string(test.Language));
    form.ComboBoxLanguage()->setCurrentIndex(test.Language);
    form.resize(test.Width, 700);
    // The layout requests the new widths posted, to their end.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(form.width(), test.Width);
    EXPECT_LE(form.minimumSizeHint().width(), test.Width);
    TqvRibbonTab* tab = form.TabHome();
    std::vector<int> captions, largeCaptions;
    int groups = 0;
    for (int i = 0; i < tab->GroupCount(); ++i) {
      captions.push_back(tab->Group(i)->CaptionCount());
      largeCaptions.push_back(tab->Group(i)->LargeCaptionCount());
      groups += tab->Group(i)->Width();
    }
    EXPECT_EQ(captions, test.Captions);
    EXPECT_EQ(largeCaptions, test.LargeCaptions);
    EXPECT_LE(groups, tab->width());
    // Every button gets at least what it asks for: no caption is cut.
    for (QToolButton* button : tab->findChildren<QToolButton*>()) {
      if (!button->isVisible()) continue;
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
  }
}

// A language chosen in the backstage view, which hides the ribbon, is fitted
// at the tab's width when the document page comes back.
TEST(RibbonFit, ALanguageChosenWhileTheTabIsHiddenFitsWhenItShows) {
  EnsureApplication();
  TShellSandbox sandbox;
  TFormPDF form(std::make_unique<TRecordingDialogs>());
  form.showNormal();
  form.ComboBoxLanguage()->setCurrentIndex(2);
  form.resize(1024, 700);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_EQ(form.width(), 1024);
  TqvRibbonTab* tab = form.TabHome();
  auto captions = [&] {
    std::vector<int> counts;
    for (int i = 0; i < tab->GroupCount(); ++i) counts.push_back(tab->Group(i)->CaptionCount());
    return counts;
  };
  EXPECT_EQ(captions(), (std::vector<int>{2, 0, 0, 0, 0}));
  form.ShowBackstage(true);
  QApplication::processEvents();
  ASSERT_FALSE(tab->isVisible());
  form.ComboBoxLanguage()->setCurrentIndex(0);
  form.ShowBackstage(false);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(form.width(), 1024);
  EXPECT_EQ(captions(), (std::vector<int>{2, 0, 3, 0, 0}));
}

}  // namespace
