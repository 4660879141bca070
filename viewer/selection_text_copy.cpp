#include "viewer/selection_text_copy.h"

#include <QApplication>
#include <set>

#include "pdf/document/model/page_tree.h"
#include "viewer/render/reading_release.h"

class TdxPDFSelectionTextCopy::TTask : public IdxTask {
 public:
  TTask(TdxPDFSelectionTextCopy* owner, TdxPDFPageTextRanges ranges,
        std::vector<RefPtr<TdxPDFPage>> pages)
      : FOwner(owner), FRanges(std::move(ranges)), FPages(std::move(pages)) {}

  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override {
    // What the text alone needed goes once it is read: the forms the pages
    // parsed and the file's pages (a whole book's, 25 MB for the 364-page
    // one), and the heap they freed goes back to the system.
    TdxPDFReadingRelease release(Repository());
    std::optional<std::u16string> text =
        TdxPDFTextSelection::GatherText(FRanges, FPages, cancelStatus);
    release.Run();
    if (!text) return TdxTaskCompletedStatus::Cancelled;
    // The conversion too is work the GUI thread need not do.
    Plain = QString::fromStdU16String(*text);
    text.reset();
    Plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The pages go with the worker, not with the completion.
    FPages.clear();
    return TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus status) override { FOwner->Completed(this, status); }

  QString Plain;

 private:
  TdxPDFDocumentRepository* Repository() const {
    for (const RefPtr<TdxPDFPage>& page : FPages)
      if (page) return page->GetRepository();
    return nullptr;
  }

  // Not owned: the dispatcher, and with it every completion, goes with the owner.
  TdxPDFSelectionTextCopy* FOwner;
  TdxPDFPageTextRanges FRanges;
  std::vector<RefPtr<TdxPDFPage>> FPages;
};

TdxPDFSelectionTextCopy::TdxPDFSelectionTextCopy() = default;

TdxPDFSelectionTextCopy::~TdxPDFSelectionTextCopy() {
  Drop(true);
}

bool TdxPDFSelectionTextCopy::IsLong(const TdxPDFTextSelection& selection) {
  if (selection.HasText() || !TdxTaskDispatcher::CanUseMultiThreading()) return false;
  std::set<int> pages;
  for (const TdxPDFPageTextRange& range : selection.Ranges()) {
    pages.insert(range.PageIndex);
    if (static_cast<int>(pages.size()) > ImmediatePages) return true;
  }
  return false;
}

void TdxPDFSelectionTextCopy::Start(const TdxPDFTextSelection& selection,
                                    std::vector<RefPtr<TdxPDFPage>> pages, uint64_t serial) {
  Drop(false);
  FSerial = serial;
  FTask = std::make_shared<TTask>(this, selection.Ranges(), std::move(pages));
  FHandle = FDispatcher.Run(FTask);
}

void TdxPDFSelectionTextCopy::Drop(bool wait) {
  if (FTask) {
    // Forgotten first: the completion that a cancel with wait delivers at
    // once, like a late one, finds nothing to hand over.
    FTask = nullptr;
    FDispatcher.Cancel(FHandle, wait);
  } else if (wait) {
    // A dropped gathering may still be reading its pages.
    FDispatcher.CancelAll(true);
  }
  SetBusy(false);
}

void TdxPDFSelectionTextCopy::Completed(TTask* task, TdxTaskCompletedStatus status) {
  if (task != FTask.get()) return;
  std::shared_ptr<TTask> self = std::move(FTask);
  SetBusy(false);
  if (status == TdxTaskCompletedStatus::Success) {
    if (OnGathered) OnGathered(FSerial, self->Plain);
  } else if (status == TdxTaskCompletedStatus::Fail) {
    if (OnFailed) OnFailed(FSerial);
  }
}

void TdxPDFSelectionTextCopy::SetBusy(bool busy) {
  if (busy == FBusy) return;
  FBusy = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QApplication::restoreOverrideCursor();
}
