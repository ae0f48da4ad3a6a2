#!/usr/bin/python3
"""Generates the icon catalogue, app/generated/icon_index.{h,cpp}.

Inputs, all read afresh on every run:
  tools/catalogue/sets.tsv           the 29 set records, in catalogue order
  tools/catalogue/members/NN-*.txt   each set's members, one a line, in row order
  tools/catalogue/mirrored-Icons.txt the "Icons" members drawn mirrored in RTL text
  node_modules/                      the icon fonts and their name -> code point tables
  tools/fonts/fontello/              the collection that fourteen of the fifteen-font sets
                                     are drawn from (tools/fonts/collection.py)

Each row's code point is read from its set's font or metadata, or, for sets whose
code points follow a fixed numbering, computed by that numbering and checked against
the source where one exists. A member that finds no code point, or any broken
invariant, stops the run with a message naming the set and member; nothing is guessed.

Also writes tools/catalogue/glyph-sources.tsv: per row the key, the code point, the
source file (under node_modules/ or tools/fonts/fontello/) and the glyph or SVG name
there, for the font build.

The output depends on the inputs only, so re-running gives byte-identical files.
"""

import argparse
import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
NODE = ROOT / "node_modules"

sys.path.insert(0, str(ROOT / "tools" / "fonts"))
import collection  # noqa: E402  (the carried collection of fourteen of the fifteen sets)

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
        # "style=family,..." : the family follows the row's style
        self.families = dict(item.split("=", 1) for item in self.family.split(",")) \
            if "=" in self.family else None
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

    def __init__(self, rec, member, cp, family=None, mirrored=False,
                 src_file="-", src_name="-", origin="source"):
        self.key = rec.key + "." + member
        self.member = member
        self.cp = cp
        self.family = family if family is not None else rec.family
        self.package = rec.package
        self.mirrored = mirrored
        self.src_dir = "node_modules/"  # what src_file lies under, from the repository's root
        self.src_file = src_file
        self.src_name = src_name
        # "source": read from the set's font or metadata; "rule": the set's fixed numbering
        # (checked says whether a source confirmed it); "assigned": free inside a range
        self.origin = origin
        self.checked = False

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
# sources: fonts, style sheets and name tables under node_modules/

_FONT_CACHE = {}


def quiet_font_tools():
    import logging
    logging.getLogger("fontTools").setLevel(logging.ERROR)


def font_cmap(rel):
    """Code point -> glyph name of a font file."""
    if rel not in _FONT_CACHE:
        from fontTools.ttLib import TTFont
        _FONT_CACHE[rel] = TTFont(str(node_path(rel)), lazy=True).getBestCmap()
    return _FONT_CACHE[rel]


def read_text(rel):
    return node_path(rel).read_text(encoding="utf-8")


def css_codes(rel, prefix):
    """Class name (without prefix) -> code point, from ".<prefix>name:before { content: "\\xxxx" }"."""
    out = {}
    for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", read_text(rel)):
        m = re.search(r"content:\s*[\"']\\([0-9a-fA-F]+)[\"']", body)
        if not m:
            continue
        cp = int(m.group(1), 16)
        for name in re.findall(r"\." + re.escape(prefix) + r"([\w-]+)::?before", selectors):
            if out.get(name, cp) != cp:
                fail("%s: .%s%s has two code points" % (rel, prefix, name))
            out[name] = cp
    check(out, "%s: no .%s classes" % (rel, prefix))
    return out


def json_codes(rel):
    data = json.loads(read_text(rel))
    return {name: int(cp) for name, cp in data.items()}


def gsub_ligatures(rel):
    """Ligature text -> (code point, glyph name) of the ligature glyph."""
    from fontTools.ttLib import TTFont
    font = TTFont(str(node_path(rel)), lazy=True)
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
                    pua = [c for c in by_glyph.get(lig.LigGlyph, []) if c >= 0xE000]
                    if len(pua) != 1:
                        continue
                    if text in out and out[text][0] != pua[0]:
                        fail("%s: ligature %r names two glyphs" % (rel, text))
                    out[text] = (pua[0], lig.LigGlyph)
    return out


# ---------------------------------------------------------------------------
# names

def words(member):
    """camelCase words: a lower-case run, a capital with its lower-case letters, a digit run."""
    return re.findall(r"[a-z]+|[A-Z][a-z]*|[0-9]+", member)


def kebab(member):
    return "-".join(w.lower() for w in words(member))


def kebab_joined_digits(member):
    """Like kebab, but a digit run stays on the word before it (xbox360 -> xbox360)."""
    return re.sub(r"-(?=[0-9])", "", kebab(member))


def unique_index(names, norm):
    """norm(name) -> name; a norm shared by two names maps to None."""
    out = {}
    for name in sorted(names):
        k = norm(name)
        out[k] = None if k in out else name
    return out


def lookup(rec, member, index, key):
    name = index.get(key, False)
    if name is False:
        return None
    if name is None:
        fail("%s.%s: %r matches two source names" % (rec.key, member, key))
    return name


def glyph_name(font_rel, cp):
    return font_cmap(font_rel).get(cp)


# ---------------------------------------------------------------------------
# rule helpers

def rule_rows(rec, cps, origin="rule"):
    return [Row(rec, m, cp, origin=origin) for m, cp in zip(rec.members, cps)]


def segments(n, segs, points=None):
    """Code points from (first row, last row, base) segments, cp = base + row, and explicit
    {row: cp} points. Rows covered by neither are None."""
    cps = [None] * n
    for first, last, base in segs:
        for r in range(first, last + 1):
            cps[r - 1] = base + r
    for r, cp in (points or {}).items():
        cps[r - 1] = cp
    return cps


def fill_rising(rec, cps, first, last, origin_of):
    """Rows first..last (1-based, the two ends already set) must rise strictly. Rows left None
    get the next free values above the row before them; origin_of[row] records 'assigned'."""
    for r in range(first + 1, last):
        if cps[r - 1] is None:
            cps[r - 1] = cps[r - 2] + 1
            origin_of[r] = "assigned"
    for r in range(first + 1, last + 1):
        check(cps[r - 1] > cps[r - 2],
              "%s row %d (%s): code point 0x%X does not rise above 0x%X; no room in the range"
              % (rec.key, r, rec.members[r - 1], cps[r - 1], cps[r - 2]))


def longest_rising(pairs):
    """The longest subsequence of (row, cp) pairs, in row order, whose cp rise strictly."""
    tails, tails_idx, prev = [], [], [None] * len(pairs)
    import bisect
    for i, (_, cp) in enumerate(pairs):
        j = bisect.bisect_left(tails, cp)
        if j == len(tails):
            tails.append(cp)
            tails_idx.append(i)
        else:
            tails[j] = cp
            tails_idx[j] = i
        prev[i] = tails_idx[j - 1] if j else None
    out, i = [], tails_idx[-1] if tails_idx else None
    while i is not None:
        out.append(pairs[i])
        i = prev[i]
    return out[::-1]


def attach_sources(rows, font_rel, name_of_row, cps_of_name, svg=False):
    """Sets each row's source file and glyph name from a name table of a source."""
    for r in rows:
        name = name_of_row(r)
        if name is None or name not in cps_of_name:
            continue
        if svg:
            r.src_file, r.src_name = font_rel(name) if callable(font_rel) else font_rel, name
            continue
        g = glyph_name(font_rel, cps_of_name[name])
        if g is not None:
            r.src_file, r.src_name = font_rel, g


# ---------------------------------------------------------------------------
# set resolvers: each returns the set's rows in member order

MATERIAL_ICONS_TTF = "material-design-icons-iconfont/dist/fonts/MaterialIcons-Regular.ttf"
ICONS_RENAMED = {"threesixty": "360", "threed_rotation": "3d_rotation",
                 "four_k": "4k", "class_": "class"}


