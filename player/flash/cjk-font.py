#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
# player/flash/cjk-font.py SOURCE INDEX OUTPUT: the Chinese face that the player hands Ruffle, cut
# from face INDEX of SOURCE (Noto Sans CJK SC) to what a lesson may hold: printable ASCII,
# Latin-1 and every character of the two-byte codes of GBK (code page 936) and GB18030,
# as GB18030-2005 maps them.
# Ruffle keeps a copy of the face in every player, and the whole face is 16 MiB.
#
# Ruffle draws device text from outlines alone, so hints, layout tables and vertical metrics
# go. The one character of GBK that Noto Sans CJK lacks, U+2252, is drawn from its "=" and
# "." glyphs.
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


# Two-byte codes that GB18030-2005 took out of the private use area; Python's codec still maps
# them there, glibc's and today's systems do not.
GB18030_2005 = [0x1E3F, 0x9FB4, 0x9FB5, 0x9FB6, 0x9FB7, 0x9FB8, 0x9FB9, 0x9FBA, 0x9FBB,
                0xFE10, 0xFE11, 0xFE12, 0xFE13, 0xFE14, 0xFE15, 0xFE16, 0xFE17, 0xFE18, 0xFE19,
                0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE]


def repertoire():
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    chars |= {chr(c) for c in GB18030_2005}
    for encoding in ("gbk", "gb18030"):
        for lead in range(0x81, 0xFF):
            for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
                try:
                    text = bytes([lead, trail]).decode(encoding)
                except UnicodeDecodeError:
                    continue
                # The user-defined areas map to the private use area: no font can know them.
                if len(text) == 1 and not 0xE000 <= ord(text) <= 0xF8FF:
                    chars.add(text)
    return chars


def bounds(glyphs, name):
    pen = BoundsPen(glyphs)
    glyphs[name].draw(pen)
    return pen.bounds


# U+2252 APPROXIMATELY EQUAL TO OR THE IMAGE OF: "=" with a dot above its left end and one
# below its right end.
def add_approximately_equal(font):
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    equals, dot = cmap[ord("=")], cmap[ord(".")]
    ex0, ey0, ex1, ey1 = bounds(glyphs, equals)
    dx0, dy0, dx1, dy1 = bounds(glyphs, dot)
    gap = (dy1 - dy0) // 2
    width = font["hmtx"][equals][0]
    pen = T2CharStringPen(width, glyphs)
    glyphs[equals].draw(pen)
    glyphs[dot].draw(TransformPen(pen, (1, 0, 0, 1, ex0 - dx0, ey1 + gap - dy0)))
    glyphs[dot].draw(TransformPen(pen, (1, 0, 0, 1, ex1 - dx1, ey0 - gap - dy1)))

    top = font["CFF "].cff.topDictIndex[0]
    name = "uni2252"
    if hasattr(top, "FDSelect"):
        fd = top.FDSelect[font.getGlyphID(equals)]
        private = top.FDArray[fd].Private
    else:
        fd, private = None, top.Private
    charstring = pen.getCharString(private=private, globalSubrs=top.GlobalSubrs)
    if fd is not None:
        top.FDSelect.append(fd)
        # A CID-keyed face names its glyphs by CID; the next free one follows the last.
        name = "cid%05d" % (max(int(g[3:]) for g in font.getGlyphOrder() if g.startswith("cid")) + 1)
    top.charset.append(name)
    strings = top.CharStrings
    strings.charStringsIndex.append(charstring)
    strings.charStrings[name] = len(strings.charStringsIndex) - 1
    font.setGlyphOrder(font.getGlyphOrder() + [name])
    font["maxp"].numGlyphs += 1
    font["hmtx"][name] = (width, ex0)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[0x2252] = name


def main():
    source, index, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    options = subset.Options()
    options.font_number = index
    options.layout_features = []
    options.hinting = False
    options.drop_tables += ["vhea", "vmtx", "VORG", "GSUB", "GPOS", "BASE", "DSIG"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(repertoire())))
    subsetter.subset(font)
    if 0x2252 not in font.getBestCmap():
        add_approximately_equal(font)
    font.save(output)


main()
