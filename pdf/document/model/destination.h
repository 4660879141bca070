#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFCatalog;
class TdxPDFPage;
class TdxPDFPageList;
class TdxPDFWriterArray;

enum TdxPDFTargetMode {
  tmXYZ,
  tmFit,
  tmFitHorizontally,
  tmFitVertically,
  tmFitRectangle,
  tmFitBBox,
  tmFitBBoxHorizontally,
  tmFitBBoxVertically
};

// Where the viewer goes: a page index and how to show the page. Coordinates
// are PDF user space; the missing-coordinate marker means "keep the current".
struct TdxPDFTarget {
  static constexpr float MissingCoordinate = -2147483648.0f;
  // Zoom factors the viewer can show (1 = 100 %); others read as "unchanged".
  static constexpr float MinZoom = 0.01f;
  static constexpr float MaxZoom = 64.0f;

  double FHeight = 0;
  TdxPDFTargetMode FMode = tmXYZ;
  int32_t FPageIndex = 0;
  double FWidth = 0;
  float FX = MissingCoordinate;
  float FY = MissingCoordinate;
  float FZoom = MissingCoordinate;

  static TdxPDFTarget Invalid();
  static TdxPDFTarget Create(TdxPDFTargetMode mode, int32_t pageIndex);
  static TdxPDFTarget Create(TdxPDFTargetMode mode, int32_t pageIndex, float x, float y);
  static TdxPDFTarget Create(TdxPDFTargetMode mode, int32_t pageIndex, const TdxRectF& rect);
  static TdxPDFTarget Create(int32_t pageIndex, float x, float y, float zoom);
  static TdxPDFTarget CreateEx(TdxPDFTargetMode mode, int32_t pageIndex, float x, float y,
                               double width, double height, float zoom);
  bool IsValid() const;
  // A page index of the document (0 .. pageCount - 1).
  bool IsValid(int32_t pageCount) const {
    return IsValid() && FPageIndex >= 0 && FPageIndex < pageCount;
  }
};

// A page and how to show it, read from a destination array [page /Kind ...].
// The page element (a page reference or a page index) is resolved against the
// catalog's page list when first needed. The page is held counted and found
// by identity in the page list at every use, so a destination whose page was
// deleted answers no page instead of a freed one.
class TdxPDFCustomDestination : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "CustomDestination";
  using TdxPDFObject::TdxPDFObject;
  ~TdxPDFCustomDestination() override;

  // The destination of the array's kind (element 1) read from it; null for an
  // unknown kind or no array. An empty array, or a coordinate count a kind does
  // not allow, is the engine's invalid-format exception.
  static RefPtr<TdxPDFCustomDestination> CreateFromArray(TdxPDFCatalog* catalog,
                                                         TdxPDFArray* array);
  // A destination value of a name tree or /Dests dictionary, or a /Dest or /D
  // value: an array, a dictionary with /D, or references to these, followed
  // no further than the limit. Null when nothing usable is there.
  static RefPtr<TdxPDFCustomDestination> CreateFromValue(TdxPDFCatalog* catalog, TdxPDFBase* value);
  // A new destination of the kind on the page (coordinates left missing).
  static RefPtr<TdxPDFCustomDestination> CreateForPage(std::string_view kind,
                                                       TdxPDFCatalog* catalog, TdxPDFPage* page);

  void ReadFrom(TdxPDFCatalog* catalog, TdxPDFArray* array);
  TdxPDFCatalog* Catalog() const { return FCatalog; }
  // The page when it is (still) a page of the catalog; null otherwise.
  TdxPDFPage* Page();
  // The page index a number element gave, when it is no page of the document.
  int32_t StoredPageIndex();
  // The page's index in the catalog; the stored index without a page; -1 for none.
  int32_t GetPageIndex();
  // The stored index turned into the page at that index when it is in range.
  void ResolvePageIndex();
  // Forgets the page (its page was deleted).
  void ResetPage();
  void SetPage(TdxPDFPage* page);

  virtual TdxPDFTarget GetTarget();
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  virtual void ReadArray(TdxPDFArray* array);
  virtual void WriteArray(TdxPDFWriterArray& array);
  // The top clamped to the height of the page's crop box.
  float ClampTop(float top);
  void Initialize() override;

 private:
  void ResolvePageObject();

  std::mutex FLock;
  TdxPDFCatalog* FCatalog = nullptr;
  RefPtr<TdxPDFPage> FPage;
  int32_t FPageIndex = -1;
  RefPtr<TdxPDFBase> FPageObject;
};

// /Fit and /FitB: the whole page (or its bounding box) in the window.
class TdxPDFFitDestination : public TdxPDFCustomDestination {
 public:
  static constexpr std::string_view ClassTypeName = "Fit";
  using TdxPDFCustomDestination::TdxPDFCustomDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFTarget GetTarget() override;

 protected:
  void ReadArray(TdxPDFArray* array) override;
  virtual TdxPDFTargetMode Mode() const { return tmFit; }
};