def resolve_icons(rec):
    ligs = gsub_ligatures(MATERIAL_ICONS_TTF)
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
    check_extremes(rec, rows, (284, "error", 0xE000), (822, "spa", 0xEB4C))
    check_distinct(rec, rows, 985)
    check(sum(r.mirrored for r in rows) == 71, "Icons: not 71 mirrored rows")
    check(rec.members[:3] == ["threesixty", "threed_rotation", "four_k"], "Icons: head rows")
    check_sorted(rec, rec.members[3:], lambda m: m, "rows 4 on")
    return rows


MDI_TTF = "@mdi/font/fonts/materialdesignicons-webfont.ttf"
MDI_ICON_SUFFIXED = ("factoryIcon", "nullIcon", "switchIcon", "syncIcon")


def scss_map(rel, pattern):
    out = {}
    for name, cp in re.findall(pattern, read_text(rel)):
        check(name not in out, "%s: %s stands twice" % (rel, name))
        out[name] = int(cp, 16)
    return out


def resolve_mdi(rec):
    table = scss_map("@mdi/font/scss/_variables.scss", r'"([a-z0-9-]+)":\s*([0-9A-Fa-f]+)\b')
    index = unique_index(table, lambda n: n.replace("-", "").lower())
    rows = []
    for m in rec.members:
        base = m[:-4] if m in MDI_ICON_SUFFIXED else m
        name = lookup(rec, m, index, base.lower())
        check(name is not None, "%s.%s: no icon in the font's name table" % (rec.key, m))
        cp = table[name]
        g = glyph_name(MDI_TTF, cp)
        check(g is not None, "%s.%s: 0x%X is not in the font" % (rec.key, m, cp))
        rows.append(Row(rec, m, cp, src_file=MDI_TTF, src_name=g))
    check(sorted(r.cp for r in rows) == list(range(0xF0001, 0xF141A)),
          "%s: code points are not exactly 0xF0001..0xF1419" % rec.key)
    check_telling(rec, rows, [
        (1, "abTesting", 0xF01C9), (6, "accessPoint", 0xF0003), (7, "accessPointNetwork", 0xF0002),
        (9, "account", 0xF0004), (855, "bucketOutline", 0xF1416), (1715, "dna", 0xF0684),
        (1716, "dns", 0xF01D6), (1947, "factoryIcon", 0xF020F), (2256, "fontAwesome", 0xF003A),
        (2362, "formatTextdirectionLToR", 0xF0285), (2363, "formatTextdirectionRToL", 0xF0286),
        (2633, "heart", 0xF02D1), (2686, "homeCircle", 0xF07D2), (2804, "imageMinus", 0xF1419),
        (2884, "keyboardF1", 0xF12AB), (2885, "keyboardF10", 0xF12B4), (2888, "keyboardF2", 0xF12AC),
        (3238, "microsoftXboxControllerBatteryCharging", 0xF0A22),
        (3381, "networkStrength1Alert", 0xF08F5), (3428, "nullIcon", 0xF07E2),
        (3430, "numeric0", 0xF0B39), (3431, "numeric0Box", 0xF03A1),
        (3443, "numeric1CircleOutline", 0xF0CA1), (3444, "numeric10", 0xF0FE9),
        (3534, "oneUp", 0xF0BAD), (3535, "onepassword", 0xF0881), (3575, "pail", 0xF1417),
        (3707, "pi", 0xF03FF), (3713, "pictureInPictureBottomRightOutline", 0xF0E58),
        (3832, "printer3DNozzle", 0xF0E5B), (3990, "romanNumeral10", 0xF1091),
        (4496, "switchIcon", 0xF04E4), (4504, "syncIcon", 0xF04E6), (4505, "syncAlert", 0xF04E7),
        (4889, "vectorSquare", 0xF0001), (5076, "wifiStrength1", 0xF091F),
        (5092, "wifiStrengthOutline", 0xF092F), (5145, "zodiacVirgo", 0xF0A88)])
    for n in range(5076, 5092):
        check(rows[n].cp == rows[n - 1].cp + 1, "%s: rows 5076..5092 are not consecutive" % rec.key)

    def order(m):
        ws = [w.lower() for w in words(m)]
        return ws[:-1] if m in MDI_ICON_SUFFIXED else ws
    check_sorted(rec, rec.members, order, "word order")
    return rows


CMI_TTF = "mdi-font-3/fonts/materialdesignicons-webfont.ttf"
CMI_ICON_SUFFIXED = ("null_icon", "switch_icon", "sync_icon")


def resolve_cmi(rec):
    table = scss_map("mdi-font-3/scss/_variables.scss", r'"([a-z0-9-]+)":\s*([0-9A-Fa-f]+)\b')
    rows = []
    for m in rec.members:
        name = (m[:-5] if m in CMI_ICON_SUFFIXED else m).replace("_", "-")
        check(name in table, "%s.%s: no icon %r in the font's name table" % (rec.key, m, name))
        cp = table[name]
        g = glyph_name(CMI_TTF, cp)
        check(g is not None, "%s.%s: 0x%X is not in the font" % (rec.key, m, cp))
        rows.append(Row(rec, m, cp, src_file=CMI_TTF, src_name=g))
    check_distinct(rec, rows, 3595)
    by_member = {r.member: r.cp for r in rows}
    for i, c in enumerate("abcdefghijklmnopqrstuvwxyz"):
        check(by_member["alpha_" + c] == 0x41 + i, "%s.alpha_%s is not 0x%X" % (rec.key, c, 0x41 + i))
    for d in range(10):
        check(by_member["numeric_%d" % d] == 0x30 + d, "%s.numeric_%d is not 0x%X" % (rec.key, d, 0x30 + d))
    high = sorted(r.cp for r in rows if r.cp >= 0xF000)
    want = [c for c in range(0xF001, 0xFDE9) if c != 0xFB1E]
    check(high == want, "%s: the high code points are not 0xF001..0xFDE8 without 0xFB1E" % rec.key)
    check(len(rows) - len(high) == 36, "%s: not 36 low code points" % rec.key)
    check_telling(rec, rows, [
        (1, "access_point", 0xF002), (2, "access_point_network", 0xF003),
        (3, "access_point_network_off", 0xFBBD), (4, "account", 0xF004), (106, "alpha", 0xF02B),
        (107, "alpha_a", 0x0041), (108, "alpha_a_box", 0xFAED), (232, "alpha_z", 0x005A),
        (237, "alphabetical", 0xF02C), (893, "checkbox_multiple_marked_circle_outline", 0xF63E),
        (1709, "gantry_crane", 0xFDAD), (1757, "glass_cocktail", 0xF356), (1765, "globe_model", 0xF8E8),
        (1798, "google_pages", 0xF2BA), (1799, "google_photos", 0xF6DC),
        (1800, "google_physical_web", 0xF2BB), (1892, "history", 0xF2DA), (2146, "lyft", 0xFB1D),
        (2360, "null_icon", 0xF7E1), (2361, "numeric", 0xF3A0), (2362, "numeric_0", 0x0030),
        (2416, "numeric_9", 0x0039), (2451, "orbit", 0xF018), (2476, "palette_outline", 0xFDE8),
        (2749, "resistor", 0xFB1F), (2822, "screw_lag", 0xFDD0), (3117, "switch_icon", 0xF4E4),
        (3121, "sync_icon", 0xF4E6), (3122, "sync_alert", 0xF4E7), (3248, "tooltip_account", 0xF00C),
        (3378, "vector_square", 0xF001), (3595, "zodiac_virgo", 0xFA87)])
    check_sorted(rec, rec.members, lambda m: m[:-5] if m in CMI_ICON_SUFFIXED else m,
                 "byte order")
    return rows


FA5 = "@fortawesome/fontawesome-free/"
FA5_FONT = {"solid": FA5 + "webfonts/fa-solid-900.ttf", "regular": FA5 + "webfonts/fa-regular-400.ttf",
            "brands": FA5 + "webfonts/fa-brands-400.ttf"}


