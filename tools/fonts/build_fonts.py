#!/usr/bin/python3
"""Builds the icon fonts that no package ships the way the catalogue needs them.

For every row of assets/fonts/manifest.tsv whose font lies under assets/fonts/built/,
this writes that font: one glyph per catalogue row of the font's set, taken by name
from the row's source (a glyph of a font, an SVG file, or an icon of an iconify JSON
set) and placed at the row's code point from the catalogue. Drawings are cut to their
box, and a glyph taken from a font gets back the holes that its contours' directions
filled (filled_holes). The fonts of MENDED_COPIES are published fonts copied as they
are but for those holes; every other font the manifest names is checked to have none.

Inputs:
  assets/fonts/manifest.tsv          which fonts to build, and their source and licence
  tools/catalogue/sets.tsv           which set a (package, family) pair belongs to
  tools/catalogue/glyph-sources.tsv  per catalogue row: code point, source file, source name
  tools/fonts/glyph-names.tsv        sources for rows the catalogue finds none for by name
  node_modules/                      the pinned icon packages
  tools/fonts/fontello/              the collection's fonts that fourteen sets are drawn from

Re-running is cheap: a font is rebuilt only when the digest of everything it is made
from changes, and a font is written only when its bytes change. The output depends on
the inputs only.
"""

import hashlib
import json
import math
import re
import sys
from io import BytesIO
from pathlib import Path
from xml.etree import ElementTree

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
MANIFEST = ROOT / "assets" / "fonts" / "manifest.tsv"
BUILT_DIR = "assets/fonts/built/"
SETS = ROOT / "tools" / "catalogue" / "sets.tsv"
GLYPH_SOURCES = ROOT / "tools" / "catalogue" / "glyph-sources.tsv"
GLYPH_NAMES = HERE / "glyph-names.tsv"
STAMPS = ROOT / BUILT_DIR / "stamps.json"

# Published fonts that are carried as they are except for glyphs whose holes fill (see
# filled_holes): the build writes a copy with those contours turned round.
MENDED_COPIES = {
    "assets/fonts/built/EvilIcons.ttf": "node_modules/react-native-vector-icons/Fonts/EvilIcons.ttf",
    "assets/fonts/built/FontAwesomeBrands.ttf":
        "node_modules/@fortawesome/fontawesome-free/webfonts/fa-brands-400.ttf",
}

# Fixed so that the same inputs give the same bytes (seconds since 1904-01-01).
FONT_TIMESTAMP = 3786825600  # 2024-01-01

SVG_NS = "{http://www.w3.org/2000/svg}"
SVG_EM = 1000          # units per em of fonts drawn from SVG only
SVG_ASCENT = 875       # their baseline: the em box spans -125 .. 875
CURVE_TOLERANCE = 1.0  # font units a cubic may move when made quadratic


class BuildError(Exception):
    pass


class Unsupported(Exception):
    """An icon drawn with something a glyph outline cannot hold."""


def fail(msg):
    raise BuildError(msg)


def quiet_font_tools():
    import logging
    logging.getLogger("fontTools").setLevel(logging.ERROR)


# ---------------------------------------------------------------------------
# inputs

def read_tsv(path, columns):
    rows = []
    lines = path.read_text(encoding="utf-8").splitlines()
    header = None
    for line in lines:
        if not line or line.startswith("#"):
            continue
        cols = line.split("\t")
        if header is None:
            header = cols
            missing = [c for c in columns if c not in header]
            if missing:
                fail("%s: no column %s" % (path.relative_to(ROOT), ", ".join(missing)))
            continue
        rows.append(dict(zip(header, cols)))
    return rows


def read_sets():
    """(package, family) -> set key, from the set records."""
    pairs = {}
    for rec in read_tsv(SETS, ["key", "fontFamily", "fontPackage"]):
        families = rec["fontFamily"]
        names = [f.split("=", 1)[1] for f in families.split(",")] if "=" in families else [families]
        for fam in names:
            pairs[(rec["fontPackage"], fam)] = rec["key"]
    return pairs


