#pragma once

#include <optional>
#include <string>

// fontconfig reads its configuration and font caches on first use, which
// costs a few milliseconds; a caller that knows fonts will be wanted soon
// starts that reading on a thread of its own, and the first font query waits
// for it instead of doing it again. Answers kept from earlier runs (see
// TInstalledFontsMemo) need no reading at all.
namespace InstalledFonts {

// When a reading is started: a window's toolkit reads the same set-up for
// its own fonts, and is spared that wait only by a reading started early.
enum class TLoadingStart { UnlessRemembered, Always };
// Starts the reading once (unless asked so and the kept answers hold); later
// calls, and calls after AwaitLoading, do nothing.
void StartLoading(TLoadingStart when = TLoadingStart::UnlessRemembered);
// Waits for a reading StartLoading began, or reads on this thread when none was.
void AwaitLoading();

// The answer kept for the question; none when the kept answers do not hold
// or have none for it.
std::optional<std::string> Remembered(const std::string& question);
// Keeps fontconfig's answer to the question for later runs.
void Remember(const std::string& question, const std::string& answer);

}  // namespace InstalledFonts
