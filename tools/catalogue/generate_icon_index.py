#!/usr/bin/python3
"""Generates the icon catalogue, app/generated/icon_index.{h,cpp}.

Inputs, all read afresh on every run:
  tools/catalogue/sets.tsv           the 29 set records, in catalogue order
  tools/catalogue/members/NN-*.txt   each set's members, one a line, in row order
  tools/catalogue/mirrored-Icons.txt the "Icons" members drawn mirrored in RTL text
  node_modules/                      the icon fonts and their name -> code point tables

Each row's code point is read from its set's font or metadata, or, for sets whose
code points follow a fixed numbering, computed by that numbering and checked against
the source where one exists. A member that finds no code point, or any broken
invariant, stops the run with a message naming the set and member; nothing is guessed.

Also writes tools/catalogue/glyph-sources.tsv: per row the key, the code point, the
source file (under node_modules/) and the glyph or SVG name there, for the font build.

The output depends on the inputs only, so re-running gives byte-identical files.
"""

import argparse
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
NODE = ROOT / "node_modules"

TOTAL_ICONS = 20417


class CatalogueError(Exception):
    pass


def fail(msg):
    raise CatalogueError(msg)


def check(cond, msg):
    if not cond:
        fail(msg)


# ---------------------------------------------------------------------------
# inputs

class SetRecord:
    def __init__(self, fields):
        (self.key, self.name, self.license, self.version, count, fonts, size,
         self.family, package) = fields
        self.icon_count = int(count)
        self.font_size = int(size)
        self.fonts = None
        if fonts != "-":
            self.fonts = []
            for item in fonts.split(","):
                fname, fsize = item.rsplit(":", 1)
                self.fonts.append((fname, int(fsize)))
        self.package = None if package == "-" else package
        self.members = []


def read_sets():
    lines = (HERE / "sets.tsv").read_text(encoding="utf-8").splitlines()
    lines = [ln for ln in lines if ln and not ln.startswith("#")]
    header = lines[0].split("\t")
    check(header == ["key", "name", "license", "version", "iconCount", "fonts",
                     "fontSize", "fontFamily", "fontPackage"],
          "sets.tsv: unexpected header %r" % header)
    sets = []
    for ln in lines[1:]:
        fields = ln.split("\t")
        check(len(fields) == 9, "sets.tsv: bad line %r" % ln)
        sets.append(SetRecord(fields))
    member_files = sorted((HERE / "members").glob("*.txt"))
    check(len(member_files) == len(sets),
          "members/: %d files for %d sets" % (len(member_files), len(sets)))
    for n, (rec, path) in enumerate(zip(sets, member_files), 1):
        check(path.name == "%02d-%s.txt" % (n, rec.key),
              "members/: %s where %02d-%s.txt belongs" % (path.name, n, rec.key))
        rec.members = path.read_text(encoding="utf-8").splitlines()
        check(len(rec.members) == rec.icon_count,
              "%s: %d members, iconCount %d" % (rec.key, len(rec.members), rec.icon_count))
        check(len(set(rec.members)) == len(rec.members), "%s: a member stands twice" % rec.key)
    return sets


def read_list(name):
    return (HERE / name).read_text(encoding="utf-8").splitlines()


def node_path(rel):
    path = NODE / rel
    check(path.is_file(), "missing %s (run npm ci at the repository root)" % ("node_modules/" + rel))
    return path


# ---------------------------------------------------------------------------
# rows

class Row:
    """One catalogue row: key, glyph and where the glyph comes from."""

    __slots__ = ("key", "member", "cp", "family", "package", "mirrored",
                 "src_file", "src_name", "from_rule")

    def __init__(self, rec, member, cp, family=None, mirrored=False,
                 src_file="-", src_name="-", from_rule=False):
        self.key = rec.key + "." + member
        self.member = member
        self.cp = cp
        self.family = family if family is not None else rec.family
        self.package = rec.package
        self.mirrored = mirrored
        self.src_file = src_file
        self.src_name = src_name
        self.from_rule = from_rule

    def glyph(self):
        return (self.cp, self.family, self.package, self.mirrored)


