#include "viewer/render/far_content_release.h"

#include <algorithm>
#include <memory>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/xobject.h"
#include "viewer/render/reading_release.h"

TdxPDFFarContentRelease::TdxPDFFarContentRelease(TdxPDFDocument* document, int first, int last,
                                                 int near)
    : FDocument(document) {
  TdxPDFPageList* pages = document && document->Catalog() ? document->Catalog()->Pages() : nullptr;
  if (!pages) return;
  const int64_t from = std::max<int64_t>(int64_t(first) - near, 0);
  const int64_t to = std::min<int64_t>(int64_t(last) + near, int64_t(pages->Count()) - 1);
  for (int64_t i = from; i <= to; ++i) FNear.insert(pages->GetPage(static_cast<int>(i)));
  pages->ForEachReadPage([this](TdxPDFPage* page) {
    if (!FNear.count(page)) FFar.emplace_back(page);
  });
}

void TdxPDFFarContentRelease::Run() {
  TdxPDFDocumentRepository* repository = FDocument ? FDocument->Repository() : nullptr;
  if (!repository) return;
  // An image drawn on a page not seen as one (or on many) stays: the
  // cache's budget holds it.
  repository->ImageDataStorage().ReleaseImagesOfFarPages(
      [this](const void* page) { return !FNear.count(static_cast<const TdxPDFPage*>(page)); });
  for (const RefPtr<TdxPDFPage>& page : FFar) page->PackCommands();
  FFar.clear();
  // Forms and fonts no drawing asked for since the last pass (those of the
  // pages left behind) give back their parsed commands, their faces and
  // rebuilt programs.
  for (const RefPtr<TdxPDFObject>& object : TdxPDFRepositoryObjects::SharedObjects(repository)) {
    if (auto* form = dynamic_cast<TdxPDFXForm*>(object.get()))
      form->ReleaseCommandsUnasked();
    else if (auto* font = dynamic_cast<const TdxPDFCustomFont*>(object.get()))
      font->ReleaseFacadeUnasked();
  }
  GiveBackFilePages(repository);
}
