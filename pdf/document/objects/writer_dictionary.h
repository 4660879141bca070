#pragma once

#include "platform/shared_bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "platform/bytes.h"

class TdxPDFObject;
class TdxPDFWriterHelper;
struct TdxPDFColor;

// A reference to an object by the number the writing context gave it. Every
// reference the writer makes is one of these; a plain TdxPDFReference in what
// is written comes from a parsed object and still carries the source number.
class TdxPDFWriterReference : public TdxPDFReference {
 public:
  explicit TdxPDFWriterReference(int32_t number) : TdxPDFReference(number, 0) {}
};

// A dictionary being written: adds model objects through the writer helper
// and may carry stream data, encrypted for the object it is written as.
class TdxPDFWriterDictionary : public TdxPDFDictionary {
 public:
  explicit TdxPDFWriterDictionary(TdxPDFWriterHelper* helper) : FHelper(helper) {}

  TdxPDFWriterHelper* Helper() const { return FHelper; }
  const TSharedBytes& StreamData() const { return FStreamData; }
  bool StreamDataCanEncrypt() const { return FStreamDataCanEncrypt; }
  // True once stream data was set, even empty data: the dictionary is then written as a stream.
  bool HasStreamData() const { return FHasStreamData; }

  using TdxPDFDictionary::Add;
  // The component array; nothing for the null colour.
  void Add(std::string_view key, const TdxPDFColor& color);
  // An array of text strings, one per line; nothing for no lines.
  void Add(std::string_view key, const std::vector<std::string>& lines);
  // The object's writer object inline; nothing for null.
  void AddInline(std::string_view key, TdxPDFObject* object);
  void AddNameOrReference(std::string_view key, TdxPDFObject* object);
  // A reference to the value written as an indirect object; nothing for null.
  void AddReference(std::string_view key, TdxPDFBase* data);
  // A reference to the object's registered number; nothing for null.
  void AddReference(std::string_view key, TdxPDFObject* object);
  // A reference to a new stream holding the data.
  void AddReference(std::string_view key, const TBytes& data) override;
  void AddReference(std::string_view key, const TBytes& data, bool skipIfEmpty);
  void SetTextJustify(int32_t value);

  void SetStreamData(const TSharedBytes& data) { SetStreamData(data, true, true); }
  // Compresses (and names /FlateDecode) unless asked not to or a /Filter is
  // already there; /Length is the length of the kept bytes.
  // Kept bytes are shared, not copied (a stream saved as read is a view of the file's copy).
  void SetStreamData(const TSharedBytes& data, bool canCompress, bool canEncrypt);

  void Write(TdxPDFWriter& writer) const override;
  void WriteStreamContent(TdxPDFWriter& writer) const override;
  // Made, filled and written by one save on one thread: read in place.
  const std::vector<TEntry>& OwnEntries() const { return PrivateEntries(); }

 protected:
  bool IsPrivate() const override { return true; }

 private:
  TdxPDFWriterHelper* FHelper;
  TSharedBytes FStreamData;
  bool FStreamDataCanEncrypt = false;
  bool FHasStreamData = false;
};

// An array being written.
class TdxPDFWriterArray : public TdxPDFArray {
 public:
  explicit TdxPDFWriterArray(TdxPDFWriterHelper* helper) : FHelper(helper) {}

  TdxPDFWriterHelper* Helper() const { return FHelper; }

  // A reference to the object of that output number.
  void AddReference(int32_t number, int32_t generation);
  // A reference to the value written as an indirect object; null for null.
  void AddReference(TdxPDFBase* data);
  // A reference to the object's registered number; null for null.
  void AddReference(TdxPDFObject* object);

 private:
  TdxPDFWriterHelper* FHelper;
};