def read_rows(glyph_sources):
    """Set key -> [(member, code point, source file, source name)] in catalogue order:
    the catalogue's source, unless tools/fonts/glyph-names.tsv gives the row's."""
    by_set = {}
    if not glyph_sources.exists():
        return by_set
    extra = {}
    if GLYPH_NAMES.exists():
        for r in read_tsv(GLYPH_NAMES, ["key", "sourceFile", "sourceName"]):
            extra[r["key"]] = (r["sourceFile"], r["sourceName"])
    seen = set()
    for r in read_tsv(glyph_sources, ["key", "codePoint", "sourceFile", "sourceName"]):
        key = r["key"]
        set_key, member = key.split(".", 1)
        src = (r["sourceFile"], r["sourceName"])
        if key in extra:
            src = extra[key]
            seen.add(key)
        # A source file may name its icon as "{name}", the row's source name.
        src_file = src[0].replace("{name}", src[1])
        by_set.setdefault(set_key, []).append((member, int(r["codePoint"], 16), src_file, src[1]))
    unknown = sorted(set(extra) - seen)
    if unknown and by_set:
        fail("%s names rows the catalogue lacks: %s" % (GLYPH_NAMES.relative_to(ROOT), ", ".join(unknown[:5])))
    return by_set


# ---------------------------------------------------------------------------
# sources: each draws one icon into a pen, in its own coordinates, and says how
# those coordinates map onto an em box

class Shape:
    """One source icon: contours as recorded pen calls, and its box."""

    def __init__(self, contours, box, advance, y_down):
        self.contours = contours   # list of lists of (op, args)
        self.box = box             # (bottom, top) in source units, bottom < top
        self.advance = advance     # source units
        self.y_down = y_down
        self.holes_mended = 0      # contours turned round so that their holes show
        self.clipped = False       # whether parts outside the box were cut off


class FontSource:
    def __init__(self, path):
        from fontTools.ttLib import TTFont
        self.font = TTFont(str(path), lazy=True)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        hhea = self.font["hhea"]
        self.upm = self.font["head"].unitsPerEm
        self.ascent, self.descent = hhea.ascent, hhea.descent
        if self.ascent - self.descent <= 0:
            self.ascent, self.descent = self.upm, 0

    def shape(self, name):
        from fontTools.pens.recordingPen import DecomposingRecordingPen
        if name not in self.glyphs:
            m = re.fullmatch(r"(?:uni|u|0x)([0-9A-Fa-f]{4,6})", name)
            cp = int(m.group(1), 16) if m else None
            if cp is None or cp not in self.cmap:
                return None
            name = self.cmap[cp]
        pen = DecomposingRecordingPen(self.glyphs)
        glyph = self.glyphs[name]
        glyph.draw(pen)
        contours = split_contours(pen.value)
        holes = filled_holes(contours, self.upm)
        shape = Shape([reverse(c) if i in holes else c for i, c in enumerate(contours)],
                      (self.descent, self.ascent), glyph.width, False)
        shape.holes_mended = len(holes)
        return shape


class IconifySource:
    def __init__(self, path):
        data = json.loads(path.read_text(encoding="utf-8"))
        self.icons = data.get("icons", {})
        self.aliases = data.get("aliases", {})
        self.defaults = {k: data.get(k, d) for k, d in
                         (("left", 0), ("top", 0), ("width", 16), ("height", 16))}

    def resolve(self, name):
        """The icon's body and box, with its aliases' transformations applied."""
        props, rotate, hflip, vflip = {}, 0, False, False
        for _ in range(32):
            entry = self.icons.get(name) or self.aliases.get(name)
            if entry is None:
                return None
            for k in ("left", "top", "width", "height"):
                props.setdefault(k, entry.get(k))
            rotate += entry.get("rotate", 0)
            hflip ^= bool(entry.get("hFlip", False))
            vflip ^= bool(entry.get("vFlip", False))
            if "body" in entry:
                box = {k: props[k] if props[k] is not None else self.defaults[k] for k in props}
                return entry["body"], box, rotate % 4, hflip, vflip
            name = entry.get("parent")
        return None

    def shape(self, name):
        found = self.resolve(name)
        if found is None:
            return None
        body, box, rotate, hflip, vflip = found
        if rotate % 2 and box["width"] != box["height"]:
            raise Unsupported("%s turns a box that is not square" % name)
        root = ElementTree.fromstring('<svg xmlns="http://www.w3.org/2000/svg">%s</svg>' % body)
        cx, cy = box["left"] + box["width"] / 2, box["top"] + box["height"] / 2
        t = Transform.translate(cx, cy)
        t = t.mul(Transform.rotate(rotate * math.pi / 2))
        t = t.mul(Transform.scale(-1 if hflip else 1, -1 if vflip else 1))
        t = t.mul(Transform.translate(-cx, -cy))
        return svg_shape(root, (box["left"], box["top"], box["width"], box["height"]), t, name)


