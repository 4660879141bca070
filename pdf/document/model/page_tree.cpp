/*
 * Reads a document's page tree into a flat page list that is indexed, edited and written, with
 * boxes, resources and rotation looked up through the parents. Attributes of a node therefore have
 * to be read before its pages. A small tree is read whole; a big one starts as empty slots filled
 * by descending from the root, until an edit, a look-up by number, a write or too many descents
 * reads the rest. Contents and annotations load later still, into page data that can be dropped
 * and read again. Separate locks guard the tree, the page, its data, its commands and its
 * annotation objects.
 */
#include "pdf/document/model/page_tree.h"

#include "pdf/base/objects/pdf_reference.h"

#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "pdf/base/filters/content_data_chunks.h"
#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/xobject.h"

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The finite check comes first because std::clamp lets a NaN through. Other values are limited
// while still double, before the narrowing to float.
float ClampCoordinate(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<float>(
      std::clamp(value, -TdxPDFPageTreeObject::MaxCoordinate, TdxPDFPageTreeObject::MaxCoordinate));
}

// The box under the key, Top and Bottom ordered; false (box untouched) when the
// key holds no array. Elements may be references; fewer than four numbers give
// the zero box.
bool ReadBox(TdxPDFDictionary* dictionary, std::string_view key, TdxRectF& box) {
  auto* read = PDFCast<TdxPDFArray>(dictionary->GetObject(key));
  if (!read) return false;
  if (read->Count() < 4) {
    box = TdxRectF();
    return true;
  }
  RefPtr<TdxPDFArray> array = dictionary->GetResolvedArray(read);
  double values[4];
  // An element that is no number counts as 0 and does not spoil the other three, so a box can come
  // out without area; DoRead deals with that for the media box.
  for (int i = 0; i < 4; ++i) {
    auto* number = PDFCast<TdxPDFNumericObject>(array->GetElement(i));
    values[i] = number ? number->AsDouble() : 0;
  }
  // The array gives left, bottom, right, top, while the rectangle takes left, top, right, bottom:
  // [0 0 612 792] becomes TdxRectF(0, 792, 612, 0).
  box = TdxRectF(ClampCoordinate(values[0]), ClampCoordinate(values[3]), ClampCoordinate(values[2]),
                 ClampCoordinate(values[1]));
  // User space has its y axis pointing up, so Top is the larger number. The cutting of the crop
  // box and the size checks rely on this order.
  if (box.Bottom > box.Top) std::swap(box.Bottom, box.Top);
  return true;
}

// The zero box stands for "not given" throughout the tree. A box written as [0 0 0 0] is thus
// treated like a missing one and the fallback of the getter applies.
bool IsZero(const TdxRectF& box) {
  return box == TdxRectF();
}

bool SameBox(const TdxRectF& a, const TdxRectF& b) {
  return TdxPDFUtils::RectIsEqual(a, b, 0.001f);
}

std::string TypeOf(const TdxPDFDictionary* dictionary) {
  return TdxPDFUtils::ConvertToStr(dictionary->GetObject("Type"));
}

// The /Type the tree is read by: a dictionary typed /Page that holds kids and
// no content is a node its writer mistyped, and other readers read it as one.
std::string NodeTypeOf(const TdxPDFDictionary* dictionary) {
  std::string type = TypeOf(dictionary);
  if (type != "Page" || dictionary->Contains("Contents")) return type;
  TdxPDFArray* kids = nullptr;
  // When /Kids cannot be read, kids stays null and the dictionary keeps the type it claims.
  TdxPDFUtils::RunOptional([&] { kids = dictionary->GetArray("Kids"); });
  return kids && kids->Count() > 0 ? "Pages" : type;
}

// A node's /Count as a number of pages (0 when it is none).
int64_t ClaimedCount(const TdxPDFDictionary* node) {
  // A missing, negative or unreadable /Count gives 0 and a huge one the int32 maximum, which
  // leaves callers plenty of room to add counts up in int64_t.
  int64_t count = 0;
  TdxPDFUtils::RunOptional([&] { count = node->GetInteger("Count", 0); });
  return std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max());
}

// Writes to its own document, as a save does (inline writing counts as one).
bool CanInheritPageAttributes(const TdxPDFWriterHelper& helper) {
  return !helper.Context() || helper.Context()->CanInheritPageAttributes();
}

}  // namespace

// TdxPDFPageTreeObject

void TdxPDFPageTreeObject::Initialize() {
  FUseParentRotationAngle = true;
}

// Null when the parent is no tree object, which is where the inheriting getters below stop
// climbing and use their default.
TdxPDFPageTreeObject* TdxPDFPageTreeObject::TreeParent() const {
  return dynamic_cast<TdxPDFPageTreeObject*>(Parent());
}

// The search starts at the parent, so the page list does not find itself; Write uses that to tell
// the root from what hangs under it.
TdxPDFPageList* TdxPDFPageTreeObject::RootPageList() const {
  for (TdxPDFObject* p = Parent(); p; p = p->Parent())
    if (auto* list = dynamic_cast<TdxPDFPageList*>(p)) return list;
  return nullptr;
}

// The nearest box wins: the object's own, then that of each ancestor in turn, and the zero box
// when the whole chain has none.
TdxRectF TdxPDFPageTreeObject::GetMediaBox() const {
  if (!IsZero(FMediaBox)) return FMediaBox;
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->GetMediaBox() : TdxRectF();
}

TdxRectF TdxPDFPageTreeObject::GetCropBox() const {
  return IsZero(FCropBox) ? GetMediaBox() : FCropBox;
}

// Takes a pointer to the member, so that one climb serves several boxes. It starts at the object
// itself and returns the first box that is not zero.
TdxRectF TdxPDFPageTreeObject::InheritedBox(TdxRectF TdxPDFPageTreeObject::*box) const {
  for (const TdxPDFPageTreeObject* object = this; object; object = object->TreeParent())
    if (!IsZero(object->*box)) return object->*box;
  return TdxRectF();
}

TdxRectF TdxPDFPageTreeObject::GetArtBox() const {
  // Only art boxes given in the tree are inherited; without one the object's
  // own crop box serves, never a node's.
  TdxRectF box = InheritedBox(&TdxPDFPageTreeObject::FArtBox);
  return IsZero(box) ? GetCropBox() : box;
}

TdxRectF TdxPDFPageTreeObject::GetBleedBox() const {
  TdxRectF box = InheritedBox(&TdxPDFPageTreeObject::FBleedBox);
  return IsZero(box) ? GetCropBox() : box;
}

TdxRectF TdxPDFPageTreeObject::GetTrimBox() const {
  if (!IsZero(FTrimBox)) return FTrimBox;
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->GetTrimBox() : TdxRectF();
}

TdxPDFDictionary* TdxPDFPageTreeObject::GetResources() const {
  if (FResources) return FResources.get();
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->GetResources() : nullptr;
}

// Climbs by the same test as GetResources, so both stop at the same object: this is the dictionary
// whose /Resources entry is in force for the page, possibly that of an ancestor.
TdxPDFDictionary* TdxPDFPageTreeObject::GetResourcesOwner() const {
  if (FResources) return FResourcesOwner.get();
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->GetResourcesOwner() : nullptr;
}

int32_t TdxPDFPageTreeObject::UserUnit() const {
  if (FUserUnit != 0) return FUserUnit;
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->UserUnit() : 1;
}

// Keeps the fraction that the integer UserUnit cannot hold: with /UserUnit 1.5 this gives 1.5.
// Where no usable number was read, the object's own integer value comes next, and only when that
// is 0 too is the parent asked.
double TdxPDFPageTreeObject::UserUnitNumber() const {
  if (FUserUnitNumber > 0) return FUserUnitNumber;
  if (FUserUnit != 0) return FUserUnit;
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->UserUnitNumber() : 1;
}

// A separate flag tells whether the angle is the object's own, since 0 is a real value: a page
// with /Rotate 0 under a node with /Rotate 90 stays upright.
int32_t TdxPDFPageTreeObject::RotationAngle() const {
  if (!FUseParentRotationAngle) return FRotationAngle;
  TdxPDFPageTreeObject* parent = TreeParent();
  return parent ? parent->RotationAngle() : 0;
}

void TdxPDFPageTreeObject::SetMediaBox(const TdxRectF& box) {
  FMediaBox = box;
  NotifyLayoutChanged();
}

void TdxPDFPageTreeObject::SetCropBox(const TdxRectF& box) {
  FCropBox = box;
  NotifyLayoutChanged();
}

void TdxPDFPageTreeObject::ResetObject() {
  DestroySubObjects();
  CreateSubObjects();
  NotifyLayoutChanged();
}

// Only announces the change. The child itself is kept by the list class, which calls this after
// storing it.
void TdxPDFPageTreeObject::AddChild(TdxPDFPageTreeObject*) {
  NotifyLayoutChanged();
}

void TdxPDFPageTreeObject::RemoveChild(TdxPDFPageTreeObject*) {
  NotifyLayoutChanged();
}