def cp_of(rows, member):
    for r in rows:
        if r.member == member:
            return r.cp
    fail("no row %r" % member)


def check_telling(rec, rows, telling):
    """telling: (row number, member, code point) triples."""
    for n, member, cp in telling:
        r = rows[n - 1]
        check(r.member == member, "%s row %d: %r, expected %r" % (rec.key, n, r.member, member))
        check(r.cp == cp, "%s.%s: code point 0x%X, expected 0x%X" % (rec.key, member, r.cp, cp))


# ---------------------------------------------------------------------------
# fonts

def load_font(path):
    from fontTools.ttLib import TTFont
    return TTFont(str(path), lazy=True)


def gsub_ligatures(font):
    """Ligature text -> code point of the ligature glyph."""
    cmap = font.getBestCmap()
    by_glyph = {}
    for cp, g in cmap.items():
        by_glyph.setdefault(g, []).append(cp)
    chars = {g: chr(cp) for cp, g in cmap.items() if cp < 0x80}
    out = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                sub = sub.ExtSubTable
            if sub.LookupType != 4:
                continue
            for first, ligs in sub.ligatures.items():
                for lig in ligs:
                    seq = [first] + list(lig.Component)
                    if not all(g in chars for g in seq):
                        continue
                    text = "".join(chars[g] for g in seq)
                    cps = by_glyph.get(lig.LigGlyph, [])
                    pua = [c for c in cps if c >= 0xE000]
                    if len(pua) != 1:
                        continue
                    if text in out and out[text][0] != pua[0]:
                        fail("ligature %r names two glyphs" % text)
                    out[text] = (pua[0], lig.LigGlyph)
    return out


# ---------------------------------------------------------------------------
# set resolvers: each returns the set's rows in member order

MATERIAL_ICONS_TTF = "material-design-icons-iconfont/dist/fonts/MaterialIcons-Regular.ttf"
ICONS_RENAMED = {"threesixty": "360", "threed_rotation": "3d_rotation",
                 "four_k": "4k", "class_": "class"}


def resolve_icons(rec):
    ligs = gsub_ligatures(load_font(node_path(MATERIAL_ICONS_TTF)))
    mirrored = read_list("mirrored-Icons.txt")
    check(len(mirrored) == 71 and len(set(mirrored)) == 71, "Icons: mirrored list is not 71 members")
    unknown = set(mirrored) - set(rec.members)
    check(not unknown, "Icons: mirrored members not in the set: %s" % sorted(unknown))
    rows = []
    for m in rec.members:
        name = ICONS_RENAMED.get(m, m)
        if name not in ligs:
            fail("Icons.%s: no ligature %r in %s" % (m, name, MATERIAL_ICONS_TTF))
        cp, glyph = ligs[name]
        rows.append(Row(rec, m, cp, mirrored=m in mirrored,
                        src_file=MATERIAL_ICONS_TTF, src_name=glyph))
    check_telling(rec, rows, [(1, "threesixty", 0xE577), (3, "four_k", 0xE072),
                              (17, "add", 0xE145), (183, "class_", 0xE86E),
                              (208, "content_copy", 0xE14D), (309, "favorite", 0xE87D),
                              (985, "zoom_out_map", 0xE56B)])
    cps = [r.cp for r in rows]
    check(len(set(cps)) == 985, "Icons: %d distinct code points, expected 985" % len(set(cps)))
    check(min(cps) == 0xE000 and rows[cps.index(min(cps))].member == "error",
          "Icons: lowest code point is not error 0xE000")
    check(max(cps) == 0xEB4C and rows[cps.index(max(cps))].member == "spa",
          "Icons: highest code point is not spa 0xEB4C")
    check(sum(r.mirrored for r in rows) == 71, "Icons: not 71 mirrored rows")
    # rows 4.. sort by character code; the three spelled-out numbers lead
    check(rec.members[:3] == ["threesixty", "threed_rotation", "four_k"], "Icons: head rows")
    check(rec.members[3:] == sorted(rec.members[3:]), "Icons: rows 4 on are not sorted")
    return rows