def fa5_camel(name):
    if name == "500px":
        return "fiveHundredPx"
    parts = name.split("-")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def style_prefixed(member, prefix):
    return member.startswith(prefix) and len(member) > len(prefix) and member[len(prefix)].isupper()


def unprefix(member, prefix):
    rest = member[len(prefix):]
    return rest[0].lower() + rest[1:]


def resolve_fa5(rec):
    table = scss_map(FA5 + "scss/_variables.scss", r"\$fa-var-([a-z0-9-]+):\s*\\([0-9a-f]+);")
    index = unique_index(table, fa5_camel)
    styles = {st: {p.stem for p in (NODE / FA5 / "svgs" / st).glob("*.svg")}
              for st in ("solid", "regular", "brands")}
    members = rec.members
    rows = []
    for i, m in enumerate(members):
        nxt = members[i + 1] if i + 1 < len(members) else None
        prv = members[i - 1] if i else None
        if style_prefixed(m, "brands"):
            style, base = "brands", unprefix(m, "brands")
        elif nxt == "solid" + m[:1].upper() + m[1:]:
            style, base = "regular", m
        elif style_prefixed(m, "solid") and prv == unprefix(m, "solid"):
            style, base = "solid", unprefix(m, "solid")
        else:
            base = m
            name = lookup(rec, m, index, base)
            check(name is not None, "%s.%s: no icon in the name table" % (rec.key, m))
            has = [st for st in ("solid", "brands") if name in styles[st]]
            check(len(has) == 1, "%s.%s: cannot tell solid from brands (%s)" % (rec.key, m, has))
            style = has[0]
        name = lookup(rec, m, index, base)
        check(name is not None, "%s.%s: no icon %r in the name table" % (rec.key, m, base))
        check(name in styles[style], "%s.%s: no %s style of %s" % (rec.key, m, style, name))
        cp = table[name]
        check(rec.families is not None and style in rec.families, "%s: no family for style %s" % (rec.key, style))
        row = Row(rec, m, cp, family=rec.families[style])
        g = glyph_name(FA5_FONT[style], cp)
        if g is not None:
            row.src_file, row.src_name = FA5_FONT[style], g
        else:
            row.src_file, row.src_name = FA5 + "svgs/%s/%s.svg" % (style, name), name
        row.style = style
        rows.append(row)
    count = {st: sum(r.style == st for r in rows) for st in ("solid", "regular", "brands")}
    check(count == {"solid": 996, "regular": 152, "brands": 443},
          "%s: style counts %s, expected solid 996, regular 152, brands 443" % (rec.key, count))
    check(len({r.cp for r in rows}) == 1438, "%s: %d distinct code points, expected 1438"
          % (rec.key, len({r.cp for r in rows})))
    check(len({(r.cp, r.family) for r in rows}) == len(rows), "%s: a style holds a code point twice" % rec.key)
    check_telling(rec, rows, [
        (1, "fiveHundredPx", 0xF26E), (5, "ad", 0xF641), (6, "addressBook", 0xF2B9),
        (7, "solidAddressBook", 0xF2B9), (571, "fontAwesomeLogoFull", 0xF4E6),
        (572, "solidFontAwesomeLogoFull", 0xF4E6), (573, "brandsFontAwesomeLogoFull", 0xF4E6),
        (617, "glassMartini", 0xF000), (740, "heart", 0xF004), (741, "solidHeart", 0xF004),
        (1211, "shopify", 0xF957), (1406, "tired", 0xF5C8), (1448, "twitterSquare", 0xF081),
        (1522, "viruses", 0xF976), (1591, "zhihu", 0xF63F)])
    check([rows[n - 1].style for n in (1, 5, 6, 1558, 1587, 1591)] ==
          ["brands", "solid", "regular", "regular", "solid", "brands"], "%s: styles of telling rows" % rec.key)
    check_extremes(rec, rows, (617, "glassMartini", 0xF000), (1522, "viruses", 0xF976))
    for st, lo, hi in (("regular", 0xF004, 0xF5C8), ("brands", 0xF081, 0xF957)):
        cps = [r.cp for r in rows if r.style == st]
        check(min(cps) == lo and max(cps) == hi, "%s: %s rows not within 0x%X..0x%X" % (rec.key, st, lo, hi))
    order = {"regular": 0, "solid": 1, "brands": 2}

    def key(i):
        r = rows[i]
        base = unprefix(r.member, r.style) if style_prefixed(r.member, r.style) else r.member
        return (base, order[r.style])
    check_sorted(rec, list(range(1, len(rows))), key, "base-name order")
    for r in rows:
        del r.style
    return rows


def resolve_omicons(rec):
    stretches = [(1, 88, 0xE900, "icon360", "barChart"), (89, 89, 0xE964, "batteryAlert", "batteryAlert"),
                 (90, 113, 0xE971, "batteryChargingFull", "borderColor"),
                 (114, 170, 0xE98B, "borderHorizontal", "category"),
                 (171, 373, 0xE9C6, "centerFocusStrong", "formatColorFill"),
                 (374, 375, 0xEA92, "formatColorReset", "formatColorText"),
                 (376, 600, 0xEA95, "formatIndentDecrease", "nearMe"),
                 (601, 602, 0xEB78, "networkCheck", "networkLocked"),
                 (603, 815, 0xEB7C, "newReleases", "shutterSpeed"),
                 (816, 817, 0xEC58, "signalCellular4Bar", "signalCellularAlt"),
                 (818, 821, 0xEC62, "signalCellularConnectedNoInternet4", "signalCellularOff"),
                 (822, 1010, 0xEC76, "signalWifi4BarLock", "zoomOut")]
    cps = [None] * rec.icon_count
    for first, last, start, fm, lm in stretches:
        check(rec.members[first - 1] == fm and rec.members[last - 1] == lm,
              "%s: rows %d..%d are not %s..%s" % (rec.key, first, last, fm, lm))
        for r in range(first, last + 1):
            cps[r - 1] = start + r - first
    rows = rule_rows(rec, cps)
    check_rising(rec, rows)
    check(rows[-1].cp == 0xED32, "%s: last code point" % rec.key)
    svg_dir = NODE / "@material-icons/svg/svg"
    check(svg_dir.is_dir(), "missing node_modules/@material-icons/svg")
    index = unique_index([p.name for p in svg_dir.iterdir() if (p / "outline.svg").is_file()],
                         lambda n: n.replace("_", "").lower())
    special = {"icon360": "360", "classIcon": "class", "syncIcon": "sync",
               "signalCellularConnectedNoInternet4": "signal_cellular_connected_no_internet_4_bar"}
    for r in rows:
        name = lookup(rec, r.member, index, special.get(r.member, r.member).lower())
        if name is not None:
            # "{name}" stands for the source name, so the file column needs no per-row path
            r.src_file, r.src_name = "@material-icons/svg/svg/{name}/outline.svg", name

    def key(m):
        m = {"syncIcon": "sync", "classIcon": "class"}.get(m, m)
        return [(0, int(w)) if w.isdigit() else (1, w.lower()) for w in words(m)] + [(2,)]
    check(rec.members[0] == "icon360", "%s: row 1" % rec.key)
    check_sorted(rec, rec.members[1:], key, "word order")
    return rows


ICOFONT_CSS = "icofont/dist/icofont.css"
ICOFONT_TTF = "icofont/dist/fonts/icofont.ttf"


