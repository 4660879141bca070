/*
 * Turns destination arrays, dictionaries and names into model objects, gives a viewer a target
 * (mode, page index, coordinates, zoom) and writes destinations back. An array's second element
 * picks the class, whose ReadArray takes the coordinates; the first is kept raw until a page is
 * asked for. The page then lives as an object or a bare index, and these fields share one lock.
 * GetTarget adjusts values on the way out, while WriteArray writes the stored ones. A destination
 * info wraps either a destination or a name looked up in the catalog on first use.
 */
#include "pdf/document/model/destination.h"

#include <cmath>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

using TDestinationMaker = RefPtr<TdxPDFCustomDestination> (*)(TdxPDFObject*);

// Gives each kind a function of the same signature, so that the table below can hold them as plain
// pointers.
template <class T>
RefPtr<TdxPDFCustomDestination> Make(TdxPDFObject* parent) {
  return TdxPDFObject::Create<T>(parent);
}

// The eight kinds by their names in a destination array.
TDestinationMaker FindDestinationKind(std::string_view name) {
  struct TKind {
    std::string_view Name;
    TDestinationMaker Maker;
  };
  // Built on the first call and constant afterwards. A new kind needs a row here, or arrays naming
  // it yield no destination.
  static const TKind kinds[] = {
      {TdxPDFFitDestination::ClassTypeName, Make<TdxPDFFitDestination>},
      {TdxPDFFitRectangleDestination::ClassTypeName, Make<TdxPDFFitRectangleDestination>},
      {TdxPDFFitHorizontallyDestination::ClassTypeName, Make<TdxPDFFitHorizontallyDestination>},
      {TdxPDFFitVerticallyDestination::ClassTypeName, Make<TdxPDFFitVerticallyDestination>},
      {TdxPDFXYZDestination::ClassTypeName, Make<TdxPDFXYZDestination>},
      {TdxPDFFitBBoxDestination::ClassTypeName, Make<TdxPDFFitBBoxDestination>},
      {TdxPDFFitBBoxHorizontallyDestination::ClassTypeName,
       Make<TdxPDFFitBBoxHorizontallyDestination>},
      {TdxPDFFitBBoxVerticallyDestination::ClassTypeName, Make<TdxPDFFitBBoxVerticallyDestination>},
  };
  for (const TKind& kind : kinds)
    if (kind.Name == name) return kind.Maker;
  return nullptr;
}

// Only an absent element becomes the missing coordinate here; one that is present goes through the
// general conversion, unlike the stricter reading for FitR.
float ReadNumber(const TdxPDFBase* element) {
  if (!element) return TdxPDFTarget::MissingCoordinate;
  return TdxPDFUtils::ConvertToSingle(element);
}

// A number of a FitR array: any other kind is the undefined value.
float ReadRectangleNumber(const TdxPDFBase* element) {
  if (element && (element->ObjectType() == otInteger || element->ObjectType() == otDouble))
    return static_cast<float>(TdxPDFUtils::ConvertToDouble(element));
  return static_cast<float>(dxPDFUndefinedNumber);
}

// A missing coordinate becomes null instead of being dropped, which keeps later values in their
// positions. Infinities and NaN also become null, since a PDF number cannot express them.
void WriteCoordinate(TdxPDFWriterArray& array, float value) {
  if (value == TdxPDFTarget::MissingCoordinate || !std::isfinite(value))
    array.AddNull();
  else
    array.Add(static_cast<double>(value));
}

}  // namespace

// TdxPDFTarget

TdxPDFTarget TdxPDFTarget::Invalid() {
  // The starting point of the factories below. The position and zoom keep their member defaults,
  // so a factory that is not given them leaves them so.
  TdxPDFTarget result;
  result.FPageIndex = dxPDFUndefinedNumber;
  result.FMode = tmXYZ;
  result.FHeight = result.FWidth = dxPDFUndefinedNumber;
  return result;
}

// Zero sizes replace the undefined ones from Invalid: a target made from a mode and a page has no
// extent, but its size is defined.
TdxPDFTarget TdxPDFTarget::Create(TdxPDFTargetMode mode, int32_t pageIndex) {
  TdxPDFTarget result = Invalid();
  result.FMode = mode;
  result.FPageIndex = pageIndex;
  result.FWidth = result.FHeight = 0;
  return result;
}

