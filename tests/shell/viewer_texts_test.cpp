// The viewer's dialogs, find panel and menus speak the window's language
// where the language table has their texts, and change with it.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include "platform/resource_strings.h"
#include "shell/form_pdf.h"
#include "shell/viewer_document_area.h"
#include "shell/viewer_texts.h"
#include "tests/shell/expected_language_table.h"
#include "tests/shell/shell_test_support.h"
#include "viewer/dialogs/dialog_strings.h"
#include "viewer/dialogs/document_properties_dialog.h"
#include "viewer/dialogs/password_dialog.h"
#include "viewer/dialogs/rotate_pages_dialog.h"
#include "viewer/find_panel.h"
#include "viewer/find_panel_view_info.h"
#include "viewer/find_strings.h"
#include "viewer/pdf_viewer.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/view_info_cell.h"

namespace {

struct TLanguage {
  int ComboIndex;
  std::string TExpectedText::*Column;
};
constexpr TLanguage Languages[] = {
    {0, &TExpectedText::Eng}, {1, &TExpectedText::SrbLat}, {2, &TExpectedText::SrbCyr}};

QString Expected(const char* code, const TLanguage& language) {
  for (const TExpectedText& text : ExpectedLanguageTable())
    if (text.Code == code) return QString::fromStdString(text.*language.Column);
  ADD_FAILURE() << code << " is not in the table";
  return {};
}

QStringList ButtonTexts(const QWidget& dialog) {
  QStringList texts;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

class ViewerTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    // No printer queries reach the machine's CUPS.
    cupsSetServer("/nonexistent/qvpdf-no-cups.sock");
    Form = std::make_unique<TFormPDF>(std::make_unique<TRecordingDialogs>());
    Form->OpenDocumentFile(Sandbox.Write("docs/a.pdf", MakePdf(3)));
    Viewer = dynamic_cast<TqvViewerDocumentArea*>(Form->PDFViewer())->Viewer();
  }

  void TearDown() override { cupsSetServer(nullptr); }

  TShellSandbox Sandbox;
  std::unique_ptr<TFormPDF> Form;
  TdxPDFViewer* Viewer = nullptr;
};

TEST_F(ViewerTexts, FollowTheWindowsLanguage) {
  ASSERT_TRUE(Viewer->IsDocumentLoaded());
  // Shown, so the panel has room to lay its cells out.
  Form->showNormal();
  Form->resize(1000, 700);
  QApplication::processEvents();
  Viewer->ShowFindPanel();
  // The panel's cells are made anew by every layout.
  auto caption = [this] {
    return dynamic_cast<TdxPDFViewerCaptionViewInfo*>(Viewer->FindPanel()->ViewInfo()->Caption());
  };
  ASSERT_NE(caption(), nullptr);
  int englishWidth = 0;
  for (const TLanguage& language : Languages) {
    SCOPED_TRACE(language.ComboIndex);
    Form->ComboBoxLanguage()->setCurrentIndex(language.ComboIndex);
    const QString ok = Expected("TXT_OK", language), cancel = Expected("TXT_CANCEL", language);

    // Every text the table has, with the viewer's accelerator or ellipsis.
    for (const TqvViewerTexts::TEntry& entry : TqvViewerTexts::Entries()) {
      QString text = (entry.Accelerator ? "&" : "") + Expected(entry.Code, language) +
                     (entry.Ellipsis ? "..." : "");
      EXPECT_EQ(TdxResourceStringsRepository::Instance().GetText(entry.Id), text.toStdString())
          << entry.Id;
    }

    // Dialogs prepared after the switch.
    TdxPDFViewerPasswordDialogForm password(Form.get());
    EXPECT_EQ(ButtonTexts(password), (QStringList{ok, cancel}));
    TdxPDFViewerRotatePagesDialogForm rotate(Form.get(), Viewer, {1});
    EXPECT_EQ(ButtonTexts(rotate), (QStringList{ok, cancel}));
    TdxPDFViewerDocumentPropertiesDialogForm properties(Form.get(), Viewer);
    EXPECT_EQ(ButtonTexts(properties), QStringList{ok});
    TdxPDFPrintDialog print(Viewer->Document(), 0, ra0, Form.get());
    EXPECT_EQ(print.windowTitle(), Expected("TXT_PRINT", language));
    EXPECT_TRUE(ButtonTexts(print).contains(cancel));
    EXPECT_TRUE(ButtonTexts(print).contains("&" + Expected("TXT_PRINT", language)));

    // The find panel, shown all along, is measured again.
    EXPECT_EQ(caption()->GetText(), Expected("TXT_FIND", language));
    if (language.ComboIndex == 0) englishWidth = caption()->Bounds().width();
  }
  // "Претрага" against "Find".
  EXPECT_GT(caption()->Bounds().width(), englishWidth);

  // Without the window the viewer has its own texts again.
  Viewer = nullptr;
  Form.reset();
  EXPECT_EQ(DialogText(sdxPDFViewerDialogButtonOK), "OK");
  EXPECT_EQ(FindText(sdxPDFViewerFindPanelFindCaption), "Search");
}

}  // namespace
