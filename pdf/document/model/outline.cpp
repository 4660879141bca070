/*
 * Reads the outline tree of a document on demand, edits it and writes it back with fresh links.
 * ReadTree claims just the first item; an unread remainder waits in an item's FChain, and
 * ReadChildren moves along it as children are asked for. The chains of one tree share a
 * TdxPDFOutlineReadState, so loops and the item limit are judged over the whole tree. Edits finish
 * the chains they touch first, then change FChildren. Write computes counts and sibling links from
 * FChildren, never from the file's own entries.
 */
#include "pdf/document/model/outline.h"

#include <atomic>
#include <limits>
#include <unordered_set>
#include <utility>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/bookmark.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// Counts the siblings compared while an outline searched for its own place, over the whole
// process. Relaxed order is enough because no other data depends on it.
std::atomic<int64_t> siblingsLookedAt{0};

// The entries an outline item's links and counts live in: the model writes these.
bool IsStructuralKey(const std::string& key) {
  // Copying these would bring back links to the items as they were read; an item that lost its
  // children writes no /First to replace the old one.
  return key == "Parent" || key == "Prev" || key == "Next" || key == "First" || key == "Last" ||
         key == "Count";
}

}  // namespace

// What the items of one tree read from a file share: a dictionary met twice
// (a loop) ends a chain, and the item limit counts over the whole tree.
struct TdxPDFOutlineReadState {
  TdxPDFCatalog* Catalog = nullptr;
  TdxPDFDocumentRepository* Repository = nullptr;
  // Dictionaries already given to some item, the root's included. A link back to one of them ends
  // that chain.
  std::unordered_set<const TdxPDFDictionary*> Visited;
  int64_t Items = 0;

  // The value as a dictionary not met before, now counted as met; else null.
  TdxPDFDictionary* Claim(TdxPDFBase* value) {
    TdxPDFDictionary* dictionary = TdxPDFNavigationUtils::ResolveDictionary(Repository, value);
    // The insert both tests and marks, so a dictionary belongs to at most one item of the tree.
    return dictionary && Visited.insert(dictionary).second ? dictionary : nullptr;
  }
};

// TdxPDFOutlineItem

const std::vector<RefPtr<TdxPDFOutline>>& TdxPDFOutlineItem::Children() const {
  // Reads everything still waiting, although the method is const: to callers, delayed reading is
  // not a change.
  ReadChildren(std::numeric_limits<size_t>::max());
  return FChildren;
}

void TdxPDFOutlineItem::StartChain(const std::shared_ptr<TdxPDFOutlineReadState>& state,
                                   TdxPDFDictionary* dictionary, int depth) {
  FChain.reset();
  // The root starts at depth 0. With a limit of 2, its items and their children would be read, and
  // the grandchildren left out.
  if (depth >= TdxPDFDocumentLimits::MaxOutlineDepth) return;
  if (TdxPDFDictionary* first = state->Claim(dictionary->GetValue("First"))) {
    FChain = std::make_unique<TChain>();
    FChain->State = state;
    FChain->Next.reset(first);
    FChain->Depth = depth;
  }
}

// Reads until there are count children or the chain ends, and returns how many there are, which
// may be fewer or more than count. A null FChain means nothing is left to read, so repeated calls
// cost nothing.
size_t TdxPDFOutlineItem::ReadChildren(size_t count) const {
  auto* self = const_cast<TdxPDFOutlineItem*>(this);
  while (FChain && FChildren.size() < count) {
    TdxPDFOutlineReadState& state = *FChain->State;
    if (state.Items >= TdxPDFDocumentLimits::MaxOutlineItems) {
      // The shared state may be destroyed with this chain, so the loop is left at once and does
      // not touch state again.
      FChain.reset();
      break;
    }
    RefPtr<TdxPDFDictionary> dictionary = std::move(FChain->Next);
    // Added before its entries are read, so an item that fails halfway still stays in the list
    // with what it had.
    FChildren.push_back(TdxPDFObject::Create<TdxPDFOutline>(self));
    TdxPDFOutline* outline = FChildren.back().get();
    ++state.Items;
    try {
      outline->ReadEntries(state.Catalog, dictionary.get());
      TdxPDFBase* closed =
          TdxPDFNavigationUtils::GetEntry(state.Repository, dictionary.get(), "Count");
      // A negative /Count closes an item.
      outline->FClosed =
          closed && closed->ObjectType() == otInteger && TdxPDFUtils::ConvertToInt(closed) < 0;
      // The child chain claims /First before this chain claims /Next. If both name the same
      // dictionary, it becomes a child and the sibling chain ends here.
      outline->StartChain(FChain->State, dictionary.get(), FChain->Depth + 1);
      FChain->Next.reset(state.Claim(dictionary->GetValue("Next")));
    } catch (const std::exception&) {
      // A damaged item ends the chain; what was read stays.
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      FChain.reset();
      break;
    }
    // Dropping the finished chain marks this list as complete and releases its hold on the shared
    // state.
    if (!FChain->Next) FChain.reset();
  }
  return FChildren.size();
}

