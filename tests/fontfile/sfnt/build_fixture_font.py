#!/usr/bin/python3
"""Builds the small TrueType fonts of the sfnt tests with fontTools.
Usage: build_fixture_font.py NAME OUTPUT"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import _c_m_a_p
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def composite(parts):
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = []
    for name, dx, dy in parts:
        component = GlyphComponent()
        component.glyphName = name
        component.x, component.y = dx, dy
        component.flags = 0x0004  # ROUND_XY_TO_GRID
        glyph.components.append(component)
    return glyph


def subtable(fmt, platform, encoding, mapping, language=0):
    table = _c_m_a_p.CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = platform, encoding, language
    table.cmap = mapping
    return table


def base_font(order, glyphs):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (500 + 10 * i, 20) for i, name in enumerate(order)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=900, usWinDescent=250, fsSelection=0x40)
    fb.setupPost(keepGlyphNames=True)
    return fb


def glyphs_font():
    order = [".notdef", "space", "A", "acute", "Aacute", "Adeep", "B", "smile"]
    glyphs = {
        ".notdef": box(50, 0, 450, 700),
        "space": TTGlyphPen(None).glyph(),
        "A": box(10, 0, 490, 700),
        "acute": box(200, 750, 300, 900),
        "Aacute": composite([("A", 0, 0), ("acute", 0, 0)]),
        "Adeep": composite([("Aacute", 5, 0)]),
        "B": box(20, 0, 480, 700),
        "smile": box(0, -100, 600, 600),
    }
    fb = base_font(order, glyphs)
    bmp = {0x20: "space", 0x41: "A", 0xB4: "acute", 0xC1: "Aacute", 0x42: "B", 0x1E00: "Adeep"}
    full = dict(bmp)
    full[0x1F600] = "smile"
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = [
        subtable(4, 0, 3, bmp),
        subtable(6, 1, 0, {0x20: "space", 0x41: "A", 0x42: "B"}),
        subtable(4, 3, 1, bmp),
        subtable(12, 3, 10, full),
        subtable(14, 0, 5, {}),
    ]
    uvs = cmap.tables[-1]
    uvs.cmap = {}
    uvs.uvsDict = {0xFE00: [(0x41, None), (0x42, "smile")], 0xFE01: [(0x1E00, "Adeep")]}
    fb.font["cmap"] = cmap
    kern = newTable("kern")
    kern.version = 0
    from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {("A", "B"): -50, ("B", "A"): 30}
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    return fb.font


def cmaps_font():
    order = [".notdef", "space", "A", "B", "C"]
    glyphs = {n: box(10, 0, 400, 700) for n in order}
    glyphs["space"] = TTGlyphPen(None).glyph()
    fb = base_font(order, glyphs)
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = [
        subtable(0, 1, 0, {0x20: "space", 0x41: "A", 0xDE: "B"}),
        subtable(2, 3, 2, {0x41: "A", 0x8140: "B", 0x8141: "C", 0x9F40: "A"}),
        subtable(13, 3, 10, {c: "C" for c in range(0x10000, 0x10010)}),
        subtable(4, 3, 0, {0xF020: "space", 0xF041: "A", 0xF042: "B"}),
    ]
    fb.font["cmap"] = cmap
    return fb.font


def main():
    name, output = sys.argv[1], sys.argv[2]
    font = {"glyphs": glyphs_font, "cmaps": cmaps_font}[name]()
    font.save(output)


main()
