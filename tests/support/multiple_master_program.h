#pragma once
// A two-master Type 1 program (one weight axis, the weight vector halfway)
// whose glyphs H, e, l, o, M are boxes drawn at x 50..450 (blended from 300
// and 500 units wide), 600 (capitals) or 450 units high, 650 units apart:
// every box edge is blended through othersubr 15, so a reader that drops the
// masters draws nothing.
#include <string>

struct TMultipleMasterProgram {
  std::string ClearText;
  std::string CipherText;  // eexec-encrypted
  std::string Trailer;     // zeros and cleartomark
  std::string Whole() const { return ClearText + CipherText + Trailer; }
};

TMultipleMasterProgram MakeMultipleMasterProgram(const std::string& fontName);
