/*
 * Keeps what a viewer shows as selected or highlighted and turns it into rectangles, hit tests,
 * text and bitmaps. An image selection stores a page index, bounds and a place among the
 * recognised images, and looks the image up again when it is needed. Text ranges become line
 * rectangles through the page's recognised content, kept per page until a range is removed.
 * GatherText builds the same text as a selection does, but from pages handed to it and without a
 * selection object.
 */
#include "viewer/text_selection.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/imaging_limits.h"
#include "pdf/content/bidi_text.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gp_bitmap.h"
#include "viewer/image_renderer.h"
#include "viewer/pdf_viewer.h"
#include "viewer/render/page_bitmap.h"

namespace {

// Afterwards Top holds the smaller y and Bottom the larger, whichever way the rectangle ran, so
// later code can compare edges without knowing the axis direction.
TdxRectF Normalized(const TdxRectF& r) {
  return TdxRectF(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                  std::max(r.Top, r.Bottom));
}

bool Near(float a, float b) {
  return std::fabs(a - b) < 0.0001f;
}

bool Near(const TdxRectF& a, const TdxRectF& b) {
  return Near(a.Left, b.Left) && Near(a.Top, b.Top) && Near(a.Right, b.Right) &&
         Near(a.Bottom, b.Bottom);
}

// The blanks before every line end and at the end dropped.
std::u16string WithoutLineEndBlanks(const std::u16string& text) {
  // Blanks are held back until the next character shows whether they end a line. "a", two blanks,
  // CR LF, a blank, "b" and a blank give "a", CR LF, a blank and "b": the blank before "b" is
  // copied late, the others are skipped.
  std::u16string result;
  result.reserve(text.size());
  size_t blanks = 0;  // where the pending run of blanks starts in the text
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ' || c == u'\t') continue;
    if (c != u'\r' && c != u'\n') result.append(text, blanks, i - blanks);
    result += c;
    blanks = i + 1;
  }
  return result;
}

bool InRect(const TdxRectF& r, TdxPointF p) {
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
  // on a shared edge hits one of two neighbours and a rectangle of no size hits nothing.
  TdxRectF n = Normalized(r);
  return n.Left <= p.X && p.X < n.Right && n.Top <= p.Y && p.Y < n.Bottom;
}

}  // namespace

// Image selection

TdxPDFImageSelection::TdxPDFImageSelection(TdxPDFCustomViewer* viewer, const TdxRectF& clipRect,
                                           const TdxPDFPageRect& imageBounds, int id,
                                           QColor frameColor, QColor backColor)
    : TdxPDFCustomSelection(backColor, frameColor),
      FViewer(viewer),
      FClipRect(clipRect),
      FID(id),
      FImageBounds(imageBounds) {}

TdxRectF TdxPDFImageSelection::Bounds() const {
  TdxRectF image = Normalized(FImageBounds.FRect);
  // A default rectangle means no clip was set, so the whole image counts.
  if (FClipRect == TdxRectF()) return image;
  TdxRectF clip = Normalized(FClipRect);
  TdxRectF r(std::max(image.Left, clip.Left), std::max(image.Top, clip.Top),
             std::min(image.Right, clip.Right), std::min(image.Bottom, clip.Bottom));
  // A clip that misses the image leaves edges in the wrong order: image 0 to 10 and clip 20 to 30
  // give Left 20, Right 10. Collapsing to no size keeps the result normalised, and Contains and
  // CreateBitmap then find nothing in it.
  if (r.Right < r.Left || r.Bottom < r.Top) return TdxRectF(r.Left, r.Top, r.Left, r.Top);
  return r;
}

bool TdxPDFImageSelection::Contains(const TdxPDFPagePoint& point) const {
  return point.FPageIndex == FImageBounds.FPageIndex && InRect(Bounds(), point.FPoint);
}

bool TdxPDFImageSelection::IsEqual(const TdxPDFCustomSelection* selection) const {
  // The base test compares hit codes, which is what permits the cast below. The resulting bounds
  // are compared rather than the clip rectangles, so two clips that cut out the same part are
  // equal.
  if (!TdxPDFCustomSelection::IsEqual(selection)) return false;
  auto* other = static_cast<const TdxPDFImageSelection*>(selection);
  return other->FImageBounds.FPageIndex == FImageBounds.FPageIndex &&
         Near(other->FImageBounds.FRect, FImageBounds.FRect) && Near(other->Bounds(), Bounds());
}

