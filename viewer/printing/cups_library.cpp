/*
 * Loads libcups at run time and fills one table of function pointers from it. Get does this on its
 * first call and hands the same table to every caller, or nullptr if the library or one of its
 * functions is not there.
 */
#include "viewer/printing/cups_library.h"

#include <dlfcn.h>

#include <optional>

namespace {

std::optional<TdxCupsLibrary> Open() {
  void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  bool complete = true;
  // The cast takes its type from the member passed in, so each pointer keeps the signature that
  // the CUPS headers declare. One missing symbol clears complete for good.
  auto resolve = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    complete = complete && function;
  };
  TdxCupsLibrary library{};
  resolve(library.GetDests2, "cupsGetDests2");
  resolve(library.FreeDests, "cupsFreeDests");
  resolve(library.GetDest, "cupsGetDest");
  resolve(library.GetOption, "cupsGetOption");
  resolve(library.CopyDestInfo, "cupsCopyDestInfo");
  resolve(library.GetDestMediaDefault, "cupsGetDestMediaDefault");
  resolve(library.FreeDestInfo, "cupsFreeDestInfo");
  resolve(library.MediaForPWG, "pwgMediaForPWG");
  resolve(library.MediaForLegacy, "pwgMediaForLegacy");
  resolve(library.AddOption, "cupsAddOption");
  resolve(library.PrintFile2, "cupsPrintFile2");
  resolve(library.FreeOptions, "cupsFreeOptions");
  resolve(library.LastErrorString, "cupsLastErrorString");
  resolve(library.Server, "cupsServer");
  resolve(library.SetServer, "cupsSetServer");
  resolve(library.CancelJob2, "cupsCancelJob2");
  if (!complete) {
    dlclose(handle);
    return std::nullopt;
  }
  // Kept open for the rest of the process: its functions are handed out.
  return library;
}

}  // namespace

const TdxCupsLibrary* TdxCupsLibrary::Get() {
  // Initialised once, even with several threads calling; a failed load is remembered as well and
  // not tried again.
  static const std::optional<TdxCupsLibrary> library = Open();
  return library ? &*library : nullptr;
}
