#include "viewer/document_disposer.h"

#include <utility>

#include "pdf/document/document.h"
#include "platform/heap_trim.h"

TdxPDFDocumentDisposer::~TdxPDFDocumentDisposer() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TdxPDFDocumentDisposer::Clear(TdxPDFDocument& document) {
  if (document.IsEmpty()) {
    document.Clear();
    return;
  }
  // Taking the content leaves the document unloaded, as a clear does.
  auto content = std::make_unique<TdxPDFDocument>();
  content->TakeLoaded(document);
  {
    std::lock_guard<std::mutex> lock(FLock);
    FQueue.push_back(std::move(content));
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  }
  FChanged.notify_all();
}

void TdxPDFDocumentDisposer::Wait() {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [this] { return FQueue.empty() && !FFreeing; });
}

void TdxPDFDocumentDisposer::Run() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FChanged.wait(lock, [this] { return FStopping || !FQueue.empty(); });
    if (FQueue.empty()) return;
    std::unique_ptr<TdxPDFDocument> document = std::move(FQueue.front());
    FQueue.pop_front();
    FFreeing = true;
    lock.unlock();
    document.reset();
    // What the document held is free, but the heaps keep its pages: the
    // process would stay as large as the biggest document it closed.
    HeapTrim::GiveBackFreePages();
    lock.lock();
    FFreeing = false;
    FChanged.notify_all();
  }
}
