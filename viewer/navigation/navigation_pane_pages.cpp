#include "viewer/navigation/navigation_pane_pages.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QSlider>
#include <functional>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "platform/scope_exit.h"
#include "viewer/dialogs/document_properties_dialog.h"
#include "viewer/dialogs/rotate_pages_dialog.h"
#include "viewer/file_attachment_comparer.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/menus/viewer_popup_menus.h"
#include "viewer/navigation/document_outline_list.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_view_info.h"
#include "viewer/navigation/page_thumbnail_viewer.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_icons.h"

namespace {

std::unique_ptr<TdxPDFViewerNavigationPaneToolButton> ToolButton(
    TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar, const char* icon, const char* hint,
    std::function<bool()> enabled, std::function<void()> click) {
  return std::make_unique<TdxPDFViewerNavigationPaneToolButton>(
      toolBar.Owner(), TdxViewerIcons::Get(icon), PopupMenuText(hint), std::move(enabled),
      std::move(click));
}

// An attachment's row: its icon and hint made when the list first asks for
// them (for the rows shown), not for every row of a long list at once.
class TAttachmentListItem : public QListWidgetItem {
 public:
  TAttachmentListItem(const QString& name, QListWidget* list, TdxPDFViewerAttachments* page,
                      const TdxPDFFileAttachment* attachment)
      : QListWidgetItem(name, list), FPage(page), FAttachment(attachment) {}

  QVariant data(int role) const override {
    if (role == Qt::DecorationRole) {
      if (!FIconMade) FIcon = FPage->IconFor(text());
      FIconMade = true;
      return FIcon;
    }
    if (role == Qt::ToolTipRole) {
      if (!FPage->Pane()->ShowHints()) return {};
      if (!FHintMade) FHint = TdxPDFViewerAttachments::HintText(*FAttachment);
      FHintMade = true;
      return FHint;
    }
    return QListWidgetItem::data(role);
  }

 private:
  TdxPDFViewerAttachments* FPage;
  const TdxPDFFileAttachment* FAttachment;
  mutable QIcon FIcon;
  mutable QString FHint;
  mutable bool FIconMade = false;
  mutable bool FHintMade = false;
};

}  // namespace

// Thumbnails.

TdxPDFViewerThumbnails::TdxPDFViewerThumbnails(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsNavigationPage>(pane->Viewer(), this)) {}

TdxPDFViewerThumbnails::~TdxPDFViewerThumbnails() {
  if (FViewer) {
    FViewer->OnSelectedPageChanged = nullptr;
    FViewer->OnThumbnailSizeChanged = nullptr;
  }
  // Its renderer waits for the task in flight before the document may go.
  delete FViewer;
  delete FSizeTrackBar;
}

void TdxPDFViewerThumbnails::MakeControls() const {
  if (FViewer) return;
  auto* self = const_cast<TdxPDFViewerThumbnails*>(this);
  FViewer = new TdxPDFDocumentPageThumbnailViewer(FPane);
  FSizeTrackBar = new QSlider(Qt::Horizontal, FPane);
  FViewer->setObjectName("PageThumbnails");
  FViewer->hide();
  ++self->FLockCount;
  FViewer->SetMaxSize(1000);
  FViewer->SetMinSize(160);
  FViewer->OnThumbnailSizeChanged = [this] { FSizeTrackBar->setValue(FViewer->ThumbnailSize()); };
  FViewer->OnSelectedPageChanged = [self](int index) { self->ThumbnailSelected(index); };
  FViewer->OnContextMenu = [this](QPoint point) {
    TdxPDFViewerThumbnailsPopupMenu(Viewer()).Popup(point);
  };
  --self->FLockCount;
  FSizeTrackBar->setObjectName("ThumbnailSizeTrackBar");
  FSizeTrackBar->hide();
  FSizeTrackBar->setToolTip(PopupMenuText(sdxPDFViewerNavigationPaneZoomPageThumbnails));
  FSizeTrackBar->setRange(FViewer->MinSize(), FViewer->MaxSize());
  FSizeTrackBar->setSingleStep(50);
  FSizeTrackBar->setPageStep(50);
  FSizeTrackBar->setValue(FViewer->MinSize());
  QObject::connect(FSizeTrackBar, &QSlider::valueChanged,
                   [this](int value) { FViewer->SetThumbnailSize(value); });
  // The document loaded before the controls were made.
  if (Viewer()->IsDocumentLoaded()) self->Populate();
}

