#include "shell/key_state_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "shell/x11_indicators.h"

namespace {

// Bits of the core keyboard's indicator state: Caps, Num and Scroll Lock.
unsigned ReadIndicators() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? ReadX11Indicators(x11->display()) : 0;
}

void Light(QLabel* label, bool on) {
  // A palette, not a style sheet: this runs twice a second, and a style
  // sheet is parsed and the label polished anew at each setting.
  const QColor color = on ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0);
  if (label->palette().color(QPalette::WindowText) == color) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

TqvKeyStatePanel::TqvKeyStatePanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  FCaps = new QLabel("CAPS", this);
  FNum = new QLabel("NUM", this);
  FScroll = new QLabel("SCRL", this);
  FInsert = new QLabel("INS", this);
  for (QLabel* label : {FCaps, FNum, FScroll, FInsert}) layout->addWidget(label);
  Light(FInsert, true);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &TqvKeyStatePanel::UpdateState);
  timer->start(500);
  qApp->installEventFilter(this);
  for (QLabel* label : {FCaps, FNum, FScroll}) Light(label, false);
  // Not at once: reading the lights waits for the X server, which may still
  // be taking in the window's first frame.
  QTimer::singleShot(0, this, &TqvKeyStatePanel::UpdateState);
}

TqvKeyStatePanel::~TqvKeyStatePanel() {
  qApp->removeEventFilter(this);
}

void TqvKeyStatePanel::UpdateState() {
  unsigned state = ReadIndicators();
  Light(FCaps, state & 1);
  Light(FNum, state & 2);
  Light(FScroll, state & 4);
}

bool TqvKeyStatePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert && !key->isAutoRepeat() &&
        watched == QGuiApplication::focusObject()) {
      FOverwrite = !FOverwrite;
      FInsert->setText(FOverwrite ? "OVR" : "INS");
    } else if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock ||
               key->key() == Qt::Key_ScrollLock) {
      QTimer::singleShot(50, this, &TqvKeyStatePanel::UpdateState);
    }
  }
  return false;
}
