/*
 * Offers an ordered list of PDF objects that can be filled from plain C++ values, read by index
 * and written as PDF syntax. Builders use the Add overloads, which create the element objects;
 * readers use the TryGet methods when an element's kind is uncertain. The raw pointers handed out
 * stay owned by the array.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFDictionary;
class TdxPDFString;

// The PDF array: holds a reference on each element; elements are never null pointers.
class TdxPDFArray : public TdxPDFBase {
 public:
  TdxPDFArray() = default;
  // Explicit, like its neighbours, so that a vector passed by mistake does not silently become an
  // array object.
  explicit TdxPDFArray(const std::vector<int>& values);
  explicit TdxPDFArray(const std::vector<float>& values);
  explicit TdxPDFArray(const std::vector<double>& values);
  explicit TdxPDFArray(const std::vector<std::string>& texts);
  explicit TdxPDFArray(TdxPointF point);

  TdxPDFBaseType ObjectType() const override { return otArray; }
  void Write(TdxPDFWriter& writer) const override;

  void Add(RefPtr<TdxPDFBase> object);
  // Without this overload Add(5) would be ambiguous, as int converts equally well to int64_t,
  // double, float and bool.
  void Add(int value) { Add(static_cast<int64_t>(value)); }
  void Add(int64_t value);
  void Add(double value);
  void Add(float value) { Add(static_cast<double>(value)); }
  // Program text, encoded as a text string.
  void Add(std::string_view text);
  // Without this overload a string literal would pick Add(bool), because the built-in
  // pointer-to-bool conversion beats the one to string_view.
  void Add(const char* text) { Add(std::string_view(text)); }
  void Add(bool value);
  void Add(TdxPointF point);
  void Add(TdxDoubleRange range);
  void Add(const std::vector<int>& values);
  void Add(const std::vector<float>& values);
  void Add(const std::vector<double>& values);
  void Add(const std::vector<std::string>& texts);
  void AddName(std::string_view name);
  void AddBytes(const TBytes& data);
  void AddNull();
  void AddReference(int32_t number, int32_t generation);
  void Insert(int index, RefPtr<TdxPDFBase> object);
  void Delete(int index);

  int Count() const { return static_cast<int>(FElementList.size()); }
  bool IsEmpty() const { return FElementList.empty(); }
  // std::out_of_range outside 0 .. Count-1.
  TdxPDFBase* GetElement(int index) const;
  void SetElement(int index, RefPtr<TdxPDFBase> object);
  TdxPDFBase* operator[](int index) const { return GetElement(index); }
  void Clear() { FElementList.clear(); }
  // The live list, not a copy: adding or removing elements invalidates iterators into it.
  const std::vector<RefPtr<TdxPDFBase>>& ElementList() const { return FElementList; }

  bool TryGetArray(int index, TdxPDFArray*& array) const;
  bool TryGetDictionary(int index, TdxPDFDictionary*& dictionary) const;
  bool TryGetString(int index, TdxPDFString*& string) const;
  bool TryGetSingle(int index, float& value) const;
  // Returns 0 for a missing or non-numeric element; use TryGetSingle to tell that from a stored 0.
  float GetSingle(int index) const;
  bool IsString() const;
  // The string elements' texts joined by CR LF.
  std::string AsString() const;

 private:
  std::vector<RefPtr<TdxPDFBase>> FElementList;
};

using TdxPDFArrayPtr = RefPtr<TdxPDFArray>;
