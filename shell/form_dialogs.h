#pragma once

#include <QMessageBox>
#include <QStringList>
#include <string>

class QWidget;

// The dialogs the main window shows: Qt's file dialogs and message boxes.
// Tests put a recording stand-in in their place.
class TqvFormDialogs {
 public:
  virtual ~TqvFormDialogs() = default;
  // The chosen path; empty when cancelled.
  virtual std::string GetOpenFileName(QWidget* owner, const QString& filter);
  // Starts in folder (empty: the dialog's choice) with the proposed name.
  virtual std::string GetSaveFileName(QWidget* owner, const QString& filter,
                                      const QString& defaultSuffix, const QString& proposedName,
                                      const QString& folder);
  // A message box of the type whose buttons, in the order Yes, No, OK,
  // Cancel, take the captions one by one; the button chosen, Cancel when
  // the box is closed.
  virtual QMessageBox::StandardButton MessageDlgLang(QWidget* owner, const QString& title,
                                                     const QString& text, QMessageBox::Icon type,
                                                     const QStringList& captions,
                                                     QMessageBox::StandardButtons buttons);
  // A plain message box with the text.
  virtual void ShowMessage(QWidget* owner, const QString& title, const QString& text);
};
