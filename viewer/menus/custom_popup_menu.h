#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class QMenu;
class TdxPDFCustomViewer;

// One item of a built menu: its command (the low 16 bits of its tag), text,
// glyph name, states, the group it begins and the sub-menu it lies in.
struct TdxPDFViewerPopupMenuItem {
  int Command = 0;
  QString Caption;
  // Without the common prefix ("COPY"); empty for no glyph.
  QString GlyphName;
  bool Enabled = true;
  bool Checked = false;
  // A separator line stands before it (when anything stands before it).
  bool BeginGroup = false;
  bool IsSubMenu = false;
  // The sub-menu item it belongs to (an index of the list), -1 at the top.
  int Parent = -1;
};

// A context menu of the viewer, built afresh at every pop-up from the
// viewer's state at that moment: which items exist, which are enabled or
// checked. Picking an item runs one viewer operation for its command. The
// menu keeps nothing of the viewer between pop-ups.
class TdxPDFViewerCustomPopupMenu {
 public:
  explicit TdxPDFViewerCustomPopupMenu(TdxPDFCustomViewer* viewer) : FViewer(viewer) {}
  virtual ~TdxPDFViewerCustomPopupMenu() = default;

  TdxPDFCustomViewer* Viewer() const { return FViewer; }
  // Clears the items and builds them again.
  void Initialize();
  const std::vector<TdxPDFViewerPopupMenuItem>& Items() const { return FItems; }
  // The item of the command at the top level or in a sub-menu; null for none.
  const TdxPDFViewerPopupMenuItem* FindItem(int command) const;
  // Initialize, then shows the menu at the screen point and runs the chosen
  // command; true when a menu was shown.
  bool Popup(QPoint screenPoint);
  // The items as a Qt menu (separators between groups); each action's data
  // is its command.
  void BuildMenu(QMenu& menu) const;
  virtual void ExecuteCommand(uint16_t command, uint16_t data = 0) {
    (void)command;
    (void)data;
  }

 protected:
  virtual void PopulateMenuItems() {}
  // The new item's index.
  int AddMenuItem(const char* caption, int command, int parent = -1, bool enabled = true,
                  const char* glyphName = nullptr);
  int AddSubMenu(const char* caption, int parent = -1);
  // The next item added begins a new group; marks with nothing after them
  // show nothing, marks in a row make one separator.
  void AddSeparator() { FBeginGroup = true; }
  void SetChecked(int item, bool value) { FItems.at(size_t(item)).Checked = value; }

 private:
  TdxPDFCustomViewer* FViewer;
  std::vector<TdxPDFViewerPopupMenuItem> FItems;
  bool FBeginGroup = false;
};
