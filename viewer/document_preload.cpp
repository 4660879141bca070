#include "viewer/document_preload.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "platform/gui/mul_div.h"
#include "viewer/render/page_bitmap.h"
#include "viewer/viewer_limits.h"

namespace {

// A first page larger than a screen or two is left to the view.
constexpr double MaxFirstPagePixels = 16.0 * 1024 * 1024;
// A first page that takes longer (a page of many thousand fields whose
// appearances are built as it is drawn) is left to the view's background
// renderer: the window shows the document meanwhile. What was built stays.
constexpr std::chrono::milliseconds MaxFirstPageDrawing{500};

// Logical pixels per page unit at zoom 100 %, as the view's document state
// computes them (96 pixels an inch), times the page's user unit.
float FirstPageScale(const TdxPDFPage& page) {
  float scale = 1.0f * (96.0f / 72);
  if (page.UserUnit() > 0) scale *= static_cast<float>(page.UserUnit());
  return scale;
}

// The first page, unless it lists more annotations than the preload reads.
TdxPDFPage* PreloadedPage(TdxPDFDocument& document) {
  TdxPDFPageList* pages = document.Catalog() ? document.Catalog()->Pages() : nullptr;
  TdxPDFPage* page = pages && pages->Count() > 0 ? pages->GetPage(0) : nullptr;
  RefPtr<TdxPDFPageData> data = page ? page->GetPageData() : nullptr;
  if (!data) return nullptr;
  RefPtr<TdxPDFArray> listed = data->ListedAnnotationArray();
  return listed && listed->Count() > TdxPDFViewerLimits::MaxPreloadedAnnotations ? nullptr : page;
}

TdxPDFDocumentPreload::TPage DrawFirstPage(TdxPDFDocument& document,
                                           const std::atomic<bool>& cancelled) {
  TdxPDFPage* page = PreloadedPage(document);
  if (!page) return {};
  const float scale = FirstPageScale(*page);
  const TdxPointF size = page->Size();
  const double width = double(size.X) * scale, height = double(size.Y) * scale;
  if (!(width >= 1 && height >= 1 && width * height <= MaxFirstPagePixels)) return {};
  TdxPDFRenderParameters parameters(document.State());
  parameters.Angle = ra0;
  parameters.ScaleFactor = scale;
  parameters.Rect = TdxRect{0, 0, RoundHalfEvenToInt(width), RoundHalfEvenToInt(height)};
  const auto deadline = std::chrono::steady_clock::now() + MaxFirstPageDrawing;
  std::atomic<bool> late{false};
  parameters.CancelCallback = [&] {
    if (std::chrono::steady_clock::now() > deadline) late = true;
    return late || cancelled;
  };
  std::unique_ptr<TdxGPBitmap> bitmap = TdxPDFDocumentExport::ExportPage(page, parameters);
  if (!bitmap || late || cancelled) return {};
  return {WrapPageBitmap(std::move(bitmap), 1), scale};
}

// What the view reads of a document on its own thread when it shows it: the
// form's fields (its widgets' cells find them there) and the first page's
// annotation objects (unless it lists too many: PreloadedPage). Read here,
// where the document is nobody else's yet.
void ReadForView(TdxPDFDocument& document) {
  TdxPDFForm::Of(document).FieldCount();
  TdxPDFPage* page = PreloadedPage(document);
  if (RefPtr<TdxPDFPageData> data = page ? page->GetPageData() : nullptr)
    data->AnnotationObjects(page);
}

}  // namespace

