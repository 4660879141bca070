/*
 * Asks for a document's password in a modal Qt dialog and returns whether it was accepted.
 */
#include "shell/password_prompt.h"

#include <QInputDialog>
#include <QLineEdit>

bool AskDocumentPassword(QWidget* owner, std::string& password) {
  bool accepted = false;
  QString text = QInputDialog::getText(owner, "Enter Password",
                                       "This document is password protected. Enter a valid user "
                                       "or owner password to open it.\n\nPassword:",
                                       QLineEdit::Password, {}, &accepted);
  // Set on cancel too: getText then returns a null string, so the password becomes empty.
  password = text.toStdString();
  return accepted;
}
