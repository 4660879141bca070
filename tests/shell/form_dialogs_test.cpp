#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTimer>

#include "shell/form_dialogs.h"
#include "tests/shell/shell_test_support.h"

namespace {

// The text the box's label shows: markup is read only where the label takes
// its text for rich text. The box is closed.
QString ShownAndClosed() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return "(no box)";
  QString shown = "(no label)";
  if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    shown = rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
  }
  box->done(0);
  return shown;
}

// An error's message names the file, and a file's name may look like markup:
// the boxes show it as it is written, not bold with a picture of the folder's.
TEST(FormDialogs, MessagesShowTheirTextAsItIsWritten) {
  EnsureApplication();
  const QString text =
      "Cannot open file \"/tmp/<b>Bold<b><img src=red.png>.pdf\". No such file or directory";
  TqvFormDialogs dialogs;
  QString shown;
  QTimer::singleShot(0, [&] { shown = ShownAndClosed(); });
  dialogs.ShowMessage(nullptr, "QV PDF", text);
  EXPECT_EQ(shown.toStdString(), text.toStdString());

  shown.clear();
  QTimer::singleShot(0, [&] { shown = ShownAndClosed(); });
  dialogs.MessageDlgLang(nullptr, "QV PDF", text, QMessageBox::Information, {"OK"},
                         QMessageBox::Ok);
  EXPECT_EQ(shown.toStdString(), text.toStdString());
}

}  // namespace
