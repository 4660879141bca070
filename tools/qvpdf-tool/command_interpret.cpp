#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/content_reader.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// What draws one page: the interpreter alone (the content parsed and every
// command executed, forms included), or the renderer.
class IPageDevice {
 public:
  virtual ~IPageDevice() = default;
  // The commands executed.
  virtual int64_t DrawPage(TdxPDFDocument& document, int index) = 0;
};

class TInterpretingDevice : public IPageDevice {
 public:
  int64_t DrawPage(TdxPDFDocument& document, int index) override {
    TdxPDFPage* page = document.Catalog()->Pages()->GetPage(index);
    RefPtr<TdxPDFPageData> data = page->GetPageData();
    if (!data) return 0;
    TdxPDFDocumentRepository* repository = document.Repository();
    RefPtr<TdxPDFResources> resources =
        TdxPDFRepositoryObjects::CreateResources(repository, page->GetResourcesOwner());
    auto commands = MakeRef<TdxPDFCommandList>();
    TdxPDFContentReader::ReadPage(*commands, *data, repository, resources.get());
    TdxPDFExportParameters parameters;
    parameters.Bounds = page->Bounds();
    parameters.ScaleFactor = 1;
    TdxPDFCustomCommandInterpreter interpreter;
    interpreter.Export(commands.get(), &parameters);
    return interpreter.ExecutedCommandCount();
  }
};

// Renders at a quarter of the screen resolution: the threads meet in the same
// objects as at any size.
class TRenderingDevice : public IPageDevice {
 public:
  int64_t DrawPage(TdxPDFDocument& document, int index) override {
    TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, index, ra0, nullptr, 0.25);
    return 0;
  }
};

std::unique_ptr<IPageDevice> CreateDevice(bool render) {
  if (render) return std::make_unique<TRenderingDevice>();
  return std::make_unique<TInterpretingDevice>();
}

struct TTotals {
  std::atomic<int64_t> Pages{0};
  std::atomic<int64_t> Commands{0};
  std::atomic<int64_t> Errors{0};
  // The most commands one page executed.
  std::atomic<int64_t> MaxPageCommands{0};

  void AddPage(int64_t commands) {
    ++Pages;
    Commands += commands;
    int64_t most = MaxPageCommands.load();
    while (commands > most && !MaxPageCommands.compare_exchange_weak(most, commands)) {
    }
  }
};

// The pages of the document drawn on the threads, page i by thread i mod n.
void DrawDocument(TdxPDFDocument& document, int threads, bool render, TTotals& totals) {
  TdxPDFPageList* pages = document.Catalog()->Pages();
  int count = pages->Count();
  auto work = [&](int first) {
    std::unique_ptr<IPageDevice> device = CreateDevice(render);
    for (int i = first; i < count; i += threads) {
      try {
        totals.AddPage(device->DrawPage(document, i));
      } catch (const std::exception&) {
        ++totals.Errors;
      }
    }
  };
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t) workers.emplace_back(work, t);
  work(0);
  for (std::thread& worker : workers) worker.join();
}

// The document being drawn, which the churning thread shares.
class TSharedDocument {
 public:
  void Set(std::shared_ptr<TdxPDFDocument> document) {
    std::lock_guard<std::mutex> lock(FLock);
    FDocument = std::move(document);
  }
  std::shared_ptr<TdxPDFDocument> Get() {
    std::lock_guard<std::mutex> lock(FLock);
    return FDocument;
  }

 private:
  std::mutex FLock;
  std::shared_ptr<TdxPDFDocument> FDocument;
};

// Loads and closes the files one after another, drawing the first page of
// each now and then, and drops the page data of the document being drawn
// (as a viewer does for pages scrolled away), until told to stop: the
// document life cycle running beside the drawing threads.
void ChurnDocuments(const std::vector<std::string>& files, bool render, TSharedDocument& drawn,
                    const std::atomic<bool>& stop) {
  for (size_t round = 0; !stop; ++round) {
    for (const std::string& file : files) {
      if (stop) return;
      if (std::shared_ptr<TdxPDFDocument> shared = drawn.Get()) {
        TdxPDFPageList* pages = shared->Catalog()->Pages();
        if (pages->Count() > 0)
          pages->GetPage(static_cast<int>(round % pages->Count()))->PackData();
      }
      TdxPDFDocument document;
      try {
        document.LoadFromFile(file);
      } catch (const std::exception&) {
        continue;  // its message was given by the drawing thread
      }
      TdxPDFPageList* pages = document.Catalog()->Pages();
      if (round % 2 == 0 && pages->Count() > 0) {
        try {
          CreateDevice(render)->DrawPage(document, 0);
        } catch (const std::exception&) {
        }
      }
    }
  }
}

}  // namespace

// qvpdf-tool interpret FILE... [--threads N] [--churn] [--render]: parses and
// runs every page's content through the interpreter (--render: renders each
// page at low resolution), the pages of a file shared among N threads;
// --churn loads and closes the files on one more thread meanwhile.
int Interpret(int argc, char** argv) {
  std::vector<std::string> files;
  int threads = 1;
  bool churn = false, render = false;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--threads" && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--churn") {
      churn = true;
    } else if (argument == "--render") {
      render = true;
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) return Usage();
  std::atomic<bool> stop{false};
  TSharedDocument drawn;
  std::thread churner;
  if (churn)
    churner =
        std::thread(ChurnDocuments, std::cref(files), render, std::ref(drawn), std::cref(stop));
  TTotals totals;
  int failed = 0;
  for (const std::string& file : files) {
    auto document = std::make_shared<TdxPDFDocument>();
    if (LoadDocument(*document, file, {}, false) != 0) {
      ++failed;
      continue;
    }
    drawn.Set(document);
    DrawDocument(*document, threads, render, totals);
    drawn.Set(nullptr);
  }
  stop = true;
  if (churner.joinable()) churner.join();
  std::printf(
      "{\"files\": %zu, \"unloaded\": %d, \"pages\": %lld, \"commands\": %lld, "
      "\"maxPageCommands\": %lld, \"errors\": %lld}\n",
      files.size(), failed, static_cast<long long>(totals.Pages.load()),
      static_cast<long long>(totals.Commands.load()),
      static_cast<long long>(totals.MaxPageCommands.load()),
      static_cast<long long>(totals.Errors.load()));
  return 0;
}