def resolve_icofont(rec):
    table = css_codes(ICOFONT_CSS, "icofont-")
    special = {"twoCheckoutAlt": "2checkout-alt", "twoCheckout": "2checkout",
               "fiveHundredpx": "500px", "fiveStarHotel": "5-star-hotel"}
    rows = rule_rows(rec, [0xE800 + n for n in range(rec.icon_count)])
    for r in rows:
        cands = [special[r.member]] if r.member in special else [kebab(r.member), kebab_joined_digits(r.member)]
        name = next((c for c in cands if c in table), None)
        check(name is not None, "%s.%s: no class %s in the style sheet" % (rec.key, r.member, cands))
        check(table[name] == r.cp, "%s.%s: style sheet gives 0x%X, the numbering 0x%X"
              % (rec.key, r.member, table[name], r.cp))
        g = glyph_name(ICOFONT_TTF, r.cp)
        check(g is not None, "%s.%s: 0x%X is not in the font" % (rec.key, r.member, r.cp))
        r.src_file, r.src_name, r.checked = ICOFONT_TTF, g, True
    check_telling(rec, rows, [(1, "angryMonster", 0xE800), (151, "brandAcer", 0xE896),
                              (356, "barcode", 0xE963), (1087, "uiAdd", 0xEC3E),
                              (1213, "twoCheckoutAlt", 0xECBC), (1697, "addons", 0xEEA0),
                              (1711, "barCode", 0xEEAE), (2095, "zipped", 0xF02E)])
    return rows


LA_FONT = {"solid": "line-awesome/dist/line-awesome/fonts/la-solid-900.ttf",
           "regular": "line-awesome/dist/line-awesome/fonts/la-regular-400.ttf",
           "brands": "line-awesome/dist/line-awesome/fonts/la-brands-400.ttf"}
# members whose label in the metadata reads otherwise: member -> icon name
LA_BY_NAME = {"sync_icon": "sync", "px500": "500px", "free_code_camp": "free-code-camp",
              "pied_piper_hat": "pied-piper-hat", "haykal": "bahai",
              "alternate_pied_piper_logo": "pied-piper-alt"}


def fa5_metadata():
    """The icon list of the Font Awesome 5 metadata: name -> {label, unicode, styles}. The file
    is plain block YAML; this reads the three fields it needs."""
    out, cur, field = {}, None, None
    for line in read_text(FA5 + "metadata/icons.yml").splitlines():
        m = re.match(r"^([a-z0-9-]+):$", line)
        if m:
            cur = out[m.group(1)] = {"styles": []}
            field = None
            continue
        m = re.match(r"^  (\w+):(?: (.*))?$", line)
        if m and cur is not None:
            field, value = m.group(1), m.group(2)
            if field in ("label", "unicode"):
                if len(value) > 1 and value[0] == value[-1] == "'":
                    value = value[1:-1].replace("''", "'")
                elif len(value) > 1 and value[0] == value[-1] == '"':
                    value = value[1:-1]
                cur[field] = value
            continue
        m = re.match(r"^    - (.*)$", line)
        if m and field == "styles":
            cur["styles"].append(m.group(1))
    for name, v in out.items():
        check("label" in v and "unicode" in v and v["styles"], "icons.yml: %s lacks a field" % name)
    return out


def resolve_line_awesome(rec):
    meta = fa5_metadata()
    icons = {name: (int(v["unicode"], 16), list(v["styles"])) for name, v in meta.items()}
    by_label = {}
    for name, v in sorted(meta.items()):
        snake = re.sub(r"[^a-z0-9]", "_", str(v["label"]).lower())
        by_label.setdefault(snake, []).append(name)
    cands = []
    for n, m in enumerate(rec.members, 1):
        if m in LA_BY_NAME:
            c = [LA_BY_NAME[m]]
        elif m in by_label:
            c = by_label[m]
        elif re.search(r"_[12]$", m) and m[:-2] in by_label:
            c = by_label[m[:-2]]
        else:
            fail("%s.%s: no icon with that label" % (rec.key, m))
        cands.append(c)
    cps = [None] * rec.icon_count
    names = [None] * rec.icon_count
    # rows 1..149: the regular style of an icon, numbered from 0xE800
    for n in range(1, 150):
        m = rec.members[n - 1]
        check(m.endswith("_1"), "%s row %d (%s): not a numbered twin" % (rec.key, n, m))
        regular = [c for c in cands[n - 1] if "regular" in icons[c][1]]
        check(len(regular) == 1, "%s.%s: no single icon with a regular style" % (rec.key, m))
        cps[n - 1], names[n - 1] = 0xE800 + n - 1, regular[0]
    # rows 150..: the icon's own code point; a label shared by two icons is decided by the
    # rising order of the rows
    for n in range(150, rec.icon_count + 1):
        if len(cands[n - 1]) == 1:
            names[n - 1] = cands[n - 1][0]
            cps[n - 1] = icons[names[n - 1]][0]
    open_rows = [n for n in range(150, rec.icon_count + 1) if cps[n - 1] is None]
    # neighbouring open rows that share their candidates take them in rising order
    groups = []
    for n in open_rows:
        if groups and groups[-1][-1] == n - 1 and cands[n - 2] == cands[n - 1]:
            groups[-1].append(n)
        else:
            groups.append([n])
    for group in groups:
        a, b = group[0], group[-1]
        lo = max([c for c in cps[149:a - 1] if c is not None] or [0xEFFF])
        hi = min([c for c in cps[b:] if c is not None] or [0xF8E9])
        fit = sorted((icons[c][0], c) for c in cands[a - 1] if lo < icons[c][0] < hi)
        check(len(fit) == len(group), "%s.%s: %d icons fit %d rows between 0x%X and 0x%X"
              % (rec.key, rec.members[a - 1], len(fit), len(group), lo, hi))
        for n, (cp, name) in zip(group, fit):
            names[n - 1], cps[n - 1] = name, cp
    check(len(set(names[149:])) == len(names) - 149, "%s: an icon stands twice" % rec.key)
    rows = []
    for n, (m, cp, name) in enumerate(zip(rec.members, cps, names), 1):
        row = Row(rec, m, cp, origin="rule" if n < 150 else "source")
        style = "regular" if n < 150 else icons[name][1][0]
        g = glyph_name(LA_FONT[style], icons[name][0])
        if g is not None:
            row.src_file, row.src_name = LA_FONT[style], g
        rows.append(row)
    check_rising(rec, rows)
    check(rows[148].cp == 0xE894 and rows[149].cp == 0xF000 and rows[-1].cp == 0xF8E8,
          "%s: code point bounds" % rec.key)
    check_telling(rec, rows, [
        (1, "caret_square_right_1", 0xE800), (149, "handshake_1", 0xE894), (150, "martini_glass", 0xF000),
        (151, "music", 0xF001), (152, "search", 0xF002), (153, "heart", 0xF004),
        (173, "sync_icon", 0xF021), (201, "video_1", 0xF03D), (408, "caret_square_right", 0xF152),
        (654, "px500", 0xF26E), (666, "vimeo", 0xF27D), (683, "bluetooth_2", 0xF293),
        (684, "bluetooth", 0xF294), (702, "video", 0xF2A9), (713, "handshake", 0xF2B5),
        (913, "vimeo_2", 0xF40A), (1542, "umbraco", 0xF8E8)])
    return rows


EVIL_JSON = "react-native-vector-icons/glyphmaps/EvilIcons.json"
EVIL_TTF = "react-native-vector-icons/Fonts/EvilIcons.ttf"


def resolve_evil(rec):
    table = json_codes(EVIL_JSON)
    rows = rule_rows(rec, [0xF100 + n for n in range(rec.icon_count)])
    for r in rows:
        name = "chevron-left" if r.member == "fchevron_left" else r.member.replace("_", "-")
        check(table.get(name) == r.cp, "%s.%s: the glyph map gives %s, the numbering 0x%X"
              % (rec.key, r.member, table.get(name), r.cp))
        r.src_file, r.src_name, r.checked = EVIL_TTF, glyph_name(EVIL_TTF, r.cp) or "-", True
    check_telling(rec, rows, [(1, "archive", 0xF100), (13, "fchevron_left", 0xF10C),
                              (43, "sc_facebook", 0xF12A), (63, "spinner_3", 0xF13E), (70, "user", 0xF145)])
    check_sorted(rec, rec.members, lambda m: "chevron_left" if m == "fchevron_left" else m, "byte order")
    return rows


EVA_CSS = "eva-icons/style/eva-icons.css"
EVA_TTF = "eva-icons/style/fonts/Eva-Icons.ttf"