RefPtr<TdxPDFImage> TdxPDFImageSelection::Image() const {
  int page = FImageBounds.FPageIndex;
  if (!FViewer || !FViewer->IsDocumentLoaded() || page < 0 || page >= FViewer->PageCount())
    return nullptr;
  TdxPDFPage* documentPage = FViewer->ViewerPage(page)->DocumentPage();
  RefPtr<TdxPDFRecognizedContent> content = TdxPDFRecognizedContent::ForPage(documentPage);
  if (FID < 0 || FID >= static_cast<int>(content->Images.size())) return nullptr;
  RefPtr<TdxPDFImage> image = content->Images[static_cast<size_t>(FID)];
  // The id is just a position in the list, and another image may stand there if the page's content
  // has changed. Matching bounds confirm that it is still the image that was selected.
  if (!Near(Normalized(image->Bounds()), Normalized(FImageBounds.FRect))) return nullptr;
  return image;
}

// Text highlight

std::vector<TdxRectF> TextRangeRects(const TdxPDFTextLineList& lines,
                                     const TdxPDFPageTextRange& range) {
  std::vector<TdxRectF> rects;
  auto add = [&rects](const TdxPDFOrientedRectList& list) {
    for (const TdxPDFOrientedRect& r : list)
      if (r.Width > 0) rects.push_back(r.GetBoundingRectF());
  };
  const TdxPDFPageTextPosition start = range.StartPosition, end = range.EndPosition;
  // Word index 0 at both ends stands for the whole page, which takes one rectangle per line
  // without looking at words.
  if (range.WholePage || (start.WordIndex == 0 && end.WordIndex == 0)) {
    for (const TdxPDFTextLinePtr& line : lines.Lines)
      rects.push_back(line->Bounds().GetBoundingRectF());
    return rects;
  }
  // The part of a line holding a position, and the offset inside that part.
  auto locate = [](const TdxPDFTextLine& line, TdxPDFPageTextPosition p, int& part, int& offset) {
    const TdxPDFTextWordPartList& parts = line.Parts();
    for (size_t i = 0; i < parts.size(); ++i)
      if (parts[i]->Same(p.WordIndex, p.Offset)) {
        part = static_cast<int>(i);
        offset = p.Offset - parts[i]->WrapOffset();
        return true;
      }
    return false;
  };
  for (const TdxPDFTextLinePtr& linePtr : lines.Lines) {
    const TdxPDFTextLine& line = *linePtr;
    const TdxPDFTextWordPartList& parts = line.Parts();
    if (parts.empty()) continue;
    int startPart = 0, startOffset = 0, endPart = 0, endOffset = 0;
    // A position counts as on this line when the line claims it and one of its parts matches it
    // too; locate also supplies the part and offset needed for the bounds.
    bool hasStart =
        line.Contains(start.WordIndex, start.Offset) && locate(line, start, startPart, startOffset);
    bool hasEnd = line.Contains(end.WordIndex, end.Offset) && locate(line, end, endPart, endOffset);
    if (hasStart) {
      add(hasEnd ? line.GetRangeBounds(startPart, startOffset, true, endOffset, endPart)
                 : line.GetRangeBoundsToEnd(startPart, startOffset, true));
    } else if (hasEnd) {
      add(line.GetRangeBounds(0, 0, true, endOffset, endPart));
    } else {
      // A line holding neither end is taken whole when its words lie inside the range; index 0
      // leaves that side open. The end may fall one word short of the line's last: for words 5 to
      // 9, a line of words 6 to 10 passes and one of 6 to 11 does not. The last test keeps out a
      // line that starts after the end.
      int w0 = parts.front()->WordIndex(), wn = parts.back()->WordIndex();
      if ((start.WordIndex == 0 || w0 >= start.WordIndex) &&
          (end.WordIndex == 0 || end.WordIndex >= wn - 1) &&
          (end.WordIndex == 0 || w0 <= end.WordIndex))
        add(line.GetRangeBounds(0, 0, true, parts.back()->CharacterCount(),
                                static_cast<int>(parts.size()) - 1));
    }
    // The line with the end is the last one taken, so the lines are expected in reading order.
    if (hasEnd) break;
  }
  return rects;
}

TdxPDFTextHighlight::TdxPDFTextHighlight(QColor backColor, TdxPDFPageTextRanges ranges,
                                         TdxPDFPageList* pages, QColor frameColor)
    : TdxPDFCustomSelection(backColor, frameColor), FPages(pages), FRanges(std::move(ranges)) {}

