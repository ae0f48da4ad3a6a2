#!/usr/bin/python3
"""Tests of the glyph conversions in build_fonts.py: what an SVG fills must be what the
glyph fills under the font's non-zero rule, in the right place of the em and inside the
drawing's box; a hole a font's glyph draws must show."""

import sys
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

sys.path.insert(0, str(Path(__file__).resolve().parent))
import build_fonts as B  # noqa: E402

from fontTools.pens.pointInsidePen import PointInsidePen  # noqa: E402


def glyph_of(body, size=100):
    """The glyph drawn from an SVG body in a size x size box, and the em mapping."""
    root = ElementTree.fromstring('<svg xmlns="http://www.w3.org/2000/svg">%s</svg>' % body)
    shape = B.svg_shape(root, (0, 0, size, size), B.Transform(), "test")
    transform, _ = B.place(shape, B.SVG_ASCENT - B.SVG_EM, B.SVG_ASCENT)
    return B.draw_glyph(shape, transform)


def filled(glyph, x, y, size=100):
    """Whether the glyph fills the point (x, y) given in the SVG's own coordinates."""
    from fontTools.ttLib.tables._g_l_y_f import table__g_l_y_f
    glyf = table__g_l_y_f()
    glyf.glyphs = {"g": glyph}
    k = B.SVG_EM / size
    pen = PointInsidePen(None, (x * k, B.SVG_ASCENT - y * k), evenOdd=False)
    glyph.draw(pen, glyf)
    return pen.getResult()


SQUARE = "M10 10H90V90H10Z"
INNER_CW = "M30 30H70V70H30Z"
INNER_CCW = "M30 30V70H70V30Z"


class SvgToGlyph(unittest.TestCase):
    def test_fill_rules(self):
        cases = [
            # (what, body, filled at the centre, filled in the ring)
            ("even-odd ring", '<path fill-rule="evenodd" d="%s %s"/>' % (SQUARE, INNER_CW), False, True),
            ("non-zero, inner the same way", '<path d="%s %s"/>' % (SQUARE, INNER_CW), True, True),
            ("non-zero, inner reversed", '<path d="%s %s"/>' % (SQUARE, INNER_CCW), False, True),
            ("two elements overlap as a union",
             '<path d="%s"/><path d="%s"/>' % (SQUARE, INNER_CCW), True, True),
            ("even-odd island in a hole",
             '<path fill-rule="evenodd" d="%s %s M40 40H60V60H40Z"/>' % (SQUARE, INNER_CW), True, True),
        ]
        for what, body, centre, ring in cases:
            with self.subTest(what):
                g = glyph_of(body)
                self.assertEqual(filled(g, 50, 50), centre)
                self.assertEqual(filled(g, 20, 50), ring)
                self.assertFalse(filled(g, 5, 5))

    def test_placement_keeps_up_and_down(self):
        # A block in the top-left quarter of the box stays there in the em.
        g = glyph_of('<rect x="0" y="0" width="50" height="50"/>')
        self.assertTrue(filled(g, 25, 25))
        self.assertFalse(filled(g, 25, 75))
        self.assertFalse(filled(g, 75, 25))

    def test_transforms_of_groups_apply(self):
        g = glyph_of('<g transform="translate(50 50)"><rect width="40" height="40"/></g>')
        self.assertTrue(filled(g, 70, 70))
        self.assertFalse(filled(g, 20, 20))

    def test_what_paints_nothing_is_left_out(self):
        g = glyph_of('<rect width="100" height="100" fill="none"/>'
                     '<path d="%s" fill="#fff" stroke="#fff" stroke-width="4" opacity=".3"/>'
                     '<path d="%s" fill="#444"/>' % (SQUARE, INNER_CW))
        self.assertTrue(filled(g, 50, 50))
        self.assertFalse(filled(g, 20, 50))

    def test_strokes_and_cut_outs_are_refused(self):
        for what, body in [
                ("stroke", '<path d="%s" fill="none" stroke="#000" stroke-width="8"/>' % SQUARE),
                ("white cut-out", '<path d="%s"/><path d="%s" fill="white"/>' % (SQUARE, INNER_CW)),
                ("clipping", '<path d="%s" clip-path="url(#c)"/>' % SQUARE)]:
            with self.subTest(what), self.assertRaises(B.Unsupported):
                glyph_of(body)

    def test_drawings_are_cut_to_their_box(self):
        # A bar that starts above the box and a ring that leaves it on the right: what
        # lies outside is gone, the ring keeps its hole, the glyph stays below the ascent.
        g = glyph_of('<path d="M40 -20H60V30H40Z"/>'
                     '<path fill-rule="evenodd" d="M60 50H120V90H60Z M70 60H90V80H70Z"/>')
        self.assertTrue(filled(g, 50, 10))
        self.assertFalse(filled(g, 80, 70))
        self.assertTrue(filled(g, 95, 70))
        g.recalcBounds(None)
        self.assertLessEqual(g.yMax, B.SVG_ASCENT)
        self.assertLessEqual(g.xMax, B.SVG_EM)


