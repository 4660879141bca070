#include "viewer/dialogs/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdxPDFViewerPasswordDialogForm::TdxPDFViewerPasswordDialogForm(QWidget* owner) : QDialog(owner) {
  setObjectName("PDFViewerPasswordDialog");
  setWindowTitle(tr("Enter Password"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(tr("This document is password protected. Enter a valid user or owner "
                               "password to open it."),
                            this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  auto* form = new QFormLayout;
  FPassword = new QLineEdit(this);
  FPassword->setObjectName("edPassword");
  FPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr("Password:"), FPassword);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

bool ShowPasswordDialog(QWidget* viewer, std::string& password) {
  password.clear();
  TdxPDFViewerPasswordDialogForm dialog(viewer ? viewer->window() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.PasswordEdit()->text().toStdString();
  return true;
}