// The checks at the end ask GetMediaBox, which climbs to the parents. The object must therefore
// already hang in the tree, with its parents' attributes read, or a page would get the default
// size instead of the inherited one.
void TdxPDFPageTreeObject::DoRead(TdxPDFDictionary* dictionary) {
  ReadBox(dictionary, "ArtBox", FArtBox);
  ReadBox(dictionary, "BleedBox", FBleedBox);
  ReadBox(dictionary, "CropBox", FCropBox);
  ReadBox(dictionary, "MediaBox", FMediaBox);
  ReadBox(dictionary, "TrimBox", FTrimBox);
  // 0 inherits; a value that is no positive number is the default, a huge one
  // is the largest the format allows.
  int64_t userUnit = dictionary->GetInteger("UserUnit", 1);
  FUserUnit = userUnit < 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(userUnit, MaxUserUnit));
  const double number = dictionary->GetDouble("UserUnit", 0);
  FUserUnitNumber = std::isfinite(number) && number > 0 && number <= MaxUserUnit ? number : 0;
  if (dictionary->Contains("Rotate")) {
    // A /Rotate that is no number is treated as absent.
    constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    // The smallest int64_t serves as the default, since 0 would be taken for a rotation given in
    // the file and would hide the parent's.
    int64_t rotate = dictionary->GetInteger("Rotate", kNone);
    if (rotate != kNone) {
      FRotationAngle = ClampToInt32(rotate);
      FUseParentRotationAngle = false;
    }
  }
  TdxPDFUtils::RunOptional([&] {
    if (TdxPDFDictionary* resources = dictionary->GetDictionary("Resources")) {
      FResources.reset(resources);
      FResourcesOwner.reset(dictionary);
    }
  });
  // A page without a media box anywhere in its tree has the format's default
  // size (US Letter) rather than none; so has one whose box has no area (a
  // side of zero, an element that is no number), where nothing would show.
  if (const TdxRectF box = GetMediaBox();
      (box.Right == box.Left || box.Top == box.Bottom) && dynamic_cast<TdxPDFPage*>(this))
    FMediaBox = TdxRectF(0, 792, 612, 0);
  // A crop box reaching outside the media box is cut to it; one wholly
  // outside becomes absent, so the media box serves.
  TdxRectF crop = GetCropBox(), media = GetMediaBox();
  // Without a crop box of its own, the object gets its media box from GetCropBox; the two are then
  // equal, the test fails and FCropBox stays zero.
  if (!IsZero(crop) && !IsZero(media) &&
      !(crop.Left >= media.Left && crop.Right <= media.Right && crop.Bottom >= media.Bottom &&
        crop.Top <= media.Top)) {
    // The overlap of the two boxes. With a media box of left 0, top 792, right 612, bottom 0 and a
    // crop box of left -10, top 800, right 300, bottom 100, the cut is left 0, top 792, right 300,
    // bottom 100.
    TdxRectF cut(std::max(crop.Left, media.Left), std::min(crop.Top, media.Top),
                 std::min(crop.Right, media.Right), std::max(crop.Bottom, media.Bottom));
    // Boxes that do not meet give crossed sides: a crop box from x 700 to 800 beside a media box
    // ending at 612 has a cut with left 700 and right 612. It is stored as the zero box.
    FCropBox = cut.Left > cut.Right || cut.Bottom > cut.Top ? TdxRectF() : cut;
  }
}

// Three cases: an object with no page list above it states its own boxes; a page saved in its own
// document states only what differs from the page list and names that list as /Parent; a page
// written elsewhere states box, crop and rotation in full, because the list they could be
// inherited from does not go along.
void TdxPDFPageTreeObject::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  TdxPDFPageList* root = TreeParent() ? RootPageList() : nullptr;
  if (!root) {
    dictionary.Add("MediaBox", GetMediaBox(), true, false);
    if (!SameBox(GetCropBox(), GetMediaBox())) dictionary.Add("CropBox", GetCropBox(), true, false);
    if (RotationAngle() != 0) dictionary.Add("Rotate", RotationAngle());
  } else if (CanInheritPageAttributes(helper)) {
    // The tree is written flat: what the page list says need not be said again.
    if (!SameBox(GetMediaBox(), root->GetMediaBox()))
      dictionary.Add("MediaBox", GetMediaBox(), true, false);
    // Compared by value with what the root gives, not with the page's direct parent: the nodes in
    // between are not written, so what a page inherited from them has to appear on the page
    // itself.
    if (!SameBox(GetCropBox(), root->GetCropBox()))
      dictionary.Add("CropBox", GetCropBox(), true, false);
    if (RotationAngle() != root->RotationAngle()) dictionary.Add("Rotate", RotationAngle());
    dictionary.AddReference("Parent", static_cast<TdxPDFObject*>(root));
  } else {
    dictionary.Add("MediaBox", GetMediaBox(), true, false);
    dictionary.Add("CropBox", GetCropBox(), true, false);
    dictionary.Add("Rotate", RotationAngle());
  }
}

// TdxPDFPageTreeObjectList

int TdxPDFPageTreeObjectList::GetPageCount() const {
  int count = 0;
  for (const auto& child : FChildren) count += child->GetPageCount();
  return count;
}

// Takes a reference to the child and then notifies. A null child is ignored.
void TdxPDFPageTreeObjectList::AddChild(TdxPDFPageTreeObject* child) {
  if (!child) return;
  FChildren.emplace_back(child);
  TdxPDFPageTreeObject::AddChild(child);
}

void TdxPDFPageTreeObjectList::RemoveChild(TdxPDFPageTreeObject* child) {
  auto it = std::find_if(FChildren.begin(), FChildren.end(),
                         [child](const auto& item) { return item.get() == child; });
  if (it == FChildren.end()) return;
  // The list may hold the last reference, so the child is kept alive until the base class has been
  // told of its removal.
  RefPtr<TdxPDFPageTreeObject> hold = *it;
  FChildren.erase(it);
  TdxPDFPageTreeObject::RemoveChild(child);
}

void TdxPDFPageTreeObjectList::DestroySubObjects() {
  FChildren.clear();
}

namespace {

// A node's kids that are pages or nodes, with their numbers (undefined for a
// kid in place); a page given as the node is its one kid.
std::vector<std::pair<int32_t, RefPtr<TdxPDFDictionary>>> KidsOf(
    TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary,
    TdxPDFPageTreeReadState& state) {
  const std::string type = NodeTypeOf(dictionary);
  std::vector<std::pair<int32_t, RefPtr<TdxPDFDictionary>>> taken;
  TdxPDFArray* kids = dictionary->GetArray("Kids");
  // A dictionary without /Type is accepted as a node as long as it has /Kids. One typed /Pages
  // without /Kids yields nothing.
  if ((type == "Pages" || type.empty()) && kids) {
    // A kid that is neither a page nor a node (a font, a stream, a string) is
    // skipped, so one bad entry does not cost the document its other pages.
    auto isPageOrNode = [](const TdxPDFDictionary* kid) {
      const std::string kidType = NodeTypeOf(kid);
      return !kid->StreamRef() && (kidType.empty() || kidType == "Page" || kidType == "Pages");
    };
    // The pages the kids that read hold, by their own word; a kid that does
    // not read is a null entry until the node's /Count tells whether it held a page.
    int64_t accounted = 0;
    // KidsRead counts each dictionary looked at, even one that is then refused, since it measures
    // the reading done and not the pages found.
    auto take = [&](int32_t number, TdxPDFDictionary* kid) {
      ++state.KidsRead;
      if (!isPageOrNode(kid)) return;
      taken.emplace_back(number, kid);
      // A node counts with the pages it claims, unread, and a page counts as one.
      accounted += NodeTypeOf(kid) == "Pages" ? ClaimedCount(kid) : 1;
    };
    for (const auto& element : kids->ElementList()) {
      // A kid written in place is as good as a reference to it.
      if (auto* direct = PDFCast<TdxPDFDictionary>(element.get())) {
        take(dxPDFUndefinedNumber, direct);
        continue;
      }
      if (element->ObjectType() != otIndirectReference || !repository) continue;
      TdxPDFBase* object = nullptr;
      // A kid that fails to load ends up as a null object here and does not stop the loop over the
      // others.
      TdxPDFUtils::RunOptional([&] { object = repository->GetObject(element->Number()); });
      if (!object) {
        ++state.LostKids;
        // The null entry keeps the lost kid's position, so that a blank page made for it below
        // lands between the right neighbours.
        taken.emplace_back(element->Number(), nullptr);
        continue;
      }
      if (PDFCast<TdxPDFStream>(object)) continue;
      if (TdxPDFDictionary* kid = repository->GetDictionary(element->Number()))
        take(element->Number(), kid);
    }
    // Kids lost with the data that held them (a cut table, an object stream
    // that does not decode) keep their places as blank pages, as many as the
    // node's /Count leaves room for: what other readers show.
    int64_t room = ClaimedCount(dictionary) - accounted;
    for (auto& [number, kid] : taken) {
      if (kid) continue;
      if (room-- <= 0) continue;
      kid = repository->CreateReaderDictionary();
      kid->AddName("Type", "Page");
      // The blank page is a new dictionary and must not take the number of the object that was
      // lost.
      number = dxPDFUndefinedNumber;
    }
    std::erase_if(taken, [](const auto& entry) { return !entry.second; });
  } else if (type == "Page") {
    // The tree's root may be a single page; it is returned as its own kid, so callers need no
    // special case.
    taken.emplace_back(dictionary->Number(), dictionary);
  }
  return taken;
}

// A tree of fewer pages is read whole when the document opens.
constexpr int64_t kReadWholeBelow = 128;
// Pages found by descending before the rest of the tree is read at once.
constexpr int kDescentsBeforeWholeRead = 64;

// What the whole read takes for a page: a dictionary that is no node.
bool IsLeaf(const TdxPDFDictionary* kid) {
  const std::string type = NodeTypeOf(kid);
  return !kid->StreamRef() && (type == "Page" || type.empty());
}

// The kid's number (undefined in place) and dictionary; null when it is none.
std::pair<int32_t, RefPtr<TdxPDFDictionary>> ResolveKid(TdxPDFDocumentRepository& repository,
                                                        TdxPDFBase* element) {
  if (auto* direct = PDFCast<TdxPDFDictionary>(element)) return {dxPDFUndefinedNumber, direct};
  if (element->ObjectType() != otIndirectReference) return {dxPDFUndefinedNumber, nullptr};
  TdxPDFDictionary* kid = nullptr;
  TdxPDFUtils::RunOptional([&] {
    TdxPDFBase* object = repository.GetObject(element->Number());
    if (object && !PDFCast<TdxPDFStream>(object)) kid = repository.GetDictionary(element->Number());
  });
  return {element->Number(), kid};
}

// Whether every kid the root names by number is in the cross-reference data (nothing is read).
bool RootKidsAreNamed(const TdxPDFDocumentRepository& repository, TdxPDFDictionary* root) {
  TdxPDFArray* kids = nullptr;
  TdxPDFUtils::RunOptional([&] { kids = root->GetArray("Kids"); });
  if (!kids || kids->Count() == 0) return false;
  // Kids written in place have no number to look up and pass. An empty or unreadable /Kids gives
  // false, which sends the caller to the whole read.
  for (const auto& element : kids->ElementList())
    if (element->ObjectType() == otIndirectReference && !repository.Names(element->Number()))
      return false;
  return true;
}

}  // namespace