def resolve_eva(rec):
    low = {1: 0xE900, 2: 0xE901, 20: 0xE902, 39: 0xE903, 58: 0xE904, 66: 0xE905, 435: 0xE906,
           436: 0xE907, 437: 0xE908, 438: 0xE909, 466: 0xE90A, 467: 0xE90B, 469: 0xE90C}
    cps, nxt = [], 0xE90D
    for n in range(1, rec.icon_count + 1):
        if n in low:
            cps.append(low[n])
        else:
            cps.append(nxt)
            nxt += 1
    rows = rule_rows(rec, cps)
    check(sorted(cps) == list(range(0xE900, 0xEAE8)), "%s: not 0xE900..0xEAE7" % rec.key)
    check_telling(rec, rows, [(1, "wifi", 0xE900), (2, "volumeUp", 0xE901), (3, "wifiOff", 0xE90D),
                              (20, "toggleLeft", 0xE902), (245, "activity", 0xE9FB),
                              (246, "wifiOutline", 0xE9FC), (354, "loaderOutline", 0xEA68),
                              (435, "chevronDownOutline", 0xE906), (469, "arrowUpwardOutline", 0xE90C),
                              (488, "activityOutline", 0xEAE7)])
    table = css_codes(EVA_CSS, "eva-")
    for r in rows:
        name = kebab(r.member.replace("Horizotnal", "Horizontal"))
        check(name in table, "%s.%s: no class eva-%s" % (rec.key, r.member, name))
        g = glyph_name(EVA_TTF, table[name])
        check(g is not None, "%s.%s: not in the font" % (rec.key, r.member))
        r.src_file, r.src_name = EVA_TTF, g
    check(all(not m.endswith("Outline") for m in rec.members[:245]) and
          all(m.endswith("Outline") for m in rec.members[245:]), "%s: filled and outline halves" % rec.key)
    return rows


def resolve_amazing_neo(rec):
    points = {57: 0xF1CB, 58: 0xF147, 67: 0xF106, 70: 0xF1DD, 71: 0xFF1D6, 72: 0xF228,
              78: 0xF25D, 79: 0xF25D, 92: 0xF39D, 93: 0xF39D, 113: 0xF44C}
    cps = segments(rec.icon_count, [(1, 56, 0xF100)], points)
    origin = {}
    # rows the numbering leaves open: the next free value above the row before (book and
    # bicycle, whose values lie outside the block's range, do not count), inside the range
    used = {c for c in cps if c is not None}
    for n in range(57, rec.icon_count + 1):
        if cps[n - 1] is None:
            before = [cps[k - 1] for k in range(57, n) if k not in (67, 71)]
            c = before[-1] + 1
            while c in used:
                c += 1
            check(0xF147 <= c <= 0xF44C, "%s row %d: no room for a code point" % (rec.key, n))
            cps[n - 1] = c
            used.add(c)
            origin[n] = "assigned"
    rows = [Row(rec, m, cp, origin=origin.get(n, "rule")) for n, (m, cp) in enumerate(zip(rec.members, cps), 1)]
    check_telling(rec, rows, [(1, "abacus", 0xF101), (6, "addressbook", 0xF106), (56, "angle_right_alt_double", 0xF138),
                              (57, "beach", 0xF1CB), (58, "archive", 0xF147), (67, "book", 0xF106),
                              (70, "bitcoin", 0xF1DD), (71, "bicycle", 0xFF1D6), (72, "bus", 0xF228),
                              (78, "chart_line", 0xF25D), (79, "chart_bar", 0xF25D), (92, "gift", 0xF39D),
                              (93, "gift_card", 0xF39D), (113, "london_eye", 0xF44C)])
    check(len({r.cp for r in rows}) == 110, "%s: not 110 distinct code points" % rec.key)
    block2 = [r.cp for n, r in enumerate(rows, 1) if n >= 57 and n not in (67, 71)]
    check(min(block2) == 0xF147 and max(block2) == 0xF44C, "%s: rows 57.. bounds" % rec.key)

    def key(m):
        m = {"align_cente": "align_center", "angle_dow": "angle_down"}.get(m, m)
        return m.split("_") + ["\x7f"]
    check_sorted(rec, rec.members[:56], key, "word order")
    return rows


FEATHER_JSON = "@react-native-vector-icons/feather/glyphmaps/Feather.json"
FEATHER_TTF = "@react-native-vector-icons/feather/fonts/Feather.ttf"


def resolve_feather(rec):
    rows = rule_rows(rec, [0xE900 + n for n in range(rec.icon_count)])
    table = json_codes(FEATHER_JSON)
    for r in rows:
        name = kebab(r.member)
        check(name in table, "%s.%s: no glyph %s" % (rec.key, r.member, name))
        g = glyph_name(FEATHER_TTF, table[name])
        check(g is not None, "%s.%s: not in the font" % (rec.key, r.member))
        r.src_file, r.src_name = FEATHER_TTF, g
    check_telling(rec, rows, [(1, "activity", 0xE900), (13, "arrowDownCircle", 0xE90C),
                              (16, "arrowDown", 0xE90F), (280, "zoomOut", 0xEA17)])
    check_sorted(rec, rec.members, lambda m: kebab(m).replace("-", "\x01") + "\x02", "hyphenated order")
    return rows


WEATHER_XML = "weather-icons2/values/weathericons.xml"
WEATHER_TTF = "weather-icons2/font/weathericons-regular-webfont.ttf"
WIND_MEMBER = re.compile(r"^(towards|from)[0-9]+Deg$|^wi(Towards|From)[A-Z][a-z]*$")


def resolve_weather(rec):
    table = {}
    for name, cp in re.findall(r'<string name="([a-z0-9_]+)">&#x([0-9a-fA-F]+);</string>', read_text(WEATHER_XML)):
        check(table.get(name, int(cp, 16)) == int(cp, 16), "%s: %s twice" % (WEATHER_XML, name))
        table[name] = int(cp, 16)
    wind = table.get("wi_wind_direction")
    check(wind == 0xF0B1, "%s: wi_wind_direction is not 0xF0B1" % WEATHER_XML)
    rows = []
    for m in rec.members:
        if WIND_MEMBER.match(m):
            name, origin = "wi_wind_direction", "rule"
        else:
            name, origin = "_".join(w.lower() for w in words(m)), "source"
        check(name in table, "%s.%s: no %s in the name table" % (rec.key, m, name))
        row = Row(rec, m, table[name], origin=origin)
        g = glyph_name(WEATHER_TTF, row.cp)
        check(g is not None, "%s.%s: 0x%X is not in the font" % (rec.key, m, row.cp))
        row.src_file, row.src_name = WEATHER_TTF, g
        rows.append(row)
    shared = [r for r in rows if r.cp == 0xF0B1]
    check(len(shared) == 65 and rows[106].member == "wiWindDirection" and
          [r.member for r in rows[206:270]] == [r.member for r in shared[1:]],
          "%s: the shared wind-direction glyph is not rows 107 and 207..270" % rec.key)
    cps = {r.cp for r in rows}
    check(len(cps) == 219 and min(cps) == 0xF000 and max(cps) == 0xF0EB,
          "%s: %d distinct code points in 0x%X..0x%X, expected 219 in 0xF000..0xF0EB"
          % (rec.key, len(cps), min(cps), max(cps)))
    check_telling(rec, rows, [(1, "wiDaySunny", 0xF00D), (3, "wiDayCloudyGusts", 0xF000),
                              (159, "wiMoonAltNew", 0xF0EB), (198, "wiTime12", 0xF089),
                              (283, "wiWindBeaufort12", 0xF0C3)])
    for first, last, start in ((131, 158, 0xF095), (160, 186, 0xF0D0), (187, 197, 0xF08A), (271, 283, 0xF0B7)):
        check([r.cp for r in rows[first - 1:last]] == list(range(start, start + last - first + 1)),
              "%s: rows %d..%d are not consecutive from 0x%X" % (rec.key, first, last, start))
    return rows


