#!/usr/bin/python3
"""The OCR check's readers of reference fonts: each glyph's pixels land where
the font puts them, under the character its encoding names."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "ocrcheck"))
import ocrcheck  # noqa: E402


def bdf(registry, ascent, code, bbx, rows):
    return "\n".join([
        "STARTFONT 2.1", 'CHARSET_REGISTRY "%s"' % registry, "FONT_ASCENT %d" % ascent,
        "STARTCHAR x", "ENCODING %d" % code, "BBX %d %d %d %d" % bbx, "BITMAP", *rows,
        "ENDCHAR", "ENDFONT"])


class BdfGlyphs(unittest.TestCase):
    def test_pixels_sit_by_the_bounding_box_below_the_ascent(self):
        # Three wide, two high, one column in and one row below the baseline:
        # the top row is ascent - (offset + height) = 3 - (-1 + 2) = 2.
        glyphs = ocrcheck.bdf_glyphs(bdf("ISO8859", 3, 0x41, (3, 2, 1, -1), ["A0", "40"]))
        self.assertEqual(sorted(glyphs["A"]), [(1, 2), (2, 3), (3, 2)])

    def test_encodings_name_the_character(self):
        cases = [("ISO10646", 0xAC00, "가"), ("KSC5601.1987", 0x3021, "가"),
                 ("ISO8859", 0xE9, "é")]
        for registry, code, char in cases:
            with self.subTest(registry=registry):
                glyphs = ocrcheck.bdf_glyphs(bdf(registry, 1, code, (1, 1, 0, 0), ["80"]))
                self.assertEqual(glyphs, {char: [(0, 0)]})

    def test_a_wide_row_keeps_its_leading_zeros(self):
        # 16 columns: "0001" is the rightmost pixel only, not the leftmost.
        glyphs = ocrcheck.bdf_glyphs(bdf("ISO10646", 1, 0xAC00, (16, 1, 0, 0), ["0001"]))
        self.assertEqual(glyphs["가"], [(15, 0)])


class PsfGlyphs(unittest.TestCase):
    def test_version_1_maps_glyphs_through_its_unicode_table(self):
        # 256 glyphs of two rows; glyph 1 is "A" and "B" and, as a sequence,
        # "C" with a combining mark; its second row holds the leftmost and
        # the rightmost pixel. Glyph 2, blank, is "D".
        cells = bytearray(512)
        cells[3] = 0x81
        table = bytearray()
        for n in range(256):
            if n == 1:
                table += b"".join(c.to_bytes(2, "little") for c in (0x41, 0x42, 0xFFFE, 0x43, 0x301))
            if n == 2:
                table += (0x44).to_bytes(2, "little")
            table += b"\xff\xff"
        glyphs = ocrcheck.psf_glyphs(bytes([0x36, 0x04, 0x02, 2]) + bytes(cells) + table)
        self.assertEqual(glyphs["A"], [(0, 1), (7, 1)])
        self.assertEqual(glyphs["B"], glyphs["A"])
        self.assertEqual(glyphs["D"], [])
        self.assertEqual(sorted(glyphs), ["A", "B", "D"])

    def test_version_2_reads_its_header_and_utf8_table(self):
        # One glyph ten wide (two bytes a row) and two rows high.
        fields = [0x864AB572, 0, 32, 1, 1, 4, 2, 10]
        header = b"".join(f.to_bytes(4, "little") for f in fields)
        cell = bytes([0x80, 0x00, 0x00, 0x40])
        glyphs = ocrcheck.psf_glyphs(header + cell + "가".encode() + b"\xff")
        self.assertEqual(glyphs, {"가": [(0, 0), (9, 1)]})


if __name__ == "__main__":
    unittest.main()
