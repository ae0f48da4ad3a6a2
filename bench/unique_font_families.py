#!/usr/bin/python3
"""Copies of the icon fonts, each under a family name of its own.

The screen benchmark draws a plain grid with one Text item per cell, and Qt
picks a Text's font by its family name alone. Several icon fonts share one
(both Material Design Icons versions, the Font Awesome 5 styles), so the
plain grid would draw some glyphs from the wrong file, or none. These copies
are the same glyphs under unique names.

usage: unique_font_families.py <source dir> <manifest.tsv> <output dir>
Writes <output dir>/<n>.ttf and families.tsv (package, family, file, name).
"""

import logging
import pathlib
import sys

from fontTools.ttLib import TTFont

NAME_IDS = (1, 2, 3, 4, 6, 16, 17, 21, 22)


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # notes on old timestamps and the like
    source, manifest, out = (pathlib.Path(a) for a in sys.argv[1:4])
    out.mkdir(parents=True, exist_ok=True)
    lines = [l for l in manifest.read_text(encoding="utf-8").splitlines() if l and not l.startswith("#")]
    rows = []
    for n, line in enumerate(lines[1:]):  # the first line names the columns
        cols = line.split("\t")
        package = "" if cols[0] == "-" else cols[0]
        family, path = cols[1], cols[2]
        name = f"OrbelinBench{n:02d}"
        font = TTFont(source / path)
        table = font["name"]
        table.names = [r for r in table.names if r.nameID not in NAME_IDS]
        for name_id, text in ((1, name), (2, "Regular"), (3, name), (4, name), (6, name)):
            table.setName(text, name_id, 3, 1, 0x409)
            table.setName(text, name_id, 1, 0, 0)
        if "OS/2" in font:
            font["OS/2"].usWeightClass = 400
        file = f"{n:02d}.ttf"
        font.save(out / file)
        rows.append("\t".join((package, family, file, name)))
    (out / "families.tsv").write_text("\n".join(rows) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
