#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/document/model/interactive_form_field_edit_value.h"
#include "pdf/document/model/interactive_form_field_text_state.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFDictionary;
class TdxPDFInteractiveForm;
class TdxPDFPage;
class TdxPDFWidgetAnnotation;

// A field of the interactive form: a node of the field tree read from its
// dictionary, with what it inherits from the nodes above (type, flags,
// value, default appearance, quadding, MaxLen, options). A terminal field
// has a widget on a page. The field's dictionary stays the file's: a change
// of the value or of a flag is written into it at once, so that a save
// writes it and the model can be read anew from the dictionaries at any time.
class TdxPDFInteractiveFormField : public TdxPDFObject {
 public:
  static constexpr uint32_t FlagReadOnly = 0x1;
  static constexpr uint32_t FlagRequired = 0x2;
  static constexpr uint32_t FlagNoExport = 0x4;
  static constexpr uint32_t FlagMultiline = 0x1000;
  static constexpr uint32_t FlagPassword = 0x2000;
  static constexpr uint32_t FlagNoToggleToOff = 0x4000;
  static constexpr uint32_t FlagRadio = 0x8000;
  static constexpr uint32_t FlagPushButton = 0x10000;
  static constexpr uint32_t FlagCombo = 0x20000;
  static constexpr uint32_t FlagEdit = 0x40000;
  static constexpr uint32_t FlagSort = 0x80000;
  static constexpr uint32_t FlagFileSelect = 0x100000;
  static constexpr uint32_t FlagMultiSelect = 0x200000;
  static constexpr uint32_t FlagDoNotSpellCheck = 0x400000;
  static constexpr uint32_t FlagDoNotScroll = 0x800000;
  static constexpr uint32_t FlagComb = 0x1000000;
  static constexpr uint32_t FlagRadiosInUnison = 0x2000000;
  static constexpr uint32_t FlagRichText = 0x2000000;
  static constexpr uint32_t FlagCommitOnSelChange = 0x4000000;

  using TFieldEvent = std::function<void(TdxPDFInteractiveFormField* sender)>;
  // The field, the current text and the new one; false refuses the change.
  using TFieldChangingEvent = std::function<bool(
      TdxPDFInteractiveFormField* sender, const std::string& oldText, const std::string& newText)>;

  explicit TdxPDFInteractiveFormField(TdxPDFObject* parent);
  ~TdxPDFInteractiveFormField() override;
  using TdxPDFObject::Write;

  // The kind's /FT ("Tx", "Ch", "Btn", "Sig"); empty for a plain node.
  virtual std::string FieldTypeName() const { return {}; }
  virtual TdxPDFInteractiveFormFieldType FieldType() const { return ftNode; }
  virtual bool IsChoice() const { return false; }
  // Whether a widget whose appearance lacks the asked state falls back to the stateless one.
  virtual bool UseDefaultAppearance() const { return true; }

  // Stores the form and the parent field (both not owned).
  virtual void AttachToForm(TdxPDFInteractiveForm* form, TdxPDFInteractiveFormField* parent);
  // Reads the field's own entries and its value; the kids and the widget are the form's.
  virtual void ReadField(TdxPDFDictionary* dictionary);
  // Called by the form once the field's kids and widget are read.
  virtual void FinishRead() {}

