#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/objects/dictionary_value_types.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/base/utils/spin_lock.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFStream;
class IdxPDFEncryptionInfo;
struct TdxPDFQuadrilateral;
struct TdxPDFRectangle;
struct TdxPDFTransformationMatrix;

// The PDF dictionary: keys are name values without "/", compared exactly;
// insertion order is kept so written output is deterministic.
//
// Threads: a dictionary of the document may be read on a render or text
// thread while the window's thread sets entries of it (a field's value, a
// widget's /AS and /AP, the form's and page's entries). Every access to the
// entries takes a leaf lock for the lookup or change itself, and a value
// replaced or removed after lookups may have handed it out stays alive as
// long as the dictionary: a pointer from GetValue (and the getters over it)
// stays valid while its holder keeps the dictionary, whatever the other
// thread sets. Such a reader may see the old value or the new one.
class TdxPDFDictionary : public TdxPDFBase {
 public:
  using TEntry = std::pair<std::string, RefPtr<TdxPDFBase>>;

  TdxPDFDictionary() = default;
  ~TdxPDFDictionary() override;

  TdxPDFBaseType ObjectType() const override { return otDictionary; }
  void Write(TdxPDFWriter& writer) const override;

  // Sets the key; a null object is stored as a TdxPDFNull.
  void Add(std::string_view key, RefPtr<TdxPDFBase> object);
  void SetValue(std::string_view key, RefPtr<TdxPDFBase> object) { Add(key, std::move(object)); }
  // The stored object, resolved by subclasses that know a repository.
  virtual TdxPDFBase* GetObject(std::string_view key) const;
  // The stored object as it is (an indirect reference stays one).
  TdxPDFBase* GetValue(std::string_view key) const;
  bool TryGetObject(std::string_view key, TdxPDFBase*& object) const;
  bool Contains(std::string_view key) const;
  void Remove(std::string_view key);
  // Drops every entry and every value kept from before (the document's
  // close breaking reference cycles: no other thread reads it then).
  void Clear();
  int Count() const;
  // The procedure is called on a copy of the keys.
  void EnumKeys(const std::function<void(const std::string&)>& proc) const;
  // A copy of the entries as they are now.
  std::vector<TEntry> Entries() const;
  // Gives back the room the entries grew beyond: a parsed dictionary keeps
  // its count (a file may hold millions of small ones).
  void ShrinkToFit();
  // The stored object's number (meaningful for an indirect reference).
  bool TryGetReference(std::string_view key, int32_t& number) const;

  TdxPDFStream* StreamRef() const { return FStreamRef; }
  void SetStreamRef(TdxPDFStream* stream) { FStreamRef = stream; }
  IdxPDFEncryptionInfo* EncryptionInfo() const { return FEncryptionInfo; }

  // Replaces indirect references inside the array by their objects; nothing
  // here. Only for an array the caller owns: parsed arrays are shared by
  // every thread reading the document (see GetResolvedArray).
  virtual void ResolveArrayReferences(TdxPDFArray* array) const;
  // The array with its references resolved through this dictionary: the
  // array itself when it holds none, else a resolved copy. The array read
  // from the file stays as it was.
  RefPtr<TdxPDFArray> GetResolvedArray(TdxPDFArray* array) const;
  // Writes the stream part that follows the dictionary.
  virtual void WriteStreamContent(TdxPDFWriter& writer) const;
  // Stores a reference to bytes; only writer dictionaries support it.
  virtual void AddReference(std::string_view key, const TBytes& data);
  virtual bool TryGetArray(std::string_view key, TdxPDFArray*& array) const;

