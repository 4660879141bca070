#pragma once

#include <QColor>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/content/recognized_content.h"
#include "viewer/viewer_painter.h"

class TdxPDFCustomViewer;
class TdxPDFPageList;

// Points and rectangles of selections are in the space of a page's
// recognised content: user space less the crop box's lower-left corner.

// The one selection a viewer shows, or a search highlight. Immutable once made.
class TdxPDFCustomSelection {
 public:
  TdxPDFCustomSelection(QColor backColor, QColor frameColor)
      : FBackColor(backColor), FFrameColor(frameColor) {}
  virtual ~TdxPDFCustomSelection() = default;
  virtual bool Contains(const TdxPDFPagePoint& point) const {
    (void)point;
    return false;
  }
  virtual int HitCode() const { return 0; }
  virtual bool IsEqual(const TdxPDFCustomSelection* selection) const {
    return selection && selection->HitCode() == HitCode();
  }
  QColor BackColor() const { return FBackColor; }
  QColor FrameColor() const { return FFrameColor; }

 private:
  QColor FBackColor;
  QColor FFrameColor;
};

// An image, whole or the part inside a clip rectangle.
class TdxPDFImageSelection : public TdxPDFCustomSelection {
 public:
  static constexpr int Code = 2;
  // id: the image's place in its page's recognised images.
  TdxPDFImageSelection(TdxPDFCustomViewer* viewer, const TdxRectF& clipRect,
                       const TdxPDFPageRect& imageBounds, int id, QColor frameColor,
                       QColor backColor);
  int HitCode() const override { return Code; }
  bool Contains(const TdxPDFPagePoint& point) const override;
  bool IsEqual(const TdxPDFCustomSelection* selection) const override;
  int PageIndex() const { return FImageBounds.FPageIndex; }
  const TdxPDFPageRect& ImageBounds() const { return FImageBounds; }
  // The image rectangle, clipped when a clip rectangle is set; normalised.
  TdxRectF Bounds() const;
  // The page's image this selection was made on; null when the page no
  // longer holds that image at that place.
  RefPtr<TdxPDFImage> Image() const;
  // The selected part at the image's own resolution (pixels per page unit
  // of the image), as the page shows it unturned; null when the image is
  // gone or the part is empty or larger than the limits allow.
  QImage CreateBitmap() const;

 private:
  TdxPDFCustomViewer* FViewer;
  TdxRectF FClipRect;
  int FID;
  TdxPDFPageRect FImageBounds;
};

// Text ranges of pages; their rectangles are made per page on first use.
class TdxPDFTextHighlight : public TdxPDFCustomSelection {
 public:
  static constexpr int Code = 8192;
  TdxPDFTextHighlight(QColor backColor, TdxPDFPageTextRanges ranges, TdxPDFPageList* pages,
                      QColor frameColor);
  int HitCode() const override { return Code; }
  bool Contains(const TdxPDFPagePoint& point) const override;
  const TdxPDFPageTextRanges& Ranges() const { return FRanges; }
  // Null when no range lies on the page or the page has no text.
  const std::vector<TdxRectF>* GetPageRects(int pageIndex) const;
  bool RemoveRange(const TdxPDFPageTextRange& range);

 protected:
  TdxPDFPageList* FPages;
  TdxPDFPageTextRanges FRanges;

 private:
  mutable std::map<int, std::optional<std::vector<TdxRectF>>> FRects;
};

class TdxPDFTextSelection : public TdxPDFTextHighlight {
 public:
  static constexpr int Code = 16384;
  using TdxPDFTextHighlight::TdxPDFTextHighlight;
  int HitCode() const override { return Code; }
  bool IsEqual(const TdxPDFCustomSelection* selection) const override;
  // The ranges' text in reading order, made once; no line ends in a blank
  // (the blank that follows a word is no part of a copied line).
  const std::u16string& Text() const;
  bool HasText() const { return FText.has_value(); }
  // What Text() gives for the ranges, read from the pages given (the page
  // of each range; null: the range is skipped), from a page's cached
  // content where it is made, else from its text recognised for this alone.
  // Neither the page list nor the content cache is touched, so a worker
  // thread may run it. Nothing once canceled answers true (asked per range).
  static std::optional<std::u16string> GatherText(const TdxPDFPageTextRanges& ranges,
                                                  const std::vector<RefPtr<TdxPDFPage>>& pages,
                                                  const std::function<bool()>& canceled);

 private:
  mutable std::optional<std::u16string> FText;
};

// The rectangles of one page's text ranges (see GetPageRects).
std::vector<TdxRectF> TextRangeRects(const TdxPDFTextLineList& lines,
                                     const TdxPDFPageTextRange& range);
