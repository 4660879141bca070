#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Writes the recent and pinned lists on a thread of its own, so that the
// window's thread never waits for the disk's sync. Each write goes through a
// temporary file, a sync and a rename, as a write on the caller's thread
// would; the newest text given for a file is the one that lands, and until it
// has landed a read of that file is to take Pending's text. The thread starts
// with the first write and ends with the writer, which first finishes every
// write given to it.
class TqvFileListWriter {
 public:
  // Called on the writer's thread with the reason a file could not be written.
  using TErrorHandler = std::function<void(const std::string& message)>;

  TqvFileListWriter() = default;
  ~TqvFileListWriter();
  TqvFileListWriter(const TqvFileListWriter&) = delete;
  TqvFileListWriter& operator=(const TqvFileListWriter&) = delete;

  // Replaces the file with the text (its folder made when missing).
  void Write(const std::string& fileName, std::string text);
  // The text given for the file that is not yet on the disk, else nothing.
  std::optional<std::string> Pending(const std::string& fileName) const;
  // Waits until every text given so far has been written or has failed (and
  // the failure been handed to the handler).
  void Flush();
  void SetErrorHandler(TErrorHandler handler);

  // Writes the file on the caller's thread, its folder made when missing;
  // std::runtime_error naming the file or folder when either cannot be written.
  static void WriteNow(const std::string& fileName, const std::string& text);

 private:
  void Run();

  mutable std::mutex FMutex;
  std::condition_variable FWork;
  std::condition_variable FDone;
  // The texts to write; an entry stays while it is being written.
  std::map<std::string, std::string> FPending;
  // Bumped at every Write, so a text replaced while written is written again.
  std::map<std::string, unsigned> FVersions;
  TErrorHandler FErrorHandler;
  bool FStopping = false;
  std::thread FThread;
};
