#!/usr/bin/python3
"""Makes Geist-ExtraBold.ttf, the face of the banner's dot-matrix lettering.

Geist 1.10.0 (npm package `geist`) ships its ExtraBold weight only inside the variable face
`dist/fonts/geist-sans/Geist-Variable.ttf`; this pins that face's named "ExtraBold" instance
(wght 800) into a static file, named as the instance names itself ("Geist ExtraBold",
"Geist-ExtraBold"). Same SIL Open Font License 1.1 (LICENSE.txt).

Needs python3-fonttools.  resources/fonts/make-extrabold.py path/to/Geist-Variable.ttf
"""

import os
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    font = TTFont(sys.argv[1], recalcTimestamp=False)
    static = instancer.instantiateVariableFont(font, {"wght": 800}, updateFontNames=True)
    static.save(os.path.join(HERE, "Geist-ExtraBold.ttf"))


if __name__ == "__main__":
    main()
