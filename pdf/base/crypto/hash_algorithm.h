#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/stream.h"

// An index or length outside an array; the message names the argument.
class ERangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// The text's bytes in Windows-1252, the ANSI code page; a character outside it gives "?".
std::string dxAnsiBytes(std::string_view text);

// The interface of the hash classes: add data, take the digest, start again.
class TdxHashAlgorithm {
 public:
  virtual ~TdxHashAlgorithm() = default;

  // Digest size in bytes.
  virtual int HashSize() = 0;
  virtual void Add(const void* data, size_t size) = 0;
  virtual TBytes GetHash() = 0;
  virtual void Reset() = 0;

  // An empty array adds nothing.
  void Add(const TBytes& data);
  // ERangeError "AIndex" for an index outside the array, "ALength" for a length past its end.
  void Add(const TBytes& data, int index, int length);
  // The text's UTF-8 bytes.
  void Add(std::string_view text);
  void Add(const char* text) { Add(std::string_view(text)); }
  // The whole stream from position 0, in pieces; the position is put back afterwards.
  void AddStream(TStream& stream);

  static uint32_t ToBigEndian(uint32_t value);
  static uint64_t ToBigEndian(uint64_t value);
  // Upper-case hexadecimal, two digits per byte.
  static std::string ToString(const TBytes& digest);
};

// The one-shot calculations of a hash class T: a new instance, the data, the digest.
template <class T>
class TdxHashCalculator {
 public:
  static TBytes Calculate(const void* data, size_t size) {
    T hash;
    hash.Add(data, size);
    return hash.GetHash();
  }
  static TBytes Calculate(const TBytes& data) {
    T hash;
    hash.Add(data);
    return hash.GetHash();
  }
  static TBytes Calculate(const TBytes& data, int index, int length) {
    T hash;
    hash.Add(data, index, length);
    return hash.GetHash();
  }
  static TBytes Calculate(std::string_view text) {
    T hash;
    hash.Add(text);
    return hash.GetHash();
  }
  static TBytes Calculate(const char* text) { return Calculate(std::string_view(text)); }
  static TBytes Calculate(TStream& stream) {
    T hash;
    hash.AddStream(stream);
    return hash.GetHash();
  }
};
