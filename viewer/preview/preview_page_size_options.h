#pragma once

#include <QMargins>
#include <QSize>
#include <functional>

#include "viewer/preview/preview_types.h"

class TdxCustomPreview;

// A page's size, margins, header, footer and orientation in tenths of a
// millimetre. Unassigned options read their master's values (a page's
// options inherit the preview's); any change makes them assigned.
class TdxPreviewPageSizeOptions {
 public:
  explicit TdxPreviewPageSizeOptions(TdxCustomPreview* preview);
  TdxPreviewPageSizeOptions(TdxCustomPreview* preview, TdxPreviewPageSizeOptions* master);
  TdxPreviewPageSizeOptions(TdxCustomPreview* preview, QSize defaultSize);
  virtual ~TdxPreviewPageSizeOptions() = default;

  bool Assigned() const { return FAssigned; }
  void SetAssigned(bool value);
  QSize Size() const;
  void SetSize(QSize value);
  QMargins Margins() const;
  void SetMargins(const QMargins& value);
  QMargins MarginsMinValues() const;
  void SetMarginsMinValues(const QMargins& value);
  int Header() const;
  void SetHeader(int value);
  int Footer() const;
  void SetFooter(int value);
  TdxPreviewPaperOrientation Orientation() const;
  void SetOrientation(TdxPreviewPaperOrientation value);
  QSize MinUsefulSize() const;
  void SetMinUsefulSize(QSize value);

  // The size, width and height exchanged in landscape.
  QSize ActualSize() const;
  // The actual size in pixels at 96 DPI.
  virtual QSize ActualSizeInPixels() const;
  virtual bool AutoSwapMargins() const;
  void Assign(const TdxPreviewPageSizeOptions& source);

  std::function<void(TdxPreviewPageSizeOptions*)> OnChange;

 protected:
  virtual QSize GetDefaultMinUsefulSize() const { return QSize(500, 500); }
  void Changed();
  // Called by the constructors; virtual defaults are read here.
  void InitializeMinUsefulSize() { FMinUsefulSize = GetDefaultMinUsefulSize(); }
  const TdxPreviewPageSizeOptions* Source() const;

  TdxCustomPreview* FPreview;
  TdxPreviewPageSizeOptions* FMaster = nullptr;
  bool FAssigned = true;
  QSize FSize{2100, 2970};
  QMargins FMargins{63, 63, 63, 63};
  QMargins FMarginsMinValues;
  int FHeader = 0;
  int FFooter = 0;
  TdxPreviewPaperOrientation FOrientation = ppoPortrait;
  QSize FMinUsefulSize{500, 500};
};