RESOLVERS = {
    "Icons": resolve_icons,
}


# ---------------------------------------------------------------------------
# invariants

def check_records(sets):
    check(len(sets) == 29, "%d set records, expected 29" % len(sets))
    check(sets[0].key == "Icons" and sets[-1].key == "BrandIcons", "first/last set record")
    keys = [s.key for s in sets]
    check(len(set(keys)) == 29, "a set key stands twice")
    for s in sets:
        check(s.key.isalpha() and s.key[0].isupper(), "set key %r" % s.key)
        total = sum(size for _, size in s.fonts) if s.fonts is not None else 0
        check(total == s.font_size, "%s: fontSize %d, fonts sum to %d" % (s.key, s.font_size, total))
        check(s.license in ("BSD", "MIT", "Apache"), "%s: licence %r" % (s.key, s.license))
    icons = sets[0]
    check(icons.name == "Icons" and icons.version == "" and icons.fonts is None
          and icons.font_size == 0 and icons.package is None, "Icons: record")
    for s in sets[1:]:
        check(s.fonts and s.package is not None, "%s: record without font or package" % s.key)
    check(sum(s.icon_count for s in sets) == TOTAL_ICONS,
          "iconCount total %d, expected %d" % (sum(s.icon_count for s in sets), TOTAL_ICONS))
    names = {s.name for s in sets}
    check(len(names) == 15, "%d distinct package names, expected 15" % len(names))
    lic = [s.license for s in sets]
    check((lic.count("BSD"), lic.count("MIT"), lic.count("Apache")) == (17, 11, 1),
          "licence counts BSD/MIT/Apache %d/%d/%d, expected 17/11/1"
          % (lic.count("BSD"), lic.count("MIT"), lic.count("Apache")))
    check(sets[4].license == "Apache" and sets[4].key == "OMIcons", "the Apache set is OMIcons")
    shared = [s for s in sets if s.name == "kestrixicon"]
    check(len(shared) == 15, "%d kestrixicon sets, expected 15" % len(shared))
    for s in shared:
        check(s.fonts == shared[0].fonts and len(s.fonts) == 15 and s.font_size == 557548,
              "%s: not the fifteen-font list" % s.key)
        check(s.family == s.key and s.package == "kestrixicon", "%s: family/package" % s.key)
    check(sum(len(s.fonts or []) for s in sets) == 241, "not 241 font records")


# ---------------------------------------------------------------------------
# output

HEADER = """\
#pragma once

// The icon catalogue. Generated by tools/catalogue/generate_icon_index.py
// from tools/catalogue/ and the icon fonts' metadata; do not edit.

#include "catalogue_types.h"

namespace orbelin {

// Total number of icons, a plain constant that builds nothing.
inline constexpr int numIcons = %d;

// Icon key "<Set>.<member>" to glyph, in catalogue order; built at first read.
ORBELIN_EXPORT const IconIndex &iconIndex();

// Set key to the set's package record, in catalogue order; built at first read.
ORBELIN_EXPORT const PackageInfoMap &packageInfoMap();

namespace catalogue_detail {
ORBELIN_EXPORT bool iconIndexBuilt();
ORBELIN_EXPORT bool packageInfoMapBuilt();
} // namespace catalogue_detail

} // namespace orbelin
"""

CPP_HEAD = """\
// The icon catalogue. Generated by tools/catalogue/generate_icon_index.py
// from tools/catalogue/ and the icon fonts' metadata; do not edit.

#include "icon_index.h"

#include <iterator>

#ifndef ORBELIN_PACKAGE_REGISTRY
#error "ORBELIN_PACKAGE_REGISTRY must name the package registry"
#endif

namespace orbelin {
namespace {

bool g_iconIndexBuilt = false;
bool g_packageInfoMapBuilt = false;

"""

