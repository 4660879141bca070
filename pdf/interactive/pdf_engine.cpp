/*
 * Runs the start-up registrations under one process-wide flag. Threads that call during the first
 * run wait for it to end; if it throws, the next call starts it again.
 */
#include "pdf/interactive/pdf_engine.h"

#include <mutex>

#include "imaging/image_filters.h"
#include "pdf/content/content_reader.h"
#include "pdf/fonts/document_fonts.h"
#include "pdf/fonts/type3_font.h"
#include "pdf/interactive/interactive_form_field_kinds.h"

void TdxPDFEngine::Initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    TdxPDFImageFilters::Register();
    TdxPDFType3Font::SetGlyphProcedureParser(&TdxPDFContentReader::ReadStream);
    TdxPDFDocumentFonts::Install();
    TdxPDFInteractiveFormFieldKinds::Register();
  });
}
