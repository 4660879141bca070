#pragma once

#include <QWidget>

class QLabel;

// The status bar's keyboard panel: CAPS, NUM, SCRL lit while their lock is
// on, and OVR or INS as the Insert key toggles it.
class TqvKeyStatePanel : public QWidget {
  Q_OBJECT
 public:
  explicit TqvKeyStatePanel(QWidget* parent = nullptr);
  ~TqvKeyStatePanel() override;
  bool Overwrite() const { return FOverwrite; }
  // Reads the lock keys' lights again.
  void UpdateState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* FCaps;
  QLabel* FNum;
  QLabel* FScroll;
  QLabel* FInsert;
  bool FOverwrite = false;
};
