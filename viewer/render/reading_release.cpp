/*
 * Gives memory back after a long reading. The constructor notes which shared forms already have
 * parsed commands, so it must run before the reading; Run then releases the commands of forms not
 * in that set, and last the file's resident pages and the free heap.
 */
#include "viewer/render/reading_release.h"

#include <memory>
#include <mutex>

#include "pdf/base/parser/document_parser.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/xobject.h"
#include "platform/file_image.h"
#include "platform/heap_trim.h"

TdxPDFReadingRelease::TdxPDFReadingRelease(TdxPDFDocumentRepository* repository)
    : FRepository(repository) {
  for (const RefPtr<TdxPDFObject>& object : TdxPDFRepositoryObjects::SharedObjects(repository))
    if (auto* form = dynamic_cast<const TdxPDFXForm*>(object.get()); form && form->Commands())
      FParsedBefore.insert(form);
}

void GiveBackFilePages(TdxPDFDocumentRepository* repository) {
  if (!repository) return;
  std::shared_ptr<const TFileImage> image;
  {
    // The lock covers only fetching the image; the shared pointer keeps it alive for the release
    // outside the lock.
    std::lock_guard lock(repository->Lock());
    if (repository->Parser()) image = repository->Parser()->Image();
  }
  if (image) image->ReleaseResidentPages();
  HeapTrim::GiveBackFreePages();
}

void TdxPDFReadingRelease::Run() {
  if (!FRepository) return;
  // The forms stay in the document's object table, so their addresses do.
  for (const RefPtr<TdxPDFObject>& object : TdxPDFRepositoryObjects::SharedObjects(FRepository))
    if (auto* form = dynamic_cast<TdxPDFXForm*>(object.get());
        form && form->Commands() && !FParsedBefore.count(form))
      form->ReleaseCommands();
  GiveBackFilePages(FRepository);
}