// Reads through the base class by its full name, so a derived DoRead does not run, and with
// notifications off, as loading is no change of layout.
void TdxPDFPageTreeObjectList::ReadAttributes(TdxPDFDictionary* dictionary) {
  RunWithoutNotifications([&] { TdxPDFPageTreeObject::DoRead(dictionary); });
}

// Unlike RemoveChild this sends no notification: it only drops the list's reference, for pages
// exchanged while the tree is being read. The child may be freed here unless the caller holds it.
void TdxPDFPageTreeObjectList::Disown(TdxPDFPageTreeObject* child) {
  auto it = std::find_if(FChildren.begin(), FChildren.end(),
                         [child](const auto& item) { return item.get() == child; });
  if (it != FChildren.end()) FChildren.erase(it);
}

std::vector<std::pair<int32_t, RefPtr<TdxPDFDictionary>>> TdxPDFPageTreeObjectList::ReadKids(
    TdxPDFDictionary* dictionary, TdxPDFPageTreeReadState& state) {
  // The list takes the node's attributes before any kid is handed out, since the kids become
  // objects with this list as their parent and inherit from it while they are read.
  ReadAttributes(dictionary);
  return KidsOf(GetRepository(), dictionary, state);
}

// Walks the tree in page order. For a leaf it calls FOnCreatePageNode with the list the leaf
// belongs to; for a node it makes a tree node and pushes a frame. Nodes already in state.Nodes are
// skipped, so the caller enters the root's number first to keep a kid from leading back to it.
void TdxPDFPageTreeObjectList::ReadTree(TdxPDFDictionary* dictionary,
                                        TdxPDFPageTreeReadState& state) {
  if (!dictionary) return;
  // Depth first with a stack of our own: a deep tree costs no native depth.
  struct TFrame {
    TdxPDFPageTreeObjectList* List;
    RefPtr<TdxPDFPageTreeNode> Node;  // added to the list below it once read
    std::vector<std::pair<int32_t, RefPtr<TdxPDFDictionary>>> Kids;
    size_t Next = 0;
  };
  std::vector<TFrame> stack;
  stack.push_back({this, nullptr, ReadKids(dictionary, state)});
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Next == frame.Kids.size()) {
      // Taken out of the frame before the pop destroys it. The finished node then goes to the list
      // of the frame below, and the root frame, which has no node, just ends.
      RefPtr<TdxPDFPageTreeNode> node = std::move(frame.Node);
      stack.pop_back();
      if (node && !stack.empty()) stack.back().List->Adopt(node.get());
      continue;
    }
    // Copied and not referenced: the push further down can move the frames, and the copy keeps the
    // kid's dictionary alive meanwhile. The list pointer is taken now for the same reason.
    auto [number, held] = frame.Kids[frame.Next++];
    TdxPDFDictionary* kid = held.get();
    TdxPDFPageTreeObjectList* list = frame.List;
    // The kid learns the number it was referred to by, before it becomes a page or node that is
    // later found by that number.
    if (TdxPDFUtils::IsIntegerValid(number)) kid->EnsureNumber(number);
    if (NodeTypeOf(kid) != "Pages") {
      if (list->FOnCreatePageNode) list->FOnCreatePageNode(list, kid);
      continue;
    }
    // A node met before (a cycle, or a subtree shared by two parents) is not
    // read again; nor is a tree deeper than any real one.
    if (TdxPDFUtils::IsIntegerValid(number) && !state.Nodes.insert(number).second) continue;
    // Only this subtree is left out; its siblings are still read.
    if (static_cast<int>(stack.size()) > TdxPDFDocumentLimits::MaxPageTreeDepth) continue;
    RefPtr<TdxPDFPageTreeNode> node = TdxPDFObject::Create<TdxPDFPageTreeNode>(list);
    // Handing the callback down lets a leaf at any depth reach the handler of the page list.
    node->FOnCreatePageNode = list->FOnCreatePageNode;
    node->ReadAttributes(kid);
    // Fetched before the node is moved into the new frame. The braces are evaluated left to right,
    // so the frame already owns the node when ReadKids runs on its list.
    TdxPDFPageTreeObjectList* below = node->NodeList();
    stack.push_back({below, std::move(node), below->ReadKids(kid, state)});
  }
}

// TdxPDFPageTreeNode

void TdxPDFPageTreeNode::CreateSubObjects() {
  FNodeList = TdxPDFObject::Create<TdxPDFPageTreeObjectList>(this);
  // The list's callback looks up the node's own FOnCreatePageNode when called, so that one can be
  // set or replaced after the list was made.
  FNodeList->FOnCreatePageNode = [this](TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf) {
    if (FOnCreatePageNode) FOnCreatePageNode(list, leaf);
  };
}

void TdxPDFPageTreeNode::DestroySubObjects() {
  // The callback captures this node. It is cleared first, so that a list kept alive by another
  // holder cannot call into a node that is gone.
  if (FNodeList) FNodeList->FOnCreatePageNode = nullptr;
  FNodeList = nullptr;
}

int TdxPDFPageTreeNode::GetPageCount() const {
  return FNodeList ? FNodeList->GetPageCount() : 0;
}

void TdxPDFPageTreeNode::AddChild(TdxPDFPageTreeObject* child) {
  if (FNodeList) FNodeList->AddChild(child);
}

void TdxPDFPageTreeNode::RemoveChild(TdxPDFPageTreeObject* child) {
  if (FNodeList) FNodeList->RemoveChild(child);
}

// The node is given the dictionary's number and its boxes, resources and rotation. Its inner list
// reads the same attributes separately, as that list is the direct parent of the pages.
void TdxPDFPageTreeNode::ReadAttributes(TdxPDFDictionary* dictionary) {
  SetNumber(dictionary->Number());
  RunWithoutNotifications([&] { TdxPDFPageTreeObject::DoRead(dictionary); });
}

void TdxPDFPageTreeNode::ReadTree(TdxPDFDictionary* dictionary, TdxPDFPageTreeReadState& state) {
  if (!dictionary) return;
  ReadAttributes(dictionary);
  FNodeList->ReadTree(dictionary, state);
}

// TdxPDFPageList

void TdxPDFPageList::CreateSubObjects() {
  // The base makes the node list whose callback forwards here; with the handler set, each leaf met
  // by ReadTree ends in CreatePage.
  TdxPDFPageTreeNode::CreateSubObjects();
  FOnCreatePageNode = [this](TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf) {
    CreatePage(list, leaf);
  };
}

// Empties everything derived from the tree, the root dictionary included. FItems and the maps hold
// plain pointers, so they are cleared before the node list that owns the pages is let go.
void TdxPDFPageList::DestroySubObjects() {
  std::lock_guard lock(FTreeLock);
  FItems.clear();
  FDictionary.clear();
  ForgetFirstPages();
  FDescentNodes.clear();
  FPagesOnDemand.clear();
  FStrayPages.clear();
  FRoot = nullptr;
  FDescents = 0;
  FWhole.store(true, std::memory_order_release);
  TdxPDFPageTreeNode::DestroySubObjects();
}

// While the tree is read on demand this is the number of slots, that is the root's claimed count,
// and may grow when the whole tree is read. After that the lock is no longer needed for reading.
int TdxPDFPageList::Count() const {
  if (!ReadOnDemand()) return static_cast<int>(FItems.size());
  std::lock_guard lock(FTreeLock);
  return static_cast<int>(FItems.size());
}