CPP_TAIL = """\
} // namespace

const IconIndex &iconIndex()
{
    static const IconIndex map = [] {
        IconIndex m;
        m.reserve(std::size(kIconRows));
        for (const IconRow &row : kIconRows)
            m.insert(row.key, row.glyph());
        g_iconIndexBuilt = true;
        return m;
    }();
    return map;
}

const PackageInfoMap &packageInfoMap()
{
    static const PackageInfoMap map = [] {
        PackageInfoMap m;
        m.reserve(std::size(kSetRows));
        for (const IconSetRow &row : kSetRows)
            m.insert(row.key, IconSetInfo(row));
        g_packageInfoMapBuilt = true;
        return m;
    }();
    return map;
}

namespace catalogue_detail {
bool iconIndexBuilt() { return g_iconIndexBuilt; }
bool packageInfoMapBuilt() { return g_packageInfoMapBuilt; }
} // namespace catalogue_detail

} // namespace orbelin
"""


def c_str(text):
    check(all(32 <= ord(c) < 127 and c not in '"\\' for c in text), "text %r needs escaping" % text)
    return '"%s"' % text


def hex_cp(cp):
    return "0x%04X" % cp


def render_cpp(sets, rows):
    out = [CPP_HEAD, "const IconRow kIconRows[] = {\n"]
    for r in rows:
        pkg = c_str(r.package) if r.package is not None else "nullptr"
        out.append("    {%s, %s, %s, %s, %s},\n" % (
            c_str(r.key), hex_cp(r.cp), c_str(r.family), pkg, "true" if r.mirrored else "false"))
    out.append("};\n\n")
    for s in sets:
        if s.fonts is None:
            continue
        out.append("const IconFontFileRow kFonts%s[] = {\n" % s.key)
        for fname, fsize in s.fonts:
            out.append("    {%s, %d},\n" % (c_str(fname), fsize))
        out.append("};\n\n")
    out.append("const IconSetRow kSetRows[] = {\n")
    for s in sets:
        if s.fonts is None:
            page, fonts, count = '""', "nullptr", "0"
        else:
            page = 'ORBELIN_PACKAGE_REGISTRY "/packages/%s"' % s.name
            fonts, count = "kFonts" + s.key, "std::size(kFonts%s)" % s.key
        out.append("    {%s, %s, %s, %s, %s, %d, %s, %s, %d},\n" % (
            c_str(s.key), c_str(s.name), c_str(s.license), page, c_str(s.version),
            s.icon_count, fonts, count, s.font_size))
    out.append("};\n\n")
    out.append(CPP_TAIL)
    return "".join(out)


def render_sources(rows):
    out = ["key\tcodePoint\tsourceFile\tsourceName\n"]
    for r in rows:
        src = r.src_file if r.src_file == "-" else "node_modules/" + r.src_file
        out.append("%s\t%s\t%s\t%s\n" % (r.key, hex_cp(r.cp), src, r.src_name))
    return "".join(out)


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8", newline="\n")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out-dir", type=Path, default=ROOT / "app" / "generated",
                    help="where icon_index.h and icon_index.cpp go (default: app/generated)")
    args = ap.parse_args(argv)

    sets = read_sets()
    check_records(sets)
    rows = []
    stats = []
    for rec in sets:
        resolver = RESOLVERS.get(rec.key)
        if resolver is None:
            print("note: %s: no rows yet" % rec.key, file=sys.stderr)
            continue
        set_rows = resolver(rec)
        check(len(set_rows) == rec.icon_count and
              [r.member for r in set_rows] == rec.members, "%s: rows do not match members" % rec.key)
        rows.extend(set_rows)
        ruled = sum(r.from_rule for r in set_rows)
        stats.append((rec.key, len(set_rows) - ruled, ruled))

    write_if_changed(args.out_dir / "icon_index.h", HEADER % TOTAL_ICONS)
    write_if_changed(args.out_dir / "icon_index.cpp", render_cpp(sets, rows))
    write_if_changed(HERE / "glyph-sources.tsv", render_sources(rows))
    for key, src, ruled in stats:
        print("%-24s %5d rows: %5d from source, %5d from rule" % (key, src + ruled, src, ruled))
    print("%d rows written" % len(rows))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except CatalogueError as e:
        print("generate_icon_index: error: %s" % e, file=sys.stderr)
        sys.exit(1)
