#pragma once
// The checks every real font program goes through: read, written back and
// read again equal; cmap look-ups equal to FreeType's; a subset of 50 glyphs
// that FreeType loads with the outlines of the source.
#include <string>

#include "platform/bytes.h"

namespace FontProgramChecks {
void CheckFontProgram(const TBytes& data, const std::string& label);
}