  // Typed getters. Keys are texts without "/". These go through GetObject, so a
  // reader dictionary resolves indirect references for them.
  // The value when it is an array; null otherwise.
  TdxPDFArray* GetArray(std::string_view key) const;
  // The array under the key, else the one under the alternative key.
  TdxPDFArray* GetArray(std::string_view key, std::string_view alternativeKey) const;
  bool GetArray(std::string_view key, TdxPDFArray*& array) const;
  // The value when it is a dictionary; null otherwise (a stream included).
  TdxPDFDictionary* GetDictionary(std::string_view key) const;
  // Null when absent; EInvalidCast for a value of another kind.
  TdxPDFStream* GetStream(std::string_view key) const;
  bool GetBoolean(std::string_view key, bool defaultValue = false) const;
  // A real is rounded half to even; the default when absent or not a number.
  int64_t GetInteger(std::string_view key, int64_t defaultValue = dxPDFUndefinedNumber) const;
  // Under the key, else under the alternative key; the undefined number when neither holds one.
  int64_t GetInteger(std::string_view key, std::string_view alternativeKey) const;
  // A string's (or name's) bytes; for an array that starts with a string, its
  // strings joined by CR LF; empty otherwise.
  TBytes GetBytes(std::string_view key) const;
  // GetBytes decoded: UTF-16BE after FE FF, else Windows-1252.
  std::string GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  // GetBytes as a PDF text string: UTF-16BE after FE FF, else PDFDocEncoding.
  std::string GetTextString(std::string_view key) const;
  std::string GetTextString(std::string_view key, std::string_view defaultValue) const;
  TdxPDFRenderingIntent GetRenderingIntent(std::string_view key) const;
  TdxPDFSignatureFlags GetSignatureFlags(std::string_view key) const;
  // [left bottom right top] with Top and Bottom ordered; the null TdxRectF for
  // fewer than four elements or no array; EInvalidCast for another kind.
  TdxRectF GetRectangle(std::string_view key) const;
  TdxRectF GetRectangle(std::string_view key, const TdxRectF& defaultValue) const;
  // Exactly four elements, both pairs ordered; the null rectangle otherwise;
  // EInvalidCast for a value that is no array.
  TdxPDFRectangle GetRectangleEx(std::string_view key) const;
  // The first six numbers; the identity without an array of six.
  TdxPDFTransformationMatrix GetMatrix(std::string_view key) const;
  // Numbers by value, anything else as the undefined number; empty without an array.
  std::vector<double> GetDoubleArray(std::string_view key) const;
  std::vector<double> CreateNumericList(std::string_view key) const;
  // The null date when absent or unreadable.
  TdxPDFDateTime GetDate(std::string_view key) const;
  // A stream value, or the stream a dictionary value belongs to.
  bool TryGetStream(std::string_view key, TdxPDFStream*& stream) const;
  bool TryGetTextString(std::string_view key, std::string& text) const;

  // These go through TryGetArray.
  // x, y pairs; empty for an odd count.
  std::vector<TdxPointF> GetPoints(std::string_view key) const;
  // "QuadPoints" in eights; empty unless the count is a multiple of 8.
  std::vector<TdxPDFQuadrilateral> GetQuadrilateralArray() const;
  // "LE": true for an array of two; a single name sets only the end style.
  bool TryGetLineEndingStyle(TdxPDFAnnotationLineEndingStyle& start,
                             TdxPDFAnnotationLineEndingStyle& end) const;
  // The /RD paddings, none negative and none together wider or higher than the bounds.
  TdxPDFRectangle GetPadding(const TdxPDFRectangle& bounds) const;

  // These read the stored object: an indirect reference is not followed.
  double GetDouble(std::string_view key, double defaultValue = dxPDFUndefinedNumber) const;
  // GetDouble rounded half to even when it fits 16 bits, else the default.
  int32_t GetSmallInt(std::string_view key, int32_t defaultValue) const;
  bool TryGetBoolean(std::string_view key, bool& value) const;
  bool TryGetDictionary(std::string_view key, TdxPDFDictionary*& dictionary) const;
  // The string's (or name's) value: its bytes.
  bool TryGetString(std::string_view key, std::string& text) const;