TdxPDFDocumentPageThumbnailViewer& TdxPDFViewerThumbnails::ThumbnailViewer() const {
  MakeControls();
  return *FViewer;
}

QSlider& TdxPDFViewerThumbnails::SizeTrackBar() const {
  MakeControls();
  return *FSizeTrackBar;
}

QString TdxPDFViewerThumbnails::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneThumbnailsCaption);
}

QIcon TdxPDFViewerThumbnails::DefaultGlyph() const {
  return TdxViewerIcons::Get("view-preview");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerThumbnails::Options() const {
  return *FOptions;
}

bool TdxPDFViewerThumbnails::IsVisible() const {
  return FOptions->Visible() != bFalse;
}

void TdxPDFViewerThumbnails::Clear() {
  if (FViewer) FViewer->Clear();
}

void TdxPDFViewerThumbnails::Populate() {
  if (!FViewer) return;
  FViewer->SetDocument(Viewer()->IsDocumentLoaded() ? Viewer()->Document() : nullptr);
  FSizeTrackBar->setValue(FViewer->ThumbnailSize());
}

QWidget* TdxPDFViewerThumbnails::Control() const {
  return FViewer;
}

void TdxPDFViewerThumbnails::SetControlBounds(const QRect& rect) {
  if (!rect.isEmpty()) MakeControls();
  TdxPDFViewerNavigationPanePage::SetControlBounds(rect);
  if (rect.isEmpty() && FSizeTrackBar) FSizeTrackBar->hide();
}

void TdxPDFViewerThumbnails::CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo&) {}

void TdxPDFViewerThumbnails::ToolBarLaidOut(const QRect& freeArea) {
  const int width = static_cast<int>(196 * Pane()->ScaleFactor());
  QRect bounds;
  if (freeArea.width() >= width)
    bounds = QRect(freeArea.right() + 1 - width, freeArea.top(), width, freeArea.height());
  if (bounds.isEmpty() && !FSizeTrackBar) return;
  MakeControls();
  if (FSizeTrackBar->geometry() != bounds) FSizeTrackBar->setGeometry(bounds);
  FSizeTrackBar->setVisible(!bounds.isEmpty());
}

std::unique_ptr<TdxPDFViewerCustomPopupMenu> TdxPDFViewerThumbnails::CreateOptionsMenu() const {
  return std::make_unique<TdxPDFViewerThumbnailsPopupMenu>(Viewer());
}

void TdxPDFViewerThumbnails::EnlargePageThumbnails() {
  SizeTrackBar().setValue(SizeTrackBar().value() + 50);
}

void TdxPDFViewerThumbnails::ReducePageThumbnails() {
  SizeTrackBar().setValue(SizeTrackBar().value() - 50);
}

bool TdxPDFViewerThumbnails::CanEnlargePageThumbnails() const {
  return SizeTrackBar().value() < SizeTrackBar().maximum();
}

bool TdxPDFViewerThumbnails::CanReducePageThumbnails() const {
  return SizeTrackBar().value() > SizeTrackBar().minimum();
}

void TdxPDFViewerThumbnails::PrintPages() {
  if (!Viewer()->CanPrint()) return;
  const std::vector<int> pages = ThumbnailViewer().GetSelectedPageNumbers();
  if (!pages.empty()) Viewer()->PrintPages(pages);
}

void TdxPDFViewerThumbnails::RotatePages() {
  if (!Viewer()->IsDocumentLoaded()) return;
  MakeControls();
  FViewer->SaveSelection();
  ShowRotatePagesDialog(Viewer(), FViewer->GetSelectedPageNumbers());
  FViewer->RestoreSelection();
}

void TdxPDFViewerThumbnails::SyncWithCurrentPage() {
  if (!FViewer || !FViewer->isVisible() || Viewer()->IsAnimatedScrolling() || FLockCount > 0)
    return;
  const int index = Viewer()->CurrentPageIndex();
  if (index < 0 || index >= FViewer->PageCount()) return;
  ++FLockCount;
  TdxScopeExit unlock([this] { --FLockCount; });
  if (!FViewer->IsPageSelected(index)) FViewer->SetSelectedPages({index});
  FViewer->SetSelPageIndex(index);
  FViewer->EnsurePageVisible(index);
}

void TdxPDFViewerThumbnails::ThumbnailSelected(int index) {
  if (FLockCount > 0 || Viewer()->IsUpdateLocked() || index < 0) return;
  ++FLockCount;
  TdxScopeExit unlock([this] { --FLockCount; });
  Viewer()->SetCurrentPageIndex(index);
}

// Bookmarks.

