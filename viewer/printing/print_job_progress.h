#pragma once

#include <atomic>

// What a print job running on another thread shares with the window that
// waits for it: how far it has come, and whether it is to stop. The job
// looks at Canceled before each sheet, so a cancel takes effect once the
// sheet being drawn is done.
struct TdxPrintJobProgress {
  std::atomic<bool> Canceled{false};
  // Sheets of the job (copies counted) once the job knows them, else 0.
  std::atomic<int> Sheets{0};
  std::atomic<int> Printed{0};
};
