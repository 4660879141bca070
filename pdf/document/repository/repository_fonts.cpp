/*
 * Keeps two process-wide function pointers and forwards the making of fonts and font storages to
 * them; each call gives null while its pointer is unset.
 */
#include "pdf/document/repository/repository_fonts.h"

#include <atomic>

#include "pdf/document/resources/font_base.h"

namespace {

std::atomic<TdxPDFRepositoryFonts::TFontMaker> gFontMaker{nullptr};
std::atomic<TdxPDFRepositoryFonts::TStorageMaker> gStorageMaker{nullptr};

}  // namespace

void TdxPDFRepositoryFonts::Install(TFontMaker fontMaker, TStorageMaker storageMaker) {
  // Release here pairs with the acquire loads below: a thread that sees a pointer also sees what
  // was written before it was stored.
  gFontMaker.store(fontMaker, std::memory_order_release);
  gStorageMaker.store(storageMaker, std::memory_order_release);
}

RefPtr<TdxPDFCustomFont> TdxPDFRepositoryFonts::CreateFont(TdxPDFDocumentRepository* repository,
                                                           TdxPDFDictionary* dictionary) {
  TFontMaker maker = gFontMaker.load(std::memory_order_acquire);
  return maker ? maker(repository, dictionary) : nullptr;
}

std::unique_ptr<IdxPDFRepositoryFontStorage> TdxPDFRepositoryFonts::CreateStorage(
    TdxPDFDocumentRepository& repository) {
  TStorageMaker maker = gStorageMaker.load(std::memory_order_acquire);
  return maker ? maker(repository) : nullptr;
}
