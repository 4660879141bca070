#pragma once

#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

class QPainter;
class TdxCustomPreview;
class TdxPreviewPageSizeOptions;

// One page of the preview: its bounds in client pixels, its cell (column in
// its row, row) and its own size options, which inherit the preview's.
class TdxPreviewPage {
 public:
  explicit TdxPreviewPage(TdxCustomPreview* preview);
  virtual ~TdxPreviewPage();
  TdxPreviewPage(const TdxPreviewPage&) = delete;
  TdxPreviewPage& operator=(const TdxPreviewPage&) = delete;

  // Called once after construction: the size options of the page's class.
  void CreatePageSize();

  TdxCustomPreview* Preview() const { return FPreview; }
  TdxPreviewPageSizeOptions* PageSize() const { return FPageSize.get(); }
  int Index() const { return FIndex; }
  bool Selected() const;
  bool Zoomed() const;
  // The bounds grown by the page frame.
  QRect SiteBounds() const;
  bool PartVisible() const;
  // Wholly inside the client rectangle.
  virtual bool Visible() const;
  bool LargerPartVisible() const;
  bool HeaderPartVisible() const;
  bool HasPoint(QPoint point) const;
  // Marks the page's cached content dirty and repaints its site.
  void Invalidate();
  void MakeVisible();
  virtual int GetCursor() const;
  virtual void Draw(QPainter& painter);

  QRect FBounds;
  QPoint FCell;
  int FTag = 0;
  // Its place in the preview's list, kept by the preview.
  int FIndex = -1;

 protected:
  virtual std::unique_ptr<TdxPreviewPageSizeOptions> CreatePageSizeOptions();

  TdxCustomPreview* FPreview;
  std::unique_ptr<TdxPreviewPageSizeOptions> FPageSize;
};

// A row of the layout: its bounds and its first and last page index.
struct TdxPreviewPagesRow {
  QRect Bounds;
  int StartIndex = 0;
  int FinishIndex = -1;
};

class TdxPreviewPagesRowList {
 public:
  void Clear() { FRows.clear(); }
  void Add(int startIndex, int finishIndex, const QRect& bounds) {
    FRows.push_back({bounds, startIndex, finishIndex});
  }
  int Count() const { return static_cast<int>(FRows.size()); }
  const TdxPreviewPagesRow& operator[](int index) const {
    return FRows[static_cast<size_t>(index)];
  }
  void OffsetBounds(int dx, int dy);
  // The row holding the page, or -1.
  int IndexOfPage(int pageIndex) const;
  void StoreStructure();
  bool HasStructureChanged() const;

 private:
  std::vector<TdxPreviewPagesRow> FRows;
  std::vector<int> FStoredStructure;
};
