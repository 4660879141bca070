#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "pdf/document/model/interactive_form_field.h"

class TdxPDFWidgetAnnotation;

// The seam through which a field's widget appearance follows its value: the
// field appearance builders register one updater per field kind. An updater
// redraws the widget's appearance for the field's current value and stores
// it in the widget's dictionary (/AP, and /AS for buttons), where the page
// and a save find it; it answers false when it built nothing. Without an
// updater for a kind the form asks viewers to build the appearances
// (/NeedAppearances) and the old appearance stays.
class TdxPDFFieldAppearanceUpdaters {
 public:
  using TUpdater = std::function<bool(TdxPDFInteractiveFormField& field,
                                      TdxPDFWidgetAnnotation& widget, bool force)>;

  static TdxPDFFieldAppearanceUpdaters& Instance();
  // The first registration of a kind stays.
  void Register(TdxPDFInteractiveFormFieldType type, TUpdater updater);
  void Unregister(TdxPDFInteractiveFormFieldType type);
  // False when no updater is registered for the field's kind or it built nothing.
  bool Update(TdxPDFInteractiveFormField& field, TdxPDFWidgetAnnotation& widget, bool force) const;
  bool HasUpdater(TdxPDFInteractiveFormFieldType type) const;

 private:
  TdxPDFFieldAppearanceUpdaters() = default;
  mutable std::mutex FLock;
  std::map<TdxPDFInteractiveFormFieldType, TUpdater> FUpdaters;
};