struct TdxPDFDocumentPreload::TShared {
  std::string FileName;
  // Set before the thread starts.
  int AttemptsLimit = 3;
  std::function<bool(std::string&)> Ask;
  std::atomic<bool> Cancelled{false};
  std::atomic<bool> LeftToProcessEnd{false};
  std::mutex Lock;
  // Under the lock.
  bool Done = false;
  std::unique_ptr<TdxPDFDocument> Document;
  TPage FirstPage;
  QObject* Relay = nullptr;
  std::function<void()> OnDone;
  // Under the lock: the prompt's side. The thread waits on Answered for an
  // answer (or the cancel).
  QObject* PromptRelay = nullptr;
  std::condition_variable Answered;
  std::optional<std::pair<bool, std::string>> Answer;
  bool Prompted = false;
  std::exception_ptr Failure;
};

// Lives on the receiver's thread as its child: the thread posts the news to
// it, so the news goes with the receiver.
class TdxPDFDocumentPreload::TRelay : public QObject {
 public:
  TRelay(std::shared_ptr<TShared> shared, QObject* parent)
      : QObject(parent), FShared(std::move(shared)) {}
  ~TRelay() override {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    if (FShared->Relay == this) FShared->Relay = nullptr;
    // No prompt any more: a thread waiting for its answer gets none.
    if (FShared->PromptRelay == this) {
      FShared->PromptRelay = nullptr;
      if (!FShared->Answer) FShared->Answer.emplace(false, std::string());
      FShared->Answered.notify_all();
    }
  }

 private:
  std::shared_ptr<TShared> FShared;
};

TdxPDFDocumentPreload::TdxPDFDocumentPreload(std::string fileName, bool start)
    : FFileName(std::move(fileName)), FShared(std::make_shared<TShared>()) {
  FShared->FileName = FFileName;
  if (start) Start();
}

TdxPDFDocumentPreload::TdxPDFDocumentPreload(std::string fileName, TPasswordPrompt prompt)
    : TdxPDFDocumentPreload(std::move(fileName), false) {
  if (prompt.Receiver && prompt.Ask) {
    FShared->AttemptsLimit = prompt.AttemptsLimit;
    FShared->Ask = std::move(prompt.Ask);
    FShared->PromptRelay = new TRelay(FShared, prompt.Receiver);
  }
  Start();
}

void TdxPDFDocumentPreload::Start() {
  if (FThread.joinable() || IsDone()) return;
  FThread = std::thread([shared = FShared] { Run(shared); });
}

TdxPDFDocumentPreload::~TdxPDFDocumentPreload() {
  Cancel();
  if (FThread.joinable()) FThread.join();
  if (FShared->LeftToProcessEnd && FShared->Document) FShared->Document->LeaveObjectsToProcessEnd();
}

void TdxPDFDocumentPreload::LeaveToProcessEnd() {
  FShared->LeftToProcessEnd = true;
  Cancel();
}

void TdxPDFDocumentPreload::Cancel() {
  FShared->Cancelled = true;
  QObject* relay = nullptr;
  QObject* promptRelay = nullptr;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FShared->OnDone = nullptr;
    relay = std::exchange(FShared->Relay, nullptr);
    promptRelay = std::exchange(FShared->PromptRelay, nullptr);
    FShared->Answered.notify_all();
  }
  // Not at once: this may run inside the relay's own event.
  if (relay) relay->deleteLater();
  if (promptRelay) promptRelay->deleteLater();
}

bool TdxPDFDocumentPreload::AskPassword(const std::shared_ptr<TShared>& shared,
                                        std::string& password) {
  std::unique_lock<std::mutex> lock(shared->Lock);
  if (shared->Cancelled || !shared->PromptRelay) return false;
  shared->Prompted = true;
  shared->Answer.reset();
  QMetaObject::invokeMethod(
      shared->PromptRelay, [shared] { RunPrompt(shared); }, Qt::QueuedConnection);
  shared->Answered.wait(lock, [&] { return shared->Answer || shared->Cancelled; });
  if (shared->Cancelled || !shared->Answer || !shared->Answer->first) return false;
  password = std::move(shared->Answer->second);
  return true;
}

