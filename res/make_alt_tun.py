#!/usr/bin/env python3
"""Writes res/alt.tun, the alternative tunings: 34-byte records of six 16-bit offsets from
E B G D A E (string 1, the highest, first), a 16-byte name, 2 unused bytes, a 16-bit
tune-down and 2 unused bytes, little-endian."""
import os
import struct

STANDARD = [64, 59, 55, 50, 45, 40]
# Name, open notes from string 1 (highest) to string 6, tune-down.
TUNINGS = [
    ("Standard", [64, 59, 55, 50, 45, 40], 0),
    ("Drop D", [64, 59, 55, 50, 45, 38], 0),
    ("Double Drop D", [62, 59, 55, 50, 45, 38], 0),
    ("DADGAD", [62, 57, 55, 50, 45, 38], 0),
    ("Open D", [62, 57, 54, 50, 45, 38], 0),
    ("Open G", [62, 59, 55, 50, 43, 38], 0),
    ("Open E", [64, 59, 56, 52, 47, 40], 0),
    ("Open A", [64, 61, 57, 52, 45, 40], 0),
    ("Open C", [64, 60, 55, 48, 43, 36], 0),
    ("Drop C", [62, 57, 53, 48, 43, 36], 0),
    ("Half Step Down", [64, 59, 55, 50, 45, 40], -1),
    ("Whole Step Down", [64, 59, 55, 50, 45, 40], -2),
    ("Open D Minor", [62, 57, 53, 50, 45, 38], 0),
    ("Open G Minor", [62, 58, 55, 50, 43, 38], 0),
]


def record(name, notes, tunedown):
    assert len(name) <= 15
    offsets = [n - s for n, s in zip(notes, STANDARD)]
    return (struct.pack("<6h", *offsets) + name.encode("ascii").ljust(16, b"\0") + b"\0\0" +
            struct.pack("<h", tunedown) + b"\0\0")


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "alt.tun")
    with open(out, "wb") as f:
        for t in TUNINGS:
            f.write(record(*t))
