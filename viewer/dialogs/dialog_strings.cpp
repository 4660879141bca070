/*
 * Supplies the texts of the viewer's dialogs from the shared string repository, looked up by id.
 * The default English texts are registered by the first call of DialogText, so no separate setup
 * call is needed. FormatDialogText goes through DialogText too and then puts numbers into the text
 * it gets.
 */
#include "viewer/dialogs/dialog_strings.h"

#include <mutex>

#include "platform/resource_strings.h"

QString DialogText(const char* id) {
  static std::once_flag registered;
  // call_once lets one thread register while others arriving meanwhile wait, so no caller looks up
  // an id before the table is in. In the texts, & marks the letter that Qt uses as the keyboard
  // shortcut, and %d the places FormatDialogText fills.
  std::call_once(registered, [] {
    TdxResourceStringsRepository::Instance().Register(
        "VevurozARORadide",
        {
            {sdxPDFViewerDialogButtonOK, "OK"},
            {sdxPDFViewerDialogButtonCancel, "Cancel"},
            {sdxPDFViewerDialogButtonOpen, "Open"},
            {sdxPDFViewerPasswordDialogCaption, "Enter Password"},
            {sdxPDFViewerPasswordDialogDocumentIsProtected,
             "This document is password protected. Enter a valid user or owner password to "
             "open it."},
            {sdxPDFViewerPasswordDialogPassword, "Password:"},
            {sdxPDFViewerRotatePagesDialogCaption, "Rotate Pages"},
            {sdxPDFViewerRotatePagesDialogRotation, "&Rotation:"},
            {sdxPDFViewerRotatePagesDialogClockwise, "90 Degrees Clockwise"},
            {sdxPDFViewerRotatePagesDialogCounterclockwise, "90 Degrees Counterclockwise"},
            {sdxPDFViewerRotatePagesDialogUpsideDown, "180 Degrees"},
            {sdxPDFViewerRotatePagesDialogPageRange, "Page Range: Selected %d of %d Pages"},
            {sdxPDFViewerRotatePagesDialogPageSubset, "Page Subset"},
            {sdxPDFViewerRotatePagesDialogPageNumbers, "&Numbers:"},
            {sdxPDFViewerRotatePagesDialogAllPages, "All"},
            {sdxPDFViewerRotatePagesDialogOddPages, "Odd"},
            {sdxPDFViewerRotatePagesDialogEvenPages, "Even"},
            {sdxPDFViewerRotatePagesDialogPageOrientation, "&Orientation:"},
            {sdxPDFViewerRotatePagesDialogAnyOrientation, "Pages of Any Orientation"},
            {sdxPDFViewerRotatePagesDialogPortraitPages, "Portrait Pages"},
            {sdxPDFViewerRotatePagesDialogLandscapePages, "Landscape Pages"},
            {sdxPDFViewerDocumentPropertiesCaption, "Document Properties"},
            {sdxPDFViewerDocumentPropertiesDescription, "Description"},
            {sdxPDFViewerDocumentPropertiesAdvanced, "Advanced"},
            {sdxPDFViewerDocumentPropertiesFile, "File:"},
            {sdxPDFViewerDocumentPropertiesTitle, "Title:"},
            {sdxPDFViewerDocumentPropertiesAuthor, "Author:"},
            {sdxPDFViewerDocumentPropertiesSubject, "Subject:"},
            {sdxPDFViewerDocumentPropertiesKeywords, "Keywords:"},
            {sdxPDFViewerDocumentPropertiesCreated, "Created:"},
            {sdxPDFViewerDocumentPropertiesModified, "Modified:"},
            {sdxPDFViewerDocumentPropertiesApplication, "Application:"},
            {sdxPDFViewerDocumentPropertiesProducer, "Producer:"},
            {sdxPDFViewerDocumentPropertiesVersion, "Version:"},
            {sdxPDFViewerDocumentPropertiesLocation, "Location:"},
            {sdxPDFViewerDocumentPropertiesFileSize, "File Size:"},
            {sdxPDFViewerDocumentPropertiesPageCount, "Number of Pages:"},
            {sdxPDFViewerDocumentPropertiesPageSize, "Page Size:"},
            {sdxPDFViewerOpenUriQuestion, "The document asks to open this target:"},
        });
  });
  return QString::fromStdString(TdxResourceStringsRepository::Instance().GetText(id));
}

// Fills the %d marks from left to right. With 3 and 12, "Selected %d of %d Pages" becomes
// "Selected 3 of 12 Pages". The values are not passed to a printf-style function, so a text whose
// marks differ in number from the values does no harm.
QString FormatDialogText(const char* id, std::initializer_list<long long> values) {
  QString text = DialogText(id);
  int from = 0;
  for (long long value : values) {
    int at = text.indexOf("%d", from);
    // More values than marks: the rest are dropped. With too few values, the marks left over stay
    // in the text as %d.
    if (at < 0) break;
    QString number = QString::number(value);
    text.replace(at, 2, number);
    // The search goes on after the inserted digits, whose count may differ from the two characters
    // replaced: a mark at 9 replaced by "12" continues at 11, one replaced by "3" at 10.
    from = at + number.size();
  }
  return text;
}
