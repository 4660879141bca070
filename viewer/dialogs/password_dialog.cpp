/*
 * Asks for a document password in a modal dialog and hands it back as UTF-8. ShowPasswordDialog
 * owns the form on its stack and reads the entry after exec() returns, while the form still
 * exists.
 */
#include "viewer/dialogs/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/dialogs/dialog_strings.h"

TdxPDFViewerPasswordDialogForm::TdxPDFViewerPasswordDialogForm(QWidget* owner) : QDialog(owner) {
  setObjectName("PDFViewerPasswordDialog");
  setWindowTitle(DialogText(sdxPDFViewerPasswordDialogCaption));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(DialogText(sdxPDFViewerPasswordDialogDocumentIsProtected), this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  auto* form = new QFormLayout;
  FPassword = new QLineEdit(this);
  FPassword->setObjectName("edPassword");
  // Typed characters are masked on screen.
  FPassword->setEchoMode(QLineEdit::Password);
  form->addRow(DialogText(sdxPDFViewerPasswordDialogPassword), FPassword);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(DialogText(sdxPDFViewerDialogButtonOK));
  buttons->button(QDialogButtonBox::Cancel)->setText(DialogText(sdxPDFViewerDialogButtonCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

bool ShowPasswordDialog(QWidget* viewer, std::string& password) {
  // Emptied before the dialog opens, so after Cancel the caller can't go on with the password of
  // an earlier attempt.
  password.clear();
  TdxPDFViewerPasswordDialogForm dialog(viewer ? viewer->window() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Confirming an empty entry still returns true; only the return value tells it from Cancel.
  password = dialog.PasswordEdit()->text().toStdString();
  return true;
}
