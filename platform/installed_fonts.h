#pragma once

#include <string>
#include <utility>
#include <vector>

// The fonts installed on the system as fontconfig lists them (scalable ones
// only), kept between runs while the set-up is unchanged.
namespace InstalledFonts {

// Every family name, in fontconfig's order, each once.
std::vector<std::string> FamilyNames();
// (PostScript name, family name) of every face; faces without a PostScript
// name are left out.
std::vector<std::pair<std::string, std::string>> PostScriptNames();

}  // namespace InstalledFonts
