#!/usr/bin/python3
"""Derives the "Geist Tabular" faces from the bundled Geist faces.

Qt Quick 6.4 cannot switch on a font's OpenType features, so times and counters that must
keep their width as they change use a face whose plain digits are the tabular ones: every
character that the font's "tnum" feature replaces is mapped straight to its tabular glyph,
and the family is renamed (the Open Font License lets derived fonts ship under a new name).
The output is byte-for-byte the same on every run (no timestamps are touched).

Needs python3-fonttools. Run from anywhere:  resources/fonts/make-tabular.py
"""

import os
import sys

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
WEIGHTS = ["Regular", "Medium", "SemiBold", "Bold"]
FAMILY, NEW_FAMILY = "Geist", "Geist Tabular"
PS_FAMILY, NEW_PS_FAMILY = "Geist-", "GeistTabular-"


def tabular_map(font):
    """Glyph name -> tabular glyph name, from the single substitutions of "tnum"."""
    gsub = font["GSUB"].table
    lookups = set()
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag == "tnum":
            lookups.update(record.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(lookups):
        lookup = gsub.LookupList.Lookup[index]
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:  # extension
                sub = sub.ExtSubTable
            if getattr(sub, "mapping", None):
                for source, target in sorted(sub.mapping.items()):
                    mapping.setdefault(source, target)
    return mapping


def rename(font):
    for record in font["name"].names:
        text = record.toUnicode()
        if record.nameID == 6:
            text = text.replace(PS_FAMILY, NEW_PS_FAMILY)
        elif record.nameID == 3:
            text = text.replace(PS_FAMILY, NEW_PS_FAMILY)
        elif record.nameID in (1, 4, 16, 18, 21):
            if text.startswith(FAMILY) and not text.startswith(NEW_FAMILY):
                text = NEW_FAMILY + text[len(FAMILY):]
        else:
            continue
        record.string = text


def derive(weight):
    source = os.path.join(HERE, "Geist-%s.ttf" % weight)
    target = os.path.join(HERE, "GeistTabular-%s.ttf" % weight)
    font = TTFont(source, recalcTimestamp=False)
    mapping = tabular_map(font)
    if not mapping:
        sys.exit("%s has no tabular figures" % source)
    digits = [ord(c) for c in "0123456789"]
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for code, glyph in list(table.cmap.items()):
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]
    cmap = font.getBestCmap()
    widths = {font["hmtx"][cmap[d]][0] for d in digits}
    if len(widths) != 1:
        sys.exit("%s: the digits still differ in width: %s" % (target, sorted(widths)))
    rename(font)
    font.save(target, reorderTables=True)
    print("%s: %d characters made tabular, digits %d units wide" % (os.path.basename(target),
          sum(1 for g in font.getBestCmap().values() if g in mapping.values()), widths.pop()))


if __name__ == "__main__":
    for w in WEIGHTS:
        derive(w)