class IconifyModuleSource(IconifySource):
    """One icon as an iconify icon module: a script that holds the icon's data."""

    def __init__(self, path):
        m = re.search(r"var data = (\{.*?\});", path.read_text(encoding="utf-8"), re.S)
        if not m:
            fail("%s: no icon data" % path.relative_to(ROOT))
        self.icons = {"": json.loads(m.group(1))}
        self.aliases = {}
        self.defaults = {"left": 0, "top": 0, "width": 16, "height": 16}

    def shape(self, _name):
        return super().shape("")


class SvgFileSource:
    def __init__(self, path):
        self.root = ElementTree.parse(str(path)).getroot()
        self.path = path

    def shape(self, _name):
        vb = self.root.get("viewBox")
        if vb:
            box = tuple(float(v) for v in re.split(r"[\s,]+", vb.strip()))
        else:
            box = (0.0, 0.0, parse_length(self.root.get("width", "24")), parse_length(self.root.get("height", "24")))
        return svg_shape(self.root, box, Transform(), self.path.name)


def parse_length(text):
    m = re.match(r"\s*([-+0-9.eE]+)", text or "")
    return float(m.group(1)) if m else 0.0


# ---------------------------------------------------------------------------
# SVG drawing: fills only, every fill rule turned into the font's non-zero rule

