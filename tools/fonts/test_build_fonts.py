#!/usr/bin/python3
"""Tests of the SVG-to-glyph conversion in build_fonts.py: what an SVG fills must be
what the glyph fills under the font's non-zero rule, in the right place of the em."""

import sys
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


if __name__ == "__main__":
    B.quiet_font_tools()
    unittest.main()