// Counts the descendants shown when this item is open, reading the whole subtree on the way. With
// two children, one open with 3 leaves and one closed with 4, the count is 2 + 3 = 5. The closed
// child still gets its own count of 4, which Write stores as -4.
int32_t TdxPDFOutlineItem::UpdateCount() {
  FCount = 0;
  for (const auto& child : Children()) {
    ++FCount;
    const int32_t below = child->UpdateCount();
    if (!child->IsClosed()) FCount += below;
  }
  return FCount;
}

TdxPDFOutline* TdxPDFOutlineItem::AddChild() {
  // The rest of the file's items must come in first, or the new child would end up in front of
  // them.
  ReadChildren(std::numeric_limits<size_t>::max());
  FChildren.push_back(TdxPDFObject::Create<TdxPDFOutline>(this));
  return FChildren.back().get();
}

void TdxPDFOutlineItem::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  // Besides the counts, this finishes reading the children, so FChildren is complete for the links
  // below.
  UpdateCount();
  if (FChildren.empty()) return;
  // Closed items count their hidden descendants negatively.
  if (FCount != 0) dictionary.Add("Count", static_cast<int32_t>(FClosed ? -FCount : FCount));
  // Each child is told its place, so that it writes its neighbours without
  // looking for itself among its siblings.
  for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->FPlace = i;
  dictionary.AddReference("First", static_cast<TdxPDFObject*>(FChildren.front().get()));
  dictionary.AddReference("Last", static_cast<TdxPDFObject*>(FChildren.back().get()));
  // Comes after the places are set, because a child's Write uses FPlace to find its neighbours.
  for (const auto& child : FChildren) helper.RegisterIndirectObject(child.get());
}

// TdxPDFOutline

void TdxPDFOutline::ReadEntries(TdxPDFCatalog* catalog, TdxPDFDictionary* dictionary) {
  FCatalog = catalog;
  FDictionary.reset(dictionary);
  SetNumber(dictionary->Number());
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  FTitle = TdxPDFNavigationUtils::GetText(repository, dictionary, "Title");
  // Some producers end titles with NUL characters: no part of the text.
  while (!FTitle.empty() && FTitle.back() == '\0') FTitle.pop_back();
  // Action and destination are read in separate try blocks, so a damaged one is dropped without
  // losing the other or the title.
  try {
    FAction = TdxPDFCustomAction::CreateFromValue(catalog, dictionary->GetValue("A"));
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    FAction = nullptr;
  }
  try {
    FDestinationInfo = TdxPDFDestinationInfo::Create(catalog, dictionary->GetValue("Dest"));
    // A second pointer to the same object. As long as both are equal, Write knows that the
    // destination was not replaced.
    FReadDestinationInfo = FDestinationInfo;
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    FDestinationInfo = nullptr;
  }
  if (auto* color = TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("C")))
    FColor = color->Count() > 0 ? TdxPDFColor::Create(color) : TdxPDFColor::Null();
  TdxPDFBase* flags = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "F");
  const int32_t value =
      flags && flags->ObjectType() == otInteger ? TdxPDFUtils::ConvertToInt(flags) : 0;
  // Bit 1 is italic and bit 2 is bold, so a value of 3 gives both; higher bits are ignored.
  FIsItalic = (value & 1) != 0;
  FIsBold = (value & 2) != 0;
}

TdxPDFCustomDestination* TdxPDFOutline::Destination() {
  return FDestinationInfo ? FDestinationInfo->GetDestination(FCatalog, true) : nullptr;
}

