/*
 * Holds paper measurements that are either a page's own or inherited from a master. Getters read
 * through Source, while setters compare with the value in effect, take ownership through
 * SetAssigned, and only then write their own field. Changes are reported through OnChange, and one
 * setter call can report twice: once for becoming assigned and once for the new value.
 */
#include "viewer/preview/preview_page_size_options.h"

#include <algorithm>

#include "viewer/preview/custom_preview.h"

TdxPreviewPageSizeOptions::TdxPreviewPageSizeOptions(TdxCustomPreview* preview)
    : FPreview(preview) {}

// Options with a master start out inheriting; without one they own their values from the start.
TdxPreviewPageSizeOptions::TdxPreviewPageSizeOptions(TdxCustomPreview* preview,
                                                     TdxPreviewPageSizeOptions* master)
    : FPreview(preview), FMaster(master), FAssigned(master == nullptr) {}

TdxPreviewPageSizeOptions::TdxPreviewPageSizeOptions(TdxCustomPreview* preview, QSize defaultSize)
    : FPreview(preview), FSize(defaultSize) {}

// Walks up to the nearest options that are assigned or have no master, so a value set there shows
// at once in all that inherit from it.
const TdxPreviewPageSizeOptions* TdxPreviewPageSizeOptions::Source() const {
  const TdxPreviewPageSizeOptions* source = this;
  // Masters form a chain; a cycle cannot be built through the constructors.
  while (!source->FAssigned && source->FMaster) source = source->FMaster;
  return source;
}

QSize TdxPreviewPageSizeOptions::Size() const {
  return Source()->FSize;
}
QMargins TdxPreviewPageSizeOptions::Margins() const {
  return Source()->FMargins;
}
QMargins TdxPreviewPageSizeOptions::MarginsMinValues() const {
  return Source()->FMarginsMinValues;
}
int TdxPreviewPageSizeOptions::Header() const {
  return Source()->FHeader;
}
int TdxPreviewPageSizeOptions::Footer() const {
  return Source()->FFooter;
}
TdxPreviewPaperOrientation TdxPreviewPageSizeOptions::Orientation() const {
  return Source()->FOrientation;
}
QSize TdxPreviewPageSizeOptions::MinUsefulSize() const {
  return Source()->FMinUsefulSize;
}

void TdxPreviewPageSizeOptions::SetAssigned(bool value) {
  // Without a master there is nothing to fall back on, so such options cannot become unassigned.
  value = value || !FMaster;
  if (value == FAssigned) return;
  // Must run before FAssigned is set, because from then on the getters read these fields. The
  // master's getters are used, not its fields, as it may itself inherit.
  if (value && FMaster) {
    // Copy what is inherited, then own it.
    FSize = FMaster->Size();
    FMargins = FMaster->Margins();
    FOrientation = FMaster->Orientation();
    FMinUsefulSize = FMaster->MinUsefulSize();
  }
  FAssigned = value;
  Changed();
}

void TdxPreviewPageSizeOptions::SetSize(QSize value) {
  if (value == Size()) return;
  // Ownership comes first: the copy it makes would otherwise overwrite the new size. It also
  // brings in the minimum used below, so with 500 by 500 a request for 300 by 2970 becomes 500 by
  // 2970.
  SetAssigned(true);
  FSize = QSize(std::max(value.width(), FMinUsefulSize.width()),
                std::max(value.height(), FMinUsefulSize.height()));
  Changed();
}

void TdxPreviewPageSizeOptions::SetMargins(const QMargins& value) {
  if (value == Margins()) return;
  SetAssigned(true);
  FMargins = value;
  Changed();
}

void TdxPreviewPageSizeOptions::SetMarginsMinValues(const QMargins& value) {
  if (value == MarginsMinValues()) return;
  SetAssigned(true);
  FMarginsMinValues = value;
  Changed();
}

void TdxPreviewPageSizeOptions::SetHeader(int value) {
  if (value == Header()) return;
  SetAssigned(true);
  FHeader = std::max(0, value);
  Changed();
}

void TdxPreviewPageSizeOptions::SetFooter(int value) {
  if (value == Footer()) return;
  SetAssigned(true);
  FFooter = std::max(0, value);
  Changed();
}

void TdxPreviewPageSizeOptions::SetOrientation(TdxPreviewPaperOrientation value) {
  if (value == Orientation()) return;
  SetAssigned(true);
  FOrientation = value;
  if (AutoSwapMargins()) {
    // The old margins are copied because each side is taken from another. Left 10, top 20, right
    // 30, bottom 40 become 40, 10, 20, 30 in landscape, and turning back restores them.
    QMargins old = FMargins;
    if (FPreview) FPreview->BeginUpdate();
    // A quarter turn of the margins with the paper.
    FMargins = value == ppoLandscape ? QMargins(old.bottom(), old.left(), old.top(), old.right())
                                     : QMargins(old.top(), old.right(), old.bottom(), old.left());
    if (FPreview) FPreview->EndUpdate();
  }
  Changed();
}

// Limits the value to the paper left inside the margins, as oriented now: 2100 by 2970 with
// margins of 63 allows at most 1974 by 2844. No change is reported.
void TdxPreviewPageSizeOptions::SetMinUsefulSize(QSize value) {
  QSize actual = ActualSize();
  QMargins margins = Margins();
  int maxWidth = actual.width() - margins.left() - margins.right();
  int maxHeight = actual.height() - margins.top() - margins.bottom();
  // The upper bound wins when it is below 0.
  FMinUsefulSize = QSize(std::min(std::max(value.width(), 0), maxWidth),
                         std::min(std::max(value.height(), 0), maxHeight));
}

QSize TdxPreviewPageSizeOptions::ActualSize() const {
  QSize size = Size();
  return Orientation() == ppoLandscape ? size.transposed() : size;
}

QSize TdxPreviewPageSizeOptions::ActualSizeInPixels() const {
  QSize size = ActualSize();
  // Tenths of a millimetre at 96 pixels per inch, the fraction dropped.
  return QSize(static_cast<int>(int64_t(size.width()) * 96 / 254),
               static_cast<int>(int64_t(size.height()) * 96 / 254));
}

bool TdxPreviewPageSizeOptions::AutoSwapMargins() const {
  return FPreview && FPreview->OptionsBehavior().Contains(pobAutoSwapMargins);
}

// The order matters: SetMinUsefulSize limits its value by the size, margins and orientation set
// before it, and SetAssigned comes last because the other setters turn the flag on.
void TdxPreviewPageSizeOptions::Assign(const TdxPreviewPageSizeOptions& source) {
  SetSize(source.Size());
  SetMargins(source.Margins());
  SetOrientation(source.Orientation());
  SetMinUsefulSize(source.MinUsefulSize());
  SetAssigned(source.Assigned());
}

void TdxPreviewPageSizeOptions::Changed() {
  if (OnChange) OnChange(this);
}
