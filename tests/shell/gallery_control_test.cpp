#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "shell/backstage.h"
#include "tests/shell/shell_test_support.h"

namespace {

std::vector<QString> ShownCaptions(const TqvGalleryControl& gallery) {
  std::vector<std::pair<int, QString>> items;
  for (TqvGalleryItem* item : gallery.findChildren<TqvGalleryItem*>())
    if (item->isVisible()) items.emplace_back(item->y(), item->Caption());
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QString> captions;
  for (const auto& item : items) captions.push_back(item.second);
  return captions;
}

// Items given to a hidden gallery are made when it is first shown, the last
// list given; given to a shown gallery, they replace the shown ones at once.
TEST(GalleryControl, ItemsAreMadeWhenTheGalleryIsFirstShown) {
  EnsureApplication();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* gallery = new TqvGalleryControl(&window);
  layout->addWidget(gallery);
  window.resize(400, 300);
  gallery->SetItems({{"a.pdf", "/docs/a.pdf"}, {"b.pdf", "/docs/b.pdf"}});
  gallery->SetItems({{"c.pdf", "/docs/c.pdf"}, {"d.pdf", "/docs/d.pdf", true}});
  EXPECT_TRUE(gallery->findChildren<TqvGalleryItem*>().isEmpty());

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(ShownCaptions(*gallery), (std::vector<QString>{"c.pdf", "d.pdf"}));

  gallery->SetItems({{"e.pdf", "/docs/e.pdf"}});
  QTest::qWait(10);
  EXPECT_EQ(ShownCaptions(*gallery), (std::vector<QString>{"e.pdf"}));
  ASSERT_EQ(gallery->ItemCount(), 1);
  EXPECT_EQ(gallery->Item(0)->Description(), "/docs/e.pdf");
  EXPECT_FALSE(gallery->Item(0)->Pinned());
}

// A file's name and folder show as they are written, also where they look like
// markup ("<b>", "<img src=...>" are allowed in names).
TEST(GalleryControl, NamesThatLookLikeMarkupShowAsTheyAreWritten) {
  EnsureApplication();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* gallery = new TqvGalleryControl(&window);
  layout->addWidget(gallery);
  const std::string name = "<b>Bold<b><img src=red.png>.pdf";
  const std::string folder = "/docs/<i>x<i>/" + name;
  gallery->SetItems({{name, folder}});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(gallery->ItemCount(), 1);
  std::vector<std::string> shown;
  for (QLabel* label : gallery->Item(0)->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    shown.push_back(rich
                        ? QTextDocumentFragment::fromHtml(label->text()).toPlainText().toStdString()
                        : label->text().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{name, folder}));
}

// A user of the keys reaches the items as the pins beside them, moves between
// them with Up and Down and opens the focused one with Enter or Space.
TEST(GalleryControl, TheKeysReachAndOpenTheItems) {
  EnsureApplication();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QPushButton("Settings", &window);
  layout->addWidget(before);
  auto* gallery = new TqvGalleryControl(&window);
  layout->addWidget(gallery);
  window.resize(400, 300);
  gallery->SetItems({{"a.pdf", "/docs/a.pdf"}, {"b.pdf", "/docs/b.pdf"}, {"c.pdf", "/docs/c.pdf"}});
  std::vector<QString> opened;
  gallery->OnItemClick = [&](const QString& description) { opened.push_back(description); };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_EQ(gallery->ItemCount(), 3);
  // Tab goes from the widget before the gallery to its first item.
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(gallery->Item(0)->hasFocus())
      << QApplication::focusWidget()->metaObject()->className();
  QTest::keyClick(gallery->Item(0), Qt::Key_Up);
  EXPECT_TRUE(gallery->Item(0)->hasFocus());
  QTest::keyClick(gallery->Item(0), Qt::Key_Down);
  EXPECT_TRUE(gallery->Item(1)->hasFocus());
  QTest::keyClick(gallery->Item(1), Qt::Key_Return);
  QTest::keyClick(gallery->Item(1), Qt::Key_Down);
  EXPECT_TRUE(gallery->Item(2)->hasFocus());
  QTest::keyClick(gallery->Item(2), Qt::Key_Down);
  EXPECT_TRUE(gallery->Item(2)->hasFocus());
  QTest::keyClick(gallery->Item(2), Qt::Key_Space);
  QTest::keyClick(gallery->Item(2), Qt::Key_Enter, Qt::KeypadModifier);
  // Shortcuts with Enter are not a click.
  QTest::keyClick(gallery->Item(2), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(opened, (std::vector<QString>{"/docs/b.pdf", "/docs/c.pdf", "/docs/c.pdf"}));
}

// Enter presses the focused command or sheet button of the backstage view, as
// Space does.
TEST(BackstageView, EnterPressesTheFocusedButton) {
  EnsureApplication();
  TqvBackstageView view;
  QAction open("Open");
  int opened = 0;
  QObject::connect(&open, &QAction::triggered, [&] { ++opened; });
  view.AddButton(&open);
  view.AddTabSheet("Recent");
  view.AddTabSheet("Settings");
  view.SetActiveTabSheet(0);
  view.resize(600, 400);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  std::vector<QPushButton*> buttons;
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == "Open" || button->text() == "Settings") buttons.push_back(button);
  ASSERT_EQ(buttons.size(), 2u);
  for (QPushButton* button : buttons) {
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Return);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(view.ActiveTabSheet(), 1);
  // With a modifier Enter is no press.
  buttons[0]->setFocus();
  QTest::keyClick(buttons[0], Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
}

}  // namespace
