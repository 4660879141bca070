/*
 * Puts the loaded language's words in place of the viewer's built-in texts. A fixed table pairs
 * each resource identifier with a language code; Apply walks it, looks each code up in the loader
 * and stores what it finds as an override. Both Apply and Clear act on the one shared repository
 * instance, so the effect is not tied to a single viewer.
 */
#include "shell/viewer_texts.h"

#include "platform/resource_strings.h"
#include "shell/language_loader.h"
#include "viewer/dialogs/dialog_strings.h"
#include "viewer/find_strings.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/printing/print_strings.h"
#include "viewer/viewer_strings.h"

namespace TqvViewerTexts {

// The table is built on the first call and shared after that. The flags are positional,
// accelerator first and ellipsis second, so an entry with only an ellipsis has to spell out the
// false.
const std::vector<TEntry>& Entries() {
  static const std::vector<TEntry> entries = {
      {sdxPDFViewerDialogButtonOK, "TXT_OK"},
      {sdxPDFViewerDialogButtonCancel, "TXT_CANCEL"},
      {sdxPDFViewerDialogButtonOpen, "TXT_OPEN"},
      {sdxPrintDialogCaption, "TXT_PRINT"},
      {sdxPrintDialogPrint, "TXT_PRINT", true},
      {sdxCancel, "TXT_CANCEL"},
      {sdxPrintDialogNoPrinters, "TXT_NO_PRINTERS"},
      {sdxPrintDialogPrintingPage, "TXT_PRINTING_PAGE"},
      {sdxPreviewPage, "TXT_PAGE_CAPTION", true},
      {sdxPDFViewerFindPanelFindCaption, "TXT_FIND"},
      // The context menus' captions.
      {sdxPDFViewerActionSelectToolCaption, "TXT_SELECT_TOOL"},
      {sdxPDFViewerActionHandToolCaption, "TXT_HAND_TOOL"},
      {sdxPDFViewerActionZoomInCaption, "TXT_ZOOM_IN"},
      {sdxPDFViewerActionZoomOutCaption, "TXT_ZOOM_OUT"},
      {sdxPDFViewerActionZoomActualSizeCaption, "TXT_ZOOM_ACTUAL_SIZE"},
      {sdxPDFViewerActionZoomToPageLevelCaption, "TXT_ZOOM_TO_PAGE_LEVEL"},
      {sdxPDFViewerActionZoomFitWidthCaption, "TXT_ZOOM_FIT_WIDTH"},
      {sdxPDFViewerActionGoToPrevViewCaption, "TXT_PREVIOUS_VIEW"},
      {sdxPDFViewerActionGoToNextViewCaption, "TXT_NEXT_VIEW"},
      {sdxPDFViewerActionRotateClockwiseCaption, "TXT_ROTATE_VIEW_CLOCKWISE"},
      {sdxPDFViewerActionRotateCounterclockwiseCaption, "TXT_ROTATE_VIEW_COUNTER_CLOCKWISE"},
      {sdxPDFViewerActionFindCaption, "TXT_FIND"},
      {sdxPDFViewerActionSelectAllCaption, "TXT_SELECT_ALL"},
      {sdxPDFViewerPopupMenuPrint, "TXT_PRINT", false, true},
      // What opening an attachment may ask or say.
      {sdxPDFViewerAttachmentMayExecute, "TXT_ATTACHMENT_MAY_EXECUTE"},
      {sdxPDFViewerAttachmentCannotOpen, "TXT_ATTACHMENT_CANNOT_OPEN"},
  };
  return entries;
}

void Apply(const TqvLanguageLoader& loader) {
  TdxResourceStringsRepository& repository = TdxResourceStringsRepository::Instance();
  // Cleared before the loop because codes without a text are skipped; they would otherwise keep
  // the previous language's words.
  repository.ClearOverrides();
  for (const TEntry& entry : Entries()) {
    const std::string* text = loader.FindText(entry.Code);
    if (!text) continue;
    // The language table holds the bare word: from "Print" the three TXT_PRINT entries make
    // "Print", "&Print" and "Print...".
    repository.SetOverride(entry.Id,
                           (entry.Accelerator ? "&" : "") + *text + (entry.Ellipsis ? "..." : ""));
  }
}

void Clear() {
  TdxResourceStringsRepository::Instance().ClearOverrides();
}

}  // namespace TqvViewerTexts