CRYPTO_CSS = "cryptofont/css/cryptofont.css"
CRYPTO_TTF = "cryptofont/fonts/cryptofont-webfont.ttf"


def resolve_crypto(rec):
    rows = rule_rows(rec, [0xF000 + n for n in range(rec.icon_count)])
    table = css_codes(CRYPTO_CSS, "cf-")
    for r in rows:
        name = r.member.lower().replace("_", "-")
        check(table.get(name) == r.cp, "%s.%s: the style sheet gives %s, the numbering 0x%X"
              % (rec.key, r.member, table.get(name), r.cp))
        r.src_file, r.src_name, r.checked = CRYPTO_TTF, glyph_name(CRYPTO_TTF, r.cp) or "-", True
    check_telling(rec, rows, [(1, "ADC", 0xF000), (14, "BTC_ALT", 0xF00D), (88, "ZEC", 0xF057)])
    check_sorted(rec, rec.members, str.lower, "lower-case order")
    return rows


# The fifteen sets of one package. Per set: the numbering as (first row, last row, base)
# segments, code point = base + row; explicit {row: code point}; and ranges whose inner rows
# only have to rise, as (first row, last row) with both ends set.
FIFTEEN = {
    "Brandico": ([(1, 45, 0xF2FF)], {}, []),
    "Elusive": ([(1, 271, 0xE7FF)], {}, []),
    "Entypo": ([(1, 235, 0xE7FF)], {236: 0xF300, 281: 0xF357, 282: 0xF600, 283: 0xF601, 284: 0xF603},
               [(236, 281)]),
    "FontAwesome": ([(1, 161, 0xE7FF)], {162: 0xF047, 630: 0xF2B4, 631: 0xF300, 632: 0xF304,
                                         633: 0xF308, 634: 0xF30C}, [(162, 630)]),
    "Fontelico": ([(1, 20, 0xE7FF), (27, 34, 0xE825)],
                  {21: 0xE830, 22: 0xE831, 23: 0xE832, 24: 0xE834, 25: 0xE838, 26: 0xE839}, []),
    "Iconic": ([(1, 151, 0xE7FF)], {}, []),
    "LineariconsFree": ([(1, 10, 0xE7FF), (11, 170, 0xE85C)],
                        {171: 0xF30A, 172: 0xF30B, 173: 0xF30D, 174: 0xF312, 175: 0xF313}, []),
    "Linecons": ([(1, 48, 0xE7FF)], {}, []),
    "Maki": ([(1, 5, 0xE7FF), (6, 28, 0xE800), (29, 63, 0xE801)], {}, []),
    "Meteocons": ([(1, 47, 0xE7FF)], {}, []),
    "MfgLabs": ([(1, 37, 0xE7FF)], {38: 0xF004, 138: 0xF08A, 139: 0xF4AC, 153: 0xF529},
                [(38, 138), (139, 153)]),
    "ModernPictograms": ([(1, 85, 0xE7FF), (86, 89, 0xF2AA)], {90: 0xF314, 91: 0xF315}, []),
    "Typicons": ([(1, 293, 0xE7FF)], {}, []),
    "WebSymbols": ([(1, 75, 0xE7FF)], {76: 0xF301, 77: 0xF303, 78: 0xF309, 79: 0xF30A, 80: 0xF30B,
                                       81: 0xF30D, 82: 0xF30E, 83: 0xF310, 84: 0xF312, 85: 0xF313}, []),
    "Zocial": ([(1, 103, 0xE7FF)], {}, []),
}

FIFTEEN_TELLING = {
    "Brandico": [(1, "facebook_1", 0xF300), (45, "codepen", 0xF32C)],
    "Elusive": [(1, "glass", 0xE800), (271, "youtube", 0xE90E)],
    "Entypo": [(1, "note", 0xE800), (235, "cc_remix", 0xE8EA), (236, "github", 0xF300),
               (281, "smashing", 0xF357), (282, "db_shape", 0xF600), (283, "sweden", 0xF601),
               (284, "logo_db", 0xF603)],
    "FontAwesome": [(1, "glass", 0xE800), (161, "lemon", 0xE8A0), (162, "move", 0xF047),
                    (630, "font_awesome", 0xF2B4), (631, "github_squared", 0xF300),
                    (632, "twitter_squared", 0xF304), (633, "facebook_squared", 0xF308),
                    (634, "linkedin_squared", 0xF30C)],
    "Fontelico": [(1, "emo_happy", 0xE800), (21, "spin1", 0xE830), (24, "spin4", 0xE834),
                  (25, "spin5", 0xE838), (26, "spin6", 0xE839), (27, "firefox", 0xE840),
                  (34, "marquee", 0xE847)],
    "Iconic": [(1, "search", 0xE800), (151, "dial", 0xE896)],
    "LineariconsFree": [(1, "direction_ltr", 0xE800), (11, "home", 0xE867), (170, "pilcrow", 0xE906),
                        (171, "vkontakte_rect", 0xF30A), (175, "youtube", 0xF313)],
    "Linecons": [(1, "music", 0xE800), (48, "wallet", 0xE82F)],
    "Maki": [(1, "aboveground_rail", 0xE800), (63, "warehouse", 0xE840)],
    "Meteocons": [(1, "windy_rain_inv", 0xE800), (47, "clouds_flash", 0xE82E)],
    "MfgLabs": [(1, "mail", 0xE800), (37, "anchor", 0xE824), (38, "down_open", 0xF004),
                (138, "soundcloud_circled", 0xF08A), (139, "comment", 0xF4AC), (153, "spinner2", 0xF529)],
    "ModernPictograms": [(1, "search", 0xE800), (86, "facebook", 0xF300), (89, "twitter_bird", 0xF303),
                         (90, "twitter_rect", 0xF314), (91, "youtube", 0xF315)],
    "Typicons": [(1, "music_outline", 0xE800), (293, "vimeo", 0xE924)],
    "WebSymbols": [(1, "search", 0xE800), (76, "facebook_rect", 0xF301), (85, "youtube", 0xF313)],
    "Zocial": [(1, "duckduckgo", 0xE800), (103, "lkdto", 0xE866)],
}

FA4_CSS = "font-awesome/css/font-awesome.css"
# Font Awesome 4's class names for the members that spell theirs otherwise
FA4_RENAMED = {"codeopen": "codepen", "fivehundredpx": "500px"}
LINEARICONS_CSS = "linearicons/dist/web-font/style.css"
LINEARICONS_TTF = "linearicons/dist/web-font/fonts/Linearicons-Free.ttf"
LINEARICONS_RENAMED = {"power_swtich": "power-switch", "checkmark_cicle": "checkmark-circle",
                       "lnr_bubble": "bubble", "sync_icon": "sync"}


def fa4_numbers(rec, cps, origin):
    """Rows of the FontAwesome set that the numbering leaves open take Font Awesome 4's own
    code points where its names settle them and the rows still rise."""
    table = css_codes(FA4_CSS, "fa-")
    renames = FA4_RENAMED
    named = {}
    for n, m in enumerate(rec.members, 1):
        name = renames.get(m, m.replace("_", "-"))
        if name in table:
            named[n] = table[name]
    first, last = 162, 630
    lo, hi = cps[first - 1], cps[last - 1]
    for n in (first, last):
        check(named.get(n, cps[n - 1]) == cps[n - 1],
              "%s.%s: the source gives 0x%X, the numbering 0x%X"
              % (rec.key, rec.members[n - 1], named.get(n, 0), cps[n - 1]))
    # a code point that two rows' names give (aliases of one icon) settles neither
    inner = [n for n in range(first + 1, last) if n in named and lo < named[n] < hi]
    seen = {}
    for n in inner:
        seen[named[n]] = seen.get(named[n], 0) + 1
    pairs = [(n, named[n]) for n in inner if seen[named[n]] == 1]
    keep = dict(longest_rising(pairs))
    keep[first], keep[last] = lo, hi
    # every gap must leave room for its rows
    while True:
        settled = sorted(keep)
        tight = [(a, b) for a, b in zip(settled, settled[1:]) if keep[b] - keep[a] < b - a]
        if not tight:
            break
        a, b = tight[0]
        del keep[b if b != last else a]
    taken = set(keep.values()) | {named[n] for n in named if n < first}
    free = sorted(set(table.values()) - taken)
    # a gap between two settled rows whose free source code points are exactly as many as
    # its rows is settled too
    settled = sorted(keep)
    for a, b in zip(settled, settled[1:]):
        gap = list(range(a + 1, b))
        if not gap:
            continue
        avail = [c for c in free if keep[a] < c < keep[b]]
        if len(avail) == len(gap):
            for n, c in zip(gap, avail):
                keep[n] = c
    for n, c in keep.items():
        if first < n < last:
            cps[n - 1] = c
            origin[n] = "source"


