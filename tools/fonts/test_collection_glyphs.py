#!/usr/bin/python3
"""Every row of the fourteen sets drawn from the collection (tools/fonts/collection.py)
must draw, in the font the build made, the collection font's glyph of the row's name:
the same shape, scaled to its box and rasterised, at the same place in the em, with
the same advance, in a font with the collection font's line box.

The built fonts are those under assets/fonts/built/ (scripts/setup.sh makes them)."""

import math
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_fonts as B  # noqa: E402
import collection as C  # noqa: E402
import coverage  # noqa: E402

from fontTools.pens.basePen import BasePen  # noqa: E402
from fontTools.pens.recordingPen import RecordingPen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

SIDE = 40           # the raster's side, in pixels
SHAPE_SLACK = 5     # pixels that may differ (edges that pass a pixel's centre by a hair)
PLACE_SLACK = 0.01  # em: how far a box edge or the advance may move


class EdgePen(BasePen):
    """A glyph's outline as straight edges, each curve cut into a few."""

    STEPS = 4

    def __init__(self):
        super().__init__(None)
        self.edges = []
        self.start = None

    def _moveTo(self, p):
        self.start = p

    def _lineTo(self, p):
        self.edges.append((self._getCurrentPoint(), p))

    def _qCurveToOne(self, c, p):
        p0 = prev = self._getCurrentPoint()
        for s in range(1, self.STEPS + 1):
            t = s / self.STEPS
            q = tuple((1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * d for a, b, d in zip(p0, c, p))
            self.edges.append((prev, q))
            prev = q

    def _curveToOne(self, c1, c2, p):
        p0 = prev = self._getCurrentPoint()
        for s in range(1, self.STEPS + 1):
            t = s / self.STEPS
            q = tuple((1 - t) ** 3 * a + 3 * (1 - t) ** 2 * t * b + 3 * (1 - t) * t * t * c + t ** 3 * d
                      for a, b, c, d in zip(p0, c1, c2, p))
            self.edges.append((prev, q))
            prev = q

    def _closePath(self):
        if self.start is not None and self._getCurrentPoint() != self.start:
            self.edges.append((self._getCurrentPoint(), self.start))
        self.start = None

    _endPath = _closePath


def box_of(edges):
    xs = [x for e in edges for x, _ in e]
    ys = [y for e in edges for _, y in e]
    return min(xs), min(ys), max(xs), max(ys)


def raster(edges):
    """The shape filled by the non-zero rule, scaled by its box's longer side onto a
    SIDE x SIDE square and centred there: one bit mask a row, top row first."""
    x0, y0, x1, y1 = box_of(edges)
    k = SIDE / max(x1 - x0, y1 - y0, 1e-9)
    ox, oy = (SIDE - (x1 - x0) * k) / 2, (SIDE - (y1 - y0) * k) / 2
    crossings = [[] for _ in range(SIDE)]
    for (ax, ay), (bx, by) in edges:
        ax, bx = ox + (ax - x0) * k, ox + (bx - x0) * k
        ay, by = oy + (y1 - ay) * k, oy + (y1 - by) * k
        if ay == by:
            continue
        lo, hi = min(ay, by), max(ay, by)
        for r in range(max(0, math.ceil(lo - 0.5)), min(SIDE, math.ceil(hi - 0.5))):
            y = r + 0.5
            crossings[r].append((ax + (y - ay) * (bx - ax) / (by - ay), 1 if by > ay else -1))
    rows = []
    for row in crossings:
        row.sort()
        bits, winding, last = 0, 0, 0.0
        for x, d in row:
            if winding:
                a, b = max(0, math.ceil(last - 0.5)), min(SIDE, math.ceil(x - 0.5))
                if b > a:
                    bits |= ((1 << (b - a)) - 1) << a
            winding += d
            last = x
        rows.append(bits)
    return rows


def differing(a, b):
    return sum(bin(x ^ y).count("1") for x, y in zip(a, b))


class Outline:
    """A glyph's edges, its box and advance in em, from a font."""

    def __init__(self, font, name, mend_holes=False):
        glyphs = font.getGlyphSet()
        rec = RecordingPen()
        glyphs[name].draw(rec)
        contours = B.split_contours(rec.value)
        if mend_holes:
            # As the build draws it: contours whose holes filled turned round.
            holes = B.filled_holes(contours, font["head"].unitsPerEm)
            contours = [B.reverse(c) if i in holes else c for i, c in enumerate(contours)]
        pen = EdgePen()
        for c in contours:
            B.replay(c, pen)
        self.edges = pen.edges
        upm = font["head"].unitsPerEm
        self.box = tuple(v / upm for v in box_of(self.edges)) if self.edges else None
        self.advance = glyphs[name].width / upm


def line_box(font):
    upm = font["head"].unitsPerEm
    return font["hhea"].ascent / upm, font["hhea"].descent / upm


def built_font(set_key):
    for row in B.read_tsv(B.MANIFEST, ["fontPackage", "fontFamily", "path"]):
        if row["fontPackage"] == "kestrixicon" and row["fontFamily"] == set_key:
            path = B.ROOT / row["path"]
            if not path.is_file():
                raise unittest.SkipTest("%s is not built: run scripts/setup.sh" % row["path"])
            return TTFont(str(path))
    raise AssertionError("the manifest names no font for %s" % set_key)


def catalogue():
    """Set key -> [(member, code point)] of the fourteen sets, in catalogue order."""
    rows = {}
    for set_key, member, cp, _, _ in coverage.catalogue_rows():
        if set_key in C.SETS:
            rows.setdefault(set_key, []).append((member, cp))
    return rows


def faults(set_key, rows, built):
    """Lines on the rows whose built glyph is not the collection's glyph of their name."""
    source = TTFont(str(B.ROOT / C.font_path(set_key)))
    source_cmap, built_cmap = source.getBestCmap(), built.getBestCmap()
    config = C.Config(set_key)
    out = []
    if max(abs(a - b) for a, b in zip(line_box(source), line_box(built))) > PLACE_SLACK:
        out.append("%s: line box %s, the collection's %s" % (set_key, line_box(built), line_box(source)))
    for member, cp in rows:
        key = "%s.%s" % (set_key, member)
        found = config.glyph_of(member)
        if found is None:
            out.append("%s: the collection names no glyph so" % key)
            continue
        want = Outline(source, source_cmap[found[1]], mend_holes=True)
        if cp not in built_cmap:
            out.append("%s: draws nothing" % key)
            continue
        got = Outline(built, built_cmap[cp])
        if not got.edges:
            out.append("%s: draws nothing" % key)
            continue
        d = differing(raster(want.edges), raster(got.edges))
        if d > SHAPE_SLACK:
            out.append("%s: another shape than %s (%d of %d pixels differ)" % (key, found[0], d, SIDE * SIDE))
        elif max(abs(a - b) for a, b in zip(want.box + (want.advance,), got.box + (got.advance,))) > PLACE_SLACK:
            out.append("%s: %s moved: box %s advance %.3f, the collection's %s advance %.3f"
                       % (key, found[0], tuple(round(v, 3) for v in got.box), got.advance,
                          tuple(round(v, 3) for v in want.box), want.advance))
    return out


class CollectionGlyphs(unittest.TestCase):
    def test_every_row_draws_the_collection_glyph_of_its_name(self):
        rows = catalogue()
        self.assertEqual(sorted(rows), sorted(C.SETS))
        found = []
        for set_key in C.SETS:
            found += faults(set_key, rows[set_key], built_font(set_key))
        self.assertEqual(found, [], "\n" + "\n".join(found[:40]))

    def test_two_glyphs_swapped_are_told(self):
        # The check itself: the built Iconic font with the glyphs of two rows swapped
        # (lock_empty and lock_open_empty differ in a few pixels only) and a third
        # row's glyph moved up.
        rows = dict(catalogue()["Iconic"])
        font = built_font("Iconic")
        cmap = font.getBestCmap()  # the map the check reads
        a, b = rows["lock_empty"], rows["lock_open_empty"]
        cmap[a], cmap[b] = cmap[b], cmap[a]
        glyph = font["glyf"][cmap[rows["heart"]]]
        glyph.coordinates.translate((0, 200))
        glyph.recalcBounds(font["glyf"])
        told = faults("Iconic", [(m, rows[m]) for m in ("lock_empty", "lock_open_empty", "heart", "search")], font)
        self.assertEqual([line.split(":")[0] for line in told],
                         ["Iconic.lock_empty", "Iconic.lock_open_empty", "Iconic.heart"], told)

    def test_names(self):
        cases = [
            # (set, member, the collection's glyph name, its code point there)
            ("Iconic", "search", "search", 0x1F50E),
            ("FontAwesome", "asl_interpreting", "asl-interpreting", 0xF2A4),  # the "deaf" glyph
            ("FontAwesome", "american_sign_language_interpreting", "american-sign-language-interpreting",
             0xF2A3),
            ("FontAwesome", "codeopen", "codepen", 0xF1CB),
            ("FontAwesome", "fivehundredpx", "500px", 0xF26E),
            ("Zocial", "fivehundredpx", "fivehundredpx", None),
            ("FontAwesome", "export_icon", "export", None),
            ("Maki", "library_icon", "library", None),
            ("Brandico", "facebook_1", "facebook", None),
            ("WebSymbols", "progress_1", "progress-1", None),
            ("Typicons", "popup", "popup", 0xE0F6),
            ("Typicons", "popup_1", "popup", 0xE02F),   # the second glyph of that name
            ("MfgLabs", "star_half_empty", "star-half_empty", 0xF024),
        ]
        for set_key, member, name, code in cases:
            with self.subTest(key="%s.%s" % (set_key, member)):
                found = C.Config(set_key).glyph_of(member)
                self.assertIsNotNone(found)
                self.assertEqual(found[0], name)
                if code is not None:
                    self.assertEqual(found[1], code)
        self.assertIsNone(C.Config("Maki").glyph_of("library_icon_2"))


if __name__ == "__main__":
    B.quiet_font_tools()
    unittest.main()