def rect(x0, y0, x1, y1, clockwise=False):
    pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    if clockwise:
        pts = [pts[0]] + pts[:0:-1]
    return [("moveTo", [pts[0]])] + [("lineTo", [p]) for p in pts[1:]]


class FilledHoles(unittest.TestCase):
    def test_which_contours_are_turned_round(self):
        outer = rect(0, 0, 800, 800)
        cases = [
            ("hole run the outer way", [outer, rect(200, 200, 600, 600)], {1}),
            ("hole already reversed", [outer, rect(200, 200, 600, 600, True)], set()),
            ("island in a hole: only the hole turns",
             [outer, rect(100, 100, 700, 700), rect(300, 300, 500, 500)], {1}),
            ("a bar across the inner edge of a ring",
             [outer, rect(50, 50, 750, 750, True), rect(20, 500, 780, 600)], set()),
            ("shapes that overlap", [outer, rect(600, 600, 900, 900)], set()),
            ("a sliver far below a visible size", [outer, rect(400, 400, 402, 402)], set()),
            ("apart", [outer, rect(900, 0, 1000, 100)], set()),
        ]
        for what, contours, want in cases:
            with self.subTest(what):
                self.assertEqual(B.filled_holes(contours, 1000), want)

    def test_published_font_copy_turns_only_the_filled_hole(self):
        from fontTools.fontBuilder import FontBuilder
        from fontTools.pens.ttGlyphPen import TTGlyphPen
        from fontTools.ttLib import TTFont

        def glyph(contours):
            pen = TTGlyphPen(None)
            for c in contours:
                B.replay(c, pen)
            return pen.glyph()
        order = [".notdef", "blotted", "ring"]
        fb = FontBuilder(1000, isTTF=True)
        fb.setupGlyphOrder(order)
        fb.setupCharacterMap({0xE000: "blotted", 0xE001: "ring"})
        fb.setupGlyf({".notdef": glyph([]),
                      "blotted": glyph([rect(0, 0, 800, 800), rect(200, 200, 600, 600)]),
                      "ring": glyph([rect(0, 0, 800, 800), rect(200, 200, 600, 600, True)])})
        fb.setupHorizontalMetrics({g: (1000, 0) for g in order})
        fb.setupHorizontalHeader(ascent=800, descent=-200)
        fb.setupNameTable({"familyName": "Test", "styleName": "Regular"})
        fb.setupOS2()
        fb.setupPost()
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "test.ttf"
            fb.save(str(path))
            data, mended = B.mend_copy(str(path))
            self.assertEqual(mended, ["blotted"])
            self.assertEqual(B.mend_copy(str(path))[0], data)  # the same bytes every time
            out = Path(tmp) / "out.ttf"
            out.write_bytes(data)
            font = TTFont(str(out))
            for name in ("blotted", "ring"):
                pen = PointInsidePen(font.getGlyphSet(), (400, 400), evenOdd=False)
                font.getGlyphSet()[name].draw(pen)
                self.assertFalse(pen.getResult(), name)
            self.assertEqual(font.getBestCmap(), {0xE000: "blotted", 0xE001: "ring"})


if __name__ == "__main__":
    B.quiet_font_tools()
    unittest.main()