def resolve_fifteen(rec):
    segs, points, open_ranges = FIFTEEN[rec.key]
    cps = segments(rec.icon_count, segs, points)
    origin = {}
    if rec.key == "FontAwesome":
        fa4_numbers(rec, cps, origin)
    for first, last in open_ranges:
        fill_rising(rec, cps, first, last, origin)
    missing = [n for n, c in enumerate(cps, 1) if c is None]
    check(not missing, "%s: rows %s have no code point" % (rec.key, missing))
    rows = [Row(rec, m, cp, origin=origin.get(n, "rule")) for n, (m, cp) in enumerate(zip(rec.members, cps), 1)]
    check_rising(rec, rows)
    check_telling(rec, rows, FIFTEEN_TELLING[rec.key])
    if rec.key == "Maki":
        check_sorted(rec, rec.members, lambda m: m, "byte order")
    if rec.key in collection.SETS:
        attach_collection(rec, rows)
    elif rec.key == "LineariconsFree":
        table = css_codes(LINEARICONS_CSS, "lnr-")
        attach_sources(rows, LINEARICONS_TTF,
                       lambda r: LINEARICONS_RENAMED.get(r.member, r.member.replace("_", "-")), table)
    return rows


def attach_collection(rec, rows):
    """Every row's glyph is the collection font's glyph of the row's name."""
    font = collection.font_path(rec.key)
    from fontTools.ttLib import TTFont
    cmap = TTFont(str(ROOT / font), lazy=True).getBestCmap()
    config = collection.Config(rec.key)
    taken = {}
    for r in rows:
        found = config.glyph_of(r.member)
        check(found is not None, "%s.%s: %s names no glyph so" % (rec.key, r.member, font))
        name, code = found
        check(code in cmap, "%s.%s: %s has no code point 0x%X (%s)" % (rec.key, r.member, font, code, name))
        check(code not in taken, "%s.%s and %s take the same glyph %s" % (rec.key, r.member, taken.get(code), name))
        taken[code] = r.member
        r.src_dir, r.src_file, r.src_name = "", font, cmap[code]


SIMPLE_ICONS = "simple-icons/icons"
SIMPLE_ICONS_OLD = "simple-icons-1-9/icons"


def resolve_brand_icons(rec):
    rows = rule_rows(rec, [0xE900 + n for n in range(rec.icon_count)])
    check_telling(rec, rows, [(1, "googlecloud", 0xE900), (9, "spacex", 0xE908), (10, "aboutDotMe", 0xE909),
                              (41, "px", 0xE928), (42, "amazon", 0xE929), (205, "kestrix", 0xE9CC),
                              (655, "zorin", 0xEB8E)])
    indexes = {}
    for d in (SIMPLE_ICONS, SIMPLE_ICONS_OLD):
        check((NODE / d).is_dir(), "missing node_modules/" + d)
        indexes[d] = unique_index([p.stem for p in (NODE / d).glob("*.svg")],
                                  lambda n: n.replace("-", "").lower())
    older = {"googleplus": "googleplus", "koFi1": "kofi"}
    for r in rows:
        if r.member == "kestrix":
            continue
        d, key = (SIMPLE_ICONS_OLD, older[r.member]) if r.member in older else \
            (SIMPLE_ICONS, "500px" if r.member == "px" else r.member.lower())
        name = lookup(rec, r.member, indexes[d], key)
        if name is not None:
            r.src_file, r.src_name = "%s/%s.svg" % (d, name), name
    runs = [(1, 9), (10, 41), (42, 655)]
    for a, b in runs:
        check_sorted(rec, [m for n, m in enumerate(rec.members[a - 1:b], a) if n != 205],
                     lambda m: m, "byte order of rows %d..%d" % (a, b))
    return rows


RESOLVERS = {
    "Icons": resolve_icons,
    "MdiIcons": resolve_mdi,
    "CommunityMaterialIcons": resolve_cmi,
    "FontAwesomeIcons": resolve_fa5,
    "OMIcons": resolve_omicons,
    "IcoFontIcons": resolve_icofont,
    "LineAwesomeIcons": resolve_line_awesome,
    "EvilIcons": resolve_evil,
    "EvaIcons": resolve_eva,
    "AmazingNeoIcons": resolve_amazing_neo,
    "FeatherIcons": resolve_feather,
    "WeatherIcons": resolve_weather,
    "CryptoFontIcons": resolve_crypto,
    "BrandIcons": resolve_brand_icons,
}
for _key in FIFTEEN:
    RESOLVERS[_key] = resolve_fifteen


# ---------------------------------------------------------------------------
# per-set checks

def check_distinct(rec, rows, n):
    got = len({r.cp for r in rows})
    check(got == n, "%s: %d distinct code points, expected %d" % (rec.key, got, n))


def check_extremes(rec, rows, lowest, highest):
    cps = [r.cp for r in rows]
    for (n, m, cp), value in ((lowest, min(cps)), (highest, max(cps))):
        check(value == cp and rows[n - 1].member == m and rows[n - 1].cp == cp,
              "%s: extreme code point is not %s 0x%X (row %d)" % (rec.key, m, cp, n))


def check_rising(rec, rows):
    for a, b in zip(rows, rows[1:]):
        check(b.cp > a.cp, "%s.%s: code point 0x%X does not rise above %s's 0x%X"
              % (rec.key, b.member, b.cp, a.member, a.cp))


def check_sorted(rec, items, key, what):
    keys = [key(x) for x in items]
    for i in range(1, len(keys)):
        check(keys[i - 1] < keys[i], "%s: %r and %r break the %s" % (rec.key, items[i - 1], items[i], what))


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

// The glyph of one key, looked up among its own set's rows alone, without
// building iconIndex: for the few glyphs that the screens always show.
ORBELIN_EXPORT std::optional<IconGlyph> fixedGlyph(std::string_view key);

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

#include <atomic>
#include <iterator>

#ifndef ORBELIN_PACKAGE_REGISTRY
#error "ORBELIN_PACKAGE_REGISTRY must name the package registry"
#endif

