#pragma once

#include <functional>
#include <string>
#include <vector>

class TdxPDFDictionary;
class TdxPDFDocumentRepository;
class TdxPDFBase;

// A field's value (/V) and default value (/DV): each a list of lines, one per
// selected item of a multi-select list. The kinds add their limits (MaxLen)
// and options.
class TdxPDFInteractiveFormCustomFieldEditValue {
 public:
  // Asked before a change with the new and the current text; false refuses it.
  using TChangingEvent =
      std::function<bool(const std::string& newText, const std::string& oldText)>;
  using TChangedEvent = std::function<void()>;

  virtual ~TdxPDFInteractiveFormCustomFieldEditValue() = default;

  virtual std::string GetDefaultValueKey() const { return "DV"; }
  virtual std::string GetValueKey() const { return "V"; }
  // What a set stores of a trimmed text: unchanged here.
  virtual std::string NormalizeValue(const std::string& text) const { return text; }
  virtual void AddValue(const std::string& value) { FValue.push_back(value); }
  virtual void DeleteValue(int index);
  virtual void ClearValues() { FValue.clear(); }
  virtual void SortValues() {}
  virtual void SetMultiSelect(bool value) { FMultiSelect = value; }
  // Sets the text with read-only ignored (reading, import, reset).
  virtual void SetExportValue(const std::string& text);
  // The value read from the field's dictionary, else from the nearest ancestor
  // that has one (the value is inherited).
  virtual void Read(TdxPDFDocumentRepository* repository,
                    const std::vector<TdxPDFDictionary*>& chain);
  // Stores V and DV into the field's own dictionary (an empty list removes the key).
  virtual void Write(TdxPDFDictionary& dictionary) const;

  // The lines joined by CR LF, leading and trailing control characters and spaces removed.
  std::string Text() const;
  std::string DefaultText() const;
  void SetDefaultText(const std::string& text);
  // Trims and normalises the text; nothing when it equals Text, when the value
  // may not change, or when OnChanging refuses.
  void SetValue(const std::string& text);
  void Clear();
  bool CanChange() const { return !FReadOnly || FIgnoreReadOnly; }
  void ApplySorting() {
    if (FSorted) SortValues();
  }
  const std::vector<std::string>& ValueList() const { return FValue; }
  const std::vector<std::string>& DefaultValueList() const { return FDefaultValue; }
  bool MultiSelect() const { return FMultiSelect; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  // The flags as read, without events.
  void InitializeFlags(bool multiSelect, bool readOnly, bool sorted) {
    FMultiSelect = multiSelect;
    FReadOnly = readOnly;
    FSorted = sorted;
  }

  // Leading and trailing characters up to the space removed.
  static std::string PrepareValue(const std::string& text);
  static std::vector<std::string> SplitLines(const std::string& text);
  static std::string JoinLines(const std::vector<std::string>& lines);

  TChangingEvent OnChanging;
  TChangedEvent OnChanged;

 protected:
  void DoChanged() {
    if (OnChanged) OnChanged();
  }
  // The texts a value entry holds: a string or name gives one, an array one per string.
  static std::vector<std::string> ReadList(TdxPDFDocumentRepository* repository, TdxPDFBase* value);
  // Writes a list: nothing for none, a text string for one value of a
  // single-select field, else an array of text strings.
  virtual void WriteList(TdxPDFDictionary& dictionary, const std::string& key,
                         const std::vector<std::string>& list) const;

  std::vector<std::string> FValue;
  std::vector<std::string> FDefaultValue;
  bool FMultiSelect = false;
  bool FReadOnly = false;
  bool FSorted = false;
  bool FIgnoreReadOnly = false;
  // DV is written only when the file had one or it was set.
  bool FHasDefault = false;
};
