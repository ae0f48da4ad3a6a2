#!/usr/bin/python3
"""Reports, per icon set, how many catalogue rows have a glyph in their font.

A row has a glyph when the font that its (package, family) selects through
assets/fonts/manifest.tsv maps its code point. Rows without one draw nothing; they
are listed in tools/fonts/uncovered.tsv (set, member, why), which the tests hold the
fonts to, so that a change in either direction is seen.

  coverage.py                      print the table, write build/font-coverage.txt
  coverage.py --out FILE           write the table to FILE instead
  coverage.py --write-uncovered    also rewrite tools/fonts/uncovered.tsv
  coverage.py --check              fail when tools/fonts/uncovered.tsv is not current

Either way it fails when a row of MUST_DRAW draws nothing.
"""

import argparse
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
CATALOGUE = ROOT / "app" / "generated" / "icon_index.cpp"
MANIFEST = ROOT / "assets" / "fonts" / "manifest.tsv"
UNCOVERED = HERE / "uncovered.tsv"

sys.path.insert(0, str(HERE))
import build_fonts  # noqa: E402  (where the built fonts lie, and their sources)

# Rows that draw only because a glyph was found for them by hand (tools/fonts/glyph-names.tsv):
# each must keep drawing, whatever uncovered.tsv says.
MUST_DRAW = [
    "LineariconsFree.vkontakte_rect", "LineariconsFree.skype", "LineariconsFree.odnoklassniki_rect",
    "LineariconsFree.linkedin_rect", "LineariconsFree.youtube",
]

# The generated table: its texts one a line, its fonts as offsets into them,
# its rows as key offset, code point, font, key length and mirroring.
TEXT = re.compile(r'^    "([^"]*)" "\\0"$')
FONT = re.compile(r'^    \{(\d+), (IconFontRow::kNone|\d+)\},$')
ROW = re.compile(r'^    \{(\d+), 0x([0-9A-Fa-f]+), (\d+), (\d+), (?:true|false)\},$')


def catalogue_rows():
    texts, size = {}, 0
    fonts, rows = [], []
    section = None
    for line in CATALOGUE.read_text(encoding="utf-8").splitlines():
        if line.startswith("const char kTexts[]"):
            section = "texts"
        elif line.startswith("const IconFontRow kFonts[]"):
            section = "fonts"
        elif line.startswith("const IconRow kIconRows[]"):
            section = "rows"
        elif section == "texts" and (m := TEXT.match(line)):
            texts[size] = m.group(1)
            size += len(m.group(1)) + 1
        elif section == "fonts" and (m := FONT.match(line)):
            package = m.group(2)
            fonts.append((texts[int(m.group(1))], "-" if package == "IconFontRow::kNone" else texts[int(package)]))
        elif section == "rows" and (m := ROW.match(line)):
            key, cp, font, _ = m.groups()
            set_key, _, member = texts[int(key)].partition(".")
            family, package = fonts[int(font)]
            rows.append((set_key, member, int(cp, 16), family, package))
    if not rows:
        sys.exit("coverage: no rows in %s" % CATALOGUE.relative_to(ROOT))
    return rows


def manifest_fonts():
    from fontTools.ttLib import TTFont
    fonts = {}
    lines = [l for l in MANIFEST.read_text(encoding="utf-8").splitlines() if l and not l.startswith("#")]
    for line in lines[1:]:
        cols = line.split("\t")
        path = ROOT / cols[2]
        cmap = set(TTFont(str(path), lazy=True).getBestCmap()) if path.is_file() else None
        fonts[(cols[0], cols[1])] = (cols[2], cmap)
    return fonts


def effective_sources():
    """Catalogue key -> the source the font build draws the row from, or "-"."""
    out = {}
    for set_key, rows in build_fonts.read_rows(build_fonts.GLYPH_SOURCES).items():
        for member, _, src, _ in rows:
            out["%s.%s" % (set_key, member)] = src
    return out


def why(set_key, member, path, sources):
    if path is None:
        return "no font in the manifest"
    if not path.startswith(build_fonts.BUILT_DIR) or path in build_fonts.MENDED_COPIES:
        return "not in the package's font"
    if sources.get("%s.%s" % (set_key, member), "-") != "-":
        return "source glyph not usable"
    return "no source glyph found"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", type=Path, default=ROOT / "build" / "font-coverage.txt")
    ap.add_argument("--write-uncovered", action="store_true")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args(argv)
    build_fonts.quiet_font_tools()

    fonts = manifest_fonts()
    sources = effective_sources()
    order, total, covered, missing = [], {}, {}, []
    for set_key, member, cp, family, package in catalogue_rows():
        if set_key not in total:
            order.append(set_key)
            total[set_key] = covered[set_key] = 0
        total[set_key] += 1
        path, cmap = fonts.get((package, family), (None, None))
        if cmap is not None and cp in cmap:
            covered[set_key] += 1
        else:
            missing.append((set_key, member, why(set_key, member, path, sources)))

    lines = ["%-24s %8s %8s %8s" % ("set", "glyphs", "rows", "none")]
    for s in order:
        lines.append("%-24s %8d %8d %8d" % (s, covered[s], total[s], total[s] - covered[s]))
    lines.append("%-24s %8d %8d %8d" % ("all", sum(covered.values()), sum(total.values()),
                                        sum(total.values()) - sum(covered.values())))
    report = "\n".join(lines) + "\n"
    print(report, end="")
    args.out.parent.mkdir(parents=True, exist_ok=True)
    args.out.write_text(report, encoding="utf-8")

    lost = [k for k in MUST_DRAW if k in {"%s.%s" % (m[0], m[1]) for m in missing}]
    keys = {"%s.%s" % (r[0], r[1]) for r in catalogue_rows()}
    unknown = [k for k in MUST_DRAW if k not in keys]
    for k in lost + unknown:
        print("coverage: %s draws nothing" % k, file=sys.stderr)
    listing = "set\tmember\twhy\n" + "".join("%s\t%s\t%s\n" % m for m in missing)
    if args.write_uncovered:
        if not UNCOVERED.exists() or UNCOVERED.read_text(encoding="utf-8") != listing:
            UNCOVERED.write_text(listing, encoding="utf-8", newline="\n")
    elif args.check:
        current = UNCOVERED.read_text(encoding="utf-8") if UNCOVERED.exists() else ""
        if current != listing:
            print("coverage: %s is not current: run tools/fonts/coverage.py --write-uncovered"
                  % UNCOVERED.relative_to(ROOT), file=sys.stderr)
            return 1
    return 1 if lost or unknown else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