// The item's own destination comes before that of its action. An action of any other kind than
// go-to gives null.
TdxPDFCustomDestination* TdxPDFOutline::ActualDestination() {
  if (TdxPDFCustomDestination* destination = Destination()) return destination;
  if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(FAction.get())) return goTo->Destination();
  return nullptr;
}

void TdxPDFOutline::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // What the model does not read (structure elements, other entries) goes as read.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries())
      if (!IsStructuralKey(key)) dictionary.Add(key, value);
  // Follows the copying of the read entries, so the model's values are the last ones set. The item
  // must have an outline parent, whose children supply its neighbours.
  TdxPDFOutlineItem::Write(helper, dictionary);
  dictionary.Add("Title", TdxPDFString::CreateFromText(FTitle));
  dictionary.AddReference("Parent", static_cast<TdxPDFObject*>(Parent()));
  const auto& siblings = OutlineParent()->Children();
  // FPlace is merely a hint. It is checked against the list before use, since removals or appended
  // items can make it stale.
  size_t place = FPlace;
  // Written other than through the parent (which says the place): looked for.
  if (place >= siblings.size() || siblings[place].get() != this)
    for (place = 0; place < siblings.size(); ++place) {
      siblingsLookedAt.fetch_add(1, std::memory_order_relaxed);
      if (siblings[place].get() == this) break;
    }
  if (place < siblings.size()) {
    // The first item gets no /Prev and the last no /Next: of three siblings, place 0 writes just
    // /Next to place 1.
    if (place > 0)
      dictionary.AddReference("Prev", static_cast<TdxPDFObject*>(siblings[place - 1].get()));
    if (place + 1 < siblings.size())
      dictionary.AddReference("Next", static_cast<TdxPDFObject*>(siblings[place + 1].get()));
  }
  // Destination and action as read, unless they were replaced.
  dictionary.Remove("Dest");
  if (FDestinationInfo && FDestinationInfo == FReadDestinationInfo && FDictionary)
    dictionary.Add("Dest", RefPtr<TdxPDFBase>(FDictionary->GetValue("Dest")));
  else if (FDestinationInfo)
    if (RefPtr<TdxPDFBase> value = FDestinationInfo->Write(helper)) dictionary.Add("Dest", value);
  // The copied entry is removed first because the model may hold no action now, and nothing below
  // would then replace the old one. /C and /F are treated alike for the same reason.
  dictionary.Remove("A");
  if (FAction && FAction->RawValue())
    dictionary.Add("A", RefPtr<TdxPDFBase>(FAction->RawValue()));
  else if (FAction)
    dictionary.AddReference("A", static_cast<TdxPDFObject*>(FAction.get()));
  dictionary.Remove("C");
  if (!FColor.IsNull() && !FColor.FComponents.empty()) {
    RefPtr<TdxPDFArray> color = MakeRef<TdxPDFArray>(FColor.FComponents);
    dictionary.Add("C", color);
  }
  dictionary.Remove("F");
  // The reverse of the bits read in ReadEntries: bold gives 2, italic 1, both 3. Plain text writes
  // no /F.
  const int32_t flags = (FIsBold ? 2 : 0) + (FIsItalic ? 1 : 0);
  if (flags != 0) dictionary.Add("F", flags);
}

int64_t TdxPDFOutline::SiblingsLookedAt() {
  return siblingsLookedAt.load(std::memory_order_relaxed);
}

// TdxPDFOutlines

void TdxPDFOutlines::ReadTree(TdxPDFCatalog* catalog, TdxPDFDictionary* dictionary) {
  // Without a dictionary the outline stays empty. Otherwise only the first item is claimed here,
  // and its entries are read when children are asked for.
  if (!dictionary) return;
  FDictionary.reset(dictionary);
  SetNumber(dictionary->Number());
  auto state = std::make_shared<TdxPDFOutlineReadState>();
  state->Catalog = catalog;
  state->Repository = catalog ? catalog->GetRepository() : nullptr;
  // Marks the root itself, so an item whose link points back to it ends the chain.
  state->Visited.insert(dictionary);
  StartChain(state, dictionary, 0);
}

