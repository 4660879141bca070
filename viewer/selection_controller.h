#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "platform/gui/visibility_type.h"
#include "viewer/text_selection.h"

class QMimeData;
class QPainter;
class TdxPDFCustomViewer;
class TdxPDFSelectionTextCopy;
class TdxPDFViewerDocumentHitTest;

// The caret's look in page (recognised-content) space.
struct TdxPDFDocumentCaretViewData {
  float Angle = -1;  // radians
  float Height = -1;
  TdxPointF TopLeft;
  // The caret's other end: its height down across the line.
  TdxPointF BottomPoint() const;
  bool operator==(const TdxPDFDocumentCaretViewData&) const = default;
};

struct TdxPDFDocumentCaret {
  TdxPDFTextPosition Position;
  // The column vertical moves keep.
  TdxPointF StartCoordinates;
  TdxPDFDocumentCaretViewData ViewData;
  static TdxPDFDocumentCaret Invalid() { return {}; }
  bool IsValid() const { return Position.IsValid() && ViewData.Height > 0; }
  bool operator==(const TdxPDFDocumentCaret& other) const {
    return Position.Same(other.Position) && StartCoordinates == other.StartCoordinates &&
           ViewData == other.ViewData;
  }
};

enum TdxPDFCaretMove {
  cmLeft,
  cmDown,
  cmRight,
  cmUp,
  cmNextWord,
  cmPreviousWord,
  cmLineStart,
  cmLineEnd,
  cmDocumentStart,
  cmDocumentEnd
};

// Counts quick clicks of one button at one place: 1 to 4, the fifth is 1 again.
class TdxPDFViewerClickController {
 public:
  TdxPDFViewerClickController();
  int Click(Qt::MouseButton button, QPoint point);
  int ClickCount() const { return FClickCount; }

 private:
  int FClickCount = 0;
  int FDoubleClickTime;
  Qt::MouseButton FLastButton = Qt::NoButton;
  QPoint FLastClickPoint;
  qint64 FLastClickTime;
};

