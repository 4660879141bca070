/*
 * Makes the folder on the first Path call and removes it on Remove or destruction; FPath, empty
 * while there is none, carries the state between the calls.
 */
#include "platform/temporary_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/interrupt_cleanup.h"

namespace fs = std::filesystem;

TTemporaryFolder::TTemporaryFolder(std::string prefix) : FPrefix(std::move(prefix)) {}

TTemporaryFolder::~TTemporaryFolder() {
  Remove();
}

const std::string& TTemporaryFolder::Path() {
  if (!FPath.empty()) return FPath;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (FPrefix + "XXXXXX")).string();
  // mkdtemp creates the folder with mode 0700 under a name nobody else holds.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("Cannot create a temporary folder in " + base.string());
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  FPath = pattern + "/";
  FCleanupSlot = TInterruptCleanup::RegisterFolder(pattern);
  return FPath;
}

void TTemporaryFolder::Remove() noexcept {
  if (FPath.empty()) return;
  TInterruptCleanup::Unregister(FCleanupSlot);
  FCleanupSlot = -1;
  // With an error code a failed removal is ignored; an exception would end the process, as Remove
  // is noexcept.
  std::error_code ec;
  fs::remove_all(FPath, ec);
  FPath.clear();
}