  // Typed adders: each stores a new object (replacing the key's value) unless
  // the value is a default or undefined one, as each states.
  template <class T>
  requires std::derived_from<T, TdxPDFBase>
  void Add(std::string_view key, T* object) {
    // Raw objects would otherwise be taken for the Boolean overload.
    Add(key, RefPtr<TdxPDFBase>(object));
  }
  // Skipped when undefined.
  void Add(std::string_view key, int32_t value);
  void Add(std::string_view key, int64_t value);
  void Add(std::string_view key, int32_t value, int32_t defaultValue);
  void Add(std::string_view key, bool value);
  void Add(std::string_view key, bool value, bool defaultValue);
  // A TdxPDFNumericObject; skipped within 1.0 of the undefined number.
  void Add(std::string_view key, double value);
  // Skipped when equal to the default within 1e-12 relative (at least 1e-12).
  void Add(std::string_view key, double value, double defaultValue);
  // Program text, encoded as a text string; skipped when empty.
  void Add(std::string_view key, std::string_view text);
  void Add(std::string_view key, const char* text) {
    if (text) Add(key, std::string_view(text));
  }
  // Stores a TdxPDFNull, like a null object.
  void Add(std::string_view key, std::nullptr_t) { Add(key, RefPtr<TdxPDFBase>()); }
  void Add(std::string_view key, const std::string& text) { Add(key, std::string_view(text)); }
  // The text, or the default when the text is empty; skipped when both are.
  void Add(std::string_view key, std::string_view text, std::string_view defaultValue);
  void Add(std::string_view key, const char* text, const char* defaultValue) {
    Add(key, std::string_view(text), std::string_view(defaultValue));
  }
  // A string of exactly these bytes; skipped when empty.
  void Add(std::string_view key, const TBytes& bytes);
  // A TdxPDFBytes; skipped when empty.
  void AddBytes(std::string_view key, const TBytes& bytes);
  void AddName(std::string_view key, std::string_view name, bool skipIfEmpty = true);
  void AddName(std::string_view key, TdxPDFRenderingIntent intent);
  void AddReference(std::string_view key, int32_t number, int32_t generation);
  void Add(std::string_view key, const std::vector<double>& values, bool skipIfEmpty);
  void Add(std::string_view key, const std::vector<int>& values);
  // Program texts.
  void Add(std::string_view key, const std::vector<std::string>& texts);
  void Add(std::string_view key, TdxPointF point);
  void Add(std::string_view key, const std::vector<TdxPointF>& points);
  void Add(std::string_view key, const std::vector<TdxDoubleRange>& ranges);
  // Two names; skipped when both are lesNone.
  void Add(std::string_view key, TdxPDFAnnotationLineEndingStyle start,
           TdxPDFAnnotationLineEndingStyle end);
  void Add(std::string_view key, TdxPDFSignatureFlags flags);
  // [Left Bottom Right Top]; check orders Bottom and Top.
  void Add(std::string_view key, const TdxRectF& rect, bool skipIfNull, bool check);
  void Add(std::string_view key, const TdxRectF& rect, const TdxRectF& defaultValue);
  void Add(std::string_view key, const TdxPDFRectangle& rect, bool skipIfNull);
  void Add(std::string_view key, const TdxPDFTransformationMatrix& matrix, bool skipNullOrIdentity);
  // Under "QuadPoints"; skipped when empty.
  void AddQuadrilateralArray(const std::vector<TdxPDFQuadrilateral>& quadrilaterals);
  // The PDF date text; skipped for the null date.
  void AddDate(std::string_view key, const TdxPDFDateTime& date);

 private:
  // Declared first: they fill the base's tail padding, so that no dictionary
  // grows for them.
  mutable TdxPDFSpinLock FEntriesLock;
  // Under FEntriesLock: a value was handed out (a replaced one is kept from then on).
  mutable bool FLent = false;
  // Under FEntriesLock: values are kept for this dictionary (see the .cpp).
  bool FKeepsValues = false;

 protected:
  void WriteEntries(TdxPDFWriter& writer) const;
  void WriteStreamData(TdxPDFWriter& writer, TByteSpan data) const;

  IdxPDFEncryptionInfo* FEncryptionInfo = nullptr;
  TdxPDFStream* FStreamRef = nullptr;

 private:
  // Under FEntriesLock.
  int Find(std::string_view key) const;
  TdxPDFBase* Lend(std::string_view key) const;
  // Under FEntriesLock, for a value about to be replaced or removed: whether
  // it must be kept (a lookup may hold it); marks the dictionary as keeping.
  bool MustKeep();
  void RebuildIndex();
  void IndexEntry(int entry);

  std::vector<TEntry> FEntries;
  // Once a dictionary grows past a few entries: an open-addressing table of
  // entry positions (-1 for a free slot), a power of two at most half full.
  // It holds positions, not keys, so growing the entries does not stale it.
  std::vector<int32_t> FSlots;
};

using TdxPDFDictionaryPtr = RefPtr<TdxPDFDictionary>;
