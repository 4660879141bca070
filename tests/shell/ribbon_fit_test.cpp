// The ribbon in a narrow window or a longer language: small buttons drop
// their captions group by group from the right; large buttons keep theirs;
// the window never needs to be wider than it is.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>

#include "shell/form_pdf.h"
#include "shell/ribbon.h"
#include "tests/shell/shell_test_support.h"

namespace {

TEST(RibbonFit, GroupsTurnCompactFromTheRightAndLargeButtonsKeepTheirCaptions) {
  EnsureApplication();
  TShellSandbox sandbox;
  TFormPDF form(std::make_unique<TRecordingDialogs>());
  form.showNormal();
  struct TCase {
    int Width;
    int Language;
    // Compact groups, File to Zoom (the Zoom group has no small buttons).
    std::vector<bool> Compact;
  } cases[] = {
      {1800, 0, {false, false, false, false, false}},
      {1800, 2, {false, false, false, false, false}},
      {1400, 2, {false, false, false, true, false}},
      {1024, 2, {false, false, true, true, false}},
      {1024, 0, {false, false, false, true, false}},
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
    std::vector<bool> compact;
    for (int i = 0; i < tab->GroupCount(); ++i) compact.push_back(tab->Group(i)->Compact());
    EXPECT_EQ(compact, test.Compact);
    // Every button gets at least what it asks for: no caption is cut.
    for (QToolButton* button : tab->findChildren<QToolButton*>()) {
      if (!button->isVisible()) continue;
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
  }
}

}  // namespace
