/*
 * Assembles a Type 1 font program in three parts: a clear PostScript header, an encrypted private
 * part with the glyphs, and the closing zeros. Glyph outlines are composed as charstring bytes
 * from Number and the operator constants, and encrypted one by one with Encrypt. They are then
 * placed in the private text, which goes through Encrypt again as a whole with another key.
 */
#include "tests/support/multiple_master_program.h"

#include <cstdint>

namespace {

// Encodes an integer as a charstring operand in the shortest form that holds it: 50 becomes the
// byte 189, 300 becomes 247 192, and -300 becomes 251 192. Anything beyond 1131 either way takes
// the byte 255 and four bytes, high byte first.
std::string Number(int value) {
  if (value >= -107 && value <= 107) return std::string(1, static_cast<char>(value + 139));
  if (value >= 108 && value <= 1131) {
    int v = value - 108;
    return {static_cast<char>(v / 256 + 247), static_cast<char>(v % 256)};
  }
  if (value >= -1131 && value <= -108) {
    int v = -value - 108;
    return {static_cast<char>(v / 256 + 251), static_cast<char>(v % 256)};
  }
  auto u = static_cast<uint32_t>(value);
  return {'\xFF', static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
          static_cast<char>(u)};
}

const std::string kHsbw = "\x0D", kRLineTo = "\x05", kRMoveTo = "\x15", kClosePath = "\x09",
                  kEndChar = "\x0E", kCallOtherSubr = "\x0C\x10", kPop = "\x0C\x11";

// dx blended from the first master's light to the second's bold, dy 0:
// light 0 (bold - light) 0 4 15 callothersubr pop pop.
std::string BlendedLine(int light, int bold) {
  return Number(light) + Number(0) + Number(bold - light) + Number(0) + Number(4) + Number(15) +
         kCallOtherSubr + kPop + kPop + kRLineTo;
}

// The path runs from (50, 0) to (450, 0), up to the height and back to x 50; closepath draws the
// left edge. The second blend must mirror the first for the sides to be upright at any weight.
std::string Box(int height) {
  return Number(0) + Number(650) + kHsbw + Number(50) + Number(0) + kRMoveTo +
         BlendedLine(300, 500) + Number(0) + Number(height) + kRLineTo + BlendedLine(-300, -500) +
         kClosePath + kEndChar;
}

// Each cipher byte feeds the next key, so a reader can follow the key from the cipher text alone.
// The four zero bytes in front are the lead that readers discard; /lenIV 4 in the private part
// must agree with them. With key 4330 the first byte is 0 xor 16 = 16, the key becomes 48945, and
// the second byte is 191.
std::string Encrypt(const std::string& plain, uint16_t key) {
  std::string result;
  for (char c : std::string(4, '\0') + plain) {
    auto cipher = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ (key >> 8));
    key = static_cast<uint16_t>((cipher + key) * 52845u + 22719u);
    result += static_cast<char>(cipher);
  }
  return result;
}

}  // namespace

// The font name is written unescaped into a PostScript string and a name, so it must hold no
// blanks, parentheses or other delimiters.
TMultipleMasterProgram MakeMultipleMasterProgram(const std::string& fontName) {
  TMultipleMasterProgram result;
  result.ClearText = "%!FontType1-1.0: " + fontName +
                     " 001.001\n"
                     "18 dict begin\n"
                     "/FontInfo 14 dict dup begin\n"
                     "/version (001.001) readonly def\n"
                     "/FullName (" +
                     fontName +
                     ") readonly def\n"
                     "/Weight (All) readonly def\n"
                     "/ItalicAngle 0 def\n"
                     "/isFixedPitch false def\n"
                     "/BlendDesignPositions [[0][1]] def\n"
                     "/BlendDesignMap [[[200 0][800 1]]] def\n"
                     "/BlendAxisTypes [/Weight] def\n"
                     "end readonly def\n"
                     "/FontName /" +
                     fontName +
                     " def\n"
                     "/Encoding StandardEncoding def\n"
                     "/PaintType 0 def\n"
                     "/FontType 1 def\n"
                     "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                     "/FontBBox {0 -10 1000 800} readonly def\n"
                     "/WeightVector [0.5 0.5] def\n"
                     "/Blend 3 dict dup begin\n"
                     "/FontBBox {{0 0}{-10 -10}{900 1000}{800 800}} def\n"
                     "/Private 14 dict def\n"
                     "end def\n"
                     "/NormalizeDesignVector {200 sub 600 div} bind def\n"
                     "/ConvertDesignVector {1 index 1 exch sub 3 1 roll pop pop} bind def\n"
                     "currentdict end\n"
                     "currentfile eexec\n";
  std::string body =
      "dup /Private 16 dict dup begin\n"
      "/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n"
      "/NP{noaccess put}executeonly def\n"
      "/BlueValues [-10 0 700 710] def\n"
      "/MinFeature{16 16}def\n"
      "/password 5839 def\n"
      "/lenIV 4 def\n"
      "/Subrs 1 array\n";
  std::string subr = Encrypt("\x0B", 4330);
  // The length before RD counts encrypted bytes, here four lead bytes and one operator, so 5; RD
  // reads exactly that many after a single space.
  body += "dup 0 " + std::to_string(subr.size()) + " RD " + subr + " NP\nND\n";
  const std::pair<std::string, std::string> glyphs[] = {
      {".notdef", Number(0) + Number(500) + kHsbw + kEndChar},
      {"space", Number(0) + Number(250) + kHsbw + kEndChar},
      {"H", Box(600)},
      {"M", Box(600)},
      {"e", Box(450)},
      {"l", Box(450)},
      {"o", Box(450)}};
  body += "2 index /CharStrings " + std::to_string(std::size(glyphs)) + " dict dup begin\n";
  for (const auto& [name, charString] : glyphs) {
    std::string cipher = Encrypt(charString, 4330);
    body += "/" + name + " " + std::to_string(cipher.size()) + " RD " + cipher + " ND\n";
  }
  body +=
      "end\nend\nreadonly put\nnoaccess put\n"
      "dup/FontName get exch definefont pop\nmark currentfile closefile\n";
  // The first cipher byte is 217, no hexadecimal digit, which lets readers recognise the binary
  // form of eexec.
  result.CipherText = Encrypt(body, 55665);
  for (int i = 0; i < 8; ++i) result.Trailer += std::string(64, '0') + "\n";
  result.Trailer += "cleartomark\n";
  return result;
}
