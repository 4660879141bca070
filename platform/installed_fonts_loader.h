#pragma once

// fontconfig reads its configuration and font caches on first use, which
// costs a few milliseconds; a caller that knows fonts will be wanted soon
// starts that reading on a thread of its own, and the first font query waits
// for it instead of doing it again.
namespace InstalledFonts {

// Starts the reading once; later calls, and calls after AwaitLoading, do nothing.
void StartLoading();
// Waits for a reading StartLoading began; returns at once when none was begun.
void AwaitLoading();

}  // namespace InstalledFonts
