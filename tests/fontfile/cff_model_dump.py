#!/usr/bin/python3
"""Prints the model of each bare CFF program named on the command line as
fontTools reads it, in the text the CFF tests print for their own reading."""
import io
import sys

from fontTools.cffLib import CFFFontSet
from fontTools.encodings.StandardEncoding import StandardEncoding


def num(value):
    return "%.6g" % value


def private_lines(prefix, private):
    raw = private.rawDict
    lines = []
    for key in ("BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "StemSnapH", "StemSnapV"):
        lines.append("%s %s: %s" % (prefix, key, " ".join(num(v) for v in raw.get(key, []))))
    for key, default in (("StdHW", None), ("StdVW", None), ("BlueScale", 0.039625), ("BlueShift", 7),
                         ("BlueFuzz", 1), ("ForceBold", 0), ("LanguageGroup", 0),
                         ("ExpansionFactor", 0.06), ("defaultWidthX", 0), ("nominalWidthX", 0)):
        value = raw.get(key, default)
        if isinstance(value, list):
            value = value[0] if value else None
        lines.append("%s %s: %s" % (prefix, key, "none" if value is None else num(value)))
    subrs = private.Subrs if "Subrs" in raw else []
    lines.append("%s subrs: %d" % (prefix, len(subrs)))
    return lines


def dump(path):
    with open(path, "rb") as f:
        data = io.BytesIO(f.read())
    cff = CFFFontSet()
    cff.decompile(data, None)
    name = cff.fontNames[0]
    top = cff[name]
    raw = top.rawDict
    is_cid = "ROS" in raw
    out = ["name: " + name, "cid: %d" % is_cid]
    charset = top.charset
    out.append("glyphs: %d" % len(charset))
    out.append("fontmatrix: " + " ".join(num(v) for v in raw.get("FontMatrix", [0.001, 0, 0, 0.001, 0, 0])))
    out.append("fontbbox: " + " ".join(num(v) for v in raw.get("FontBBox", [0, 0, 0, 0])))
    out.append("charset: " + " ".join(charset))
    out.append("gsubrs: %d" % len(cff.GlobalSubrs))
    if is_cid:
        registry, ordering, supplement = raw["ROS"]
        out.append("ros: %s %s %s" % (registry, ordering, num(supplement)))
        fds = top.FDArray
        out.append("fds: %d" % len(fds))
        out.append("fdselect: " + " ".join(str(i) for i in top.FDSelect))
        for i, fd in enumerate(fds):
            matrix = fd.rawDict.get("FontMatrix")
            out.append("fd%d matrix: %s" % (i, " ".join(num(v) for v in matrix) if matrix else "none"))
            if hasattr(fd, "Private") and "Private" in fd.rawDict:
                out.extend(private_lines("fd%d" % i, fd.Private))
    else:
        encoding = raw.get("Encoding", 0)
        names = set(charset)
        if encoding == 0:
            codes = [n if n in names and n != ".notdef" else "-" for n in StandardEncoding]
        elif encoding == 1:
            codes = None
        else:
            codes = [n if n != ".notdef" else "-" for n in top.Encoding]
        if codes is not None:
            out.append("encoding: " + " ".join(codes))
        if "Private" in raw:
            out.extend(private_lines("top", top.Private))
    return out


for path in sys.argv[1:]:
    try:
        lines = dump(path)
    except Exception as e:  # a program fontTools cannot read is reported, not compared
        lines = ["error: %s" % type(e).__name__]
    print("== " + path)
    for line in lines:
        print(line)
