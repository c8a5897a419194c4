#!/usr/bin/env python3
"""Draws the tool's icon (qor.ico: 16, 32, 48, 64 and 256 pixels) and its logo (logo.png).

Usage: make_images.py <output folder>

The picture: one period of a band-limited wave in a ring on a dark disc, drawn with a
coverage estimate per pixel so that the small sizes stay smooth.
"""

import math
import os
import struct
import sys
import zlib

BACKGROUND = (0x1E, 0x23, 0x30)
RING = (0x3A, 0xC8, 0xB4)
WAVE = (0xF2, 0xB1, 0x3C)


def wave(x):
    """A saw built from its first four harmonics, over x in 0..1, scaled to about +-1."""
    return sum(math.sin(2 * math.pi * k * x) / k for k in range(1, 5)) / 1.5


def smooth(distance, half_width):
    """Coverage of a stroke of the given half width at a distance, in pixels."""
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def icon_pixel(x, y, size):
    """RGBA of pixel (x, y) of the icon at a size, origin top left."""
    c = size / 2.0
    px, py = x + 0.5 - c, y + 0.5 - c
    r = math.hypot(px, py)
    radius = size * 0.47
    disc = smooth(r - radius, 0.0)
    if disc <= 0.0:
        return (0, 0, 0, 0)
    colour = BACKGROUND
    ring_width = max(0.6, size * 0.035)
    colour = blend(colour, RING, smooth(abs(r - radius * 0.86), ring_width))
    span = radius * 1.3
    u = (px + span / 2) / span
    if 0.0 <= u <= 1.0:
        wy = -wave(u) * radius * 0.42
        slope = abs(wave(min(1.0, u + 0.01)) - wave(max(0.0, u - 0.01))) / 0.02 * radius * 0.42 / span
        distance = abs(py - wy) / math.sqrt(1 + slope * slope)
        colour = blend(colour, WAVE, smooth(distance, max(0.7, size * 0.04)))
    return (*[int(round(v)) for v in colour], int(round(255 * disc)))


def logo_pixel(x, y, width, height):
    """The logo: the icon's wave drawn long across a dark band."""
    u = (x + 0.5) / width
    cy = height / 2.0
    wy = cy - wave((u * 3) % 1.0) * height * 0.3
    colour = blend(BACKGROUND, WAVE, smooth(abs(y + 0.5 - wy), height * 0.04))
    return (*[int(round(v)) for v in colour], 255)


def png(width, height, pixel):
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def ico_bitmap(size):
    """One icon image as a 32-bit bottom-up bitmap with its (empty) AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = icon_pixel(x, y, size)
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def ico(sizes):
    images = [ico_bitmap(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        edge = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "qor.ico"), "wb") as f:
        f.write(ico([16, 32, 48, 64, 256]))
    with open(os.path.join(folder, "logo.png"), "wb") as f:
        f.write(png(240, 60, lambda x, y: logo_pixel(x, y, 240, 60)))


if __name__ == "__main__":
    main()