class TdxPDFFitBBoxDestination : public TdxPDFFitDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitB";
  using TdxPDFFitDestination::TdxPDFFitDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

 protected:
  TdxPDFTargetMode Mode() const override { return tmFitBBox; }
};

// /FitH, /FitBH (a top) and /FitV, /FitBV (a left): one coordinate.
class TdxPDFOneCoordinateDestination : public TdxPDFCustomDestination {
 public:
  using TdxPDFCustomDestination::TdxPDFCustomDestination;
  float Coordinate() const { return FCoordinate; }
  void SetCoordinate(float value) { FCoordinate = value; }

 protected:
  void ReadArray(TdxPDFArray* array) override;
  void WriteArray(TdxPDFWriterArray& array) override;
  void Initialize() override;

  float FCoordinate = TdxPDFTarget::MissingCoordinate;
};

class TdxPDFFitHorizontallyDestination : public TdxPDFOneCoordinateDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitH";
  using TdxPDFOneCoordinateDestination::TdxPDFOneCoordinateDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  float Top() const { return FCoordinate; }
  TdxPDFTarget GetTarget() override;

 protected:
  virtual TdxPDFTargetMode Mode() const { return tmFitHorizontally; }
};

class TdxPDFFitBBoxHorizontallyDestination : public TdxPDFFitHorizontallyDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitBH";
  using TdxPDFFitHorizontallyDestination::TdxPDFFitHorizontallyDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

 protected:
  TdxPDFTargetMode Mode() const override { return tmFitBBoxHorizontally; }
};

class TdxPDFFitVerticallyDestination : public TdxPDFOneCoordinateDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitV";
  using TdxPDFOneCoordinateDestination::TdxPDFOneCoordinateDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  float Left() const { return FCoordinate; }
  TdxPDFTarget GetTarget() override;

 protected:
  virtual TdxPDFTargetMode Mode() const { return tmFitVertically; }
};

class TdxPDFFitBBoxVerticallyDestination : public TdxPDFFitVerticallyDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitBV";
  using TdxPDFFitVerticallyDestination::TdxPDFFitVerticallyDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

 protected:
  TdxPDFTargetMode Mode() const override { return tmFitBBoxVertically; }
};

// /FitR left bottom right top.
class TdxPDFFitRectangleDestination : public TdxPDFCustomDestination {
 public:
  static constexpr std::string_view ClassTypeName = "FitR";
  using TdxPDFCustomDestination::TdxPDFCustomDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // Left, Top, Right, Bottom in PDF orientation (Top the upper y).
  const TdxRectF& Rectangle() const { return FRectangle; }
  void SetRectangle(const TdxRectF& rect) { FRectangle = rect; }
  TdxPDFTarget GetTarget() override;

 protected:
  void ReadArray(TdxPDFArray* array) override;
  void WriteArray(TdxPDFWriterArray& array) override;

 private:
  TdxRectF FRectangle;
};

// /XYZ left top zoom.
class TdxPDFXYZDestination : public TdxPDFCustomDestination {
 public:
  static constexpr std::string_view ClassTypeName = "XYZ";
  using TdxPDFCustomDestination::TdxPDFCustomDestination;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  float Left() const { return FLeft; }
  float Top() const { return FTop; }
  float Zoom() const { return FZoom; }
  void SetLeft(float value) { FLeft = value; }
  void SetTop(float value) { FTop = value; }
  void SetZoom(float value) { FZoom = value; }
  TdxPDFTarget GetTarget() override;

 protected:
  void ReadArray(TdxPDFArray* array) override;
  void WriteArray(TdxPDFWriterArray& array) override;
  void Initialize() override;

 private:
  float FLeft = TdxPDFTarget::MissingCoordinate;
  float FTop = TdxPDFTarget::MissingCoordinate;
  float FZoom = TdxPDFTarget::MissingCoordinate;
};

// A destination given directly, or the name of a named destination looked up
// when first needed.
class TdxPDFDestinationInfo : public TdxPDFReferencedObject {
 public:
  TdxPDFDestinationInfo() = default;
  explicit TdxPDFDestinationInfo(TdxPDFCustomDestination* destination);
  explicit TdxPDFDestinationInfo(std::string name);

  // A /Dest or /D value: a name or string gives a named destination, anything
  // else is read as a destination. Null when it gives neither.
  static RefPtr<TdxPDFDestinationInfo> Create(TdxPDFCatalog* catalog, TdxPDFBase* value);

  const std::string& Name() const { return FName; }
  // The destination; a name is looked up in the catalog once. With internal
  // set, a page index is turned into its page.
  TdxPDFCustomDestination* GetDestination(TdxPDFCatalog* catalog, bool internal);
  // The written value: the destination's array, or the (mapped) name as a string.
  RefPtr<TdxPDFBase> Write(TdxPDFWriterHelper& helper);

 private:
  std::mutex FLock;
  RefPtr<TdxPDFCustomDestination> FDestination;
  std::string FName;
  bool FLookedUp = false;
};
