#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class TdxPDFDocument;

// Frees documents on a thread of its own: a big document's objects
// (millions at 100,000 fields) take a second or more to free, which the
// window would otherwise wait for each time it opens another file or closes
// one. The destructor waits until everything handed over is freed.
class TdxPDFDocumentDisposer {
 public:
  TdxPDFDocumentDisposer() = default;
  ~TdxPDFDocumentDisposer();
  TdxPDFDocumentDisposer(const TdxPDFDocumentDisposer&) = delete;
  TdxPDFDocumentDisposer& operator=(const TdxPDFDocumentDisposer&) = delete;

  // As document.Clear(), notifications included, with the objects read
  // moved to a document of the disposer's and freed on its thread. Nothing
  // else may hold them any more: the view's pages, cells and panes have let
  // them go and its renderers have been waited for.
  void Clear(TdxPDFDocument& document);
  // Until every document handed over is freed.
  void Wait();

 private:
  void Run();

  std::mutex FLock;
  std::condition_variable FChanged;
  // Under the lock.
  std::deque<std::unique_ptr<TdxPDFDocument>> FQueue;
  bool FFreeing = false;
  bool FStopping = false;
  std::thread FThread;
};
