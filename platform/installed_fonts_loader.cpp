#include "platform/installed_fonts_loader.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct TLoading {
  std::once_flag Started;
  std::shared_future<void> Done;
};

// Destroyed at exit, where its future waits for an unfinished reading: a
// thread left running as the process ends is a leak (and races the exit).
TLoading& Loading() {
  static TLoading loading;
  return loading;
}

}  // namespace

void InstalledFonts::StartLoading() {
  TLoading& loading = Loading();
  std::call_once(loading.Started, [&loading] {
    try {
      loading.Done = std::async(std::launch::async, [] {
#if defined(__SANITIZE_ADDRESS__)
                       // fontconfig keeps blocks of its configuration for the whole
                       // process. Left out of the leak check here, they need no
                       // suppression at exit, whose matching reads the debug
                       // information of every frame (a fifth of a second a process).
                       __lsan::ScopedDisabler keptForTheProcess;
#endif
                       FcInit();
                     }).share();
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
