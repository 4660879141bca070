#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/action.h"
#include "pdf/document/model/destination.h"

class TdxPDFCatalog;
class TdxPDFDictionary;
class TdxPDFOutlineItem;
class TdxPDFOutline;
class TdxPDFPage;

// The owner of a bookmark list: the catalog for the top level, a bookmark below.
class IdxPDFBookmarkParent {
 public:
  virtual ~IdxPDFBookmarkParent() = default;
  virtual TdxPDFCatalog* GetCatalog() = 0;
  virtual void BookmarksChanged() = 0;
};

class TdxPDFBookmark;

// An editable list of bookmarks; it owns them.
class TdxPDFBookmarkList {
 public:
  explicit TdxPDFBookmarkList(IdxPDFBookmarkParent* parent = nullptr) : FParent(parent) {}
  // The children of the outline item, as bookmarks.
  TdxPDFBookmarkList(IdxPDFBookmarkParent* parent, TdxPDFOutlineItem* item);
  ~TdxPDFBookmarkList();
  TdxPDFBookmarkList(const TdxPDFBookmarkList&) = delete;
  TdxPDFBookmarkList& operator=(const TdxPDFBookmarkList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TdxPDFBookmark* Item(int index) const { return FItems.at(index).get(); }
  IdxPDFBookmarkParent* Parent() const { return FParent; }
  // Appends; a destination on a page of another document is refused with the
  // engine's exception.
  TdxPDFBookmark* Add(std::unique_ptr<TdxPDFBookmark> bookmark);
  void Delete(int index);
  void Clear();
  // Takes out the bookmarks (with their children) that go to the page; true
  // when any was taken out. Does not report a change.
  bool RemovePageReferences(TdxPDFPage* page);

 private:
  IdxPDFBookmarkParent* FParent;
  std::vector<std::unique_ptr<TdxPDFBookmark>> FItems;
};

class TdxPDFBookmark : public IdxPDFBookmarkParent {
 public:
  TdxPDFBookmark();
  explicit TdxPDFBookmark(RefPtr<TdxPDFDestinationInfo> destinationInfo);
  // From the outline item, children included.
  TdxPDFBookmark(IdxPDFBookmarkParent* parent, TdxPDFOutline* outline);

  TdxPDFCatalog* GetCatalog() override { return FParent ? FParent->GetCatalog() : nullptr; }
  void BookmarksChanged() override {
    if (FParent) FParent->BookmarksChanged();
  }

  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string title);
  const TdxPDFColor& Color() const { return FColor; }
  void SetColor(const TdxPDFColor& color);
  bool IsBold() const { return FIsBold; }
  bool IsItalic() const { return FIsItalic; }
  void SetBold(bool value);
  void SetItalic(bool value);
  // Whether its children show (the outline item was open).
  bool IsOpen() const { return FIsOpen; }
  void SetOpen(bool value);
  TdxPDFCustomAction* Action() const { return FAction.get(); }
  void SetAction(RefPtr<TdxPDFCustomAction> action);
  TdxPDFDestinationInfo* DestinationInfo() const { return FDestinationInfo.get(); }
  void SetDestinationInfo(RefPtr<TdxPDFDestinationInfo> info);
  TdxPDFDestinationInfo* ReadDestinationInfo() const { return FReadDestinationInfo.get(); }
  TdxPDFCustomDestination* Destination();
  // The action and destination for the viewer.
  TdxPDFInteractiveOperation Operation();
  TdxPDFBookmarkList& Children() { return *FChildren; }
  const TdxPDFBookmarkList& Children() const { return *FChildren; }
  IdxPDFBookmarkParent* Parent() const { return FParent; }
  // The outline dictionary it was read from: its other entries are kept on save.
  TdxPDFDictionary* SourceDictionary() const { return FSource.get(); }

 private:
  friend class TdxPDFBookmarkList;
  RefPtr<TdxPDFCustomAction> FAction;
  std::unique_ptr<TdxPDFBookmarkList> FChildren;
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
  RefPtr<TdxPDFDestinationInfo> FReadDestinationInfo;
  RefPtr<TdxPDFDictionary> FSource;
  TdxPDFColor FColor = TdxPDFColor::Null();
  std::string FTitle;
  bool FIsBold = false;
  bool FIsItalic = false;
  bool FIsOpen = true;
  IdxPDFBookmarkParent* FParent = nullptr;
};
