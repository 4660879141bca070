#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/referenced_object.h"

class TdxPDFArray;
class TdxPDFNumericObject;
class TdxPDFPostScriptContainerTracker;

// A string read in parentheses by the PostScript reader.
class TdxPDFPostScriptString : public TdxPDFString {
 public:
  using TdxPDFString::TdxPDFString;
};

// An executable name as read; inside a [ ] array it stays a name.
class TdxPDFPostScriptOperatorName : public TdxPDFPostScriptString {
 public:
  using TdxPDFPostScriptString::TdxPDFPostScriptString;
};

// What `mark` pushes; not a PDF object.
class TdxPDFPostScriptMark : public TdxPDFReferencedObject {};

// A key and the object stored under it.
class TdxPDFPostScriptDictionaryEntry : public TdxPDFReferencedObject {
 public:
  TdxPDFPostScriptDictionaryEntry(std::string key, TdxPDFReferencedObject* value)
      : FKey(std::move(key)), FValue(value) {}
  const std::string& Key() const { return FKey; }
  TdxPDFReferencedObject* Value() const { return FValue.get(); }
  void SetValue(TdxPDFReferencedObject* value) { FValue = value; }

 private:
  std::string FKey;
  RefPtr<TdxPDFReferencedObject> FValue;
};

// A PostScript dictionary: entries in the order they were added. A key may
// occur more than once; look-ups find the first entry with that key, so Add
// never replaces a value.
class TdxPDFPostScriptDictionary : public TdxPDFReferencedObject {
 public:
  explicit TdxPDFPostScriptDictionary(int capacity = 0);

  void Add(std::string_view key, TdxPDFReferencedObject* value);
  void Add(std::string_view key, std::string_view text);
  void Add(std::string_view key, bool value);
  void Add(std::string_view key, double value);
  void Add(std::string_view key, int64_t value);
  void Add(std::string_view key, int value) { Add(key, static_cast<int64_t>(value)); }
  // Only a string or name key is stored, under its bytes.
  void Add(TdxPDFReferencedObject* key, TdxPDFReferencedObject* value);

  bool TryGetValue(std::string_view key, TdxPDFReferencedObject*& value) const;
  bool ContainsKey(std::string_view key) const;
  // A string's bytes as the key; false for anything else.
  bool Contains(const TdxPDFReferencedObject* key) const;
  TdxPDFPostScriptDictionaryEntry* GetItem(int index) const { return FItems[index].get(); }
  int Count() const { return static_cast<int>(FItems.size()); }

  bool GetBoolean(std::string_view key) const;
  double GetDouble(std::string_view key, double defaultValue = 0) const;
  int64_t GetInteger(std::string_view key, int64_t defaultValue = 0) const;
  // Null when absent.
  TdxPDFReferencedObject* GetObject(std::string_view key) const;
  // The bytes of a string or name; empty otherwise.
  std::string GetString(std::string_view key) const;
  // The value when it is a dictionary, else null.
  TdxPDFPostScriptDictionary* GetDictionary(std::string_view key) const;
  // The value when it is an array, else null.
  TdxPDFArray* GetArray(std::string_view key) const;
  // The numbers of an array of at least six (a, b, c, d, e, f); the identity otherwise.
  std::vector<double> GetMatrix(std::string_view key) const;
  void Remove(std::string_view key);
  void Clear() { FItems.clear(); }

 private:
  std::vector<RefPtr<TdxPDFPostScriptDictionaryEntry>> FItems;
};

// The font program that `definefont` stores in FontDirectory: the font
// dictionary the program built. The font-program reader may give the
// interpreter its own subclass.
class TdxPDFPostScriptFontProgram : public TdxPDFReferencedObject {
 public:
  explicit TdxPDFPostScriptFontProgram(TdxPDFPostScriptDictionary* dictionary)
      : FDictionary(dictionary) {}
  TdxPDFPostScriptDictionary* FontDictionary() const { return FDictionary.get(); }
  // What `get` pushes whatever the key.
  virtual TdxPDFPostScriptDictionary* CharStrings() const;

 private:
  RefPtr<TdxPDFPostScriptDictionary> FDictionary;
};

// The operand and dictionary stacks: entries bottom first; an entry may be empty.
class TdxPDFPostScriptStack {
 public:
  // Aborts past the named depth limit.
  void Push(TdxPDFReferencedObject* object);
  void Push(RefPtr<TdxPDFReferencedObject> object);
  // The top entry; null when empty.
  RefPtr<TdxPDFReferencedObject> Pop();
  TdxPDFReferencedObject* Peek() const { return FList.empty() ? nullptr : FList.back().get(); }
  // 0 is the top; null outside the stack.
  TdxPDFReferencedObject* PeekAtIndex(int64_t index) const;
  // The numeric value of the popped entry (the undefined value for a
  // non-number); aborts for an entry that is no PDF object (a dictionary, a mark).
  double PopAsDouble();
  void Exchange();
  // Rotates the top count entries by shift places towards the top (a negative
  // shift towards the bottom); 0 < count <= Count().
  void Roll(int64_t count, int64_t shift);
  void Clear() { FList.clear(); }
  int Count() const { return static_cast<int>(FList.size()); }
  // Records the containers pushed (see TdxPDFPostScriptContainerTracker).
  void SetTracker(TdxPDFPostScriptContainerTracker* tracker) { FTracker = tracker; }

 private:
  std::vector<RefPtr<TdxPDFReferencedObject>> FList;
  TdxPDFPostScriptContainerTracker* FTracker = nullptr;
};

// The numeric value of a stack entry: a real's or integer's value, the
// undefined value for anything else.
double PostScriptNumericValue(const TdxPDFReferencedObject* object);
// The entry as a number; null for anything else.
const TdxPDFNumericObject* PostScriptAsNumber(const TdxPDFReferencedObject* object);
// Whether a (non-null) entry is known at a glance to be a real, an integer
// or a boolean (false may still be one; never a container, operator or mark).
bool PostScriptIsPlainValue(const TdxPDFReferencedObject* object);
bool PostScriptIsNumber(const TdxPDFReferencedObject* object);
bool PostScriptIsInteger(const TdxPDFReferencedObject* object);
// The entry as a PDF object; aborts the run for a dictionary, mark, file or
// font program (an invalid cast); null stays null.
class TdxPDFBase;
TdxPDFBase* PostScriptRequirePDFObject(TdxPDFReferencedObject* object);
