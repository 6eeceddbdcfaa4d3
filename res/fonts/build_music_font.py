#!/usr/bin/python3
"""Builds the music font "Veskar Special" (regular and bold) from Debian's free fonts.

Letters, digits and punctuation come from a text font; the music symbols come from a music
font. Every byte the program draws in the music font has one fixed code point:
  - bytes below 0x80 keep their ASCII code point ('+' is a sharp, '-' a flat, the rest is text);
  - bytes 0x80-0xFF sit at U+F000 + byte. Where a byte is not a music symbol, that slot holds
    the text glyph of the byte's Windows-1252 character, so text in the music font still reads.

Usage: build_music_font.py --music EMMENTALER.otf --text REGULAR.ttf --text-bold BOLD.ttf
                           --out DIR [--copy-to DIR] [--log FILE]
"""

import argparse
import os
import shutil
import sys

import fontforge
import psMat

EM = 2048
FAMILY = "Veskar Special"
PUA = 0xF000
SS = 250.0  # staff space of the music font, in its units

# Top of glyphs that are drawn from their top edge (left-top or centre-top alignment).
TOP = 1700
TAP_TOP = 1409  # cap height of the text font


def cp1252_char(b):
    try:
        return bytes([b]).decode("cp1252")
    except UnicodeDecodeError:
        return None