// Builds the outline tree level by level from the bookmark lists with a stack in place of
// recursion. An empty list gives null instead of an empty root.
RefPtr<TdxPDFOutlines> TdxPDFOutlines::CreateFromBookmarks(TdxPDFCatalog* catalog,
                                                           const TdxPDFBookmarkList& bookmarks) {
  if (bookmarks.Count() == 0) return nullptr;
  RefPtr<TdxPDFOutlines> root = TdxPDFObject::Create<TdxPDFOutlines>(catalog);
  root->FModified = true;
  std::vector<std::pair<TdxPDFOutlineItem*, const TdxPDFBookmarkList*>> stack{
      {root.get(), &bookmarks}};
  while (!stack.empty()) {
    auto [item, list] = stack.back();
    stack.pop_back();
    for (int i = 0; i < list->Count(); ++i) {
      TdxPDFBookmark* bookmark = list->Item(i);
      // All bookmarks of a list are added in one pass, so siblings keep their order whichever list
      // the stack gives next.
      TdxPDFOutline* outline = item->AddChild();
      outline->FCatalog = catalog;
      outline->FDictionary.reset(bookmark->SourceDictionary());
      outline->FTitle = bookmark->Title();
      outline->FColor = bookmark->Color();
      outline->FIsBold = bookmark->IsBold();
      outline->FIsItalic = bookmark->IsItalic();
      outline->FClosed = !bookmark->IsOpen();
      outline->FAction.reset(bookmark->Action());
      outline->FDestinationInfo.reset(bookmark->DestinationInfo());
      // Carried over along with the current destination, so Write can still tell an untouched one
      // from a replacement.
      outline->FReadDestinationInfo.reset(bookmark->ReadDestinationInfo());
      if (bookmark->Children().Count() > 0) stack.emplace_back(outline, &bookmark->Children());
    }
  }
  root->UpdateCount();
  return root;
}

// Returns the items parent first, each followed by its whole subtree, without the root. Children
// are pushed in reverse for this: A with children A1 and A2, then B, gives A, A1, A2, B. The
// pointers stay owned by the tree.
std::vector<TdxPDFOutline*> TdxPDFOutlines::AllItems() const {
  std::vector<TdxPDFOutline*> result;
  std::vector<const TdxPDFOutlineItem*> stack{this};
  while (!stack.empty()) {
    const TdxPDFOutlineItem* item = stack.back();
    stack.pop_back();
    for (auto it = item->Children().rbegin(); it != item->Children().rend(); ++it)
      stack.push_back(it->get());
    if (item != this)
      result.push_back(const_cast<TdxPDFOutline*>(static_cast<const TdxPDFOutline*>(item)));
  }
  return result;
}

// Removes each item that leads to the page together with everything below it, even descendants
// that lead elsewhere. The result counts the removed items but not their descendants.
int TdxPDFOutlines::RemovePageReferences(TdxPDFPage* page) {
  int removed = 0;
  std::vector<TdxPDFOutlineItem*> stack{this};
  while (!stack.empty()) {
    TdxPDFOutlineItem* item = stack.back();
    stack.pop_back();
    item->ReadChildren(std::numeric_limits<size_t>::max());
    auto& children = item->FChildren;
    for (size_t i = 0; i < children.size();) {
      TdxPDFCustomDestination* destination = children[i]->ActualDestination();
      if (destination && destination->Page() == page) {
        // The next sibling moves into position i, so the index advances only when an item is kept.
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
      } else {
        stack.push_back(children[i].get());
        ++i;
      }
    }
  }
  if (removed > 0) {
    FModified = true;
    UpdateCount();
  }
  return removed;
}

void TdxPDFOutlines::AppendChildren(TdxPDFOutlines& other) {
  // Both lists are read to their end before anything moves. Otherwise items still waiting here
  // would later land behind the appended ones, and those of the other tree would be left behind.
  ReadChildren(std::numeric_limits<size_t>::max());
  other.ReadChildren(std::numeric_limits<size_t>::max());
  for (RefPtr<TdxPDFOutline>& child : other.FChildren) {
    // Write reaches the siblings and /Parent through the parent, so each moved item must point to
    // its new root. The other outline must be a different object, as its list is walked while this
    // one grows.
    child->SetParent(this);
    FChildren.push_back(std::move(child));
  }
  other.FChildren.clear();
  FModified = true;
  UpdateCount();
}

void TdxPDFOutlines::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // Entries the model does not handle are copied first; the base Write then adds links and count
  // from the current children.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries())
      if (!IsStructuralKey(key)) dictionary.Add(key, value);
  TdxPDFOutlineItem::Write(helper, dictionary);
}
