#pragma once

#include "viewer/menus/custom_popup_menu.h"

class TdxPDFFileAttachment;
class TdxPDFViewerBookmarks;
class TdxPDFViewerThumbnails;

// Over a selected image: Copy Image.
class TdxPDFViewerImagePopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
  virtual const char* GetCopyCaption() const;
};

// Over selected text: Copy.
class TdxPDFViewerTextPopupMenu : public TdxPDFViewerImagePopupMenu {
 public:
  using TdxPDFViewerImagePopupMenu::TdxPDFViewerImagePopupMenu;

 protected:
  const char* GetCopyCaption() const override;
};

// Over a file attachment on a page: open it, save it.
class TdxPDFViewerAttachmentPopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;
  // The attachment under the mouse (the document hit test's); null for none.
  virtual TdxPDFFileAttachment* GetAttachment() const;

 protected:
  void PopulateMenuItems() override;
};

// Over an attachment of the navigation pane's list.
class TdxPDFViewerNavigationPaneAttachmentPopupMenu : public TdxPDFViewerAttachmentPopupMenu {
 public:
  using TdxPDFViewerAttachmentPopupMenu::TdxPDFViewerAttachmentPopupMenu;
  TdxPDFFileAttachment* GetAttachment() const override;
};

// The page area's general menu: tools, zoom, zoom modes, views, rotation,
// print and find, select all, document properties.
class TdxPDFViewerPagePopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
};

// The find panel's options button: case sensitive, whole words.
class TdxPDFViewerFindPanelOptionsPopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
};

// Over a bookmark: go to it, print its pages or sections.
class TdxPDFViewerBookmarkPopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
  TdxPDFViewerBookmarks* Page() const;
};

// The bookmarks page's options: expanding, hide after use, text size, then
// the bookmark menu's items.
class TdxPDFViewerBookmarksPageOptionsPopupMenu : public TdxPDFViewerBookmarkPopupMenu {
 public:
  using TdxPDFViewerBookmarkPopupMenu::TdxPDFViewerBookmarkPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
};

// The thumbnails page's options: rotate and print the selected pages,
// enlarge and reduce the thumbnails.
class TdxPDFViewerThumbnailsPopupMenu : public TdxPDFViewerCustomPopupMenu {
 public:
  using TdxPDFViewerCustomPopupMenu::TdxPDFViewerCustomPopupMenu;
  void ExecuteCommand(uint16_t command, uint16_t data = 0) override;

 protected:
  void PopulateMenuItems() override;
  TdxPDFViewerThumbnails* Page() const;
};
