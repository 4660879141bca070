#pragma once
// INDEX structures of CFF programs: a count, offsets and one object after
// another. Read with 1- to 4-byte offsets, written with 4-byte offsets.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/containers/collections.h"
#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream;

class TdxCompactFontFormatIndex {
 public:
  virtual ~TdxCompactFontFormatIndex() = default;
  virtual int ObjectCount() const = 0;
  virtual int64_t GetObjectLength(int index) const = 0;
  virtual void WriteObject(TdxPDFCustomStream& stream, int index) const = 0;

  void Write(TdxPDFCustomStream& stream) const;
  // 2 for an empty INDEX, else 4 x count + 7 plus the objects' lengths.
  int64_t DataLength() const;
  // The written length of an INDEX of objects of the given lengths.
  static int64_t DataLength(const std::vector<int64_t>& objectLengths);

 protected:
  // Reads the INDEX at the stream's position. Counts and offsets are bounded by
  // the bytes that remain; an offset below its predecessor aborts.
  void Read(TdxCompactFontFormatStream& stream);
  // Called with the count as read, also when it is zero or negative.
  virtual void AllocateObjects(int count) = 0;
  virtual void SetObject(int index, TBytes data) = 0;
};

class TdxCompactFontFormatBinaryIndex : public TdxCompactFontFormatIndex {
 public:
  TdxCompactFontFormatBinaryIndex() = default;
  explicit TdxCompactFontFormatBinaryIndex(TdxCompactFontFormatStream& stream) { Read(stream); }
  explicit TdxCompactFontFormatBinaryIndex(const TdxPDFBytesList& data) : FData(data) {}

  int ObjectCount() const override { return static_cast<int>(FData.size()); }
  int64_t GetObjectLength(int index) const override {
    return static_cast<int64_t>(FData[static_cast<size_t>(index)].size());
  }
  void WriteObject(TdxPDFCustomStream& stream, int index) const override {
    stream.WriteArray(FData[static_cast<size_t>(index)]);
  }
  const TdxPDFBytesList& Data() const { return FData; }

 protected:
  void AllocateObjects(int count) override;
  void SetObject(int, TBytes data) override { FData.push_back(std::move(data)); }

 private:
  TdxPDFBytesList FData;
};

// Texts of the Name INDEX; the bytes are kept as they are.
class TdxCompactFontFormatNameIndex : public TdxCompactFontFormatIndex {
 public:
  TdxCompactFontFormatNameIndex() = default;
  explicit TdxCompactFontFormatNameIndex(TdxCompactFontFormatStream& stream) { Read(stream); }

  int ObjectCount() const override { return static_cast<int>(FStrings.size()); }
  int64_t GetObjectLength(int index) const override {
    return static_cast<int64_t>(FStrings[static_cast<size_t>(index)].size());
  }
  void WriteObject(TdxPDFCustomStream& stream, int index) const override {
    stream.WriteString(FStrings[static_cast<size_t>(index)]);
  }
  void AddString(const std::string& value) { FStrings.push_back(value); }
  const std::vector<std::string>& Strings() const { return FStrings; }

 protected:
  // A negative count is the invalid-format error.
  void AllocateObjects(int count) override;
  // An empty object or one starting with byte 0 gives the empty text.
  void SetObject(int index, TBytes data) override;

  std::vector<std::string> FStrings;
};

// The String INDEX with the 391 standard strings before it: SIDs below 391
// are standard, SID 391 + i is custom string i.
class TdxCompactFontFormatStringIndex : public TdxCompactFontFormatNameIndex {
 public:
  static constexpr int StandardStringCount = 391;

  TdxCompactFontFormatStringIndex();
  explicit TdxCompactFontFormatStringIndex(TdxCompactFontFormatStream& stream);

  // Standard strings first, then the custom ones; the invalid-format error for neither.
  int16_t GetSID(const std::string& name) const;
  // The same lookup, 0 for neither.
  int16_t TryGetSID(const std::string& name) const;
  // The empty text for an SID outside both tables.
  std::string GetItem(int sid) const;
  // The string of the single operand; the invalid-format error for another count.
  std::string GetString(const std::vector<double>& operands) const;

 private:
  void BuildMapping();
  TdxPDFStringSmallIntegerDictionary FSIDMapping;
};

// The INDEX of the one Top DICT; any other count aborts.
class TdxCompactFontFormatTopDictIndex : public TdxCompactFontFormatIndex {
 public:
  explicit TdxCompactFontFormatTopDictIndex(TdxCompactFontFormatStream& stream) { Read(stream); }
  explicit TdxCompactFontFormatTopDictIndex(TBytes data) : FObjectData(std::move(data)) {}

  int ObjectCount() const override { return 1; }
  int64_t GetObjectLength(int) const override { return static_cast<int64_t>(FObjectData.size()); }
  void WriteObject(TdxPDFCustomStream& stream, int) const override {
    stream.WriteArray(FObjectData);
  }
  const TBytes& ObjectData() const { return FObjectData; }

 protected:
  void AllocateObjects(int count) override;
  void SetObject(int, TBytes data) override { FObjectData = std::move(data); }

 private:
  TBytes FObjectData;
};

namespace TdxCompactFontFormatStandardStrings {
// SID of a standard string, or -1.
int FindSID(const std::string& name);
}  // namespace TdxCompactFontFormatStandardStrings
