#!/usr/bin/python3
"""Writes a CID-keyed CFF program of an OpenType (CFF) font's glyphs for the
text: CID 0 is .notdef, the text's characters get CIDs 10, 20, 30, ...
With UNITS, the outlines are in that many units per em, which the Font
DICT's matrix states (1/UNITS); with "name-keyed" after it, the program
stays name-keyed and its Top DICT's matrix states them.
Usage: build_cid_keyed_cff.py FONT.otf OUTPUT TEXT [UNITS [name-keyed]]"""
import sys

from fontTools import subset
from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

source, output, text = sys.argv[1], sys.argv[2], sys.argv[3]
units = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
nameKeyed = len(sys.argv) > 5 and sys.argv[5] == "name-keyed"
font = TTFont(source)
options = subset.Options()
options.desubroutinize = True
options.notdef_outline = True
subsetter = subset.Subsetter(options)
subsetter.populate(text=text)
subsetter.subset(font)
cmap = font.getBestCmap()
cff = font["CFF "].cff
top = cff[cff.fontNames[0]]
order = [".notdef"] + [cmap[ord(c)] for c in text]
charStrings = top.CharStrings
index = {name: charStrings.charStrings[name] for name in order}
if units != 1000:
    scale = units / 1000
    for name in order:
        glyph = charStrings[name]
        pen = T2CharStringPen(font["hmtx"][name][0] * scale, None)
        glyph.draw(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
        charStrings.charStringsIndex.items[index[name]] = pen.getCharString(
            private=glyph.private, globalSubrs=glyph.globalSubrs)
if nameKeyed:
    top.FontMatrix = [1 / units, 0, 0, 1 / units, 0, 0]
    with open(output, "wb") as out:
        cff.compile(out, font)
    sys.exit(0)
fontDict = FontDict()
fontDict.Private = top.Private
fontDict.FontMatrix = [1 / units, 0, 0, 1 / units, 0, 0]
top.ROS = ("Adobe", "Identity", 0)
top.CIDCount = 10 * len(order)
top.FDArray = FDArrayIndex()
top.FDArray.append(fontDict)
top.FDSelect = FDSelect()
top.FDSelect.format = 3
top.FDSelect.gidArray = [0] * len(order)
names = [".notdef"] + ["cid%05d" % (10 * i) for i in range(1, len(order))]
charStrings.charStrings = {new: index[old] for new, old in zip(names, order)}
charStrings.fdSelect = top.FDSelect
charStrings.fdArray = top.FDArray
top.charset = names
del top.rawDict["Private"]
del top.Private
with open(output, "wb") as out:
    cff.compile(out, font)