TdxPDFViewerBookmarkTreeView::TdxPDFViewerBookmarkTreeView(TdxPDFViewerBookmarks* page)
    : QTreeWidget(page->Pane()), FPage(page) {
  setObjectName("BookmarkTree");
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setFrameShape(QFrame::NoFrame);
  setUniformRowHeights(false);
  header()->setStretchLastSection(true);
  hide();
  auto changed = [page] { page->Pane()->UpdateCellStates(); };
  connect(this, &QTreeWidget::itemExpanded, changed);
  connect(this, &QTreeWidget::itemCollapsed, changed);
  connect(this, &QTreeWidget::itemSelectionChanged, changed);
}

TdxPDFDocumentOutlineItem* TdxPDFViewerBookmarkTreeView::ItemOf(QTreeWidgetItem* node) const {
  TdxPDFDocumentOutlineList* list = FPage->Viewer()->Outlines();
  if (!node || !list) return nullptr;
  const int index = node->data(0, Qt::UserRole).toInt();
  return index >= 0 && index < list->Count() ? list->Item(index) : nullptr;
}

void TdxPDFViewerBookmarkTreeView::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* node = itemAt(point);
  // Only a press on the node's own rectangle (not its expand arrow) counts.
  FPressedNode = node && visualItemRect(node).contains(point) ? node : nullptr;
  if (event->button() == Qt::RightButton && FPressedNode && !FPressedNode->isSelected()) {
    clearSelection();
    setCurrentItem(FPressedNode);
    FPressedNode->setSelected(true);
  }
}

void TdxPDFViewerBookmarkTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  QTreeWidgetItem* pressed = FPressedNode;
  FPressedNode = nullptr;
  if (event->button() != Qt::LeftButton || !pressed || event->modifiers() != Qt::NoModifier) return;
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* node = itemAt(point);
  if (node == pressed && node->isSelected() && visualItemRect(node).contains(point))
    FPage->GoToBookmark();
}

void TdxPDFViewerBookmarkTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    FPage->GoToBookmark();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    FPage->Viewer()->ShowFindPanel();
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TdxPDFViewerBookmarkTreeView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  QTreeWidgetItem* node = currentItem();
  if (!node || !node->isSelected() || !visualItemRect(node).contains(event->pos())) return;
  TdxPDFViewerBookmarkPopupMenu(FPage->Viewer()).Popup(event->globalPos());
}

TdxPDFViewerBookmarks::TdxPDFViewerBookmarks(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsBookmarks>(pane->Viewer(), this)),
      FTree(new TdxPDFViewerBookmarkTreeView(this)) {}

TdxPDFViewerBookmarks::~TdxPDFViewerBookmarks() {
  delete FTree;
}

QString TdxPDFViewerBookmarks::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneBookmarksCaption);
}

QIcon TdxPDFViewerBookmarks::DefaultGlyph() const {
  return TdxViewerIcons::Get("bookmarks");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerBookmarks::Options() const {
  return *FOptions;
}

bool TdxPDFViewerBookmarks::IsEmpty() const {
  TdxPDFDocumentOutlineList* list = Viewer()->Outlines();
  return !list || list->IsEmpty();
}

void TdxPDFViewerBookmarks::Clear() {
  FTree->clear();
}

void TdxPDFViewerBookmarks::Populate() {
  FTree->clear();
  TdxPDFDocumentOutlineList* list = Viewer()->Outlines();
  if (!list) return;
  // Items come parents first: each node's parent node exists already.
  std::unordered_map<int, QTreeWidgetItem*> nodes;
  for (int i = 0; i < list->Count(); ++i) {
    TdxPDFDocumentOutlineItem* item = list->Item(i);
    auto parent = nodes.find(item->ParentID());
    QTreeWidgetItem* node =
        parent == nodes.end() ? new QTreeWidgetItem(FTree) : new QTreeWidgetItem(parent->second);
    node->setText(0, item->Title());
    node->setData(0, Qt::UserRole, i);
    if (item->Color().isValid()) node->setForeground(0, item->Color());
    if (item->IsBold() || item->IsItalic()) {
      QFont font = FTree->font();
      font.setBold(item->IsBold());
      font.setItalic(item->IsItalic());
      node->setFont(0, font);
    }
    nodes[item->ID()] = node;
  }
  UpdateTextSize();
}

QWidget* TdxPDFViewerBookmarks::Control() const {
  return FTree;
}

void TdxPDFViewerBookmarks::UpdateTextSize() {
  QFont font = Viewer()->font();
  const int extra = FOptions->TextSize() == btsLarge    ? 4
                    : FOptions->TextSize() == btsMedium ? 2
                                                        : 0;
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + extra);
  FTree->setFont(font);
}