// Turns mouse and keys into the viewer's one selection (text or image) and
// its text caret; copies the selection. Reads the point under the mouse
// from the document hit test, which the main controller recalculates first.
class TdxPDFViewerSelectionController {
 public:
  explicit TdxPDFViewerSelectionController(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerSelectionController();

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point);
  void MouseMove(Qt::MouseButtons buttons, QPoint point);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point);
  // The caret keys; only while the caret is valid.
  bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

  // What lies in a client rectangle: the text of every page it meets, else an image.
  void Select(const QRect& rect);
  void SelectText(const TdxPDFPageTextRange& range);
  void SelectAll();
  void Clear();
  // A long text selection's text is gathered on a worker thread and set on
  // the clipboard when it is ready (unless the selection changed meanwhile).
  void CopyToClipboard();
  // A copy waits for its text being gathered.
  bool IsCopying() const;
  // The selected text as the X11 primary selection holds it, made when
  // asked; empty once the selection has changed. Null with no text
  // selected, and while a long selection's text is gathered: it is offered
  // when ready.
  std::unique_ptr<QMimeData> CreatePrimarySelectionData() const;
  // The selected image part turned as the page is shown; null unless an image is selected.
  QImage AsBitmap() const;
  std::u16string AsText() const;
  void MakeSelectionVisible();
  std::unique_ptr<TdxPDFTextHighlight> CreateHighlight(const TdxPDFPageTextRanges& ranges,
                                                       QColor backColor, QColor frameColor) const;

  bool IsPointInSelection() const;
  // A drag is making a text or image selection.
  bool InProgress() const { return FTextInProgress || FImageInProgress; }
  bool IsImageSelected() const { return FSelection && FSelection->HitCode() == 2; }
  bool IsEmpty() const { return !FSelection; }
  // Copying allowed and the selection of that kind.
  bool HasSelection(int hitCode) const;
  const TdxPDFCustomSelection* Selection() const { return FSelection.get(); }
  void SetSelection(std::unique_ptr<TdxPDFCustomSelection> selection);
  const TdxPDFDocumentCaret& Caret() const { return FCaret; }
  // True when unchanged.
  bool SetCaret(const TdxPDFDocumentCaret& caret);
  void MoveCaret(TdxPDFCaretMove move);
  void ExtendSelectionByCaret(TdxPDFCaretMove move);
  int ClickCount() const { return FClickController.ClickCount(); }

  std::function<void()> OnSelectionChanged;
  // Page index and a recognised-content rectangle to scroll into view: the
  // selection centred, the caret by the nearest edge.
  std::function<void(int, const TdxRectF&, TdxVisibilityType)> OnMakeRectVisible;

 private:
  TdxPDFViewerDocumentHitTest& HitTest() const;
  TdxPDFPageList* Pages() const;
  TdxPointF Tolerance() const;
  void SelectionChanged();
  void ResetSelection();
  void BeginNewSelection(const TdxPDFPagePoint& point);
  void StartSelection(Qt::KeyboardModifiers modifiers);
  void UpdateSelection();
  void Publish();
  void PreparePage(int pageIndex);
  void DrawCaret(QPainter& painter, int pageIndex);

  // Text selector.
  bool TextStartSelection(const TdxPDFPagePoint& point);
  void TextExtendSelection(const TdxPDFPagePoint& point);
  void SelectWord(const TdxPDFPagePoint& point);
  void SelectLine(const TdxPDFPagePoint& point);
  void SelectPage(const TdxPDFPagePoint& point);
  // Makes a word, line or page selected by clicks the unit Shift extends.
  void SelectUnit(const TdxPDFTextPosition& start, const TdxPDFTextPosition& end);
  std::unique_ptr<TdxPDFTextSelection> CreateTextSelection(
      const TdxPDFPageTextRanges& ranges) const;
  TdxPDFPageTextRanges RangesBetween(const TdxPDFTextPosition& a,
                                     const TdxPDFTextPosition& b) const;
  TdxPDFTextPosition TextPositionAt(const TdxPDFPagePoint& point) const;
  // Image selector.
  bool ImageStartSelection(const TdxPDFPagePoint& point);
  bool ImageUpdateSelection();
  void ImageFinish();

  // Caret (caret_moves.cpp).
  void PlaceCaret(const TdxPDFTextPosition& position, bool keepColumn, bool makeVisible = true);
  TdxPDFTextPosition MovedPosition(TdxPDFCaretMove move) const;
  TdxPDFCaretMove RotateMove(TdxPDFCaretMove move) const;

  // A text selection's text offered where the platform has a primary selection.
  void OfferPrimarySelection();
  // Desktop plain text: lines end in LF.
  QString PlainText() const;
  // A long text selection whose text is not made yet: the worker makes it.
  bool GathersText() const;
  void StartTextCopy();
  void TextGathered(uint64_t serial, const QString& plain);

  TdxPDFCustomViewer* FViewer;
  TdxPDFDocumentCaret FCaret;
  // Counts the changes of the selection.
  uint64_t FSelectionSerial = 0;
  TdxPDFViewerClickController FClickController;
  std::unique_ptr<TdxPDFCustomSelection> FSelection;
  TdxPDFPagePoint FStartSelectionPosition = TdxPDFPagePoint::Invalid();
  std::set<int> FPublishedPages;
  std::unique_ptr<TdxPDFSelectionTextCopy> FTextCopy;
  // The current selection's text as a copy gathered it; null otherwise.
  QString FCopiedText;
  // Ctrl+C waits for the text being gathered.
  bool FCopyAsked = false;
  // The worker failed on this selection: its text is made here.
  bool FGatherFailed = false;
  // Text selector.
  bool FTextInProgress = false;
  int FStartPageIndex = -1;
  TdxPointF FStartPoint;
  TdxPDFTextPosition FStartTextPosition;
  // The word, line or page quick clicks selected: Shift extends the selection
  // from the end away from the point, so the whole unit stays selected.
  TdxPDFTextPosition FUnitStart, FUnitEnd;
  // Image selector.
  bool FImageInProgress = false;
  TdxPDFPageRect FImageBounds = TdxPDFPageRect::Invalid();
  int FImageID = -1;
  TdxPDFPagePoint FImageStartPosition = TdxPDFPagePoint::Invalid();
};