// While on demand, the slot is looked at under the lock and filled when it is empty. The mode is
// asked again after locking, since another thread may have read the whole tree in between; that
// case and a bad index fall through to the plain path, which throws when out of range.
TdxPDFPage* TdxPDFPageList::GetPage(int index) const {
  if (ReadOnDemand()) {
    std::lock_guard lock(FTreeLock);
    if (index >= 0 && index < static_cast<int>(FItems.size()))
      if (TdxPDFPage* page = FItems[static_cast<size_t>(index)]) return page;
    if (ReadOnDemand() && index >= 0 && index < static_cast<int>(FItems.size()))
      return Self().ReadPageOnDemand(index);
  }
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

int TdxPDFPageList::IndexOf(const TdxPDFPage* page) const {
  std::unique_lock lock(FTreeLock, std::defer_lock);
  if (ReadOnDemand()) lock.lock();
  auto it = std::find(FItems.begin(), FItems.end(), page);
  // The null test matters while slots are still empty: searching for a null page would otherwise
  // find the first unread slot and return its index.
  return it == FItems.end() || !page ? -1 : static_cast<int>(it - FItems.begin());
}

// Reads the whole tree first, since a page not read yet is not in the map. When several pages
// share a number, the map's order says nothing about the document's, so FirstPageOf decides.
TdxPDFPage* TdxPDFPageList::FindPage(int32_t number) const {
  ReadAll();
  auto first = FDictionary.find(number);
  if (first == FDictionary.end()) return nullptr;
  // Equal keys are next to each other: a number named once is found at once.
  const auto second = std::next(first);
  if (second == FDictionary.end() || second->first != number) return first->second;
  return FirstPageOf(number);
}

// Builds the index on first use. emplace does not overwrite, so for a repeated number the page
// standing first in FItems stays.
TdxPDFPage* TdxPDFPageList::FirstPageOf(int32_t number) const {
  std::lock_guard lock(FFirstPagesLock);
  if (!FFirstPagesMade) {
    for (TdxPDFPage* page : FItems) FFirstPages.emplace(page->Number(), page);
    FFirstPagesMade = true;
  }
  auto found = FFirstPages.find(number);
  return found == FFirstPages.end() ? nullptr : found->second;
}

// Has to follow each change to FItems, or FirstPageOf would answer from an old order or with a
// removed page.
void TdxPDFPageList::ForgetFirstPages() {
  std::lock_guard lock(FFirstPagesLock);
  if (!FFirstPagesMade) return;
  // Its buckets go too: many edits after one look-up stay cheap.
  std::unordered_map<int32_t, TdxPDFPage*>().swap(FFirstPages);
  FFirstPagesMade = false;
}

// Tested twice: once without the lock to keep the usual case cheap, and again under it, as another
// thread may have finished the read while this one waited.
void TdxPDFPageList::ReadAll() const {
  if (!ReadOnDemand()) return;
  std::lock_guard lock(FTreeLock);
  if (ReadOnDemand()) Self().ReadWhole();
}

// Reads nothing new; slots still empty are skipped. The list is copied and the lock released
// before the calls, so proc may use the page list itself.
void TdxPDFPageList::ForEachReadPage(const std::function<void(TdxPDFPage*)>& proc) const {
  std::vector<TdxPDFPage*> pages;
  {
    std::unique_lock lock(FTreeLock, std::defer_lock);
    if (ReadOnDemand()) lock.lock();
    pages = FItems;
  }
  for (TdxPDFPage* page : pages)
    if (page) proc(page);
}

int TdxPDFPageList::Add(TdxPDFPage* page) {
  return Insert(Count(), page);
}

// The tree is read whole first, because an insert between unread slots would shift the indexes
// that descending works with. The index is brought into range: in a list of 10 pages, 25 becomes
// 10 and -3 becomes 0.
int TdxPDFPageList::Insert(int index, TdxPDFPage* page) {
  if (!page) return -1;
  ReadAll();
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, page);
  FDictionary.emplace(page->Number(), page);
  ForgetFirstPages();
  AddChild(page);
  return index;
}

void TdxPDFPageList::Delete(int index) {
  Remove(GetPage(index));
}

// The deleting callback runs while the page is still in the list, so its index can still be asked
// for. The position is looked up again afterwards, since the callback may have changed the list. A
// page that is not in the list is left alone.
void TdxPDFPageList::Remove(TdxPDFPage* page) {
  ReadAll();
  if (!page || IndexOf(page) < 0) return;
  // The lists below give up their references, and the page is still used after the batch.
  RefPtr<TdxPDFPage> hold(page);
  BatchUpdate([&] {
    if (FOnPageDeleting) FOnPageDeleting(page);
    int index = IndexOf(page);
    if (index >= 0) FItems.erase(FItems.begin() + index);
    ForgetFirstPages();
    // Other pages may share the number, so just the entry of this very page is erased.
    auto range = FDictionary.equal_range(page->Number());
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == page) {
        FDictionary.erase(it);
        break;
      }
    // A page read from a lower node may also be known to its parent's list; it is taken out there
    // as well as from the root's list.
    if (auto* parentList = dynamic_cast<TdxPDFPageTreeObjectList*>(page->Parent());
        parentList && parentList != FNodeList.get())
      parentList->RemoveChild(page);
    RemoveChild(page);
  });
  page->ReleaseAnnotationObjects();
}

// The target counts after the page has been taken out: in A B C D, moving 0 to 2 gives B C A D.
// The caller checks both indexes.
void TdxPDFPageList::MoveItem(int from, int to) {
  TdxPDFPage* page = FItems[static_cast<size_t>(from)];
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, page);
  ForgetFirstPages();
}

void TdxPDFPageList::Move(int currentIndex, int newIndex) {
  ReadAll();
  currentIndex = std::max(currentIndex, 0);
  GetPage(currentIndex);  // the index check
  newIndex = std::clamp(newIndex, 0, Count() - 1);
  if (currentIndex == newIndex) return;
  MoveItem(currentIndex, newIndex);
  NotifyLayoutChanged();
}

// All indexes are checked against the list as it was before anything changes, so a bad one throws
// and leaves the order untouched.
void TdxPDFPageList::Move(const std::vector<int>& indexes, int targetIndex) {
  if (indexes.empty()) return;
  ReadAll();
  const std::vector<TdxPDFPage*> copy = FItems;
  std::vector<TdxPDFPage*> pages;
  for (int index : indexes) {
    if (index < 0 || index >= static_cast<int>(copy.size()))
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    // A page named twice is moved once: the list never holds a page twice.
    TdxPDFPage* page = copy[static_cast<size_t>(index)];
    if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
  }
  for (TdxPDFPage* page : pages) FItems.erase(std::find(FItems.begin(), FItems.end(), page));
  ForgetFirstPages();
  auto place = [&](TdxPDFPage* page) {
    FItems.push_back(page);
    Move(Count() - 1, targetIndex);
  };
  // Each page is put at the same target and pushes the earlier ones on, so they go in backwards to
  // keep their order. With A B C D E, indexes 0 and 1 and target 1: C D E, then C B D E, then C A
  // B D E. At the end of the list each lands behind the one before, so the order is forwards.
  if (targetIndex < static_cast<int>(copy.size()) - 1)
    std::for_each(pages.rbegin(), pages.rend(), place);
  else
    std::for_each(pages.begin(), pages.end(), place);
  NotifyLayoutChanged();
}

// Chooses between the two ways of reading. On demand, just the first page is read as a trial; if
// that fails or a kid was lost on the way, all of it is undone and the whole tree is read.
void TdxPDFPageList::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFPageTreeObject::DoRead(dictionary);
  FRoot.reset(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  const int64_t claimed = ClaimedCount(dictionary);
  // A big tree is read from its first page on, when its root's kids all name
  // objects the cross-reference data holds (else the whole read counts the
  // lost ones for the recovery pass) and its count is no more than the file's objects.
  if (repository && claimed >= kReadWholeBelow && claimed <= repository->ObjectCount() &&
      NodeTypeOf(dictionary) == "Pages" && RootKidsAreNamed(*repository, dictionary)) {
    FNodeList->ReadAttributes(dictionary);
    // One empty slot for each claimed page. The claim was held against the number of objects in
    // the file, so a false /Count cannot ask for an absurd amount of memory.
    FItems.assign(static_cast<size_t>(claimed), nullptr);
    FWhole.store(false, std::memory_order_release);
    TdxPDFPageTreeReadState state;
    TdxPDFPage* first = DescendTo(0, state);
    FTreeDictionariesRead += state.KidsRead;
    if (first && state.LostKids == 0) {
      FItems[0] = first;
      FPagesOnDemand.emplace(0, first);
      return;
    }
    // The trial's nodes, pages and slots are thrown away. This clears FRoot too, which is why it
    // is set again, and leaves FItems empty, so ReadWhole does not fill up to the claimed count.
    DestroySubObjects();
    CreateSubObjects();
    FRoot.reset(dictionary);
  }
  ReadWhole();
}

// Also used to finish a tree read on demand, where Count has already promised a number of pages.
// Pages handed out before keep their identity: CreatePage puts back those whose place agrees and
// PlacePagesOnDemand settles the others.
void TdxPDFPageList::ReadWhole() {
  const size_t given = FItems.size();
  FItems.clear();
  FDictionary.clear();
  TdxPDFPageTreeReadState state;
  if (FRoot) {
    // The root counts as visited, so a kid that refers back to it is skipped.
    if (TdxPDFUtils::IsIntegerValid(FRoot->Number())) state.Nodes.insert(FRoot->Number());
    FNodeList->ReadTree(FRoot.get(), state);
  }
  FLostKids = state.LostKids;
  FTreeDictionariesRead += state.KidsRead;
  PlacePagesOnDemand();
  FDescentNodes.clear();
  TdxPDFDocumentRepository* repository = GetRepository();
  // Indexes below the earlier count stay valid: if 300 pages were claimed and the tree holds 297,
  // three blank pages are added at the end.
  while (FItems.size() < given && repository) {
    RefPtr<TdxPDFDictionary> blank = repository->CreateReaderDictionary();
    blank->AddName("Type", "Page");
    FItems.push_back(MakePage(FNodeList.get(), blank.get()));
  }
  ForgetFirstPages();
  // Set only when the lists are complete, as methods that find the reading on demand finished use
  // FItems without the lock.
  FWhole.store(true, std::memory_order_release);
}

