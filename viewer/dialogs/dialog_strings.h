/*
 * Names the texts the viewer dialogs show and declares the two functions that turn such a name
 * into text. Each constant's value repeats its own identifier, and dialogs pass the constant
 * instead of a literal, so a misspelled id fails to compile. A dialog calls DialogText while it
 * builds its controls; FormatDialogText serves texts with numbers that are filled in again as the
 * choices change. The constants are inline, so all sources that include this header share one
 * definition of each.
 */
#pragma once

#include <QString>
#include <initializer_list>

// The viewer dialogs' user texts, registered with the resource-string
// repository on first use (a language table may override them there). They
// are read when a dialog is prepared, so the next dialog shows a new text.
QString DialogText(const char* id);
// The text with each "%d" replaced by the next value.
QString FormatDialogText(const char* id, std::initializer_list<long long> values);

// Buttons shared by the dialogs.
inline constexpr const char* sdxPDFViewerDialogButtonOK = "sdxPDFViewerDialogButtonOK";
// The password and rotate-pages dialogs put this on their Cancel button; the document-properties
// dialog has OK alone.
inline constexpr const char* sdxPDFViewerDialogButtonCancel = "sdxPDFViewerDialogButtonCancel";
inline constexpr const char* sdxPDFViewerDialogButtonOpen = "sdxPDFViewerDialogButtonOpen";

// The password prompt.
inline constexpr const char* sdxPDFViewerPasswordDialogCaption =
    "sdxPDFViewerPasswordDialogCaption";
inline constexpr const char* sdxPDFViewerPasswordDialogDocumentIsProtected =
    "sdxPDFViewerPasswordDialogDocumentIsProtected";
inline constexpr const char* sdxPDFViewerPasswordDialogPassword =
    "sdxPDFViewerPasswordDialogPassword";

// The rotate-pages dialog (its page-range choices are the common dialogs' texts).
inline constexpr const char* sdxPDFViewerRotatePagesDialogCaption =
    "sdxPDFViewerRotatePagesDialogCaption";
inline constexpr const char* sdxPDFViewerRotatePagesDialogRotation =
    "sdxPDFViewerRotatePagesDialogRotation";
// First of three choices whose order in the combo box matters: Rotation() maps item 0 to raPlus90,
// item 1 to raMinus90 and item 2 to ra180.
inline constexpr const char* sdxPDFViewerRotatePagesDialogClockwise =
    "sdxPDFViewerRotatePagesDialogClockwise";
inline constexpr const char* sdxPDFViewerRotatePagesDialogCounterclockwise =
    "sdxPDFViewerRotatePagesDialogCounterclockwise";
inline constexpr const char* sdxPDFViewerRotatePagesDialogUpsideDown =
    "sdxPDFViewerRotatePagesDialogUpsideDown";
// Goes through FormatDialogText with two values in this order: how many pages would be turned,
// then the document's page count.
inline constexpr const char* sdxPDFViewerRotatePagesDialogPageRange =
    "sdxPDFViewerRotatePagesDialogPageRange";
inline constexpr const char* sdxPDFViewerRotatePagesDialogPageSubset =
    "sdxPDFViewerRotatePagesDialogPageSubset";
inline constexpr const char* sdxPDFViewerRotatePagesDialogPageNumbers =
    "sdxPDFViewerRotatePagesDialogPageNumbers";
// Item 0 of the page-numbers box and filters nothing; item 1 keeps odd numbers and item 2 even
// ones, so the three must be added in this order.
inline constexpr const char* sdxPDFViewerRotatePagesDialogAllPages =
    "sdxPDFViewerRotatePagesDialogAllPages";
inline constexpr const char* sdxPDFViewerRotatePagesDialogOddPages =
    "sdxPDFViewerRotatePagesDialogOddPages";
inline constexpr const char* sdxPDFViewerRotatePagesDialogEvenPages =
    "sdxPDFViewerRotatePagesDialogEvenPages";
inline constexpr const char* sdxPDFViewerRotatePagesDialogPageOrientation =
    "sdxPDFViewerRotatePagesDialogPageOrientation";
// The three orientation texts lose any '&' before they enter the combo box. Their order counts
// too: item 1 keeps portrait pages and item 2 landscape ones.
inline constexpr const char* sdxPDFViewerRotatePagesDialogAnyOrientation =
    "sdxPDFViewerRotatePagesDialogAnyOrientation";
inline constexpr const char* sdxPDFViewerRotatePagesDialogPortraitPages =
    "sdxPDFViewerRotatePagesDialogPortraitPages";
inline constexpr const char* sdxPDFViewerRotatePagesDialogLandscapePages =
    "sdxPDFViewerRotatePagesDialogLandscapePages";

// The document-properties dialog.
inline constexpr const char* sdxPDFViewerDocumentPropertiesCaption =
    "sdxPDFViewerDocumentPropertiesCaption";
inline constexpr const char* sdxPDFViewerDocumentPropertiesDescription =
    "sdxPDFViewerDocumentPropertiesDescription";
inline constexpr const char* sdxPDFViewerDocumentPropertiesAdvanced =
    "sdxPDFViewerDocumentPropertiesAdvanced";
inline constexpr const char* sdxPDFViewerDocumentPropertiesFile =
    "sdxPDFViewerDocumentPropertiesFile";
inline constexpr const char* sdxPDFViewerDocumentPropertiesTitle =
    "sdxPDFViewerDocumentPropertiesTitle";
inline constexpr const char* sdxPDFViewerDocumentPropertiesAuthor =
    "sdxPDFViewerDocumentPropertiesAuthor";
inline constexpr const char* sdxPDFViewerDocumentPropertiesSubject =
    "sdxPDFViewerDocumentPropertiesSubject";
inline constexpr const char* sdxPDFViewerDocumentPropertiesKeywords =
    "sdxPDFViewerDocumentPropertiesKeywords";
inline constexpr const char* sdxPDFViewerDocumentPropertiesCreated =
    "sdxPDFViewerDocumentPropertiesCreated";
inline constexpr const char* sdxPDFViewerDocumentPropertiesModified =
    "sdxPDFViewerDocumentPropertiesModified";
inline constexpr const char* sdxPDFViewerDocumentPropertiesApplication =
    "sdxPDFViewerDocumentPropertiesApplication";
inline constexpr const char* sdxPDFViewerDocumentPropertiesProducer =
    "sdxPDFViewerDocumentPropertiesProducer";
inline constexpr const char* sdxPDFViewerDocumentPropertiesVersion =
    "sdxPDFViewerDocumentPropertiesVersion";
// Labels the folder with its closing '/'; a click on the value opens that folder.
inline constexpr const char* sdxPDFViewerDocumentPropertiesLocation =
    "sdxPDFViewerDocumentPropertiesLocation";
inline constexpr const char* sdxPDFViewerDocumentPropertiesFileSize =
    "sdxPDFViewerDocumentPropertiesFileSize";
inline constexpr const char* sdxPDFViewerDocumentPropertiesPageCount =
    "sdxPDFViewerDocumentPropertiesPageCount";
// The value comes from the current page alone, so in a document of mixed sizes it depends on the
// page being viewed.
inline constexpr const char* sdxPDFViewerDocumentPropertiesPageSize =
    "sdxPDFViewerDocumentPropertiesPageSize";

// The question before a link's target is handed to the desktop.
inline constexpr const char* sdxPDFViewerOpenUriQuestion = "sdxPDFViewerOpenUriQuestion";
