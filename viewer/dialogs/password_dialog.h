#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

// The prompt of an encrypted document's load: one password entry.
class TdxPDFViewerPasswordDialogForm : public QDialog {
 public:
  explicit TdxPDFViewerPasswordDialogForm(QWidget* owner);
  QLineEdit* PasswordEdit() const { return FPassword; }

 private:
  QLineEdit* FPassword;
};

// True with the typed password when confirmed; false on Cancel. The
// password is emptied first.
bool ShowPasswordDialog(QWidget* viewer, std::string& password);