// Exchanges freshly made pages for the ones callers already hold. If page 130 was read on demand
// but its dictionary now turns up at 128, the object held goes into slot 128 and the new one made
// for that slot is dropped.
void TdxPDFPageList::PlacePagesOnDemand() {
  if (FPagesOnDemand.empty()) return;
  // Those the read put back at their index (CreatePage), then the others.
  std::unordered_set<const TdxPDFPage*> onDemand;
  std::vector<std::pair<int, TdxPDFPage*>> left;
  for (auto& [index, page] : FPagesOnDemand) {
    onDemand.insert(page);
    if (index >= static_cast<int>(FItems.size()) || FItems[static_cast<size_t>(index)] != page)
      left.emplace_back(index, page);
  }
  FPagesOnDemand.clear();
  std::sort(left.begin(), left.end());
  // The places of pages made anew for their dictionaries, first ones first.
  std::unordered_set<const TdxPDFDictionary*> leaves;
  for (auto& [index, page] : left) leaves.insert(page->Dictionary());
  std::unordered_map<const TdxPDFDictionary*, std::vector<size_t>> places;
  // Runs from the last index to the first, so that the back of each vector is the lowest free
  // place and is handed out first.
  for (size_t i = FItems.size(); i-- > 0;)
    if (leaves.count(FItems[i]->Dictionary()) && !onDemand.count(FItems[i]))
      places[FItems[i]->Dictionary()].push_back(i);
  for (auto& [index, page] : left) {
    auto place = places.find(page->Dictionary());
    if (place == places.end() || place->second.empty()) {
      // Not in the tree where its counts said: out of it, kept for its holders.
      FStrayPages.emplace_back(page);
      // FStrayPages has taken its reference just above; without it this could free a page that a
      // caller still points to.
      FNodeList->Disown(page);
      continue;
    }
    const size_t at = place->second.back();
    place->second.pop_back();
    TdxPDFPage* made = FItems[at];
    FItems[at] = page;
    // The map must stop naming the replaced page before Disown may free it, since its entries are
    // plain pointers.
    auto range = FDictionary.equal_range(made->Number());
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == made) {
        FDictionary.erase(it);
        break;
      }
    FDictionary.emplace(page->Number(), page);
    FNodeList->Disown(made);
  }
}

// Called with the tree lock held. The first 64 requests descend for their page; the next one, or a
// descent that fails, reads the whole tree. After that the slot is normally filled, because the
// read keeps at least the earlier number of pages.
TdxPDFPage* TdxPDFPageList::ReadPageOnDemand(int index) {
  if (++FDescents <= kDescentsBeforeWholeRead) {
    TdxPDFPageTreeReadState state;
    TdxPDFPage* page = DescendTo(index, state);
    FTreeDictionariesRead += state.KidsRead;
    if (page) {
      FItems[static_cast<size_t>(index)] = page;
      FPagesOnDemand.emplace(index, page);
      return page;
    }
  }
  // Many pages asked for (all are, likely), or a tree other than its counts say.
  ReadWhole();
  if (index < 0 || index >= static_cast<int>(FItems.size()))
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

// Follows the claimed counts to one page, where skip is the number of pages before the current
// node. For index 150 under three nodes of 100 pages each, the first is passed, skip becomes 100,
// and the second is entered, where the kid at 50 is wanted. Null means the counts and the tree
// disagree, and the caller reads the whole.
TdxPDFPage* TdxPDFPageList::DescendTo(int index, TdxPDFPageTreeReadState& state) {
  TdxPDFDocumentRepository* repository = GetRepository();
  if (!FRoot || !repository || index < 0) return nullptr;
  TdxPDFDictionary* node = FRoot.get();
  TdxPDFPageTreeObjectList* list = FNodeList.get();
  int64_t skip = 0;
  std::unordered_set<const TdxPDFDictionary*> path = {node};
  for (int depth = 0; depth <= TdxPDFDocumentLimits::MaxPageTreeDepth; ++depth) {
    TdxPDFArray* kids = nullptr;
    TdxPDFUtils::RunOptional([&] { kids = node->GetArray("Kids"); });
    if (!kids) return nullptr;
    // As many kids as pages: a level of pages alone, as writers make them;
    // the one kid is looked at, and if it is no page the level is read.
    const int64_t at = index - skip;
    if (ClaimedCount(node) == kids->Count() && at >= 0 && at < kids->Count()) {
      TdxPDFBase* element = kids->ElementList()[static_cast<size_t>(at)].get();
      auto [number, kid] = ResolveKid(*repository, element);
      ++state.KidsRead;
      if (kid && IsLeaf(kid.get())) {
        if (TdxPDFUtils::IsIntegerValid(number)) kid->EnsureNumber(number);
        return MakePage(list, kid.get());
      }
    }
    bool descended = false;
    for (auto& [number, kid] : KidsOf(repository, node, state)) {
      if (TdxPDFUtils::IsIntegerValid(number)) kid->EnsureNumber(number);
      if (NodeTypeOf(kid.get()) != "Pages") {
        if (skip == index) return MakePage(list, kid.get());
        ++skip;
        continue;
      }
      const int64_t count = ClaimedCount(kid.get());
      // The page lies beyond this node, so its pages are passed over by its claim and its kids are
      // not read.
      if (index >= skip + count) {
        skip += count;
        continue;
      }
      // A node met again on the way down is a loop the counts do not show.
      if (!path.insert(kid.get()).second) return nullptr;
      // From here on the pages are made under this node's list, so that they inherit from it.
      list = NodeListOf(list, kid.get());
      node = kid.get();
      descended = true;
      break;
    }
    // All kids were passed without reaching the index: the node claimed more pages than it holds.
    if (!descended) return nullptr;
  }
  return nullptr;
}

// One list per node dictionary, so pages read by separate descents share their parent and the
// attributes are read once. The node and its inner list both read them, as in the whole read.
TdxPDFPageTreeObjectList* TdxPDFPageList::NodeListOf(TdxPDFPageTreeObjectList* above,
                                                     TdxPDFDictionary* node) {
  auto found = FDescentNodes.find(node);
  if (found != FDescentNodes.end()) return found->second;
  RefPtr<TdxPDFPageTreeNode> made = TdxPDFObject::Create<TdxPDFPageTreeNode>(above);
  made->FOnCreatePageNode = above->FOnCreatePageNode;
  made->ReadAttributes(node);
  made->NodeList()->ReadAttributes(node);
  above->Adopt(made.get());
  FDescentNodes.emplace(node, made->NodeList());
  return made->NodeList();
}

// Created under the list it was found in, so that Read finds the inherited attributes there, while
// FNodeList takes the reference that keeps it alive. FDictionary and the callers hold plain
// pointers.
TdxPDFPage* TdxPDFPageList::MakePage(TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf) {
  RefPtr<TdxPDFPage> page = TdxPDFObject::Create<TdxPDFPage>(list);
  page->Read(leaf);
  FNodeList->Adopt(page.get());
  FDictionary.emplace(page->Number(), page.get());
  return page.get();
}

// True only when the root states /Count 0. A missing count keeps the -1, so it is not mistaken for
// an empty document.
bool TdxPDFPageList::DeclaresNoPages() const {
  int64_t count = -1;
  if (FRoot) TdxPDFUtils::RunOptional([&] { count = FRoot->GetInteger("Count", -1); });
  return count == 0;
}

int32_t TdxPDFPageList::RootNumber() const {
  return FRoot ? FRoot->Number() : dxPDFUndefinedNumber;
}

// Adds pages for leaves found outside the tree to the end, directly under the root's list.
void TdxPDFPageList::AppendPagesFound(const std::vector<TdxPDFDictionary*>& leaves) {
  ReadAll();
  for (TdxPDFDictionary* leaf : leaves)
    if (leaf) FItems.push_back(MakePage(FNodeList.get(), leaf));
  ForgetFirstPages();
}

// The size of FItems is the index the next page will get, so it is also the key under which a page
// read on demand would be kept. Such a page is already owned by FNodeList and only has to be
// listed again.
void TdxPDFPageList::CreatePage(TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf) {
  // A page read on demand stays the object it is where the tree has it at
  // its index: its holders keep it (kids naming one object are two pages).
  auto read = FPagesOnDemand.find(static_cast<int>(FItems.size()));
  if (read != FPagesOnDemand.end() && read->second->Dictionary() == leaf) {
    TdxPDFPage* page = read->second;
    FItems.push_back(page);
    FDictionary.emplace(page->Number(), page);
    return;
  }
  FItems.push_back(MakePage(list, leaf));
}

void TdxPDFPageList::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // Reading everything first makes sure that no slot is null in the loop below.
  ReadAll();
  TdxPDFPageTreeObject::Write(helper, dictionary);
  RefPtr<TdxPDFWriterArray> kids = helper.CreateArray();
  for (TdxPDFPage* page : FItems)
    if (page->GetPageCount() > 0) kids->AddReference(static_cast<TdxPDFObject*>(page));
  if (kids->Count() > 0) {
    dictionary.AddName("Type", "Pages");
    dictionary.Add("Kids", kids.get());
  }
  // The tree is written with one level, so the number of kids is also the number of pages.
  dictionary.Add("Count", static_cast<int32_t>(kids->Count()));
}

// TdxPDFPage

TdxPDFPage::~TdxPDFPage() = default;

void TdxPDFPage::Initialize() {
  TdxPDFPageTreeObject::Initialize();
  // These values mean "not in the file"; Write compares the duration with the same -1 to leave it
  // out.
  FDisplayDuration = -1;
  FPreferredZoomFactor = dxPDFUndefinedNumber;
  FStructParents = dxPDFUndefinedNumber;
}

