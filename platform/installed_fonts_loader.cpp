#include "platform/installed_fonts_loader.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>
#include <system_error>

namespace {

struct TLoading {
  std::once_flag Started;
  std::shared_future<void> Done;
};

// Never destroyed: the last future of an unfinished load would wait for it,
// and a process that needed no installed font would wait at exit.
TLoading& Loading() {
  static TLoading* loading = new TLoading();
  return *loading;
}

}  // namespace

void InstalledFonts::StartLoading() {
  TLoading& loading = Loading();
  std::call_once(loading.Started, [&loading] {
    try {
      loading.Done = std::async(std::launch::async, [] { FcInit(); }).share();
    } catch (const std::system_error&) {
      // No thread to spare: the first query reads the configuration itself.
    }
  });
}

void InstalledFonts::AwaitLoading() {
  TLoading& loading = Loading();
  // Once a query has run, a later start would only repeat the work.
  std::call_once(loading.Started, [] {});
  if (loading.Done.valid()) loading.Done.wait();
}