class Builder:
    def __init__(self, music_path, text_path):
        self.music = fontforge.open(music_path)
        self.font = fontforge.open(text_path)
        self.font.em = EM

    # ---- pieces ----

    def piece(self, name, k, dx=0.0, dy=0.0, font=None):
        """One glyph's outline scaled by k and moved by (dx, dy)."""
        src = (font or self.music)[name]
        layer = src.foreground.dup()
        layer.is_quadratic = False
        layer.transform(psMat.compose(psMat.scale(k), psMat.translate(dx, dy)))
        return layer

    def text_piece(self, ch, k=1.0, dx=0.0, dy=0.0):
        g = self.font[ord(ch)]
        layer = g.foreground.dup()
        layer.is_quadratic = False
        layer.transform(psMat.compose(psMat.scale(k), psMat.translate(dx, dy)))
        return layer, g.width * k

    @staticmethod
    def box(x0, y0, x1, y1, slant=0.0):
        """A filled quadrilateral from (x0, y0) to (x1, y1), the right side raised by slant."""
        c = fontforge.contour()
        c.is_quadratic = False
        c.moveTo(x0, y0)
        c.lineTo(x0, y1)
        c.lineTo(x1, y1 + slant)
        c.lineTo(x1, y0 + slant)
        c.closed = True
        layer = fontforge.layer()
        layer.is_quadratic = False
        layer += c
        return layer

    @staticmethod
    def bounds(layers):
        xs0, ys0, xs1, ys1 = [], [], [], []
        for layer in layers:
            b = layer.boundingBox()
            if b[2] > b[0] or b[3] > b[1]:
                xs0.append(b[0]); ys0.append(b[1]); xs1.append(b[2]); ys1.append(b[3])
        return min(xs0), min(ys0), max(xs1), max(ys1)

    def put(self, code_point, layers, width=None, bearing=60, centre=False, glyph_name=None):
        """Places pieces in a glyph: moved so the ink starts at `bearing` (or is centred in
        `width`), with an advance of ink + 2 bearings unless width is given."""
        x0, _, x1, _ = self.bounds(layers)
        ink = x1 - x0
        if width is None:
            width = ink + 2 * bearing
        shift = (width - ink) / 2 - x0 if centre else bearing - x0
        name = glyph_name or ("uni%04X" % code_point)
        g = self.font.createChar(code_point, name)
        g.clear()
        out = fontforge.layer()
        out.is_quadratic = False
        for layer in layers:
            layer = layer.dup()
            layer.transform(psMat.translate(shift, 0))
            for c in layer:
                out += c
        out.is_quadratic = True
        g.foreground = out
        g.width = int(round(width))
        if len(layers) > 1:
            g.removeOverlap()
        g.correctDirection()
        return g

    def put_fixed(self, code_point, layers, width):
        """Places pieces as they are (origin kept), with the given advance."""
        name = "uni%04X" % code_point
        g = self.font.createChar(code_point, name)
        g.clear()
        out = fontforge.layer()
        out.is_quadratic = False
        for layer in layers:
            for c in layer:
                out += c
        out.is_quadratic = True
        g.foreground = out
        g.width = int(round(width))
        if len(layers) > 1:
            g.removeOverlap()
        g.correctDirection()
        return g

    def top_at(self, layers, top):
        """Moves pieces so the top of their ink lies at `top`."""
        _, _, _, y1 = self.bounds(layers)
        for layer in layers:
            layer.transform(psMat.translate(0, top - y1))
        return layers

    def music_width(self, name, k):
        return self.music[name].width * k

    # ---- the glyphs ----

    def text_slots(self):
        """Copies of the text glyphs of Windows-1252 at U+F000 + byte."""
        for b in range(0x80, 0x100):
            ch = cp1252_char(b)
            if ch is None or ord(ch) not in self.font:
                continue
            src = self.font[ord(ch)]
            g = self.font.createChar(PUA + b, "uni%04X" % (PUA + b))
            g.clear()
            g.addReference(src.glyphname)
            g.width = src.width
            g.unlinkRef()

    def music_glyphs(self):
        m = PUA
        # Note heads, drawn centred on their baseline in the 460 note-head font.
        k = 1.85
        self.put(m + 0xAF, [self.piece("noteheads.s2", k)], bearing=0)
        self.put(m + 0xB0, [self.piece("noteheads.s1", k)], bearing=0)
        self.put(m + 0xB1, [self.piece("noteheads.s0", k)], bearing=0)
        # Accidentals of notes and key signatures, centred on the line of their pitch.
        self.put(m + 0xFA, [self.piece("accidentals.natural", k)], bearing=40)
        self.put(m + 0xFB, [self.piece("accidentals.sharp", k)], bearing=40)
        self.put(m + 0xFC, [self.piece("accidentals.flat", k)], bearing=40)

        # Rests in the 340 rest font, on the middle line.
        k = 120.0 / 340 * EM / SS
        for code, name in ((0xA8, "rests.2"), (0xA9, "rests.3"), (0xAA, "rests.4"), (0xAB, "rests.5")):
            self.put(m + code, [self.piece(name, k)], bearing=60)

        # Flags in the 400 beam font. Up-stem flags hang from the stem end (drawn from their
        # top); down-stem flags rise from it (drawn on their baseline).
        k = 120.0 / 400 * EM / SS
        asc = self.font.hhea_ascent
        for code, name in ((0xA1, "flags.u3"), (0xA3, "flags.u4"), (0xA5, "flags.u5")):
            self.put_fixed(m + code, [self.piece(name, k, 0, asc)], self.music_width(name, k))
        for code, name in ((0xA2, "flags.d3"), (0xA4, "flags.d4"), (0xA6, "flags.d5")):
            self.put_fixed(m + code, [self.piece(name, k)], self.music_width(name, k))

        # Time-signature digits: two staff spaces tall in the 350 font, on the baseline.
        k = 240.0 / 350 * EM / 500
        digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
        for n, name in enumerate(digits):
            self.put(m + 0xF0 + n, [self.piece(name, k)], bearing=30)

        # Treble clef at character height 1000 with its baseline on the bottom staff line:
        # the G line is one staff space higher.
        ss = 120.0 / 1000 * EM
        k = ss / SS
        self.put(m + 0xB2, [self.piece("clefs.G", k, 0, ss)], bearing=20)

        # Symbols placed on the music, drawn from their top-left corner (symbol font 320).
        k_dyn = 2.4
        base = TOP - 474 * k_dyn  # baseline that puts the top of an 'f' at TOP
        dynamics = {0xBE: "ppp", 0xBF: "pp", 0xC0: "p", 0xC1: "mp", 0xC3: "mf", 0xC4: "f",
                    0xC5: "ff", 0xC6: "fff"}
        for code, word in dynamics.items():
            x = 0.0
            layers = []
            for ch in word:
                layers.append(self.piece(ch, k_dyn, x, base))
                x += self.music_width(ch, k_dyn) * 0.92
            self.put(m + code, layers, bearing=40)

        k = 120.0 / 320 * EM / SS
        self.put(m + 0xD8, self.top_at([self.piece("scripts.sforzato", k)], TOP), bearing=40)
        self.put(m + 0xD3, self.top_at([self.piece("scripts.umarcato", k)], TOP), bearing=40)
        self.put(m + 0xDD, self.top_at([self.piece("scripts.staccato", k)], TOP), bearing=40)
        self.put(m + 0xDE, self.top_at([self.piece("scripts.tenuto", k)], TOP), bearing=40)
        self.put(m + 0xCD, self.top_at([self.piece("scripts.trill", k_dyn)], TOP), bearing=40)
        wave = [self.piece("scripts.trill_element", k, i * 250 * k, 0) for i in range(4)]
        self.put(m + 0xCC, self.top_at(wave, TOP), bearing=40)
        # Tremolo: one to four slanted strokes.
        w, t, gap, rise = 560.0, 170.0, 300.0, 200.0
        for n in range(1, 5):
            strokes = [self.box(0, -i * gap - t, w, -i * gap, rise) for i in range(n)]
            self.put(m + 0x95 + n, self.top_at(strokes, TOP), bearing=60)

        # Strokes and taps in the 240 stroke font, drawn from their top centre.
        k = 2.2
        self.put(m + 0xD0, self.top_at([self.piece("scripts.upbow", k)], TOP), bearing=60, centre=True)
        self.put(m + 0xCF, self.top_at([self.piece("scripts.downbow", k)], TOP), bearing=60, centre=True)
        k = 2.6
        rasg = [self.piece("scripts.arpeggio", k, 0, i * 250 * k) for i in range(3)]
        rasg.append(self.piece("arrowheads.close.11", k, 100 * k, 3 * 250 * k + 250 * k))
        self.put(m + 0xD1, self.top_at(rasg, TOP), bearing=80, centre=True)
        taps = {0x83: "i", 0x84: "m", 0x85: "a", 0x86: "c", 0x89: "p"}
        for code, letter in taps.items():
            t_layer, t_width = self.text_piece("T")
            l_layer, _ = self.text_piece(letter, 0.62, t_width * 0.92, -180)
            self.put(m + code, [t_layer, l_layer], bearing=60)

        # Grace-note stems in the 450 font (4.55 units a twip): 172 stands on its baseline
        # right of the grace number and rises, 173 hangs from its top left of it.
        u = EM / 450.0
        k = 1.3
        stem_w = 10 * u
        length = 300 * u
        x_up = 70 * u
        up = [self.box(x_up - stem_w / 2, 0, x_up + stem_w / 2, length),
              self.piece("flags.u3", k, x_up - stem_w / 2, length),
              self.piece("flags.ugrace", k, x_up - stem_w / 2, length)]
        self.put_fixed(m + 0xAC, up, x_up + 250)
        asc = self.font.hhea_ascent
        x_dn = 10 * u
        down = [self.box(x_dn - stem_w / 2, asc - length, x_dn + stem_w / 2, asc),
                self.piece("flags.d3", k, x_dn - stem_w / 2, asc - length),
                self.piece("flags.dgrace", k, x_dn - stem_w / 2, asc - length)]
        self.put_fixed(m + 0xAD, down, x_dn + 250)

        # Sharp and flat inside chord and note names, raised like superscripts.
        k = 1.64
        self.put(ord("+"), [self.piece("accidentals.sharp", k, 0, 922)], bearing=60, glyph_name="plus")
        k = 2.0
        self.put(ord("-"), [self.piece("accidentals.flat", k, 0, 100 + 163 * k)], bearing=60,
                 glyph_name="hyphen")

    def name(self, bold, text_copyright):
        f = self.font
        style = "Bold" if bold else "Regular"
        f.fontname = "VeskarSpecial-" + style
        f.familyname = FAMILY
        f.fullname = FAMILY + ("" if not bold else " Bold")
        f.weight = style
        f.os2_weight = 700 if bold else 400
        notice = ("Letters and digits: " + text_copyright.replace("\n", " ") +
                  " Licensed under the SIL Open Font License, Version 1.1. "
                  "Music symbols: from Emmentaler, distributed under the GNU General Public "
                  "License with the font exception.")
        f.copyright = notice
        f.sfnt_names = ()
        for key, value in (("Copyright", notice), ("Family", FAMILY), ("SubFamily", style),
                           ("UniqueID", FAMILY + " " + style), ("Fullname", f.fullname),
                           ("Version", "Version 1.0"), ("PostScriptName", f.fontname),
                           ("Preferred Family", FAMILY), ("Preferred Styles", style)):
            f.appendSFNTName("English (US)", key, value)

    def save(self, path):
        self.font.generate(path, flags=("opentype", "omit-instructions"))


