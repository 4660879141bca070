#pragma once

#include <QCursor>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class TdxPDFCustomAnnotation;
class TdxPDFCustomViewer;
class TdxPDFDictionary;

// A cell that draws, hit-tests and answers clicks for one object of a page
// (an image, an annotation, a form field's widget).
class TdxPDFViewerDocumentObjectViewInfo {
 public:
  virtual ~TdxPDFViewerDocumentObjectViewInfo() = default;
  // Page index and the object's rectangle in the page's user space.
  virtual int PageIndex() const = 0;
  virtual QRectF PageRect() const = 0;
  // Over the page: the keyboard's focus on a cell that takes it.
  virtual void Draw(QPainter& painter, TdxPDFCustomViewer& viewer);
  // Interactive cells answer clicks themselves: a press there starts no selection.
  virtual bool IsInteractive() const { return false; }
  // Form fields act on the press, links on the release.
  virtual bool ActivatesOnMouseDown() const { return false; }
  virtual bool CanFocus() const { return false; }
  virtual void Click(TdxPDFCustomViewer& viewer) { (void)viewer; }
  virtual std::string Hint() const { return {}; }
  // The hit-test bits the cell adds (the page bit by default).
  virtual int64_t HitCode() const { return 16; }
  // False: the cursor of what lies under it (text, image...).
  virtual bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const {
    (void)viewer, (void)cursor;
    return false;
  }
  // The annotation the cell stands for; null for other objects.
  virtual TdxPDFCustomAnnotation* Annotation() const { return nullptr; }
  // What stays the same for the annotation across rebuilds of its model
  // object (a changed field value makes the widget anew): its dictionary.
  virtual TdxPDFDictionary* AnnotationKey() const;

 protected:
  // The viewer's focused annotation is this cell's, on this page.
  bool HasFocus(TdxPDFCustomViewer& viewer) const;
  // A dotted rectangle around the cell.
  void DrawFocusRect(QPainter& painter, TdxPDFCustomViewer& viewer) const;
};

// What a cell is made for: the object itself, kept alive by the caller.
using TdxPDFViewerViewInfoFactory =
    std::function<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>(void* object, int pageIndex)>;

// The process-wide map from a document-object class (by its name) to the
// cell class that serves it. A lookup walks the object's class chain, most
// derived first, and the nearest registered class wins. Filled on the main
// thread by each unit that defines cells.
class TdxPDFViewerDocumentObjectViewInfoDictionary {
 public:
  // Made on first use.
  static TdxPDFViewerDocumentObjectViewInfoDictionary& Instance();
  // Add or replace.
  void Register(const std::string& className, TdxPDFViewerViewInfoFactory factory);
  void Unregister(const std::string& className);
  bool TryGetValue(const std::vector<std::string>& classChain,
                   TdxPDFViewerViewInfoFactory& factory) const;
  bool Contains(const std::string& className) const { return FMap.count(className) != 0; }

 private:
  std::map<std::string, TdxPDFViewerViewInfoFactory> FMap;
};

TdxPDFViewerDocumentObjectViewInfoDictionary& GetViewInfoClassRegistry();
void RegisterViewInfoClass(const std::string& className, TdxPDFViewerViewInfoFactory factory);
void UnregisterViewInfoClass(const std::string& className);