void TdxPDFPage::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFPageTreeObject::DoRead(dictionary);
  // A leaf of the tree without /Type is a page to every other reader too.
  const std::string type = TypeOf(dictionary);
  // Any other type is refused. The test uses the type as written, not NodeTypeOf, so a mistyped
  // node does not count differently here.
  if (type != "Page" && !type.empty()) TdxPDFUtils::Abort();
  FDictionary.reset(dictionary);
  // Each of these entries is optional on its own: one that does not read keeps its default and the
  // page is still used.
  TdxPDFUtils::RunOptional([&] { FLastModified = dictionary->GetDate("LastModified"); });
  FDisplayDuration = dictionary->GetDouble("Dur", -1);
  TdxPDFUtils::RunOptional([&] {
    FStructParents = ClampToInt32(dictionary->GetInteger("StructParents", dxPDFUndefinedNumber));
  });
  TdxPDFUtils::RunOptional([&] {
    FPreferredZoomFactor = ClampToInt32(dictionary->GetInteger("PZ", dxPDFUndefinedNumber));
  });
  TdxPDFUtils::RunOptional([&] { FID = dictionary->GetBytes("ID"); });
}

TdxRectF TdxPDFPage::Bounds() const {
  TdxRectF crop = GetCropBox();
  return IsZero(crop) ? GetMediaBox() : crop;
}

// The size as shown, after the page's rotation: a 612 by 792 page with /Rotate 90 gives 792 by
// 612. Angles are normalized first, so -90 counts as 270.
TdxPointF TdxPDFPage::Size() const {
  TdxRectF bounds = Bounds();
  float width = std::fabs(bounds.Right - bounds.Left);
  float height = std::fabs(bounds.Bottom - bounds.Top);
  int32_t rotation = TdxPDFUtils::NormalizeRotate(RotationAngle());
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  return {width, height};
}

std::pair<int64_t, int64_t> TdxPDFPage::GetDeviceSize(double dpiX, double dpiY) const {
  TdxPointF size = Size();
  auto side = [this](double points, double dpi) {
    // Rounded up, so that a part of a pixel still gets one. 612 points at 96 dpi make 612 * 96 /
    // 72 = 816 pixels. The result is held between 1 and the int32 maximum, even for an empty page
    // or an infinite resolution.
    double pixels = std::ceil(points * UserUnit() * dpi / 72.0);
    if (!std::isfinite(pixels) || pixels < 1) return int64_t(1);
    return static_cast<int64_t>(std::min<double>(pixels, std::numeric_limits<int32_t>::max()));
  };
  return {side(size.X, dpiX), side(size.Y, dpiY)};
}

int32_t TdxPDFPage::CalculateRotationAngle(TcxRotationAngle angle) const {
  // The page's own rotation less the angle asked for, in 64 bits so the difference cannot
  // overflow. A page at 270 with an angle that converts to 90 gives 180.
  int64_t degrees = int64_t(RotationAngle()) - TdxPDFUtils::ConvertToIntEx(angle);
  return TdxPDFUtils::NormalizeRotate(static_cast<int32_t>(degrees % 360));
}

// The corner of the unrotated crop box that shows at the top left once the page is turned. At 90
// degrees clockwise the lower left corner moves there.
TdxPointF TdxPDFPage::GetTopLeft(TcxRotationAngle angle) const {
  TdxRectF crop = GetCropBox();
  switch (CalculateRotationAngle(angle)) {
    case 90:
      return {crop.Left, crop.Bottom};
    case 180:
      return {crop.Right, crop.Bottom};
    case 270:
      return {crop.Right, crop.Top};
    default:
      return {crop.Left, crop.Top};
  }
}

// Goes from points on the page to device units with y pointing down, and is undone by
// FromUserSpace. On an upright 612 by 792 page at 96 dpi, unit and scale 1, the point (72, 720)
// gives x = 72 * 96 / 72 = 96 and y = (792 - 720) * 96 / 72 = 96, plus the offset.
TdxPointF TdxPDFPage::ToUserSpace(TdxPointF point, TdxPointF resolution, TcxRotationAngle angle,
                                  TdxPointF offset, TdxPointF scale) const {
  TdxRectF bounds = Bounds();
  const double w = std::fabs(bounds.Right - bounds.Left), h = std::fabs(bounds.Bottom - bounds.Top);
  const double fx = UserUnit() * resolution.X / 72.0 * scale.X;
  const double fy = UserUnit() * resolution.Y / 72.0 * scale.Y;
  double x, y;
  switch (CalculateRotationAngle(angle)) {
    case 90:
      // On a quarter turn the axes change places: the page's y runs along the device's x, and so
      // takes the horizontal factor.
      x = point.Y * fx, y = point.X * fy;
      break;
    case 180:
      x = (w - point.X) * fx, y = point.Y * fy;
      break;
    case 270:
      x = (h - point.Y) * fx, y = (w - point.X) * fy;
      break;
    default:
      x = point.X * fx, y = (h - point.Y) * fy;
  }
  return {static_cast<float>(x + offset.X), static_cast<float>(y + offset.Y)};
}

