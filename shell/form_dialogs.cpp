#include "shell/form_dialogs.h"

#include <QFileDialog>
#include <QPushButton>

namespace {

// Without a window manager nothing gives the keys back to the window once
// its dialog is gone: Ctrl+O after a cancelled question did nothing until a
// click.
void GiveKeysBack(QWidget* owner) {
  QWidget* window = owner ? owner->window() : nullptr;
  if (window && window->isVisible()) window->activateWindow();
}

}  // namespace

std::string TqvFormDialogs::GetOpenFileName(QWidget* owner, const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(owner, {}, {}, filter);
  GiveKeysBack(owner);
  return name.toStdString();
}

std::string TqvFormDialogs::GetSaveFileName(QWidget* owner, const QString& filter,
                                            const QString& defaultSuffix,
                                            const QString& proposedName, const QString& folder) {
  QFileDialog dialog(owner, {}, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix.startsWith('.') ? defaultSuffix.mid(1) : defaultSuffix);
  dialog.selectFile(proposedName);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  GiveKeysBack(owner);
  if (!accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

QMessageBox::StandardButton TqvFormDialogs::MessageDlgLang(QWidget* owner, const QString& title,
                                                           const QString& text,
                                                           QMessageBox::Icon type,
                                                           const QStringList& captions,
                                                           QMessageBox::StandardButtons buttons) {
  QMessageBox box(type, title, text, QMessageBox::NoButton, owner);
  // Texts may carry file names and messages that look like markup.
  box.setTextFormat(Qt::PlainText);
  int next = 0;
  for (QMessageBox::StandardButton kind :
       {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
    if (!(buttons & kind)) continue;
    QPushButton* button = box.addButton(kind);
    if (next < captions.size()) button->setText(captions[next++]);
  }
  if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  GiveKeysBack(owner);
  QAbstractButton* clicked = box.clickedButton();
  return clicked ? box.standardButton(clicked) : QMessageBox::Cancel;
}

void TqvFormDialogs::ShowMessage(QWidget* owner, const QString& title, const QString& text) {
  // The text as it is written: an error's message names files, which may hold
  // what looks like markup.
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  GiveKeysBack(owner);
}
