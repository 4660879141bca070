#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "pdf/document/model/interactive_form_field.h"

class TdxPDFCustomAnnotation;
class TdxPDFPage;
class TdxPDFPageData;
class TdxPDFWidgetAnnotation;
class TdxPDFXForm;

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

  // Draws a widget whose file gives no appearance (or whose form asks for
  // new ones): its field is read on its own from the widget's dictionary
  // and its parents, so any thread that draws the page may ask; nothing is
  // stored in the document. Null when the widget has no field the builders
  // draw, or without a builder.
  using TWidgetBuilder = std::function<RefPtr<TdxPDFXForm>(TdxPDFWidgetAnnotation& widget)>;
  void SetWidgetBuilder(TWidgetBuilder builder);
  RefPtr<TdxPDFXForm> BuildWidgetAppearance(TdxPDFWidgetAnnotation& widget) const;
  // The same form put into the document (its content, font and resources as
  // objects of the repository): the number of its stream, 0 for none.
  using TFormStorage = std::function<int32_t(TdxPDFWidgetAnnotation& widget, TdxPDFXForm& form)>;
  void SetFormStorage(TFormStorage storage);
  int32_t StoreWidgetAppearance(TdxPDFWidgetAnnotation& widget) const;
  // The widget's form has /NeedAppearances true: its values are to be drawn
  // by the reader, whatever appearances the file holds.
  static bool FormNeedsAppearances(TdxPDFWidgetAnnotation& widget);
  // Gives an annotation the appearance the page draws for it, kept on the
  // annotation (the drawing's own choice: built, the file's, or none).
  using TAppearanceEnsurer = std::function<void(TdxPDFCustomAnnotation& annotation)>;
  void SetAppearanceEnsurer(TAppearanceEnsurer ensurer);
  // Before a save: each widget of the page without a normal appearance, or
  // each widget when the form asks readers to build them, gets the
  // appearance the page draws, so that the save writes it from its model and
  // a reader that draws only the file's appearances shows the value. Other
  // widgets are not looked into, so a form whose file draws its widgets costs
  // one look at each dictionary.
  void EnsureWidgetAppearances(TdxPDFPage* page, TdxPDFPageData& data, bool formAsks) const;

 private:
  TdxPDFFieldAppearanceUpdaters() = default;
  mutable std::mutex FLock;
  std::map<TdxPDFInteractiveFormFieldType, TUpdater> FUpdaters;
  TWidgetBuilder FWidgetBuilder;
  TFormStorage FFormStorage;
  TAppearanceEnsurer FAppearanceEnsurer;
};