const std::vector<TdxRectF>* TdxPDFTextHighlight::GetPageRects(int pageIndex) const {
  auto found = FRects.find(pageIndex);
  if (found != FRects.end()) return found->second ? &*found->second : nullptr;
  // The entry is made before the checks, so a page without a result is remembered as well and not
  // recognised again. Map nodes stay in place as other pages are added, which keeps pointers
  // returned earlier valid.
  std::optional<std::vector<TdxRectF>>& entry = FRects[pageIndex];
  if (!FPages || pageIndex < 0 || pageIndex >= FPages->Count()) return nullptr;
  RefPtr<TdxPDFRecognizedContent> content;
  for (const TdxPDFPageTextRange& range : FRanges) {
    if (range.PageIndex != pageIndex) continue;
    if (!content) content = TdxPDFRecognizedContent::ForPage(FPages->GetPage(pageIndex));
    if (content->TextLines.Lines.empty()) break;
    std::vector<TdxRectF> rects = TextRangeRects(content->TextLines, range);
    // A range on a page with text gives the entry a value even if it yields no rectangles, so
    // callers can receive an empty list as well as null.
    if (!entry) entry.emplace();
    entry->insert(entry->end(), rects.begin(), rects.end());
  }
  return entry ? &*entry : nullptr;
}

bool TdxPDFTextHighlight::Contains(const TdxPDFPagePoint& point) const {
  const std::vector<TdxRectF>* rects = GetPageRects(point.FPageIndex);
  if (!rects) return false;
  for (const TdxRectF& r : *rects)
    if (InRect(r, point.FPoint)) return true;
  return false;
}

bool TdxPDFTextHighlight::RemoveRange(const TdxPDFPageTextRange& range) {
  size_t before = FRanges.size();
  std::erase_if(FRanges, [&](const TdxPDFPageTextRange& r) { return r.Same(range); });
  if (FRanges.size() == before) return false;
  // Rectangles are stored per page, not per range, so they are all made again on demand. Pointers
  // obtained from GetPageRects are invalid from here on.
  FRects.clear();
  return true;
}

// Text selection

bool TdxPDFTextSelection::IsEqual(const TdxPDFCustomSelection* selection) const {
  if (!TdxPDFCustomSelection::IsEqual(selection)) return false;
  auto* other = static_cast<const TdxPDFTextSelection*>(selection);
  if (other->FRanges.size() != FRanges.size()) return false;
  // Order counts: the same ranges listed in another order make a different selection.
  for (size_t i = 0; i < FRanges.size(); ++i)
    if (!FRanges[i].Same(other->FRanges[i])) return false;
  return true;
}

const std::u16string& TdxPDFTextSelection::Text() const {
  // Conversion waits for the first call, and HasText tells whether it has happened. The reference
  // returned lives as long as the selection.
  if (!FText) FText = WithoutLineEndBlanks(TdxPDFTextUtils::ConvertToString(FRanges, FPages));
  return *FText;
}

std::optional<std::u16string> TdxPDFTextSelection::GatherText(
    const TdxPDFPageTextRanges& ranges, const std::vector<RefPtr<TdxPDFPage>>& pages,
    const std::function<bool()>& canceled) {
  // The joins of TdxPDFTextUtils::ConvertToString, range by range.
  TdxBiDiStringBuilder builder;
  RefPtr<TdxPDFRecognizedContent> content;
  bool parsedHere = false;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (canceled && canceled()) return std::nullopt;
    const TdxPDFPageTextRange& range = ranges[i];
    TdxPDFPage* page = i < pages.size() ? pages[i].get() : nullptr;
    if (!page) continue;
    // On the first pass content is null, so ranges[i - 1] is not read. Content is reused while
    // neighbouring ranges share a page: for pages 4, 4, 7, page 4 is looked up once.
    if (!content || ranges[i - 1].PageIndex != range.PageIndex) {
      content = TdxPDFRecognizedContent::Cached(page);
      if (!content) {
        // This must be asked before CreateText, which may parse the page. Commands that were
        // already there belong to some other use and are not packed below.
        parsedHere = !page->HasCommands();
        content = TdxPDFRecognizedContent::CreateText(page);
      }
    }
    TdxPDFRecognizedTextUtils::AppendLines(builder, range.StartPosition, content->TextLines,
                                           range.EndPosition);
    const bool samePageNext = i + 1 < ranges.size() && ranges[i + 1].PageIndex == range.PageIndex;
    // Separate ranges of one page go on separate lines, without doubling a line end that is
    // already there.
    if (samePageNext && !builder.Empty() && !builder.EndsWithNewLine()) builder.AppendLine();
    // What was recognised for this alone goes once its page is read, and so
    // do the commands parsed for it: the whole book's stayed (350 MB more
    // after the 1,242-page merged book's text).
    if (!samePageNext) {
      content = nullptr;
      if (std::exchange(parsedHere, false)) page->PackCommands();
    }
  }
  return WithoutLineEndBlanks(builder.EndCurrentLineAndGetString());
}

