#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/action.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFBookmarkList;
class TdxPDFCatalog;
class TdxPDFDictionary;
class TdxPDFOutline;
class TdxPDFPage;
struct TdxPDFOutlineReadState;

// Anything with outline children: the root and the items. The children of an
// item read from a file are read when first asked for, as far as asked: an
// outline of a million items costs only what is looked at.
class TdxPDFOutlineItem : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // Every child: the rest of the chain is read first.
  const std::vector<RefPtr<TdxPDFOutline>>& Children() const;
  // The children read so far, reading none.
  const std::vector<RefPtr<TdxPDFOutline>>& ChildrenRead() const { return FChildren; }
  // Reads on until `count` children are read or the chain ends; the number read.
  size_t ReadChildren(size_t count) const;
  bool AllChildrenRead() const { return !FChain; }
  bool HasChildren() const { return !FChildren.empty() || FChain; }
  bool IsClosed() const { return FClosed; }
  void SetClosed(bool value) { FClosed = value; }
  // Visible descendants: each child, and the descendants of the open ones
  // (the whole tree is read).
  int32_t UpdateCount();
  int32_t Count() { return UpdateCount(); }
  TdxPDFOutline* AddChild();

  // /First, /Last and /Count, then every child registered for writing.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  friend class TdxPDFOutlines;
  // The unread rest of the children's chain.
  struct TChain {
    std::shared_ptr<TdxPDFOutlineReadState> State;
    RefPtr<TdxPDFDictionary> Next;
    int Depth = 0;
  };
  // The chain starts at the dictionary's /First, unless that was met before
  // or the item is at the depth limit.
  void StartChain(const std::shared_ptr<TdxPDFOutlineReadState>& state,
                  TdxPDFDictionary* dictionary, int depth);

  mutable std::vector<RefPtr<TdxPDFOutline>> FChildren;
  mutable std::unique_ptr<TChain> FChain;
  bool FClosed = false;
  int32_t FCount = 0;
};

// One outline item: a title and where it goes.
class TdxPDFOutline : public TdxPDFOutlineItem {
 public:
  static constexpr std::string_view ClassTypeName = "Outline";
  using TdxPDFOutlineItem::TdxPDFOutlineItem;
  std::string GetTypeName() const override { return {}; }

  TdxPDFOutlineItem* OutlineParent() const { return static_cast<TdxPDFOutlineItem*>(Parent()); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string title) { FTitle = std::move(title); }
  const TdxPDFColor& Color() const { return FColor; }
  void SetColor(const TdxPDFColor& color) { FColor = color; }
  bool IsBold() const { return FIsBold; }
  bool IsItalic() const { return FIsItalic; }
  void SetBold(bool value) { FIsBold = value; }
  void SetItalic(bool value) { FIsItalic = value; }
  TdxPDFCustomAction* Action() const { return FAction.get(); }
  void SetAction(RefPtr<TdxPDFCustomAction> action) { FAction = std::move(action); }
  TdxPDFDestinationInfo* DestinationInfo() const { return FDestinationInfo.get(); }
  void SetDestinationInfo(RefPtr<TdxPDFDestinationInfo> info) {
    FDestinationInfo = std::move(info);
  }
  TdxPDFDestinationInfo* ReadDestinationInfo() const { return FReadDestinationInfo.get(); }
  // The dictionary read; null for an item made from bookmarks without one.
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  void SetDictionary(TdxPDFDictionary* dictionary) { FDictionary.reset(dictionary); }

  // The own destination (a name looked up once).
  TdxPDFCustomDestination* Destination();
  // The own destination, else the destination of a go-to action.
  TdxPDFCustomDestination* ActualDestination();

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  // Siblings looked at, over the process, to find an item's place when it is
  // written: a save of an edited outline stays linear in its items.
  static int64_t SiblingsLookedAt();

 private:
  friend class TdxPDFOutlineItem;
  friend class TdxPDFOutlines;
  // The item's own entries (not its children).
  void ReadEntries(TdxPDFCatalog* catalog, TdxPDFDictionary* dictionary);

  TdxPDFCatalog* FCatalog = nullptr;
  RefPtr<TdxPDFCustomAction> FAction;
  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
  // The info read from the file's /Dest, written back as read while it stays.
  RefPtr<TdxPDFDestinationInfo> FReadDestinationInfo;
  TdxPDFColor FColor = TdxPDFColor::Null();
  std::string FTitle;
  // The place among the siblings, set by the parent's write.
  size_t FPlace = 0;
  bool FIsBold = false;
  bool FIsItalic = false;
};

// The /Outlines root.
class TdxPDFOutlines : public TdxPDFOutlineItem {
 public:
  static constexpr std::string_view ClassTypeName = "Outlines";
  using TdxPDFOutlineItem::TdxPDFOutlineItem;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // Starts reading the tree under the /Outlines dictionary; each item's
  // children are read when asked for, without native recursion: an item met
  // again (a loop in /First or /Next) ends its chain, levels past the depth
  // limit and items past the item limit are left out.
  void ReadTree(TdxPDFCatalog* catalog, TdxPDFDictionary* dictionary);
  // Built from bookmarks; null for none.
  static RefPtr<TdxPDFOutlines> CreateFromBookmarks(TdxPDFCatalog* catalog,
                                                    const TdxPDFBookmarkList& bookmarks);
  // Items at every depth, in reading order (parents before children).
  std::vector<TdxPDFOutline*> AllItems() const;
  // Takes out every item (with what is below it) that goes to the page; the
  // number removed.
  int RemovePageReferences(TdxPDFPage* page);
  // Moves the top-level items of the other root to the end of this one.
  void AppendChildren(TdxPDFOutlines& other);
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Changed since it was read: a save writes it from the model.
  bool IsModified() const { return FModified; }
  void SetModified() { FModified = true; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
  bool FModified = false;
};
