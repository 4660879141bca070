#!/usr/bin/python3
"""Writes fontfile/encoding/glyph_name_tables.cpp: the glyph list, the Zapf
Dingbats names, the Mac standard glyph order and the five base encodings,
from Debian's python3-fonttools and the URW base 35 metrics
(fonts-urw-base35). The CFF standard strings are cff_standard_data.py's.
Run with Debian's /usr/bin/python3."""

import codecs
import os
import sys

from fontTools import agl
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder

URW = "/usr/share/fonts/type1/urw-base35"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "fontfile", "encoding", "glyph_name_tables.cpp")


def afm_codes(path):
    codes = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = [p.strip() for p in line.split(";")]
            code = int(fields[0].split()[1])
            name = next(p.split()[1] for p in fields if p.startswith("N "))
            if code >= 0:
                codes[code] = name
    return codes


# Glyph list: the names that map to one value; sequences are left out.
glyph_codes = {}
for line in agl._aglText.splitlines():
    if not line or line.startswith("#"):
        continue
    name, values = line.split(";")
    if " " in values:
        continue
    glyph_codes[name] = int(values, 16)
assert len(glyph_codes) == 4200
glyph_codes["radicalex"] = 0x203E

# Zapf Dingbats: the Dingbats block follows the font's code order
# (0x21..0x7E -> U+2701.., 0xA1..0xFE -> U+2761.., the ornaments 0x80..0x8D
# -> U+2768..); where that block had holes the glyphs were unified with
# characters of older blocks.
dingbat_holes = {
    0x25: 0x260E, 0x2A: 0x261B, 0x2B: 0x261E, 0x48: 0x2605, 0x6C: 0x25CF,
    0x6E: 0x25A0, 0x73: 0x25B2, 0x74: 0x25BC, 0x75: 0x25C6, 0x77: 0x25D7,
    0xA8: 0x2663, 0xA9: 0x2666, 0xAA: 0x2665, 0xAB: 0x2660,
    0xD5: 0x2192, 0xD6: 0x2194, 0xD7: 0x2195,
}
for code in range(0xAC, 0xB6):
    dingbat_holes[code] = 0x2460 + code - 0xAC
dingbats_afm = afm_codes(os.path.join(URW, "D050000L.afm"))
zapf_codes = {}
for code, name in dingbats_afm.items():
    if name == "space":
        continue
    if code in dingbat_holes:
        value = dingbat_holes[code]
    elif 0x80 <= code <= 0x8D:
        value = 0x2768 + code - 0x80
    elif code >= 0xA1:
        value = 0x2761 + code - 0xA1
    else:
        value = 0x2700 + code - 0x20
    zapf_codes[name] = value
assert len(zapf_codes) == 201 and zapf_codes["a1"] == 0x2701
assert zapf_codes["a12"] == 0x261E and zapf_codes["a19"] == 0x2713
assert not set(zapf_codes) & set(glyph_codes)

all_codes = dict(glyph_codes)
all_codes.update(zapf_codes)
all_codes["uni00A0"] = 0x00A0
assert len(all_codes) == 4402

mac_names = list(standardGlyphOrder)
mac_names[1] = "null"
mac_names[168] = "increment"
assert len(mac_names) == 258 and mac_names[257] == "dcroat"

# Base encodings: code -> glyph name.
standard = {c: n for c, n in enumerate(StandardEncoding) if n != ".notdef"}
assert len(standard) == 149

mac_math = [0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD,
            0xC3, 0xC5, 0xC6, 0xD7, 0xF0, 0xCA]
macroman = {c: n for c, n in enumerate(MacRoman)
            if 0x20 <= c <= 0x7E or (c >= 0x80 and c not in mac_math)}
macroman[0xDB] = "currency"
assert len(macroman) == 207

# WinAnsi: code page 1252 named as the standard's Latin set names it.
latin_names = {}
for n in list(StandardEncoding) + list(MacRoman):
    if n in glyph_codes:
        latin_names.setdefault(glyph_codes[n], n)
winansi = {}
for c in range(0x20, 0x100):
    try:
        u = ord(bytes([c]).decode("cp1252"))
    except UnicodeDecodeError:
        winansi[c] = "bullet"
        continue
    if c == 0xAD:
        continue
    if c == 0x7F:
        winansi[c] = "bullet"
    elif c == 0xA0:
        winansi[c] = "space"
    elif u in latin_names:
        winansi[c] = latin_names[u]
    else:
        winansi[c] = next(n for n, v in glyph_codes.items() if v == u)
winansi[0x0A] = winansi[0x0D] = "space"
assert len(winansi) == 225
for c, n in {0x27: "quotesingle", 0x60: "grave", 0x80: "Euro", 0x98: "tilde",
             0xB5: "mu", 0xB7: "periodcentered", 0xAF: "macron", 0xA6: "brokenbar",
             0xD0: "Eth", 0xFE: "thorn", 0x8E: "Zcaron", 0xB9: "onesuperior"}.items():
    assert winansi[c] == n, (hex(c), winansi[c])

symbol = {c: n for c, n in afm_codes(os.path.join(URW, "StandardSymbolsPS.afm")).items()
          if n != "apple"}
assert len(symbol) == 189 and symbol[0xA0] == "Euro"

zapf = {c: n for c, n in dingbats_afm.items() if 0x20 <= c <= 0x7E or 0xA1 <= c <= 0xFE}
assert len(zapf) == 188


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def name_array(table):
    return ",\n".join("    " + (c_string(table[c]) if c in table else "nullptr") for c in range(256))


out = []
out.append("// Generated by scripts/generate/glyph_name_tables.py; do not edit.\n// clang-format off\n")
out.append('#include "fontfile/encoding/glyph_name_tables.h"\n\n')
out.append("const TdxFontFileGlyphCode kGlyphListEntries[] = {\n")
# Sorted by name in byte order: the table is searched by binary search.
for name, value in sorted(all_codes.items()):
    # TdxFontFileGlyphCode holds the name in 40 bytes.
    assert len(name.encode()) < 40, name
    out.append("    {%s, 0x%04X},\n" % (c_string(name), value))
out.append("};\n")
out.append("const size_t kGlyphListEntryCount = sizeof(kGlyphListEntries) / sizeof(kGlyphListEntries[0]);\n\n")
out.append("const char* const kMacStandardGlyphNames[258] = {\n")
out.append(",\n".join("    " + c_string(n) for n in mac_names))
out.append("};\n\n")
for var, table in [("kStandardEncodingNames", standard), ("kMacRomanEncodingNames", macroman),
                   ("kWinAnsiEncodingNames", winansi), ("kSymbolEncodingNames", symbol),
                   ("kZapfDingbatsEncodingNames", zapf)]:
    out.append("\nconst char* const %s[256] = {\n%s};\n" % (var, name_array(table)))

with open(OUT, "w") as f:
    f.write("".join(out))
print("wrote", OUT, file=sys.stderr)