def build(music, text, bold, out):
    b = Builder(music, text)
    copyright_text = b.font.copyright or ""
    b.text_slots()
    b.music_glyphs()
    b.name(bold, copyright_text)
    b.save(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--music", required=True)
    ap.add_argument("--text", required=True)
    ap.add_argument("--text-bold", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--copy-to", action="append", default=[])
    ap.add_argument("--log")
    a = ap.parse_args()
    for p in (a.music, a.text, a.text_bold):
        if not os.path.isfile(p):
            sys.exit("build_music_font: missing input font %s" % p)
    os.makedirs(a.out, exist_ok=True)
    outputs = [os.path.join(a.out, "VeskarSpecial.ttf"), os.path.join(a.out, "VeskarSpecial-Bold.ttf")]
    saved_err = None
    if a.log:
        # The font library reports harmless notes on stderr; keep them in the log.
        sys.stderr.flush()
        saved_err = os.dup(2)
        log = os.open(a.log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(log, 2)
        os.close(log)
    try:
        build(a.music, a.text, False, outputs[0])
        build(a.music, a.text_bold, True, outputs[1])
    finally:
        if saved_err is not None:
            sys.stderr.flush()
            os.dup2(saved_err, 2)
    for path in outputs:
        if not os.path.isfile(path):
            sys.exit("build_music_font: %s was not written (see %s)" % (path, a.log or "stderr"))
    for d in a.copy_to:
        os.makedirs(d, exist_ok=True)
        for path in outputs:
            shutil.copy(path, d)


if __name__ == "__main__":
    main()
