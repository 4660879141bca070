#pragma once

#include <cstdint>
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

// Anything with outline children: the root and the items.
class TdxPDFOutlineItem : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  const std::vector<RefPtr<TdxPDFOutline>>& Children() const { return FChildren; }
  bool HasChildren() const { return !FChildren.empty(); }
  bool IsClosed() const { return FClosed; }
  void SetClosed(bool value) { FClosed = value; }
  // Visible descendants: each child, and the descendants of the open ones.
  int32_t UpdateCount();
  int32_t Count() const { return FCount; }
  TdxPDFOutline* AddChild();

  // /First, /Last and /Count, then every child registered for writing.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  friend class TdxPDFOutlines;
  std::vector<RefPtr<TdxPDFOutline>> FChildren;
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

 private:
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
  bool FIsBold = false;
  bool FIsItalic = false;
};

// The /Outlines root.
class TdxPDFOutlines : public TdxPDFOutlineItem {
 public:
  static constexpr std::string_view ClassTypeName = "Outlines";
  using TdxPDFOutlineItem::TdxPDFOutlineItem;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // Reads the tree under the /Outlines dictionary without native recursion:
  // an item met again (a loop in /First or /Next) ends its chain, levels past
  // the depth limit and items past the item limit are left out.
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