void TdxPDFViewerBookmarks::CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) {
  toolBar.AddButton(
      ToolButton(
          toolBar, "go-down", sdxPDFViewerNavigationPaneExpandCurrentBookmark,
          [this] { return CanExpandCurrentBookmark(); }, [this] { ExpandCurrentBookmark(); }),
      true);
}

std::unique_ptr<TdxPDFViewerCustomPopupMenu> TdxPDFViewerBookmarks::CreateOptionsMenu() const {
  return std::make_unique<TdxPDFViewerBookmarksPageOptionsPopupMenu>(Viewer());
}

std::vector<const TdxPDFDocumentOutlineItem*> TdxPDFViewerBookmarks::SelectedItems() const {
  std::vector<const TdxPDFDocumentOutlineItem*> result;
  for (QTreeWidgetItem* node : FTree->selectedItems())
    if (TdxPDFDocumentOutlineItem* item = FTree->ItemOf(node)) result.push_back(item);
  return result;
}

bool TdxPDFViewerBookmarks::HasSelection() const {
  return !FTree->selectedItems().isEmpty();
}

void TdxPDFViewerBookmarks::GoToBookmark() {
  QTreeWidgetItem* node = FTree->currentItem();
  if (!node || !node->isSelected()) {
    const QList<QTreeWidgetItem*> selected = FTree->selectedItems();
    node = selected.isEmpty() ? nullptr : selected.front();
  }
  TdxPDFDocumentOutlineItem* item = FTree->ItemOf(node);
  if (item) Pane()->ExecuteBookmarkOperation(item->GetInteractiveOperation());
}

bool TdxPDFViewerBookmarks::CanExpandCurrentBookmark() const {
  QTreeWidgetItem* node = FTree->currentItem();
  return node && node->isSelected() && node->childCount() > 0 && !node->isExpanded();
}

void TdxPDFViewerBookmarks::ExpandCurrentBookmark() {
  QTreeWidgetItem* node = FTree->currentItem();
  if (node && node->isSelected()) node->setExpanded(true);
}

bool TdxPDFViewerBookmarks::IsAnyBookmarkExpanded() const {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->childCount() > 0 && (*it)->isExpanded()) return true;
  return false;
}

void TdxPDFViewerBookmarks::ExpandCollapseTopLevelBookmarks() {
  if (FTree->topLevelItemCount() == 0) return;
  const bool collapse = IsAnyBookmarkExpanded();
  FTree->setUpdatesEnabled(false);
  {
    TdxScopeExit enable([this] { FTree->setUpdatesEnabled(true); });
    if (collapse)
      FTree->collapseAll();
    else
      FTree->expandAll();
  }
  FTree->scrollToItem(FTree->topLevelItem(0));
}

void TdxPDFViewerBookmarks::Print(bool sections) {
  TdxPDFDocumentOutlineList* list = Viewer()->Outlines();
  if (!Viewer()->CanPrint() || !list) return;
  const std::vector<int> pages = list->GetPageNumbers(SelectedItems(), sections);
  if (!pages.empty()) Viewer()->PrintPages(pages);
}

void TdxPDFViewerBookmarks::PrintPages() {
  Print(false);
}

void TdxPDFViewerBookmarks::PrintSections() {
  Print(true);
}

// Attachments.

TdxPDFViewerAttachmentFileList::TdxPDFViewerAttachmentFileList(TdxPDFViewerAttachments* page)
    : QListWidget(page->Pane()), FPage(page) {
  setObjectName("AttachmentList");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows of one height: a long list is laid out without measuring each row.
  setUniformItemSizes(true);
  hide();
  connect(this, &QListWidget::itemClicked, [page] { page->Pane()->UpdateCellStates(); });
  connect(this, &QListWidget::currentItemChanged, [page] { page->Pane()->UpdateCellStates(); });
  connect(this, &QListWidget::itemDoubleClicked, [page] { page->OpenAttachment(); });
}

void TdxPDFViewerAttachmentFileList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    FPage->OpenAttachment();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TdxPDFViewerAttachmentFileList::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (!currentItem()) return;
  TdxPDFViewerNavigationPaneAttachmentPopupMenu(FPage->Viewer()).Popup(event->globalPos());
}

