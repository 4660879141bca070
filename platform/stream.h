#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/bytes.h"

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A seekable byte stream with 64-bit positions.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes or throws EStreamError.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize() = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Exactly count bytes or EStreamError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteBytes(const TBytes& data) {
    WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }
  // Copies count bytes from source's position (count 0: from its start to its end).
  int64_t CopyFrom(TStream& source, int64_t count);
  // The bytes from the current position to the end.
  TBytes ReadRest();
};

// A growable in-memory buffer.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(TBytes data) : FData(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t size) override;

  const TBytes& Bytes() const { return FData; }
  TBytes& Bytes() { return FData; }
  void Clear() {
    FData.clear();
    FPosition = 0;
  }

 private:
  TBytes FData;
  int64_t FPosition = 0;
};

// A read-only stream over memory that someone else owns and keeps alive.
class TMemoryViewStream : public TStream {
 public:
  TMemoryViewStream(const uint8_t* data, int64_t size) : FData(data), FSize(size) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return FSize; }
  void SetSize(int64_t size) override;

 private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

class TFileStream : public TStream {
 public:
  // fmCreate creates or truncates the file with mode 0666 minus the umask.
  TFileStream(const std::string& fileName, TFileMode mode);
  // Adopts a handle that is already open; the stream closes it.
  TFileStream(int handle, std::string fileName) : FFileName(std::move(fileName)), FHandle(handle) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t size) override;
  // Flushes the data to the disk (fsync).
  void Flush();
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// The whole content of a file; EStreamError when it cannot be read.
TBytes ReadFileBytes(const std::string& fileName);
