#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "pdf/document/document.h"
#include "shell/document_area.h"

// The document area until the viewer control is hosted: one page at a time,
// scrolled within, rendered on a background thread. A render task carries a
// counted reference to the document and a generation number; a newer request
// or the view's end makes it cancel, and the view waits for it before it goes.
class TqvPageView : public QAbstractScrollArea,
                    public IqvDocumentArea,
                    private IdxPDFDocumentListener {
  Q_OBJECT
 public:
  static constexpr int MinZoomFactor = 10;
  static constexpr int MaxZoomFactor = 500;

  explicit TqvPageView(QWidget* parent = nullptr);
  ~TqvPageView() override;

  QWidget* Widget() override { return this; }
  void LoadFromFile(const std::string& fileName) override;
  void Clear() override;
  bool IsDocumentLoaded() const override;
  TdxPDFDocument* Document() override { return FDocument.get(); }
  int PageCount() const override;
  int CurrentPageIndex() const override { return IsDocumentLoaded() ? FPageIndex : -1; }
  void SetCurrentPageIndex(int index) override;
  int ZoomFactor() const override { return FZoomFactor; }
  void SetZoomFactor(int factor) override;
  void SetZoomMode(TZoomMode mode) override;
  TZoomMode ZoomMode() const override { return FZoomMode; }
  void Rotate(int quarterTurns) override;

  // The bitmap of the current page when it is current (tests wait for it).
  bool HasCurrentBitmap() const;
  // Where the page is drawn, in viewport pixels.
  QRect PageRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct TRenderKey {
    int PageIndex = -1;
    int ZoomFactor = 0;
    int Rotation = 0;
    double PixelRatio = 1;
    bool operator==(const TRenderKey&) const = default;
  };

  void DocumentChanged(TdxPDFDocumentChanges changes) override;
  TRenderKey CurrentKey() const;
  // The page's size at the zoom, in device-independent pixels.
  QSize PageSize() const;
  int FitZoomFactor() const;
  void UpdateLayout();
  void RequestRender();
  void RenderFinished(int generation, TRenderKey key, QImage image);
  void CancelRender();
  void ChangePage(int index, bool toBottom = false);

  std::shared_ptr<TdxPDFDocument> FDocument;
  int FPageIndex = 0;
  int FZoomFactor = 100;
  TZoomMode FZoomMode = TZoomMode::Fixed;
  int FRotation = 0;
  QImage FImage;
  TRenderKey FImageKey;
  TRenderKey FRequestedKey;
  std::shared_ptr<std::atomic<int>> FGeneration = std::make_shared<std::atomic<int>>(0);
  QThreadPool FPool;
};