void TdxPDFViewerAttachmentFileList::leaveEvent(QEvent* event) {
  QListWidget::leaveEvent(event);
  // The viewer takes the focus back.
  if (FPage->Viewer()->focusPolicy() != Qt::NoFocus && hasFocus()) FPage->Viewer()->setFocus();
}

TdxPDFViewerAttachments::TdxPDFViewerAttachments(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsNavigationPage>(pane->Viewer(), this)),
      FList(new TdxPDFViewerAttachmentFileList(this)) {}

TdxPDFViewerAttachments::~TdxPDFViewerAttachments() {
  delete FList;
}

QString TdxPDFViewerAttachments::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneAttachmentsCaption);
}

QIcon TdxPDFViewerAttachments::DefaultGlyph() const {
  return TdxViewerIcons::Get("mail-attachment");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerAttachments::Options() const {
  return *FOptions;
}

bool TdxPDFViewerAttachments::IsEmpty() const {
  if (!Viewer()->IsDocumentLoaded() || !Viewer()->Document()->Catalog()) return true;
  return Viewer()->Document()->Catalog()->FileAttachments().Count() == 0;
}

void TdxPDFViewerAttachments::Clear() {
  FList->clear();
  FItems.clear();
  FIcons.clear();
}

QIcon TdxPDFViewerAttachments::IconFor(const QString& fileName) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  auto found = FIcons.find(type.name());
  if (found != FIcons.end()) return found.value();
  const QIcon icon = QIcon::fromTheme(
      type.iconName(),
      QIcon::fromTheme(type.genericIconName(), TdxViewerIcons::Get("mail-attachment")));
  FIcons.insert(type.name(), icon);
  return icon;
}

void TdxPDFViewerAttachments::Populate() {
  Clear();
  if (IsEmpty()) return;
  TdxPDFFileAttachmentList& attachments = Viewer()->Document()->Catalog()->FileAttachments();
  std::vector<TdxPDFFileAttachment*> list;
  for (int i = 0; i < attachments.Count(); ++i)
    if (TdxPDFFileAttachment* attachment = attachments.Item(i)) list.push_back(attachment);
  FItems = TdxPDFFileAttachmentComparer::Sorted(std::move(list));
  for (size_t i = 0; i < FItems.size(); ++i) {
    auto* item = new TAttachmentListItem(QString::fromStdString(FItems[i]->FileName()), FList, this,
                                         FItems[i]);
    item->setData(Qt::UserRole, int(i));
  }
  Pane()->UpdateCellStates();
}

QWidget* TdxPDFViewerAttachments::Control() const {
  return FList;
}

void TdxPDFViewerAttachments::CreateToolBarCells(
    TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) {
  toolBar.AddButton(ToolButton(
      toolBar, "document-open", sdxPDFViewerNavigationPaneOpenAttachment,
      [this] { return HasAttachments(); }, [this] { OpenAttachment(); }));
  toolBar.AddButton(ToolButton(
      toolBar, "document-save", sdxPDFViewerNavigationPaneSaveAttachment,
      [this] { return HasAttachments(); }, [this] { SaveAttachment(); }));
}

TdxPDFFileAttachment* TdxPDFViewerAttachments::FocusedAttachment() const {
  QListWidgetItem* item = FList->currentItem();
  if (!item) return nullptr;
  const int index = item->data(Qt::UserRole).toInt();
  return index >= 0 && index < int(FItems.size()) ? FItems[size_t(index)] : nullptr;
}

void TdxPDFViewerAttachments::OpenAttachment() {
  Viewer()->OpenAttachment(FocusedAttachment());
}

void TdxPDFViewerAttachments::SaveAttachment() {
  Viewer()->SaveAttachment(FocusedAttachment());
}

QString TdxPDFViewerAttachments::HintText(const TdxPDFFileAttachment& attachment) {
  QString text;
  auto line = [&text](const char* label, const QString& value) {
    if (!value.isEmpty()) text += PopupMenuText(label) + value + "\n";
  };
  line(sdxPDFViewerAttachmentHintName, QString::fromStdString(attachment.FileName()));
  line(sdxPDFViewerAttachmentHintDescription, QString::fromStdString(attachment.Description()));
  if (attachment.FileSpecification()->FileData())
    line(sdxPDFViewerAttachmentHintModified,
         TdxPDFViewerDocumentPropertiesDialogForm::DateText(attachment.ModificationDate()));
  if (attachment.Size() >= 0)
    line(sdxPDFViewerAttachmentHintSize,
         TdxPDFViewerDocumentPropertiesDialogForm::FileSizeText(attachment.Size()));
  text.chop(1);
  return text;
}
