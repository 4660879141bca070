/*
 * Holds the menu as a plain list of items and turns it into a QMenu when it is to be shown. Popup
 * drives it all: Initialize has the derived class fill the list, BuildMenu makes the widgets, and
 * the chosen action's command goes to ExecuteCommand. Items refer to their sub-menu by index in
 * the list, so the order in which they are added matters.
 */
#include "viewer/menus/custom_popup_menu.h"

#include <QAction>
#include <QMenu>
#include <map>

#include "viewer/menus/popup_menu_strings.h"
#include "viewer/viewer_icons.h"

namespace {

// The desktop theme's icon for each glyph of the menus.
const char* ThemeIconName(const QString& glyph) {
  static const std::map<QString, const char*> Names = {
      {"ACTUALSIZE", "zoom-original"},
      {"COPY", "edit-copy"},
      {"FIND", "edit-find"},
      {"HANDTOOL", "transform-move"},
      {"NEXTVIEW", "go-next-view"},
      {"OPENFILE", "document-open"},
      {"PREVIOUSVIEW", "go-previous-view"},
      {"PRINT", "document-print"},
      {"ROTATECLOCKWISE", "object-rotate-right"},
      {"ROTATECOUNTERCLOCKWISE", "object-rotate-left"},
      {"SAVEFILE", "document-save"},
      {"SELECTALL", "edit-select-all"},
      {"SELECTTOOL", "edit-select"},
      {"ZOOMIN", "zoom-in"},
      {"ZOOMOUT", "zoom-out"}};
  auto found = Names.find(glyph);
  // Null means no icon; an empty glyph name ends here too.
  return found == Names.end() ? nullptr : found->second;
}

}  // namespace

void TdxPDFViewerCustomPopupMenu::Initialize() {
  FItems.clear();
  // A mark left after the last item of the previous build would otherwise put a separator mark on
  // the first item of this one.
  FBeginGroup = false;
  PopulateMenuItems();
}

const TdxPDFViewerPopupMenuItem* TdxPDFViewerCustomPopupMenu::FindItem(int command) const {
  // Sub-menu entries are passed over because they carry command 0, which a real item may use as
  // well. The pointer is into the list and is good only until items are added or cleared.
  for (const TdxPDFViewerPopupMenuItem& item : FItems)
    if (!item.IsSubMenu && item.Command == command) return &item;
  return nullptr;
}

int TdxPDFViewerCustomPopupMenu::AddMenuItem(const char* caption, int command, int parent,
                                             bool enabled, const char* glyphName) {
  TdxPDFViewerPopupMenuItem item;
  // Keeps the command within what ExecuteCommand can take: 0x10003 becomes 3.
  item.Command = command & 0xFFFF;
  item.Caption = PopupMenuText(caption);
  item.GlyphName = glyphName ? QString::fromLatin1(glyphName) : QString();
  item.Enabled = enabled;
  item.BeginGroup = FBeginGroup;
  item.Parent = parent;
  FBeginGroup = false;
  FItems.push_back(item);
  // The index serves as handle for SetChecked and as parent for items of a sub-menu; unlike a
  // pointer it survives the list growing.
  return static_cast<int>(FItems.size()) - 1;
}

int TdxPDFViewerCustomPopupMenu::AddSubMenu(const char* caption, int parent) {
  int index = AddMenuItem(caption, 0, parent);
  FItems[size_t(index)].IsSubMenu = true;
  return index;
}

void TdxPDFViewerCustomPopupMenu::BuildMenu(QMenu& menu) const {
  std::map<int, QMenu*> menus{{-1, &menu}};
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TdxPDFViewerPopupMenuItem& item = FItems[i];
    // A sub-menu is known only once its own entry has been passed, so it must be added before its
    // items; an item with an unknown parent lands at the top level.
    QMenu* owner = menus.count(item.Parent) ? menus[item.Parent] : &menu;
    // Checked against the owner's own actions, so no menu or sub-menu starts with a line.
    if (item.BeginGroup && !owner->actions().isEmpty()) owner->addSeparator();
    if (item.IsSubMenu) {
      QMenu* sub = owner->addMenu(item.Caption);
      sub->setEnabled(item.Enabled);
      menus[int(i)] = sub;
      continue;
    }
    QAction* action = owner->addAction(item.Caption);
    if (const char* icon = ThemeIconName(item.GlyphName))
      action->setIcon(TdxViewerIcons::Get(icon));
    action->setEnabled(item.Enabled);
    // Unchecked items are not made checkable; the menu is rebuilt for each pop-up, so nothing has
    // to be switched off.
    if (item.Checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    action->setData(item.Command);
  }
}

bool TdxPDFViewerCustomPopupMenu::Popup(QPoint screenPoint) {
  Initialize();
  if (FItems.empty()) return false;
  QMenu menu;
  BuildMenu(menu);
  QAction* chosen = menu.exec(screenPoint);
  // Command 0 is a valid choice, so the test is for data being present and not for a non-zero
  // value. Nothing chosen gives null, yet the result is still true because the menu was shown.
  if (chosen && chosen->isEnabled() && chosen->data().isValid())
    ExecuteCommand(static_cast<uint16_t>(chosen->data().toInt()), 0);
  return true;
}
