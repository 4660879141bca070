/*
 * Queues texts by file name for one thread to write, so callers do not wait for the disk. Write
 * stores a text and wakes the thread; Run copies an entry, writes it with the mutex released and
 * erases it only if no newer text came. Pending and Flush read the same map, where an entry means
 * a write not yet finished.
 */
#include "shell/file_list_writer.h"

#include <filesystem>
#include <stdexcept>

#include "platform/atomic_file.h"

TqvFileListWriter::~TqvFileListWriter() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Set under the mutex, so that Run cannot miss it between testing its condition and going to
    // sleep.
    FStopping = true;
  }
  FWork.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TqvFileListWriter::WriteNow(const std::string& fileName, const std::string& text) {
  std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
      throw std::runtime_error("Cannot create " + folder.string() + ": " + error.message());
  }
  try {
    WriteFileAtomically(fileName, text.data(), static_cast<int64_t>(text.size()));
  } catch (const std::exception& e) {
    throw std::runtime_error("Cannot write " + fileName + ": " + e.what());
  }
}

void TqvFileListWriter::Write(const std::string& fileName, std::string text) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FPending[fileName] = std::move(text);
    ++FVersions[fileName];
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  }
  FWork.notify_one();
}

std::optional<std::string> TqvFileListWriter::Pending(const std::string& fileName) const {
  std::lock_guard<std::mutex> lock(FMutex);
  auto found = FPending.find(fileName);
  if (found == FPending.end()) return std::nullopt;
  return found->second;
}

// The error handler must not call this: its own entry is still pending, so the writer's thread
// would wait for itself.
void TqvFileListWriter::Flush() {
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, [this] { return FPending.empty(); });
}

void TqvFileListWriter::SetErrorHandler(TErrorHandler handler) {
  std::lock_guard<std::mutex> lock(FMutex);
  FErrorHandler = std::move(handler);
}

void TqvFileListWriter::Run() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FWork.wait(lock, [this] { return FStopping || !FPending.empty(); });
    // Stopping alone does not end the loop; texts still queued are written first.
    if (FPending.empty()) return;
    auto next = FPending.begin();
    const std::string fileName = next->first;
    const std::string text = next->second;
    // If text A is taken at version 1 and B arrives during the write, the version becomes 2, so
    // the entry stays and B is written next.
    const unsigned version = FVersions[fileName];
    TErrorHandler handler = FErrorHandler;
    lock.unlock();
    try {
      WriteNow(fileName, text);
    } catch (const std::exception& error) {
      if (handler) handler(error.what());
    }
    lock.lock();
    // The entry goes only now, so that a flush also waits for the handler;
    // a newer text given meanwhile stays to be written next.
    if (FVersions[fileName] == version) FPending.erase(fileName);
    if (FPending.empty()) FDone.notify_all();
  }
}