// The selected part of an image, at the image's own resolution.
QImage TdxPDFImageSelection::CreateBitmap() const {
  // The whole page is drawn at the image's scale and the selected part is cut out, so whatever
  // else the page paints over the image shows too.
  RefPtr<TdxPDFImage> image = Image();
  if (!image || !image->DocumentImage()) return {};
  TdxRectF imageRect = Normalized(FImageBounds.FRect);
  TdxRectF bounds = Bounds();
  // Written as negated comparisons so that NaN is rejected together with zero; the image width is
  // a divisor below.
  if (!(imageRect.Width() > 0) || !(bounds.Width() > 0) || !(bounds.Height() > 0)) return {};
  TdxPDFPage* page = FViewer->ViewerPage(PageIndex())->DocumentPage();
  TdxRectF box = page->Bounds();
  double pageWidth = std::fabs(box.Right - box.Left), pageHeight = std::fabs(box.Top - box.Bottom);
  // Pixels per page unit: an image 600 pixels wide shown across 200 units gives 3, so a selected
  // part 100 units wide comes out 300 pixels wide unless a limit lowers the scale.
  double s = static_cast<double>(image->DocumentImage()->Width()) / imageRect.Width();
  // A page that large at that resolution is drawn smaller: the limits
  // bound every bitmap.
  double side = static_cast<double>(TdxImagingLimits::MaxBitmapSide);
  double pixels = static_cast<double>(TdxPDFContentLimits::MaxBitmapPixels);
  // The pixel count grows with the square of the scale, hence the root for that limit; the side
  // limits are linear.
  s = std::min({s, side / std::max(pageWidth, 1.0), side / std::max(pageHeight, 1.0),
                std::sqrt(pixels / std::max(pageWidth * pageHeight, 1.0))});
  if (!(s > 0) || !std::isfinite(s)) return {};
  int width = std::max(1, static_cast<int>(std::nearbyint(pageWidth * s)));
  int height = std::max(1, static_cast<int>(std::nearbyint(pageHeight * s)));
  // Rounded, not grown: the whole image comes out at its own size, which
  // the scale's last bit would otherwise make a pixel larger.
  QRect part(static_cast<int>(std::lround(bounds.Left * s)),
             static_cast<int>(std::lround(height - bounds.Bottom * s)),
             std::max(1, static_cast<int>(std::lround(bounds.Width() * s))),
             std::max(1, static_cast<int>(std::lround(bounds.Height() * s))));
  // Rounding, or an image reaching past the page, can put the part outside the bitmap, where copy
  // would add pixels that were never drawn.
  part = part.intersected(QRect(0, 0, width, height));
  if (part.isEmpty()) return {};
  // Unturned: the view angle that cancels the page's own rotation.
  TcxRotationAngle angle = ra0;
  for (TcxRotationAngle a : {ra0, raPlus90, raMinus90, ra180})
    if (page->CalculateRotationAngle(a) == 0) angle = a;
  TdxPDFRenderParameters parameters(FViewer->Document()->State());
  parameters.ScaleFactor = static_cast<float>(s);
  parameters.Rect = TdxRect{0, 0, width, height};
  parameters.Angle = angle;
  auto bitmap = std::make_unique<TdxGPBitmap>(width, height, 0xFFFFFFFF);
  parameters.Bitmap = bitmap.get();
  TdxPDFImageRenderer renderer;
  renderer.ExportPage(page, &parameters);
  // The parameters hold a plain pointer, cleared before ownership of the bitmap moves on. The copy
  // below has its own pixels, so the page-sized bitmap need not be kept.
  parameters.Bitmap = nullptr;
  return WrapPageBitmap(std::move(bitmap)).copy(part);
}