TdxPointF TdxPDFPage::FromUserSpace(TdxPointF point, TdxPointF resolution, TcxRotationAngle angle,
                                    const TdxRectF& bounds, TdxPointF scale) const {
  TdxRectF own = Bounds();
  const double w = std::fabs(own.Right - own.Left), h = std::fabs(own.Bottom - own.Top);
  const double fx = UserUnit() * resolution.X / 72.0, fy = UserUnit() * resolution.Y / 72.0;
  // The position of the output rectangle and the scale are removed first, so what remains depends
  // on resolution and unit alone. The left and top of bounds have to match the offset given to
  // ToUserSpace for the two to cancel out.
  const double qx = (point.X - bounds.Left) / scale.X, qy = (point.Y - bounds.Top) / scale.Y;
  double x, y;
  switch (CalculateRotationAngle(angle)) {
    case 90:
      x = qy / fy, y = qx / fx;
      break;
    case 180:
      x = w - qx / fx, y = qy / fy;
      break;
    case 270:
      x = w - qy / fy, y = h - qx / fx;
      break;
    default:
      x = qx / fx, y = h - qy / fy;
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

void TdxPDFPage::Move(int newIndex) {
  if (TdxPDFPageList* list = RootPageList()) list->Move(list->IndexOf(this), newIndex);
}

void TdxPDFPage::Rotate(int32_t delta) {
  if (delta == 0) {
    FUseParentRotationAngle = true;
    return;
  }
  // Adds to the angle in force, which may be inherited, and makes the result the page's own: an
  // inherited 90 turned by 90 is stored as 180. The remainder keeps its sign, so -90 may be
  // stored; the geometry methods normalize it.
  FRotationAngle = static_cast<int32_t>((int64_t(delta) + RotationAngle()) % 360);
  FUseParentRotationAngle = false;
  NotifyLayoutChanged();
}

// Read on first use and under the lock, so threads asking together share one object. The counted
// reference returned stays good even if PackData drops the page's own meanwhile.
RefPtr<TdxPDFPageData> TdxPDFPage::GetPageData() {
  std::lock_guard<std::mutex> lock(FDataLock);
  if (!FData) {
    RefPtr<TdxPDFPageData> data = TdxPDFObject::Create<TdxPDFPageData>(this);
    data->Read(FDictionary.get());
    FData = data;
  }
  return FData;
}

// Gives the data only if it is there already, for callers that want to release or inspect it
// without causing a read.
RefPtr<TdxPDFPageData> TdxPDFPage::LoadedPageData() {
  std::lock_guard<std::mutex> lock(FDataLock);
  return FData;
}

void TdxPDFPage::Export(IdxPDFPageExporter& exporter, TdxPDFExportParameters* parameters) {
  ExecuteLocked([&] { exporter.ExportAndPack(this, parameters); });
}

RefPtr<TdxPDFReferencedObject> TdxPDFPage::GetRecognizedContent(
    const std::function<RefPtr<TdxPDFReferencedObject>()>& create) {
  {
    std::lock_guard<std::mutex> lock(FRecognizedContentLock);
    // With an empty create this is a plain look-up that may return null.
    if (FRecognizedContent || !create) return FRecognizedContent;
  }
  // Made without this lock: the making takes the page lock, and a holder of
  // the page lock may ask for the content (the lock order is the page's
  // first). Two threads asking at once may both make it; the first kept wins.
  RefPtr<TdxPDFReferencedObject> made = create();
  std::lock_guard<std::mutex> lock(FRecognizedContentLock);
  if (!FRecognizedContent) FRecognizedContent = std::move(made);
  return FRecognizedContent;
}

void TdxPDFPage::LockRecognizedContent() {
  std::lock_guard<std::mutex> lock(FRecognizedContentLock);
  ++FRecognizedContentLockCount;
}

void TdxPDFPage::UnlockRecognizedContent(bool reset) {
  std::lock_guard<std::mutex> lock(FRecognizedContentLock);
  // The count never falls below 0, so an unlock too many does not cancel out a later lock.
  FRecognizedContentLockCount = reset ? 0 : std::max(FRecognizedContentLockCount - 1, 0);
}

// The content is dropped only when no lock is counted; force sets the count to 0 first, overriding
// the holders.
void TdxPDFPage::PackRecognizedContent(bool force) {
  std::lock_guard<std::mutex> lock(FRecognizedContentLock);
  if (force) FRecognizedContentLockCount = 0;
  if (FRecognizedContentLockCount == 0) FRecognizedContent = nullptr;
}

bool TdxPDFPage::HasRecognizedContent() {
  std::lock_guard<std::mutex> lock(FRecognizedContentLock);
  return FRecognizedContent != nullptr;
}

void TdxPDFPage::PackData() {
  // Waits for an export in progress, since that holds the page lock. The order is page lock, then
  // data lock.
  ExecuteLocked([this] {
    std::lock_guard<std::mutex> lock(FDataLock);
    FData = nullptr;
  });
}

bool TdxPDFPage::HasCommands() {
  RefPtr<TdxPDFPageData> data = LoadedPageData();
  return data && data->Commands();
}

// Does not wait: false means the page was busy and nothing was done. True means the attempt was
// made, though a modified command list is still kept.
bool TdxPDFPage::PackCommands() {
  // An export holds the page lock while it uses the commands it took.
  return ExecuteLocked(
      [this] {
        if (RefPtr<TdxPDFPageData> data = LoadedPageData()) data->ClearUnchangedCommands();
      },
      true);
}

void TdxPDFPage::ReplaceResources(RefPtr<TdxPDFDictionary> resources) {
  TdxPDFDocumentRepository* repository = GetRepository();
  if (!resources || !FDictionary || !repository) return;
  const int32_t number = repository->AddSlot(resources.get());
  // The page's dictionary gets a reference to the new object while FResources points at the
  // dictionary itself, so page data read again and the resource getters agree. The page becomes
  // the owner of its resources, even if they were inherited before.
  FDictionary->Add("Resources", MakeRef<TdxPDFReference>(number, 0));
  FResources = resources;
  FResourcesOwner = FDictionary;
  NotifyDataChanged();
}

void TdxPDFPage::ReplaceContents(const TBytes& data) {
  TdxPDFDocumentRepository* repository = GetRepository();
  if (FDictionary && repository) {
    RefPtr<TdxPDFStream> stream = MakeRef<TdxPDFStream>(data, MakeRef<TdxPDFDictionary>());
    stream->Dictionary()->Add("Length", static_cast<int64_t>(data.size()));
    const int32_t number = repository->AddSlot(stream.get());
    // The dictionary is changed as well as the loaded data, since page data that is dropped and
    // read again takes its contents from here.
    FDictionary->Add("Contents", MakeRef<TdxPDFReference>(number, 0));
  }
  if (RefPtr<TdxPDFPageData> pageData = GetPageData()) pageData->ReplaceCommands(data);
}

void TdxPDFPage::ReleaseAnnotationObjects() {
  RefPtr<TdxPDFPageData> data;
  {
    std::lock_guard<std::mutex> lock(FDataLock);
    data = FData;
  }
  // Called after the data lock is released, so that lock is not held while the annotation objects'
  // own lock is taken.
  if (data) data->ReleaseAnnotationObjects();
}

// The mutex is not recursive: proc must not call a method of the same page that comes back here,
// such as Export or PackData. With tryLock a busy page gives false and proc does not run.
bool TdxPDFPage::ExecuteLocked(const std::function<void()>& proc, bool tryLock) {
  std::unique_lock<std::mutex> lock(FLock, std::defer_lock);
  if (tryLock) {
    if (!lock.try_lock()) return false;
  } else {
    lock.lock();
  }
  FLocked = true;
  try {
    if (proc) proc();
  } catch (...) {
    // The flag must not stay set after an exception; the mutex itself is released by its guard.
    FLocked = false;
    throw;
  }
  FLocked = false;
  return true;
}

void TdxPDFPage::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFPageTreeObject::Write(helper, dictionary);
  dictionary.AddDate("LastModified", FLastModified);
  const TdxRectF crop = GetCropBox();
  auto addBox = [&](const char* key, const TdxRectF& box) {
    // Left out when equal to the crop box, which is what the format assumes for these boxes when
    // they are missing.
    if (!IsZero(box) && !SameBox(box, crop)) dictionary.Add(key, box, true, false);
  };
  addBox("BleedBox", GetBleedBox());
  addBox("TrimBox", GetTrimBox());
  addBox("ArtBox", GetArtBox());
  dictionary.Add("Dur", FDisplayDuration, -1.0);
  if (TdxPDFDictionary* resources = GetResources())
    dictionary.AddReference("Resources", static_cast<TdxPDFBase*>(resources));
  if (FStructParents != 0) dictionary.Add("StructParents", FStructParents);
  dictionary.Add("PZ", FPreferredZoomFactor);
  dictionary.Add("ID", FID);
  if (const double userUnit = UserUnitNumber(); userUnit != 1) {
    // A whole number is written as an integer, 2 and not 2.0; a fraction such as 1.5 is kept as a
    // real.
    if (userUnit == std::floor(userUnit))
      dictionary.Add("UserUnit", static_cast<int32_t>(userUnit));
    else
      dictionary.Add("UserUnit", userUnit);
  }
  // Adds the type, contents, group and annotations, loading the page data if need be. It comes
  // before the copying of leftover entries, so that those see what has already been written.
  GetPageData()->Write(helper, dictionary);
  // Entries no model reads yet (tab order, page actions, transitions ...) go
  // as they were read; a node's /Kids and /Count never (a damaged page that
  // has them would be written as both a page and a node).
  if (FDictionary) {
    static const char* const kModelled[] = {
        "Type",     "Parent",       "MediaBox", "CropBox",   "BleedBox",      "TrimBox", "ArtBox",
        "Rotate",   "LastModified", "Dur",      "Resources", "StructParents", "PZ",      "ID",
        "UserUnit", "Contents",     "Group",    "Annots",    "Kids",          "Count"};
    for (const auto& [key, value] : FDictionary->Entries()) {
      bool modelled = false;
      for (const char* name : kModelled) modelled = modelled || key == name;
      // What the model wrote has precedence: an entry is copied only if its key is neither on the
      // list nor already in the output.
      if (!modelled && !dictionary.Contains(key)) dictionary.Add(key, value);
    }
  }
}

// TdxPDFPageData

void TdxPDFPageData::DoRead(TdxPDFDictionary* dictionary) {
  // What does not read is no content, no group: the page still shows.
  FDictionary.reset(dictionary);
  TdxPDFUtils::RunOptional([&] { ReadContents(dictionary); });
  TdxPDFUtils::RunOptional([&] { FTransparencyGroup.reset(dictionary->GetDictionary("Group")); });
}

// At most two rounds: the value as it stands, then the object its reference leads to. For
// /Contents naming an object that is an array of streams, the first round meets the reference and
// the second collects the streams. Array elements that are no streams are passed over.
void TdxPDFPageData::ReadContents(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFBase* value = dictionary->GetValue("Contents");
  // Resolved once: a reference that leads to another reference, or to a
  // dictionary that is no stream, is no content.
  for (int round = 0; round < 2 && value; ++round) {
    if (auto* plain = PDFCast<TdxPDFDictionary>(value); plain && plain->Count() == 0) return;
    if (auto* array = PDFCast<TdxPDFArray>(value)) {
      for (const auto& element : array->ElementList()) {
        TdxPDFBase* item = element.get();
        if (item->ObjectType() == otIndirectReference) {
          if (!repository) continue;
          TdxPDFBase* resolved = nullptr;
          TdxPDFUtils::RunOptional([&] { resolved = repository->GetObject(item->Number()); });
          item = resolved;
        }
        if (auto* stream = PDFCast<TdxPDFStream>(item)) FContents.emplace_back(stream);
      }
      return;
    }
    if (auto* stream = PDFCast<TdxPDFStream>(value)) {
      FContents.emplace_back(stream);
      return;
    }
    if (value->ObjectType() != otIndirectReference && !PDFCast<TdxPDFDictionary>(value)) return;
    if (round > 0) return;
    value = dictionary->GetObject("Contents");
  }
}

TBytes TdxPDFPageData::CommandsData() const {
  return TdxPDFContentDataChunks(FContents).ReadAll();
}

TdxPDFPageData::~TdxPDFPageData() {
  // FCommands is an atomic plain pointer that owns one reference, which has to be given back by
  // hand.
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
}

// The first list published stays: a thread that parsed the same page later gets the existing list
// back and its own is dropped. The resources are stored before the list, so a reader who finds the
// commands finds them too.
TdxPDFCommandList* TdxPDFPageData::SetCommands(RefPtr<TdxPDFCommandList> commands,
                                               RefPtr<TdxPDFResources> resources) {
  std::lock_guard<std::mutex> lock(FCommandsLock);
  if (TdxPDFCommandList* current = Commands()) return current;
  if (!commands) return nullptr;
  FCommandResources = std::move(resources);
  return TdxPDFCommandList::PublishOnce(FCommands, std::move(commands));
}

void TdxPDFPageData::ClearCommands() {
  std::lock_guard<std::mutex> lock(FCommandsLock);
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
  FCommandResources = nullptr;
}

// True means no list is left, false that a modified one was kept. The test and the release happen
// under one lock, so no other list can be set between them.
bool TdxPDFPageData::ClearUnchangedCommands() {
  std::lock_guard<std::mutex> lock(FCommandsLock);
  TdxPDFCommandList* commands = Commands();
  if (!commands) return true;
  if (commands->IsModified()) return false;
  FCommands.store(nullptr, std::memory_order_release);
  commands->Release();
  FCommandResources = nullptr;
  return true;
}

void TdxPDFPageData::ReplaceCommands(const TBytes& data) {
  // The old commands go first, since they were made from the streams replaced next. The new data
  // becomes the sole content stream.
  ClearCommands();
  FContents.clear();
  FContents.push_back(MakeRef<TdxPDFStream>(data, MakeRef<TdxPDFDictionary>()));
  NotifyDataChanged();
}

const std::vector<RefPtr<TdxPDFDictionary>>& TdxPDFPageData::Annotations() {
  // Pages drawn on several threads read the list at once: it is loaded once.
  std::call_once(FAnnotationsLoaded, [this] {
    LoadAnnotations();
    FAnnotationsReady.store(true, std::memory_order_release);
  });
  return FAnnotations;
}

RefPtr<TdxPDFArray> TdxPDFPageData::ListedAnnotationArray(TdxPDFDictionary* page) {
  TdxPDFArray* annots = nullptr;
  TdxPDFUtils::RunOptional([&] { annots = page ? page->GetArray("Annots") : nullptr; });
  return RefPtr<TdxPDFArray>(annots);
}

RefPtr<TdxPDFArray> TdxPDFPageData::ListedAnnotationArray() const {
  return ListedAnnotationArray(FDictionary.get());
}

// Accepts an annotation written in place or by reference. Null for anything that is no dictionary
// or does not load, which the callers skip.
TdxPDFDictionary* TdxPDFPageData::ListedAnnotation(TdxPDFDocumentRepository* repository,
                                                   TdxPDFBase* element) {
  if (!element) return nullptr;
  if (element->ObjectType() != otIndirectReference) return PDFCast<TdxPDFDictionary>(element);
  if (!repository) return nullptr;
  TdxPDFDictionary* annotation = nullptr;
  TdxPDFUtils::RunOptional([&] { annotation = repository->GetDictionary(element->Number()); });
  return annotation;
}

// Returns the model objects in the order of the list, reusing those already made. The map is
// rebuilt on the way, so objects whose dictionaries are no longer listed are let go.
std::vector<RefPtr<TdxPDFCustomAnnotation>> TdxPDFPageData::AnnotationObjects(TdxPDFPage* page) {
  // Loaded before the lock is taken, so the reading of the list does not happen under it.
  const std::vector<RefPtr<TdxPDFDictionary>>& dictionaries = Annotations();
  std::lock_guard lock(FAnnotationObjectsLock);
  std::vector<RefPtr<TdxPDFCustomAnnotation>> result;
  std::unordered_map<const TdxPDFDictionary*, RefPtr<TdxPDFCustomAnnotation>> kept;
  for (const RefPtr<TdxPDFDictionary>& dictionary : dictionaries) {
    RefPtr<TdxPDFCustomAnnotation>& annotation = kept[dictionary.get()];
    if (annotation) continue;  // listed twice: drawn once
    auto found = FAnnotationObjects.find(dictionary.get());
    annotation = found != FAnnotationObjects.end()
                     ? found->second
                     : TdxPDFCustomAnnotation::CreateFromValue(page, dictionary.get());
    if (annotation) result.push_back(annotation);
  }
  FAnnotationObjects = std::move(kept);
  return result;
}

// The lock is held while the object is made, so two threads asking for the same dictionary get the
// same object.
RefPtr<TdxPDFCustomAnnotation> TdxPDFPageData::AnnotationObject(TdxPDFPage* page,
                                                                TdxPDFDictionary* dictionary) {
  // The list is not loaded for it: the view makes a long page's objects a
  // slice at a time, before the list is.
  std::lock_guard lock(FAnnotationObjectsLock);
  auto found = FAnnotationObjects.find(dictionary);
  if (found != FAnnotationObjects.end()) return found->second;
  RefPtr<TdxPDFCustomAnnotation> annotation =
      TdxPDFCustomAnnotation::CreateFromValue(page, dictionary);
  if (annotation) FAnnotationObjects.emplace(dictionary, annotation);
  return annotation;
}

// Looks up only; null when no object has been made for the dictionary so far.
RefPtr<TdxPDFCustomAnnotation> TdxPDFPageData::MadeAnnotationObject(
    const TdxPDFDictionary* dictionary) {
  std::lock_guard lock(FAnnotationObjectsLock);
  auto found = FAnnotationObjects.find(dictionary);
  return found != FAnnotationObjects.end() ? found->second : nullptr;
}

size_t TdxPDFPageData::MadeAnnotationObjectCount() {
  std::lock_guard lock(FAnnotationObjectsLock);
  return FAnnotationObjects.size();
}

void TdxPDFPageData::ReleaseAnnotationObjects() {
  std::lock_guard lock(FAnnotationObjectsLock);
  FAnnotationObjects.clear();
}

void TdxPDFPageData::LoadAnnotations() {
  RefPtr<TdxPDFArray> annots = ListedAnnotationArray();
  if (!annots) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  for (const auto& element : annots->ElementList())
    if (TdxPDFDictionary* annotation = ListedAnnotation(repository, element.get()))
      FAnnotations.emplace_back(annotation);
}

void TdxPDFPageData::AddAnnotation(RefPtr<TdxPDFDictionary> annotation) {
  if (!annotation) return;
  // Loads the list first; a load after the insertion would put the file's annotations behind the
  // new one.
  Annotations();
  FAnnotations.push_back(std::move(annotation));
  NotifyInteractiveLayerChanged();
}

// The predicate is called for two kinds of value: the dictionaries of the loaded list and then the
// elements of /Annots as they stand, which may be references. It has to recognize an annotation in
// either form.
void TdxPDFPageData::RemoveAnnotations(const std::function<bool(TdxPDFBase*)>& predicate) {
  if (!predicate) return;
  Annotations();
  auto removed =
      std::remove_if(FAnnotations.begin(), FAnnotations.end(),
                     [&](const RefPtr<TdxPDFDictionary>& item) { return predicate(item.get()); });
  if (removed == FAnnotations.end()) return;
  FAnnotations.erase(removed, FAnnotations.end());
  // The page's own /Annots follows, so that the page data read again agrees.
  if (FDictionary) {
    TdxPDFArray* annots = nullptr;
    TdxPDFUtils::RunOptional([&] { annots = FDictionary->GetArray("Annots"); });
    if (annots) {
      RefPtr<TdxPDFArray> kept = MakeRef<TdxPDFArray>();
      for (const auto& element : annots->ElementList())
        if (!predicate(element.get())) kept->Add(element);
      FDictionary->Add("Annots", kept);
    }
  }
  NotifyInteractiveLayerChanged();
}

bool TdxPDFPageData::RemoveAnnotation(const TdxPDFDictionary* annotation) {
  Annotations();
  auto it = std::find_if(FAnnotations.begin(), FAnnotations.end(),
                         [annotation](const auto& item) { return item.get() == annotation; });
  if (it == FAnnotations.end()) return false;
  FAnnotations.erase(it);
  NotifyInteractiveLayerChanged();
  return true;
}

namespace {

// An annotation is written from its model when its appearance was generated or it was edited.
bool IsWrittenFromModel(TdxPDFCustomAnnotation& model) {
  return model.GeneratedAppearance() || model.IsEdited();
}

}  // namespace

// Called before Write when a save numbers its objects: it fixes which annotations go through their
// models and returns those with a number of their own. An annotation without one is still recorded
// in FWrittenFromModel, so Write makes the same choice.
std::vector<std::pair<int32_t, RefPtr<TdxPDFCustomAnnotation>>>
TdxPDFPageData::WrittenAnnotationModels() {
  std::vector<std::pair<int32_t, RefPtr<TdxPDFCustomAnnotation>>> result;
  const auto& annotations = Annotations();
  std::lock_guard lock(FAnnotationObjectsLock);
  // Starts an empty set, discarding any choice left from before. Even an empty set counts as a
  // choice made, unlike none at all.
  FWrittenFromModel.emplace();
  for (const auto& annotation : annotations) {
    auto model = FAnnotationObjects.find(annotation.get());
    if (model == FAnnotationObjects.end() || !IsWrittenFromModel(*model->second)) continue;
    FWrittenFromModel->insert(annotation.get());
    const int32_t number = annotation->Number();
    if (TdxPDFUtils::IsIntegerValid(number) && number > 0)
      result.emplace_back(number, model->second);
  }
  return result;
}

void TdxPDFPageData::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  dictionary.AddName("Type", "Page");
  // Each content stream read from the file is written as it was read, a new one
  // compressed; several stay several, since a reader may not join them with a separator.
  if (FContents.size() == 1) {
    int32_t number = helper.RegisterContentStream(FContents[0].get());
    // A negative number means no stream was registered, and the entry is left out.
    if (number >= 0) dictionary.Add("Contents", MakeRef<TdxPDFWriterReference>(number));
  } else if (!FContents.empty()) {
    RefPtr<TdxPDFWriterArray> contents = helper.CreateArray();
    for (const auto& stream : FContents)
      contents->AddReference(helper.RegisterContentStream(stream.get()), 0);
    dictionary.Add("Contents", contents.get());
  } else {
    // A page without content streams still gets a /Contents, with empty data.
    dictionary.AddReference("Contents", TBytes());
  }
  if (FTransparencyGroup)
    dictionary.AddReference("Group", static_cast<TdxPDFBase*>(FTransparencyGroup.get()));
  const auto& annotations = Annotations();
  if (!annotations.empty()) {
    RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
    std::lock_guard lock(FAnnotationObjectsLock);
    for (const auto& annotation : annotations) {
      // One whose appearance was built, or that was changed through the
      // model, is written by its model; the others as they were read. A save
      // keeps the choice it made when it numbered the objects.
      auto model = FAnnotationObjects.find(annotation.get());
      const bool fromModel = model != FAnnotationObjects.end() &&
                             (FWrittenFromModel ? FWrittenFromModel->count(annotation.get()) > 0
                                                : IsWrittenFromModel(*model->second));
      if (fromModel)
        array->AddReference(static_cast<TdxPDFObject*>(model->second.get()));
      else
        array->AddReference(static_cast<TdxPDFBase*>(annotation.get()));
    }
    dictionary.Add("Annots", array.get());
  }
  // The recorded choice serves one write. Afterwards it is dropped, so that annotations edited
  // later are judged afresh; the lock above ended with its block and is taken again here.
  std::lock_guard lock(FAnnotationObjectsLock);
  FWrittenFromModel.reset();
}