class Transform:
    def __init__(self, a=1.0, b=0.0, c=0.0, d=1.0, e=0.0, f=0.0):
        self.m = (a, b, c, d, e, f)

    @staticmethod
    def translate(x, y=0.0):
        return Transform(1, 0, 0, 1, x, y)

    @staticmethod
    def scale(x, y=None):
        return Transform(x, 0, 0, x if y is None else y, 0, 0)

    @staticmethod
    def rotate(rad):
        c, s = math.cos(rad), math.sin(rad)
        return Transform(c, s, -s, c, 0, 0)

    def mul(self, o):
        a, b, c, d, e, f = self.m
        a2, b2, c2, d2, e2, f2 = o.m
        return Transform(a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2,
                         a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def parse_transform(text):
    t = Transform()
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(x) for x in re.split(r"[\s,]+", args.strip()) if x]
        if name == "matrix" and len(v) == 6:
            step = Transform(*v)
        elif name == "translate" and v:
            step = Transform.translate(v[0], v[1] if len(v) > 1 else 0.0)
        elif name == "scale" and v:
            step = Transform.scale(v[0], v[1] if len(v) > 1 else None)
        elif name == "rotate" and v:
            step = Transform.rotate(math.radians(v[0]))
            if len(v) == 3:
                step = Transform.translate(v[1], v[2]).mul(step).mul(Transform.translate(-v[1], -v[2]))
        elif name == "skewX" and v:
            step = Transform(1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        elif name == "skewY" and v:
            step = Transform(1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        else:
            fail("unknown SVG transform %r" % text)
        t = t.mul(step)
    return t


def style_of(el, inherited):
    style = dict(inherited)
    for k in ("fill", "fill-rule", "stroke", "stroke-width", "opacity", "fill-opacity", "display",
              "visibility", "clip-path", "mask"):
        if el.get(k) is not None:
            style[k] = el.get(k).strip()
    for decl in (el.get("style") or "").split(";"):
        if ":" in decl:
            k, v = decl.split(":", 1)
            style[k.strip()] = v.strip()
    return style


NONE = ("none", "transparent")
WHITE = ("white", "#fff", "#ffffff")
SKIPPED_TAGS = {"title", "desc", "metadata", "defs", "clipPath", "mask", "linearGradient",
                "radialGradient", "symbol", "style", "animate", "animateTransform", "set"}


def svg_shape(root, box, base, what):
    """Draws the filled parts of an SVG tree. Strokes cannot become glyph outlines, so an
    icon that draws any is refused rather than shown incomplete."""
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.svgLib.path import parse_path
    from fontTools.svgLib.path.shapes import PathBuilder

    contours = []

    def walk(el, transform, inherited):
        tag = el.tag.replace(SVG_NS, "")
        if tag in SKIPPED_TAGS:
            return
        style = style_of(el, inherited)
        if style.get("display") == "none" or style.get("visibility") == "hidden":
            return
        if el.get("clip-path") or el.get("mask") or tag == "use":
            raise Unsupported("%s uses clipping, masks or <use>" % what)
        t = transform.mul(parse_transform(el.get("transform"))) if el.get("transform") else transform
        if tag in ("svg", "g", "a"):
            for child in el:
                walk(child, t, style)
            return
        if tag == "line" and style.get("stroke", "none") in NONE:
            return  # encloses nothing to fill
        fill = style.get("fill", "black")
        stroke = style.get("stroke", "none")
        if float(style.get("opacity", 1)) == 0:
            return
        if fill.lower() in WHITE and stroke.lower() in WHITE + NONE:
            # A halo in the background colour: nothing of the icon's own shape, unless
            # it is cut out of what was drawn before.
            if contours:
                raise Unsupported("%s cuts white shapes out of its drawing" % what)
            return
        filled = fill not in NONE and float(style.get("fill-opacity", 1)) > 0
        if stroke not in NONE and stroke.lower() not in WHITE:
            # A hairline around a fill of its own colour changes nothing visible.
            width = parse_length(style.get("stroke-width", "1"))
            if width > 0 and not (filled and width <= box[3] / 100):
                raise Unsupported("%s draws strokes" % what)
        if not filled:
            return
        el_plain = ElementTree.Element(tag, {k: v for k, v in el.attrib.items() if k != "transform"})
        pb = PathBuilder()
        if not pb.add_path_from_element(el_plain):
            fail("%s: cannot draw <%s>" % (what, tag))
        rec = RecordingPen()
        pen = TransformPen(rec, t.m)
        for d in pb.paths:
            parse_path(d, pen)
        parts = split_contours(rec.value)
        contours.extend(orient(parts, style.get("fill-rule", "nonzero") == "evenodd"))

    for child in ([root] if root.tag.replace(SVG_NS, "") != "svg" else list(root)):
        walk(child, base, {})
    left, top, width, height = box
    contours, clipped = clip_to_box(contours, (left, top, left + width, top + height))
    # Move the box's left edge to x = 0; y stays SVG's (downwards) until placed.
    moved = [[(op, [(x - left, y) for x, y in args]) for op, args in c] for c in contours]
    shape = Shape(moved, (top, top + height), width, True)
    shape.clipped = clipped
    return shape


# ---------------------------------------------------------------------------
# contour geometry

def split_contours(value):
    """Recorded pen calls -> closed contours, each a list of (op, points)."""
    out, cur = [], None
    for op, args in value:
        if op == "moveTo":
            cur = [("moveTo", list(args))]
        elif op == "qCurveTo" and args and args[-1] is None:
            out.append([("qCurveTo", list(args))])  # off-curve points only (TrueType)
            cur = None
        elif op in ("lineTo", "curveTo", "qCurveTo"):
            cur.append((op, list(args)))
        elif op in ("closePath", "endPath"):
            if cur and len(cur) > 1:
                out.append(cur)
            cur = None
        else:
            fail("unexpected pen call %s" % op)
    if cur and len(cur) > 1:
        out.append(cur)
    return out


def replay(contour, pen):
    for op, pts in contour:
        getattr(pen, op)(*pts)
    pen.closePath()


def flatten(contour, steps=8):
    """A polygon through the contour, for area and containment tests."""
    from fontTools.pens.basePen import BasePen

    class Flat(BasePen):
        def __init__(self):
            super().__init__(None)
            self.pts = []

        def _moveTo(self, p):
            self.pts.append(p)

        def _lineTo(self, p):
            self.pts.append(p)

        def _curveToOne(self, c1, c2, p3):
            p0 = self._getCurrentPoint()
            for s in range(1, steps + 1):
                t = s / steps
                mt = 1 - t
                self.pts.append(tuple(mt ** 3 * a + 3 * mt * mt * t * b + 3 * mt * t * t * c + t ** 3 * d
                                      for a, b, c, d in zip(p0, c1, c2, p3)))

        def _qCurveToOne(self, c, p):
            p0 = self._getCurrentPoint()
            for s in range(1, steps + 1):
                t = s / steps
                mt = 1 - t
                self.pts.append(tuple(mt * mt * a + 2 * mt * t * b + t * t * d for a, b, d in zip(p0, c, p)))

    pen = Flat()
    replay(contour, pen)
    return pen.pts


def signed_area(poly):
    a = 0.0
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        a += x0 * y1 - x1 * y0
    return a / 2


def inside(pt, poly):
    x, y = pt
    hit = False
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        if (y0 > y) != (y1 > y):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
    return hit


def reverse(contour):
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.pens.reverseContourPen import ReverseContourPen
    rec = RecordingPen()
    replay(contour, ReverseContourPen(rec))
    return split_contours(rec.value)[0]


def orient(contours, evenodd):
    """Gives the contours directions under which the non-zero rule fills what the
    element's own rule fills. Directions here are in SVG's downward y; the flip onto the
    font's upward y reverses them all alike, which the non-zero rule does not mind.

    Even-odd: a contour inside an odd number of others is a hole and runs against the
    outer ones. Non-zero: the element keeps its relative directions; all are turned so
    that its largest contour runs the common way, so that elements overlap as a union."""
    if not contours:
        return contours
    polys = [flatten(c) for c in contours]
    areas = [signed_area(p) for p in polys]
    if not evenodd:
        big = max(range(len(contours)), key=lambda i: abs(areas[i]))
        if areas[big] < 0:
            return [reverse(c) for c in contours]
        return contours
    out = []
    for i, c in enumerate(contours):
        samples = polys[i][:: max(1, len(polys[i]) // 5)][:5]
        depth = 0
        for j, p in enumerate(polys):
            if j == i or abs(areas[j]) <= abs(areas[i]):
                continue
            if sum(inside(s, p) for s in samples) * 2 > len(samples):
                depth += 1
        want_positive = depth % 2 == 0
        out.append(c if (areas[i] > 0) == want_positive else reverse(c))
    return out


def bounds(poly):
    xs = [x for x, _ in poly]
    ys = [y for _, y in poly]
    return min(xs), min(ys), max(xs), max(ys)


def boxes_meet(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def box_within(a, b):
    return b[0] <= a[0] and b[1] <= a[1] and a[2] <= b[2] and a[3] <= b[3]


def outlines_meet(p, q, q_box):
    """Whether two closed polygons cross or touch anywhere."""
    def side(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    q_edges = list(zip(q, q[1:] + q[:1]))
    for a, b in zip(p, p[1:] + p[:1]):
        if (max(a[0], b[0]) < q_box[0] or min(a[0], b[0]) > q_box[2] or
                max(a[1], b[1]) < q_box[1] or min(a[1], b[1]) > q_box[3]):
            continue
        for c, d in q_edges:
            d1, d2 = side(a, b, c), side(a, b, d)
            if (d1 > 0 and d2 > 0) or (d1 < 0 and d2 < 0):
                continue
            d3, d4 = side(c, d, a), side(c, d, b)
            if (d3 > 0 and d4 > 0) or (d3 < 0 and d4 < 0):
                continue
            if d1 == d2 == d3 == d4 == 0 and (
                    max(a[0], b[0]) < min(c[0], d[0]) or max(c[0], d[0]) < min(a[0], b[0]) or
                    max(a[1], b[1]) < min(c[1], d[1]) or max(c[1], d[1]) < min(a[1], b[1])):
                continue  # on one line, apart
            return True
    return False


def filled_holes(contours, upm):
    """Indexes of the contours to turn round so that the holes a glyph draws show.

    Under the non-zero rule a contour that lies wholly inside filled area, crosses no
    other contour and runs the way the contours around it run changes nothing: the
    area inside it is filled either way. Such a contour is only ever drawn as a hole (an
    outline made for the even-odd rule, or a direction lost in a conversion), and turned
    round it is one. Slivers smaller than 1/128 em square are left alone: they are
    leftovers of overlapping shapes, not holes anyone could see."""
    if len(contours) < 2:
        return set()
    polys = [flatten(c) for c in contours]
    areas = [signed_area(p) for p in polys]
    boxes = [bounds(p) for p in polys]
    dirs = [1 if a > 0 else -1 for a in areas]
    least = (upm / 128.0) ** 2
    holes = set()
    for i in sorted(range(len(contours)), key=lambda k: (-abs(areas[k]), k)):
        if abs(areas[i]) < least:
            continue
        around = [j for j in range(len(contours)) if j != i and abs(areas[j]) > abs(areas[i])
                  and box_within(boxes[i], boxes[j]) and inside(polys[i][0], polys[j])]
        if sum(dirs[j] for j in around) != dirs[i]:
            continue
        if any(outlines_meet(polys[i], polys[j], boxes[j]) for j in range(len(contours))
               if j != i and boxes_meet(boxes[i], boxes[j])):
            continue
        dirs[i] = -dirs[i]
        holes.add(i)
    return holes


def clip_to_box(contours, box):
    """Cuts off what lies outside the box (left, top, right, bottom), as an SVG viewer
    does at the edge of its view box. A contour that stays inside it, or leaves it by no
    more than half a percent of its size (an edge drawn on the box's edge), stays as it
    is; one that leaves it further is cut as a polygon, which keeps the winding of every
    point inside."""
    left, top, right, bottom = box
    slack = max(right - left, bottom - top) / 200.0
    out, clipped = [], False
    for c in contours:
        poly = flatten(c, steps=16)
        b = bounds(poly)
        if (b[0] >= left - slack and b[1] >= top - slack and
                b[2] <= right + slack and b[3] <= bottom + slack):
            out.append(c)
            continue
        clipped = True
        for axis, limit, keep_below in ((0, left, False), (0, right, True), (1, top, False), (1, bottom, True)):
            def keep(p):
                return p[axis] <= limit if keep_below else p[axis] >= limit

            def cut(p, q):
                t = (limit - p[axis]) / (q[axis] - p[axis])
                pt = [p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])]
                pt[axis] = limit
                return tuple(pt)
            src, poly = poly, []
            for k, cur in enumerate(src):
                prev = src[k - 1]
                if keep(cur):
                    if not keep(prev):
                        poly.append(cut(prev, cur))
                    poly.append(cur)
                elif keep(prev):
                    poly.append(cut(prev, cur))
            if not poly:
                break
        poly = [p for k, p in enumerate(poly) if p != poly[k - 1]]
        if len(poly) >= 3 and abs(signed_area(poly)) > 1e-9:
            out.append([("moveTo", [poly[0]])] + [("lineTo", [p]) for p in poly[1:]])
    return out, clipped


# ---------------------------------------------------------------------------
# building one font

def digest_file(path, cache):
    if path not in cache:
        cache[path] = hashlib.sha256(path.read_bytes()).hexdigest()
    return cache[path]


class Loader:
    def __init__(self):
        self.sources = {}

    def get(self, rel):
        if rel not in self.sources:
            path = ROOT / rel
            if not path.is_file():
                fail("missing %s: run scripts/setup.sh (npm ci)" % rel)
            if rel.endswith((".ttf", ".otf")):
                self.sources[rel] = FontSource(path)
            elif rel.endswith(".json"):
                self.sources[rel] = IconifySource(path)
            elif rel.endswith(".js"):
                self.sources[rel] = IconifyModuleSource(path)
            elif rel.endswith(".svg"):
                self.sources[rel] = SvgFileSource(path)
            else:
                fail("no way to read glyphs from %s" % rel)
        return self.sources[rel]


def target_metrics(rows, loader):
    """Units per em and the em box (descent, ascent) of the font: those of its first
    source font, so copied glyphs keep their coordinates; an em of 1000 for SVG sets."""
    for _, _, src, _ in rows:
        if src != "-" and src.endswith((".ttf", ".otf")):
            f = loader.get(src)
            return f.upm, f.descent, f.ascent
    return SVG_EM, SVG_ASCENT - SVG_EM, SVG_ASCENT


def place(shape, descent, ascent):
    """Maps a shape's box onto the font's em box: (transform, advance)."""
    bottom, top = shape.box
    k = (ascent - descent) / (top - bottom)
    if shape.y_down:
        return Transform(k, 0, 0, -k, 0, ascent + bottom * k), shape.advance * k
    return Transform(k, 0, 0, k, 0, descent - bottom * k), shape.advance * k


def draw_glyph(shape, transform):
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    pen = TTGlyphPen(None)
    quadratic = TransformPen(pen, transform.m)
    cubic = TransformPen(Cu2QuPen(pen, CURVE_TOLERANCE, reverse_direction=False), transform.m)
    for c in shape.contours:
        replay(c, cubic if any(op == "curveTo" for op, _ in c) else quadratic)
    return pen.glyph()


def name_table(set_key, family, row):
    empty = row["source"] == "-"
    return {
        "familyName": "Orbelin " + family,
        "styleName": "Regular",
        "uniqueFontIdentifier": "Orbelin %s %s" % (set_key, row["source"]),
        "fullName": "Orbelin " + family,
        "psName": "Orbelin-" + re.sub(r"[^A-Za-z0-9]", "", family),
        "version": "Version 1.000",
        "copyright": "Holds no glyphs" if empty else
        "Glyphs from %s; see the licence text shipped with the font" % row["source"],
        "licenseDescription": "-" if empty else row["license"],
    }


def build_font(set_key, row, rows, loader):
    """Returns the font's bytes, lines on rows left without a glyph, and the number of
    code points mapped."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.ttLib.tables._g_l_y_f import Glyph

    upm, descent, ascent = target_metrics(rows, loader)
    order = [".notdef"]
    glyphs = {".notdef": Glyph()}
    advances = {".notdef": upm}
    cmap = {}
    by_source = {}
    report = []
    for member, cp, src, name in rows:
        if src == "-":
            continue
        if cp in cmap:
            if by_source.get((src, name)) != cmap[cp]:
                report.append("%s.%s: code point 0x%X already holds another glyph" % (set_key, member, cp))
            continue
        if (src, name) in by_source:
            cmap[cp] = by_source[(src, name)]
            continue
        try:
            shape = loader.get(src).shape(name)
        except Unsupported as e:
            report.append("%s.%s: %s" % (set_key, member, e))
            continue
        if shape is None:
            report.append("%s.%s: %s has no glyph %s" % (set_key, member, src, name))
            continue
        if shape.holes_mended:
            report.append("%s.%s: turned %d contour(s) round so that the holes of %s show"
                          % (set_key, member, shape.holes_mended, name))
        if shape.clipped:
            report.append("%s.%s: cut %s to its drawing's box" % (set_key, member, name))
        transform, advance = place(shape, descent, ascent)
        glyph = draw_glyph(shape, transform)
        if glyph.numberOfContours == 0:
            report.append("%s.%s: %s %s draws nothing" % (set_key, member, src, name))
            continue
        gname = "icon%04d" % len(order)
        order.append(gname)
        glyphs[gname] = glyph
        advances[gname] = max(0, round(advance))
        by_source[(src, name)] = gname
        cmap[cp] = gname

    fb = FontBuilder(upm, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for g in order:
        glyf[g].recalcBounds(glyf)
        metrics[g] = (advances[g], getattr(glyf[g], "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=descent)
    fb.setupNameTable(name_table(set_key, row["fontFamily"], row))
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, sTypoLineGap=0,
                usWinAscent=max(ascent, 0), usWinDescent=max(-descent, 0), fsType=0,
                achVendID="ORBL")
    fb.setupPost(keepGlyphNames=False)
    fb.setupHead(unitsPerEm=upm, created=FONT_TIMESTAMP, modified=FONT_TIMESTAMP)
    fb.font.recalcTimestamp = False
    out = BytesIO()
    fb.save(out)
    return out.getvalue(), report, len(cmap)


def glyph_holes(font, name):
    """(contour indexes to turn round, the glyph) for one glyph of a TrueType font."""
    from fontTools.pens.recordingPen import RecordingPen
    glyf = font["glyf"]
    glyph = glyf[name]
    if glyph.isComposite() or glyph.numberOfContours < 2:
        return set(), glyph
    pen = RecordingPen()
    glyph.draw(pen, glyf)
    contours = split_contours(pen.value)
    if len(contours) != glyph.numberOfContours:
        return set(), glyph  # a contour of one point: no way to tell which is which
    return filled_holes(contours, font["head"].unitsPerEm), glyph


def mend_copy(src):
    """A published font's bytes with the contours that filled_holes names turned round,
    and the names of the glyphs changed. Everything else stays as published."""
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables import ttProgram
    font = TTFont(str(ROOT / src), recalcTimestamp=False)
    mended = []
    for name in font.getGlyphOrder():
        holes, glyph = glyph_holes(font, name)
        if not holes:
            continue
        coords, flags = list(glyph.coordinates), list(glyph.flags)
        start = 0
        for k, end in enumerate(glyph.endPtsOfContours):
            if k in holes:
                # the same points the other way round, from the same first point
                order = [start] + list(range(end, start, -1))
                coords[start:end + 1] = [coords[i] for i in order]
                flags[start:end + 1] = [flags[i] for i in order]
            start = end + 1
        glyph.coordinates = type(glyph.coordinates)(coords)
        glyph.flags = bytearray(flags)
        if hasattr(glyph, "program"):
            # hints address points by number; the outline is plain enough without them
            glyph.program = ttProgram.Program()
            glyph.program.fromBytecode(b"")
        mended.append(name)
    out = BytesIO()
    font.save(out)
    return out.getvalue(), mended


def published_holes(path):
    """Glyphs of a font carried as published whose holes fill."""
    from fontTools.ttLib import TTFont
    font = TTFont(str(ROOT / path), lazy=True)
    return [n for n in font.getGlyphOrder() if glyph_holes(font, n)[0]]


# ---------------------------------------------------------------------------

def main(argv):
    quiet_font_tools()
    import argparse
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--force", action="store_true", help="rebuild every font")
    ap.add_argument("--glyph-sources", type=Path, default=GLYPH_SOURCES,
                    help="the catalogue's glyph sources (default: tools/catalogue/glyph-sources.tsv)")
    args = ap.parse_args(argv)
    force = args.force
    pairs = read_sets()
    rows_by_set = read_rows(args.glyph_sources)
    manifest = read_tsv(MANIFEST, ["fontPackage", "fontFamily", "path", "source", "license"])
    stamps = json.loads(STAMPS.read_text()) if STAMPS.exists() else {}
    script_digest = hashlib.sha256(Path(__file__).read_bytes()).hexdigest()
    file_digests = {}
    loader = Loader()
    built, fresh, problems = [], 0, []
    for row in manifest:
        if not row["path"].startswith(BUILT_DIR):
            # Fonts carried as published must draw every hole they have.
            path = ROOT / row["path"]
            if not path.is_file():
                fail("missing %s: run scripts/setup.sh (npm ci)" % row["path"])
            key = "checked " + row["path"]
            digest = hashlib.sha256((script_digest + digest_file(path, file_digests)).encode()).hexdigest()
            if force or stamps.get(key) != digest:
                holes = published_holes(row["path"])
                if holes:
                    fail("%s fills the holes of %s: list it in MENDED_COPIES and carry the copy"
                         % (row["path"], ", ".join(holes[:8])))
                stamps[key] = digest
            continue
        if row["path"] in MENDED_COPIES:
            src = MENDED_COPIES[row["path"]]
            path = ROOT / src
            if not path.is_file():
                fail("missing %s: run scripts/setup.sh (npm ci)" % src)
            digest = hashlib.sha256((script_digest + src + digest_file(path, file_digests)).encode()).hexdigest()
            out = ROOT / row["path"]
            if not force and stamps.get(row["path"]) == digest and out.is_file():
                fresh += 1
                continue
            data, mended = mend_copy(src)
            problems.extend("%s: turned contours round so that the holes of %s show" % (src, n)
                            for n in mended)
            out.parent.mkdir(parents=True, exist_ok=True)
            if not out.is_file() or out.read_bytes() != data:
                out.write_bytes(data)
            stamps[row["path"]] = digest
            built.append("%s (%s, %d glyphs mended)" % (row["path"], src, len(mended)))
            continue
        set_key = pairs.get((row["fontPackage"], row["fontFamily"]))
        if set_key is None:
            fail("manifest row %s/%s names no catalogue set" % (row["fontPackage"], row["fontFamily"]))
        rows = rows_by_set.get(set_key, [])
        h = hashlib.sha256()
        h.update(script_digest.encode())
        h.update(json.dumps([row, rows]).encode())
        for src in sorted({r[2] for r in rows if r[2] != "-"}):
            path = ROOT / src
            if not path.is_file():
                fail("missing %s: run scripts/setup.sh (npm ci)" % src)
            h.update(src.encode() + digest_file(path, file_digests).encode())
        digest = h.hexdigest()
        out = ROOT / row["path"]
        if not force and stamps.get(row["path"]) == digest and out.is_file():
            fresh += 1
            continue
        data, report, count = build_font(set_key, row, rows, loader)
        problems.extend(report)
        out.parent.mkdir(parents=True, exist_ok=True)
        if not out.is_file() or out.read_bytes() != data:
            out.write_bytes(data)
        stamps[row["path"]] = digest
        built.append("%s (%d glyphs)" % (row["path"], count))
    STAMPS.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(stamps, indent=1, sort_keys=True) + "\n"
    if not STAMPS.exists() or STAMPS.read_text() != text:
        STAMPS.write_text(text)
    for p in problems:
        print("build_fonts: " + p)
    for b in built:
        print("build_fonts: built " + b)
    if not built:
        print("build_fonts: %d fonts up to date" % fresh)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BuildError as e:
        print("build_fonts: error: %s" % e, file=sys.stderr)
        sys.exit(1)
