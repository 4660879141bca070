// What a user does with a file on arbitrary bytes: open it, read each page's
// text, fill its form fields (their appearances made anew), save it to memory
// and open what was saved. A save that succeeds must give a file that opens
// without an error and with the same number of pages.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "fuzz_filter_support.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "pdf/interactive/pdf_engine.h"
#include "platform/stream.h"

namespace {

// A value of the field's kind: text with characters that need escaping and
// a line break, a box switched off, a choice kept (written again).
std::string NewValue(TdxPDFCustomField& field) {
  switch (field.FieldType()) {
    case ftText:
      return "Fz (1)\\\n\xc3\xa9";
    case ftCheckBox:
    case ftRadioGroup:
      return "Off";
    default:
      return field.ValueText();
  }
}

void FillForm(TdxPDFDocument& document) {
  TdxPDFForm& form = TdxPDFForm::Of(document);
  int filled = 0;
  for (const auto& field : form.Fields()) {
    if (++filled > 50) break;
    try {
      field->SetValueText(NewValue(*field));
    } catch (const EdxPDFException&) {
      // a value the field refuses, with its message
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitDecodedSize();
  // Fans of forms (each drawing the next four times) spend the whole form
  // budget on every page read; a smaller one keeps the fuzzer's time limit
  // for real findings.
  TdxPDFContentLimits::MaxFormDraws = 1 << 12;
  TdxPDFDocument document;
  try {
    document.LoadFromBytes(TBytes(data, data + size));
  } catch (const EdxPDFException&) {
    return 0;  // a clear error: the document is empty
  }
  TdxPDFPageList* pages = document.Catalog()->Pages();
  for (int i = 0; i < pages->Count() && i < 20; ++i) {
    try {
      TdxPDFRecognizedContent::Create(pages->GetPage(i), {rmText, rmAnnotations})->Text();
    } catch (const EdxPDFException&) {
    }
  }
  try {
    FillForm(document);
  } catch (const EdxPDFException&) {
  }
  // A document without pages is not saved (nothing would be written).
  if (document.IsEmpty()) return 0;
  const int count = document.PageCount();
  TMemoryStream saved;
  try {
    document.SaveToStream(saved, true);
  } catch (const EdxPDFException&) {
    return 0;  // the save failed with its message; nothing was written over
  }
  TdxPDFDocument reopened;
  try {
    reopened.LoadFromBytes(saved.Bytes());
  } catch (const EdxPDFException&) {
    __builtin_trap();  // what we wrote does not open
  }
  if (reopened.PageCount() != count) __builtin_trap();
  return 0;
}
