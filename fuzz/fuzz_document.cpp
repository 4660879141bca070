// The document model on arbitrary bytes: the load with its recovery pass, then
// every page's boxes, size and rotation, its page data (contents decoded,
// annotations), and the catalog, pages and information written back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "fuzz_filter_support.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/interactive/pdf_engine.h"
#include "platform/stream.h"

namespace {

class TNumbering : public TdxPDFWritingContext {
 public:
  std::string GetDestinationName(const std::string& name) override { return name; }
  int32_t RegisterObject(TdxPDFObject*) override { return ++FCount; }
  std::string GetFontName(const std::string& name) override { return name; }

 private:
  int32_t FCount = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitDecodedSize();
  TdxPDFDocument document;
  try {
    document.LoadFromBytes(TBytes(data, data + size));
  } catch (const EdxPDFException&) {
    return 0;  // a clear error: the document is empty
  }
  TdxPDFPageList* pages = document.Catalog()->Pages();
  TNumbering numbering;
  TdxPDFWriterHelper helper(&numbering, nullptr);
  for (int i = 0; i < pages->Count() && i < 50; ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    page->Size();
    page->GetDeviceSize(600, 600);
    page->GetArtBox();
    page->GetBleedBox();
    page->GetTrimBox();
    RefPtr<TdxPDFPageData> pageData = page->GetPageData();
    pageData->CommandsData();
    pageData->Annotations();
    page->CreateWriterObject(helper);
  }
  document.Catalog()->CreateWriterObject(helper);
  document.Catalog()->Metadata()->Update(*document.Information());
  document.Information()->CreateWriterObject(helper);
  if (pages->Count() > 2) {
    document.Pages().Move(std::vector<int>{0, 1}, pages->Count() - 1);
    document.Pages().Delete(0);
  }
  // The whole document saved, and a copy of its first pages appended to itself.
  try {
    TMemoryStream saved;
    document.SaveToStream(saved, true);
    if (document.PageCount() > 0) document.Pages().Insert(0, document, 0);
  } catch (const EdxPDFException&) {
  }
  return 0;
}