TdxPDFTarget TdxPDFTarget::Create(TdxPDFTargetMode mode, int32_t pageIndex, float x, float y) {
  TdxPDFTarget result = Create(mode, pageIndex);
  result.FX = x;
  result.FY = y;
  return result;
}

// Widening one operand first makes the subtraction run in double, so the size is not rounded to
// float.
TdxPDFTarget TdxPDFTarget::Create(TdxPDFTargetMode mode, int32_t pageIndex, const TdxRectF& rect) {
  TdxPDFTarget result = Invalid();
  result.FMode = mode;
  result.FPageIndex = pageIndex;
  result.FX = rect.Left;
  result.FY = rect.Top;
  result.FWidth = static_cast<double>(rect.Right) - rect.Left;
  result.FHeight = static_cast<double>(rect.Bottom) - rect.Top;
  return result;
}

TdxPDFTarget TdxPDFTarget::Create(int32_t pageIndex, float x, float y, float zoom) {
  TdxPDFTarget result = Create(tmXYZ, pageIndex, x, y);
  result.FZoom = zoom;
  return result;
}

// Takes every field from the caller, with no check or adjustment.
TdxPDFTarget TdxPDFTarget::CreateEx(TdxPDFTargetMode mode, int32_t pageIndex, float x, float y,
                                    double width, double height, float zoom) {
  TdxPDFTarget result = Invalid();
  result.FMode = mode;
  result.FPageIndex = pageIndex;
  result.FX = x;
  result.FY = y;
  result.FWidth = width;
  result.FHeight = height;
  result.FZoom = zoom;
  return result;
}

// Only the page index decides; undefined coordinates, sizes or zoom do not make a target invalid.
bool TdxPDFTarget::IsValid() const {
  return IsPDFNumberValid(FPageIndex);
}

// TdxPDFCustomDestination

TdxPDFCustomDestination::~TdxPDFCustomDestination() = default;

// Callers meet two kinds of failure: a null array or an unknown kind gives null, while an empty
// array raises. The kind's ReadArray may raise as well, for instance on a wrong element count.
RefPtr<TdxPDFCustomDestination> TdxPDFCustomDestination::CreateFromArray(TdxPDFCatalog* catalog,
                                                                         TdxPDFArray* array) {
  if (!array) return nullptr;
  if (array->Count() == 0) TdxPDFUtils::RaiseException();
  TdxPDFBase* kind = array->Count() > 1 ? array->GetElement(1) : nullptr;
  TDestinationMaker maker = FindDestinationKind(TdxPDFUtils::ConvertToStr(kind));
  if (!maker) return nullptr;
  RefPtr<TdxPDFCustomDestination> result = maker(catalog);
  result->ReadFrom(catalog, array);
  return result;
}

// Unwraps dictionaries through /D until an array turns up. For << /D [page /Fit] >> the first
// round finds the dictionary and the second the array. Anything else on the way gives null.
RefPtr<TdxPDFCustomDestination> TdxPDFCustomDestination::CreateFromValue(TdxPDFCatalog* catalog,
                                                                         TdxPDFBase* value) {
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  // The bound ends a chain of dictionaries whose /D leads back to itself; running out of rounds
  // gives null, not an error.
  for (int depth = 0; value && depth <= TdxPDFDocumentLimits::MaxDestinationIndirections; ++depth) {
    value = TdxPDFNavigationUtils::Resolve(repository, value);
    if (auto* array = PDFCast<TdxPDFArray>(value)) return CreateFromArray(catalog, array);
    auto* dictionary = PDFCast<TdxPDFDictionary>(value);
    if (!dictionary) return nullptr;
    value = dictionary->GetValue("D");
  }
  return nullptr;
}

// Sets the catalog by hand because ReadFrom, which otherwise does so, is not run. Without it the
// page could not be looked up in the page list and its index would be -1.
RefPtr<TdxPDFCustomDestination> TdxPDFCustomDestination::CreateForPage(std::string_view kind,
                                                                       TdxPDFCatalog* catalog,
                                                                       TdxPDFPage* page) {
  TDestinationMaker maker = FindDestinationKind(kind);
  if (!maker) return nullptr;
  RefPtr<TdxPDFCustomDestination> result = maker(catalog);
  result->FCatalog = catalog;
  result->SetPage(page);
  return result;
}

void TdxPDFCustomDestination::Initialize() {
  FPage = nullptr;
  FPageObject = nullptr;
  FPageIndex = -1;
}

