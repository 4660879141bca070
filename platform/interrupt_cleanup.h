#pragma once

#include <string>

// Files that must not outlive an interrupted process (the temporary file of a
// save in flight, a document's temporary folder). The registry is a fixed table that a signal
// handler can walk without allocating or locking; once installed, every signal that would end the
// process (SIGHUP, SIGINT, SIGQUIT, SIGTERM, ...) removes every registered file and then ends the
// process as the signal would have.
class TInterruptCleanup {
 public:
  // The slot of the path, or -1 when the table is full or the path too long
  // (the file is then simply not removed on a signal).
  static int Register(const std::string& path);
  // The same for a folder: the files directly in it are removed, then the
  // folder (left when it holds a folder of its own).
  static int RegisterFolder(const std::string& path);
  static void Unregister(int slot);
  // Sets the handlers of the terminating signals still at their default
  // action (once; later calls do nothing).
  static void Install();
  // Removes every registered file and folder; what the handler does before
  // re-raising.
  static void RemoveAll();
};
