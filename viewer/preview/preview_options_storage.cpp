// The preview's options stored under a section of a settings file. Stored
// values come from outside: enumerations are clamped to their ranges and sets
// lose the bits of no member.
#include <QSettings>
#include <algorithm>

#include "viewer/preview/custom_preview.h"

namespace {

// A missing key yields the current value as the default, and text that is no integer yields it
// through ok, so a damaged entry changes nothing.
int ReadInteger(QSettings& settings, const QString& key, int current) {
  bool ok = false;
  int value = settings.value(key, current).toInt(&ok);
  return ok ? value : current;
}

// Clamping before the cast needs members numbered from 0 without holes: a stored 9 for the units
// becomes pmuPicas, and -3 becomes pmuDefault.
template <class TEnum>
TEnum ReadEnum(QSettings& settings, const QString& key, TEnum current, TEnum last) {
  return static_cast<TEnum>(std::clamp(ReadInteger(settings, key, current), 0, int(last)));
}

template <class TSet>
TSet ReadSet(QSettings& settings, const QString& key, TSet current) {
  return TSet::FromMask(static_cast<uint32_t>(ReadInteger(settings, key, int(current.Mask()))));
}

}  // namespace

void TdxCustomPreview::LoadFromIniFile(QSettings& settings, const QString& section) {
  // The group must be closed again at the end, or the caller's later keys would land under this
  // section.
  settings.beginGroup(section);
  FOptionsHint = ReadSet(settings, "OptionHint", FOptionsHint);
  SetOptionsView(ReadSet(settings, "OptionView", FOptionsView));
  FOptionsZoom = ReadSet(settings, "OptionZoom", FOptionsZoom);
  SetZoomStep(ReadInteger(settings, "ZoomStep", FZoomStep));
  FMeasurementUnits = ReadEnum(settings, "MeasurementUnits", FMeasurementUnits, pmuPicas);
  FPageSize->SetOrientation(
      ReadEnum(settings, "Orientation", FPageSize->Orientation(), ppoLandscape));
  if (IsStoreZoom()) {
    SetZoomFactor(ReadInteger(settings, "ZoomFactor", ZoomFactor()));
    SetZoomMode(ReadEnum(settings, "ZoomMode", FZoomMode, pzmPages));
    // Tested after the setter has run, so the page counts are read for the mode now in force
    // rather than the one before loading.
    if (FZoomMode == pzmPages)
      SetPageXYCount(ReadInteger(settings, "PageXCount", FPageXCount),
                     ReadInteger(settings, "PageYCount", FPageYCount));
  }
  settings.endGroup();
}

// Writes the keys that LoadFromIniFile reads, so a renamed key must change in both. Enumerations
// are stored as numbers, which ties their member order to existing files.
void TdxCustomPreview::SaveToIniFile(QSettings& settings, const QString& section) const {
  settings.beginGroup(section);
  settings.setValue("MeasurementUnits", int(FMeasurementUnits));
  settings.setValue("OptionHint", FOptionsHint.Mask());
  settings.setValue("OptionView", FOptionsView.Mask());
  settings.setValue("OptionZoom", FOptionsZoom.Mask());
  settings.setValue("Orientation", int(FPageSize->Orientation()));
  settings.setValue("ZoomStep", FZoomStep);
  // Without stored zoom, zoom entries already in the section are left as they are, and loading
  // ignores them under the same condition.
  if (IsStoreZoom()) {
    settings.setValue("ZoomFactor", ZoomFactor());
    settings.setValue("ZoomMode", int(FZoomMode));
    if (FZoomMode == pzmPages) {
      settings.setValue("PageXCount", FPageXCount);
      settings.setValue("PageYCount", FPageYCount);
    }
  }
  settings.endGroup();
}