// Takes over the array's object number along with its content. The empty check precedes ReadArray
// because element 0 is read there without a test.
void TdxPDFCustomDestination::ReadFrom(TdxPDFCatalog* catalog, TdxPDFArray* array) {
  if (!array) return;
  FCatalog = catalog;
  SetNumber(array->Number());
  if (array->Count() == 0) TdxPDFUtils::RaiseException();
  ReadArray(array);
}

void TdxPDFCustomDestination::ReadArray(TdxPDFArray* array) {
  FPageObject.reset(array->GetElement(0));
}

// The caller holds FLock. A reference is looked up by object number and an integer is kept as an
// index; any other kind, or a reference to no known page, leaves the destination without a page.
void TdxPDFCustomDestination::ResolvePageObject() {
  if (!FPageObject) return;
  // Moving the element out makes this a one-time step: later calls return at once, even when the
  // lookup found nothing.
  RefPtr<TdxPDFBase> element = std::move(FPageObject);
  if (element->ObjectType() == otIndirectReference) {
    TdxPDFPageList* pages = FCatalog ? FCatalog->Pages() : nullptr;
    FPage.reset(pages ? pages->FindPage(element->Number()) : nullptr);
  } else if (element->ObjectType() == otInteger) {
    FPageIndex = TdxPDFUtils::ConvertToInt(element.get());
  }
}

TdxPDFPage* TdxPDFCustomDestination::Page() {
  std::lock_guard lock(FLock);
  ResolvePageObject();
  if (!FPage) return nullptr;
  // Found by identity: a deleted page is no page any more.
  TdxPDFPageList* pages = FCatalog ? FCatalog->Pages() : nullptr;
  // FPage stays set for a deleted page although null is returned. GetPageIndex and WriteArray rely
  // on this to tell a deleted page from one never known.
  if (pages && pages->IndexOf(FPage.get()) < 0) return nullptr;
  return FPage.get();
}

// The number as stored, not checked against the page count; -1 when the destination holds a page
// object or nothing.
int32_t TdxPDFCustomDestination::StoredPageIndex() {
  std::lock_guard lock(FLock);
  ResolvePageObject();
  return FPageIndex;
}

// A page object gives its current position, so the result follows pages being moved; a stored
// index is returned unchanged, even past the last page. Page takes FLock itself and is therefore
// called before the lock here.
int32_t TdxPDFCustomDestination::GetPageIndex() {
  TdxPDFPageList* pages = FCatalog ? FCatalog->Pages() : nullptr;
  if (TdxPDFPage* page = Page()) return pages ? pages->IndexOf(page) : -1;
  std::lock_guard lock(FLock);
  if (FPage) return -1;  // its page was deleted
  return FPageIndex;
}

// Binds a stored index to the page now at that position, so later insertions or removals no longer
// shift the destination. With 10 pages, index 3 becomes the fourth page and the number is cleared;
// index 12 stays a number.
void TdxPDFCustomDestination::ResolvePageIndex() {
  std::lock_guard lock(FLock);
  ResolvePageObject();
  TdxPDFPageList* pages = FCatalog ? FCatalog->Pages() : nullptr;
  if (FPage || !pages || FPageIndex < 0) return;
  if (FPageIndex < pages->Count()) {
    FPage.reset(pages->GetPage(FPageIndex));
    FPageIndex = -1;
  }
}

void TdxPDFCustomDestination::ResetPage() {
  std::lock_guard lock(FLock);
  FPageObject = nullptr;
  FPageIndex = -1;
  FPage = nullptr;
}

// The raw element must be cleared too, or the next ResolvePageObject would replace the page set
// here with the one read from the array.
void TdxPDFCustomDestination::SetPage(TdxPDFPage* page) {
  std::lock_guard lock(FLock);
  FPageObject = nullptr;
  FPageIndex = -1;
  FPage.reset(page);
}

// Limits a top to the crop box height: with a height of 792, 900 becomes 792 and 700 stays. An
// undefined top, or one without a page, passes unchanged.
float TdxPDFCustomDestination::ClampTop(float top) {
  if (!IsPDFNumberValid(top)) return top;
  TdxPDFPage* page = Page();
  if (!page) return top;
  const TdxRectF box = page->GetCropBox();
  const float height = std::fabs(box.Top - box.Bottom);
  return std::min(top, height);
}

TdxPDFTarget TdxPDFCustomDestination::GetTarget() {
  return TdxPDFTarget::Create(tmFit, GetPageIndex());
}