  TdxPDFInteractiveForm* Form() const { return FForm; }
  TdxPDFInteractiveFormField* ParentField() const { return FParentField; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  const std::vector<RefPtr<TdxPDFInteractiveFormField>>& Kids() const { return FKids; }
  void AddKid(RefPtr<TdxPDFInteractiveFormField> kid);
  bool RemoveKid(TdxPDFInteractiveFormField* kid);
  // The widget of a terminal field (its own dictionary, or given by the form);
  // null for a node and for a widget on no page.
  TdxPDFWidgetAnnotation* Widget() const { return FWidget.get(); }
  TdxPDFPage* WidgetPage() const { return FWidgetPage; }
  void SetWidget(RefPtr<TdxPDFWidgetAnnotation> widget, TdxPDFPage* page);
  // The widget's model read again from its dictionary (after /AS or /AP changed).
  void RefreshWidget();
  // Sets (or, for null, removes) an entry of the widget's dictionary and reads the widget again.
  void SetWidgetEntry(const char* key, RefPtr<TdxPDFBase> value);
  // This field and its descendants' widgets, each once.
  std::vector<TdxPDFWidgetAnnotation*> CollectWidgets();

  const std::string& Name() const { return FName; }
  std::string FullName() const;
  const std::string& AlternateName() const;
  const std::string& MappingName() const { return FMappingName; }
  TdxPDFTextJustify TextJustify() const { return FTextJustify; }

  // The own Ff when the dictionary has one, else the nearest ancestor's, else 0.
  uint32_t GetFlags() const;
  // Sets or clears the bits in the field's own flags (written as its Ff).
  void SetFlag(uint32_t mask, bool value);
  bool HasFlag(uint32_t mask) const { return (GetFlags() & mask) != 0; }
  bool ReadOnly() const { return HasFlag(FlagReadOnly); }
  void SetReadOnly(bool value);
  bool Required() const { return HasFlag(FlagRequired); }
  void SetRequired(bool value) { SetFlag(FlagRequired, value); }
  bool Exportable() const { return !HasFlag(FlagNoExport); }
  void SetExportable(bool value) { SetFlag(FlagNoExport, !value); }
  bool IsRadioButton() const { return HasFlag(FlagRadio); }
  bool IsPushButton() const { return HasFlag(FlagPushButton); }
  bool IsComboBox() const { return HasFlag(FlagCombo); }
  bool Sorted() const { return HasFlag(FlagSort); }
  bool IsComposite() const { return HasFlag(FlagComb); }

  // The DA of the field, else of its nearest ancestor with one, else the form's.
  std::string AppearanceText() const;
  const TdxPDFInteractiveFormFieldTextState& TextState();

  // The edit value of the value provider: the field itself, or its parent for
  // a field without a name (a kid widget of a named field).
  TdxPDFInteractiveFormCustomFieldEditValue* GetEditValue() const;
  TdxPDFInteractiveFormField* EditValueProvider() const { return FEditValueProvider; }
  std::string EditValueText() const { return GetEditValue()->Text(); }
  const std::vector<std::string>& ExportValueList() const { return GetEditValue()->ValueList(); }

  virtual void SetEditValue(const std::string& text);
  // The same with read-only ignored (import, reset).
  virtual void SetExportEditValue(const std::string& text);
  virtual void ResetEditValue();
  void ClearEditValue();

  // Rebuilds the widget appearances of the field and its kids.
  void AppearanceChanged(bool force);
  // Rebuilds this field's widget appearance; false when no builder did.
  virtual bool UpdateAppearance(bool force);
  bool HasAppearanceState(const std::string& name) const;
  int AppearanceCalculationCount() const { return FAppearanceCalculationCount; }

  // Applies the pending value and appearance changes unless notifications are locked.
  void ApplyEditValueChanges();
  void LockChangeNotifications() override;
  void UnlockChangeNotificationsAndNotify() override;

  TFieldChangingEvent OnEditValueChanging;
  TFieldEvent OnEditValueChanged;

 protected:
  void Initialize() override;
  virtual std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue> CreateEditValue() const;
  // The field's dictionary and its ancestors', nearest first.
  std::vector<TdxPDFDictionary*> DictionaryChain() const;
  // An entry of the field, else of the nearest ancestor that has it (resolved).
  TdxPDFBase* InheritedEntry(const char* key) const;
  // Writes the provider's value into the provider's dictionary.
  void WriteValue();
  TdxPDFInteractiveFormField* Provider() const { return FEditValueProvider; }

  std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue> FEditValue;

 private:
  void HookEditValue();
  bool EditValueChanging(const std::string& newText, const std::string& oldText);

  TdxPDFInteractiveForm* FForm = nullptr;
  TdxPDFInteractiveFormField* FParentField = nullptr;
  RefPtr<TdxPDFDictionary> FDictionary;
  std::string FName, FAlternateName, FMappingName;
  uint32_t FFlags = 0;
  bool FHasFlags = false;
  TdxPDFTextJustify FTextJustify = tjLeftJustified;
  std::string FAppearance;
  std::unique_ptr<TdxPDFInteractiveFormFieldTextState> FTextState;
  std::vector<RefPtr<TdxPDFInteractiveFormField>> FKids;
  RefPtr<TdxPDFWidgetAnnotation> FWidget;
  TdxPDFPage* FWidgetPage = nullptr;
  TdxPDFInteractiveFormField* FEditValueProvider = this;
  bool FEditValueChanged = false;
  bool FAppearanceChanged = false;
  int FAppearanceCalculationCount = 0;
};