namespace orbelin {
namespace {

std::atomic<bool> g_iconIndexBuilt = false;
std::atomic<bool> g_packageInfoMapBuilt = false;

"""

CPP_TAIL = """\
} // namespace

const IconIndex &iconIndex()
{
    static const IconIndex map = [] {
        IconIndex m(kIconTable);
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

std::optional<IconGlyph> fixedGlyph(std::string_view key)
{
    // The rows stand set after set, in the sets' order.
    std::size_t first = 0;
    for (const IconSetRow &set : kSetRows) {
        const std::string_view setKey(set.key);
        const std::size_t count = std::size_t(set.iconCount);
        if (key.size() > setKey.size() && key.substr(0, setKey.size()) == setKey && key[setKey.size()] == '.') {
            for (std::size_t r = first; r < first + count; ++r) {
                if (key == kIconTable.key(r))
                    return kIconTable.glyph(r);
            }
            return std::nullopt;
        }
        first += count;
    }
    return std::nullopt;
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


def c_str_block(texts):
    # One literal made of many: each text ends with its NUL, a line each.
    return "".join("    %s \"\\0\"\n" % c_str(t) for t in texts)


def render_cpp(sets, rows):
    # The rows name their texts by offset into one table: each family and
    # package once, then the keys, so that the fixed glyphs' lookups among
    # the first set's rows read one stretch of it.
    texts, offsets, size = [], {}, 0

    def text_at(t, shared=True):
        nonlocal size
        if shared and t in offsets:
            return offsets[t]
        at = size
        texts.append(t)
        size += len(t.encode("ascii")) + 1
        if shared:
            offsets[t] = at
        return at

    fonts, font_of = [], {}
    for r in rows:
        f = (r.family, r.package)
        if f not in font_of:
            font_of[f] = len(fonts)
            fonts.append((text_at(r.family), None if r.package is None else text_at(r.package)))
    key_at = [text_at(r.key, shared=False) for r in rows]
    check(len(fonts) < 0xFFFF, "too many fonts for the table")
    check(size < 0xFFFFFFFF, "texts too large for the table")
    out = [CPP_HEAD, "const char kTexts[] =\n", c_str_block(texts), "    ;\n\n"]
    out.append("const IconFontRow kFonts[] = {\n")
    for family, package in fonts:
        out.append("    {%d, %s},\n" % (family, "IconFontRow::kNone" if package is None else "%d" % package))
    out.append("};\n\n")
    out.append("const IconRow kIconRows[] = {\n")
    for r, at in zip(rows, key_at):
        n = len(r.key.encode("ascii"))
        check(n < 256, "key %r too long for the table" % r.key)
        out.append("    {%d, %s, %d, %d, %s},\n" % (
            at, hex_cp(r.cp), font_of[(r.family, r.package)], n, "true" if r.mirrored else "false"))
    out.append("};\n\n")
    out.append("constexpr IconTable kIconTable{kIconRows, std::size(kIconRows), kTexts, kFonts};\n\n")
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
        src = r.src_file if r.src_file == "-" else r.src_dir + r.src_file
        out.append("%s\t%s\t%s\t%s\n" % (r.key, hex_cp(r.cp), src, r.src_name))
    return "".join(out)


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8", newline="\n")


def check_catalogue(sets, rows):
    """Invariants of the whole table."""
    check(len(rows) == TOTAL_ICONS, "%d rows, expected %d" % (len(rows), TOTAL_ICONS))
    keys = [r.key for r in rows]
    check(len(set(keys)) == len(keys), "a key stands twice")
    for r in rows:
        check(r.key.count(".") == 1, "%s: not exactly one '.'" % r.key)
        check(re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", r.member) is not None, "%s: member characters" % r.key)
        check(0 < r.cp <= 0x10FFFF, "%s: code point 0x%X" % (r.key, r.cp))
        check((r.package is None) == r.key.startswith("Icons."), "%s: font package" % r.key)
        check(r.mirrored is False or r.key.startswith("Icons."), "%s: mirrored outside Icons" % r.key)
    check(keys[0] == "Icons.threesixty" and keys[-1] == "BrandIcons.zorin", "first or last key")
    changes = [i + 1 for i in range(1, len(rows)) if rows[i].key.split(".")[0] != rows[i - 1].key.split(".")[0]]
    check(changes == [986, 6131, 9726, 11317, 12327, 14422, 15964, 16034, 16522, 16635, 16915, 17198,
                      17286, 17331, 17602, 17886, 18520, 18554, 18705, 18880, 18928, 18991, 19038,
                      19191, 19282, 19575, 19660, 19763],
          "set changes at rows %s" % changes)
    check([r.key.split(".")[0] for r in rows[:1]] + [rows[c - 1].key.split(".")[0] for c in changes]
          == [s.key for s in sets], "runs are not in record order")
    glyphs = {}
    for r in rows:
        glyphs.setdefault(r.glyph(), []).append(r.key)
    check(len(glyphs) == 20350, "%d distinct glyphs, expected 20350" % len(glyphs))
    shared = sorted((ks for ks in glyphs.values() if len(ks) > 1), key=len)
    check([len(ks) for ks in shared] == [2, 2, 2, 65], "shared glyphs: %s" % [len(ks) for ks in shared])
    check(sorted(tuple(ks) for ks in shared[:3]) == [
        ("AmazingNeoIcons.addressbook", "AmazingNeoIcons.book"),
        ("AmazingNeoIcons.chart_line", "AmazingNeoIcons.chart_bar"),
        ("AmazingNeoIcons.gift", "AmazingNeoIcons.gift_card")], "AmazingNeoIcons pairs: %s" % shared[:3])
    check(all(k.startswith("WeatherIcons.") for k in shared[3]), "the 65 shared keys are not WeatherIcons")
    for ks in glyphs.values():
        check(len({k.split(".")[0] for k in ks}) == 1, "a glyph is shared between sets: %s" % ks[:2])
    folded = {}
    for k in keys:
        folded.setdefault(k.lower(), []).append(k)
    pairs = sorted(tuple(sorted(v)) for v in folded.values() if len(v) > 1)
    check(pairs == sorted(tuple(sorted("IcoFontIcons." + m for m in p)) for p in (
        ("barcode", "barCode"), ("businessman", "businessMan"), ("heartbeat", "heartBeat"),
        ("megaphone", "megaPhone"), ("paperclip", "paperClip"), ("snowmobile", "snowMobile"))),
          "keys differing only in case: %s" % pairs)
    longest = max(len(k) for k in keys)
    check(longest == 62 and [k for k in keys if len(k) == 62] ==
          ["CommunityMaterialIcons.checkbox_multiple_marked_circle_outline"], "longest key")
    check([k for k in keys if len(k) == min(len(k) for k in keys)] ==
          ["Icons.hd", "Icons.tv", "Icons.wc", "Maki.bar", "Maki.bus"], "shortest keys")
    check(max(r.cp for r in rows) == 0xFF1D6, "highest code point is not 0xFF1D6")
    check(sum(r.mirrored for r in rows) == 71, "not 71 mirrored glyphs")
    for s in sets:
        fams = {r.family for r in rows if r.key.startswith(s.key + ".")}
        want = set(s.families.values()) if s.families else {s.family}
        check(fams == want, "%s: families %s" % (s.key, sorted(fams)))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out-dir", type=Path, default=ROOT / "app" / "generated",
                    help="where icon_index.h and icon_index.cpp go (default: app/generated)")
    args = ap.parse_args(argv)

    quiet_font_tools()
    sets = read_sets()
    check_records(sets)
    rows = []
    stats = []
    for rec in sets:
        resolver = RESOLVERS.get(rec.key)
        check(resolver is not None, "%s: no way to read its code points" % rec.key)
        set_rows = resolver(rec)
        check(len(set_rows) == rec.icon_count and
              [r.member for r in set_rows] == rec.members, "%s: rows do not match members" % rec.key)
        rows.extend(set_rows)
        count = {o: sum(r.origin == o for r in set_rows) for o in ("source", "rule", "assigned")}
        checked = sum(r.checked for r in set_rows)
        glyphs = sum(r.src_file != "-" for r in set_rows)
        stats.append((rec.key, len(set_rows), count, checked, glyphs))
    check_catalogue(sets, rows)

    write_if_changed(args.out_dir / "icon_index.h", HEADER % TOTAL_ICONS)
    write_if_changed(args.out_dir / "icon_index.cpp", render_cpp(sets, rows))
    write_if_changed(HERE / "glyph-sources.tsv", render_sources(rows))
    print("%-24s %5s %6s %5s %8s %8s %6s" % ("set", "rows", "source", "rule", "checked", "assigned", "glyphs"))
    for key, n, count, checked, glyphs in stats:
        print("%-24s %5d %6d %5d %8d %8d %6d" % (key, n, count["source"], count["rule"], checked,
                                                count["assigned"], glyphs))
    print("%d rows written" % len(rows))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except CatalogueError as e:
        print("generate_icon_index: error: %s" % e, file=sys.stderr)
        sys.exit(1)