void TdxPDFDocumentPreload::RunPrompt(const std::shared_ptr<TShared>& shared) {
  QObject* relay = nullptr;
  {
    std::lock_guard<std::mutex> lock(shared->Lock);
    relay = shared->PromptRelay;
  }
  if (!relay || shared->Cancelled) return;
  // A dialog over the document shown (printing it, a question) is answered
  // first: the prompt comes after it, not over it.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(100, relay, [shared] { RunPrompt(shared); });
    return;
  }
  std::string password;
  bool given = false;
  try {
    given = shared->Ask(password);
  } catch (...) {
    given = false;
  }
  std::lock_guard<std::mutex> lock(shared->Lock);
  shared->Answer.emplace(given, std::move(password));
  shared->Answered.notify_all();
}

bool TdxPDFDocumentPreload::IsReading() const {
  return FThread.joinable() && !IsDone();
}

void TdxPDFDocumentPreload::Run(const std::shared_ptr<TShared>& shared) {
  std::unique_ptr<TdxPDFDocument> document;
  TPage page;
  std::exception_ptr failure;
  try {
    auto loaded = std::make_unique<TdxPDFDocument>();
    if (shared->Ask) {
      loaded->SetPasswordAttemptsLimit(shared->AttemptsLimit);
      loaded->OnGetPassword = [&shared](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
        return AskPassword(shared, password);
      };
    }
    loaded->LoadFromFile(shared->FileName);
    loaded->OnGetPassword = nullptr;
    if (!loaded->IsEmpty()) document = std::move(loaded);
  } catch (...) {
    // The view opens the file itself, and says why it fails; once the
    // prompt was asked, it says why from here.
    failure = std::current_exception();
  }
  if (document && !shared->Cancelled) {
    try {
      ReadForView(*document);
    } catch (...) {
      // The view reads them itself.
    }
  }
  if (document && !shared->Cancelled) {
    try {
      page = DrawFirstPage(*document, shared->Cancelled);
    } catch (...) {
      // The view draws the page itself.
      page = {};
    }
  }
  // Not wanted any more: a big document's teardown stays on this thread.
  if (shared->Cancelled) {
    if (document && shared->LeftToProcessEnd) document->LeaveObjectsToProcessEnd();
    document.reset();
    page = {};
  }
  std::lock_guard<std::mutex> lock(shared->Lock);
  shared->Document = std::move(document);
  shared->FirstPage = std::move(page);
  if (shared->Prompted) shared->Failure = failure;
  shared->Done = true;
  if (!shared->Relay || !shared->OnDone) return;
  QMetaObject::invokeMethod(
      shared->Relay,
      [shared] {
        std::function<void()> done;
        {
          std::lock_guard<std::mutex> lock(shared->Lock);
          done = std::exchange(shared->OnDone, nullptr);
        }
        if (done) done();
      },
      Qt::QueuedConnection);
}

bool TdxPDFDocumentPreload::IsDone() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Done;
}

void TdxPDFDocumentPreload::WhenDone(QObject* receiver, std::function<void()> done) {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  if (FShared->Done) {
    lock.unlock();
    if (done) done();
    return;
  }
  if (FShared->Relay) std::exchange(FShared->Relay, nullptr)->deleteLater();
  FShared->Relay = new TRelay(FShared, receiver);
  FShared->OnDone = std::move(done);
}

bool TdxPDFDocumentPreload::HasDocument() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Done && FShared->Document;
}

std::unique_ptr<TdxPDFDocument> TdxPDFDocumentPreload::TakeDocument() {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return std::move(FShared->Document);
}

TdxPDFDocumentPreload::TPage TdxPDFDocumentPreload::TakeFirstPage() {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return std::exchange(FShared->FirstPage, TPage{});
}

bool TdxPDFDocumentPreload::AskedForPassword() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Done && FShared->Prompted;
}

void TdxPDFDocumentPreload::RethrowFailure() const {
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    if (FShared->Done) failure = FShared->Failure;
  }
  if (failure) std::rethrow_exception(failure);
}