RefPtr<TdxPDFBase> TdxPDFCustomDestination::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
  WriteArray(*array);
  return array;
}

// Writes the page and the kind's name; kinds with coordinates call this first and append theirs,
// as the order of elements carries the meaning. The page is a reference if known, else its index,
// else null.
void TdxPDFCustomDestination::WriteArray(TdxPDFWriterArray& array) {
  if (TdxPDFPage* page = Page()) {
    array.AddReference(static_cast<TdxPDFObject*>(page));
  } else {
    const int32_t index = StoredPageIndex();
    bool deleted;
    {
      std::lock_guard lock(FLock);
      // Page gave null above, so an FPage still set means a deleted page, and null is written for
      // it.
      deleted = FPage != nullptr;
    }
    if (index >= 0 && !deleted)
      array.Add(index);
    else
      array.AddNull();
  }
  array.AddName(GetTypeName());
}

// Fit, FitB

void TdxPDFFitDestination::ReadArray(TdxPDFArray* array) {
  // A one-element array keeps no page.
  if (array->Count() > 1) TdxPDFCustomDestination::ReadArray(array);
}

TdxPDFTarget TdxPDFFitDestination::GetTarget() {
  return TdxPDFTarget::Create(Mode(), GetPageIndex());
}

// FitH, FitBH, FitV, FitBV

void TdxPDFOneCoordinateDestination::Initialize() {
  TdxPDFCustomDestination::Initialize();
  FCoordinate = TdxPDFTarget::MissingCoordinate;
}

void TdxPDFOneCoordinateDestination::ReadArray(TdxPDFArray* array) {
  TdxPDFCustomDestination::ReadArray(array);
  const int count = array->Count();
  // Two elements mean no coordinate was given. Three or five both take the third element, so extra
  // values in a five-element array are ignored; any other count, such as four, raises.
  if (count == 2)
    FCoordinate = TdxPDFTarget::MissingCoordinate;
  else if (count == 3 || count == 5)
    FCoordinate = ReadNumber(array->GetElement(2));
  else
    TdxPDFUtils::RaiseException();
}

void TdxPDFOneCoordinateDestination::WriteArray(TdxPDFWriterArray& array) {
  TdxPDFCustomDestination::WriteArray(array);
  WriteCoordinate(array, FCoordinate);
}

TdxPDFTarget TdxPDFFitHorizontallyDestination::GetTarget() {
  // Clamped for the target only: FCoordinate keeps the value read, and a save writes that.
  const float top = ClampTop(FCoordinate);
  return TdxPDFTarget::Create(Mode(), GetPageIndex(), TdxPDFTarget::MissingCoordinate, top);
}

TdxPDFTarget TdxPDFFitVerticallyDestination::GetTarget() {
  return TdxPDFTarget::Create(Mode(), GetPageIndex(), FCoordinate, TdxPDFTarget::MissingCoordinate);
}

// FitR

void TdxPDFFitRectangleDestination::ReadArray(TdxPDFArray* array) {
  TdxPDFCustomDestination::ReadArray(array);
  // A short array is no error: the page is kept and the rectangle stays as it was.
  if (array->Count() < 6) return;
  float left = ReadRectangleNumber(array->GetElement(2));
  float bottom = ReadRectangleNumber(array->GetElement(3));
  float right = ReadRectangleNumber(array->GetElement(4));
  float top = ReadRectangleNumber(array->GetElement(5));
  // Corners may come in either order: 300 500 100 200 becomes left 100, bottom 200, right 300, top
  // 500.
  if (left > right) std::swap(left, right);
  if (bottom > top) std::swap(bottom, top);
  FRectangle = TdxRectF(left, top, right, bottom);
}

void TdxPDFFitRectangleDestination::WriteArray(TdxPDFWriterArray& array) {
  TdxPDFCustomDestination::WriteArray(array);
  array.Add(static_cast<double>(FRectangle.Left));
  array.Add(static_cast<double>(FRectangle.Bottom));
  array.Add(static_cast<double>(FRectangle.Right));
  array.Add(static_cast<double>(FRectangle.Top));
}

TdxPDFTarget TdxPDFFitRectangleDestination::GetTarget() {
  return TdxPDFTarget::Create(tmFitRectangle, GetPageIndex(), FRectangle);
}

// XYZ

void TdxPDFXYZDestination::Initialize() {
  TdxPDFCustomDestination::Initialize();
  FLeft = FTop = FZoom = TdxPDFTarget::MissingCoordinate;
}

