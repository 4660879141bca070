#pragma once

#include <string>

// A private folder under the system's temporary folder, made on first use
// (mode 0700, a name no other process can have taken) and removed with
// everything in it when the object goes.
class TTemporaryFolder {
 public:
  // prefix: the start of the folder's name, e.g. "qvpdf-".
  explicit TTemporaryFolder(std::string prefix);
  ~TTemporaryFolder();
  TTemporaryFolder(const TTemporaryFolder&) = delete;
  TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

  // The folder's path with a trailing "/", made now when it does not exist yet;
  // std::runtime_error when it cannot be made.
  const std::string& Path();
  bool Exists() const { return !FPath.empty(); }
  // Removes the folder and its contents now; a later Path makes a new one.
  void Remove() noexcept;

 private:
  std::string FPrefix;
  std::string FPath;
  // Its slot in TInterruptCleanup: a signal that ends the process removes it too.
  int FCleanupSlot = -1;
};