void TdxPDFXYZDestination::ReadArray(TdxPDFArray* array) {
  TdxPDFCustomDestination::ReadArray(array);
  const int count = array->Count();
  FLeft = FTop = TdxPDFTarget::MissingCoordinate;
  // With three elements the single number is the top, not the left: [page /XYZ 700] gives top 700
  // and no left. From four on, the usual order of left then top overrides this.
  if (count > 2) FTop = ReadNumber(array->GetElement(2));
  if (count > 3) {
    FLeft = ReadNumber(array->GetElement(2));
    FTop = ReadNumber(array->GetElement(3));
  }
  FZoom = count > 4 ? ReadNumber(array->GetElement(4)) : TdxPDFTarget::MissingCoordinate;
}

void TdxPDFXYZDestination::WriteArray(TdxPDFWriterArray& array) {
  TdxPDFCustomDestination::WriteArray(array);
  WriteCoordinate(array, FLeft);
  WriteCoordinate(array, FTop);
  WriteCoordinate(array, FZoom);
}

TdxPDFTarget TdxPDFXYZDestination::GetTarget() {
  // Zoom 0, a zoom that is no number and one the viewer cannot show all mean
  // "keep the current zoom".
  float zoom = FZoom;
  // The finite test is needed beside the limits, as a NaN compares false with both. FZoom itself
  // is untouched, so an out-of-range zoom is still written as read.
  if (!IsPDFNumberValid(zoom) || !std::isfinite(zoom) || zoom < TdxPDFTarget::MinZoom ||
      zoom > TdxPDFTarget::MaxZoom)
    zoom = TdxPDFTarget::MissingCoordinate;
  const float top = ClampTop(FTop);
  return TdxPDFTarget::Create(GetPageIndex(), FLeft, top, zoom);
}

// TdxPDFDestinationInfo

TdxPDFDestinationInfo::TdxPDFDestinationInfo(TdxPDFCustomDestination* destination)
    : FDestination(destination), FLookedUp(true) {}

// Holds the name alone; the destination is filled in by the first GetDestination that has a
// catalog.
TdxPDFDestinationInfo::TdxPDFDestinationInfo(std::string name) : FName(std::move(name)) {}

RefPtr<TdxPDFDestinationInfo> TdxPDFDestinationInfo::Create(TdxPDFCatalog* catalog,
                                                            TdxPDFBase* value) {
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  value = TdxPDFNavigationUtils::Resolve(repository, value);
  if (!value) return nullptr;
  // A name is not checked against the catalog here, so an info can exist for a name that leads
  // nowhere. An empty name gives null.
  if (value->ObjectType() == otString || value->ObjectType() == otName) {
    std::string name = TdxPDFUtils::ConvertToStr(value);
    if (name.empty()) return nullptr;
    return MakeRef<TdxPDFDestinationInfo>(std::move(name));
  }
  RefPtr<TdxPDFCustomDestination> destination =
      TdxPDFCustomDestination::CreateFromValue(catalog, value);
  if (!destination) return nullptr;
  return MakeRef<TdxPDFDestinationInfo>(destination.get());
}

// The info keeps its own reference to the returned destination, so callers get a plain pointer, or
// null when there is none.
TdxPDFCustomDestination* TdxPDFDestinationInfo::GetDestination(TdxPDFCatalog* catalog,
                                                               bool internal) {
  TdxPDFCustomDestination* destination;
  {
    std::lock_guard lock(FLock);
    if (!FDestination && !FLookedUp && catalog && !FName.empty()) {
      // Remembers a miss as well: a name not found is not searched again. A call without a catalog
      // does not use up the attempt.
      FLookedUp = true;
      FDestination = catalog->FindDestination(FName);
    }
    destination = FDestination.get();
  }
  // Done after FLock is released, as the destination has a lock of its own. Without the internal
  // flag a page number stays a number.
  if (destination && internal) destination->ResolvePageIndex();
  return destination;
}

// The name wins even after its destination was found, so a named link stays named, under the name
// the helper returns. It is written as a string even if it was read as a name object.
RefPtr<TdxPDFBase> TdxPDFDestinationInfo::Write(TdxPDFWriterHelper& helper) {
  if (!FName.empty()) {
    std::string name = helper.GetDestinationName(FName);
    return MakeRef<TdxPDFString>(name);
  }
  if (FDestination) return FDestination->CreateWriterObject(helper);
  return nullptr;
}
