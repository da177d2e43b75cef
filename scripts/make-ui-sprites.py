#!/usr/bin/env python3
"""Draws the sample scenes' UI sprites (finger cursor, tapping finger, toggle switch)
into assets/UI/ as PNG files, from signed distance fields with 4x4 supersampling.

    scripts/make-ui-sprites.py [ASSET_DIR] [--fingers-only]

Pure Python (zlib and struct only), so it runs wherever the build does.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a) tuples with 0..255 components."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def rounded_box(px, py, cx, cy, hx, hy, r):
    qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def over(dst, src):
    """src over dst, both (r, g, b, a) with 0..1 floats, straight alpha."""
    sa = src[3]
    da = dst[3] * (1 - sa)
    a = sa + da
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da) / a for i in range(3)) + (a,)


def render(width, height, shade, samples=4):
    """shade(x, y) -> (r, g, b, a) floats at a point (y up); averaged over samples^2 points."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    x = i + (si + 0.5) / samples
                    y = (height - 1 - j) + (sj + 0.5) / samples
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                col = tuple(int(round(255 * min(1.0, c / acc[3]))) for c in acc[:3])
            else:
                col = (0, 0, 0)
            row.append(col + (int(round(255 * a)),))
        rows.append(row)
    return rows


SKIN = (1.0, 0.87, 0.75)
OUTLINE = (0.22, 0.15, 0.12)
RIPPLE = (0.55, 0.9, 1.0)


FOLDED = ((134, 108, 134, 128, 19), (163, 104, 163, 122, 18), (190, 100, 190, 112, 16))


def hand(x, y, finger_top):
    """The pointing hand: index finger up, three folded fingers, thumb, palm."""
    d = capsule(x, y, 100, 120, 100, finger_top, 22)
    d = min(d, rounded_box(x, y, 134, 82, 62, 52, 26))
    for f in FOLDED:
        d = min(d, capsule(x, y, *f))
    d = min(d, capsule(x, y, 78, 86, 56, 122, 17))
    return d


def creases(x, y, finger_top):
    """Distance to the lines between the fingers (drawn inside the hand)."""
    if y < 100:
        return 1e9
    d = abs(capsule(x, y, 100, 120, 100, finger_top, 22))
    for f in FOLDED[1:]:
        d = min(d, abs(capsule(x, y, *f)) if x < f[0] else 1e9)
    return d


def finger_shader(finger_top, ripple):
    tip_y = finger_top + 22

    def shade(x, y):
        col = (0.0, 0.0, 0.0, 0.0)
        # Soft shadow below and to the right.
        ds = hand(x - 7, y + 7, finger_top)
        col = over(col, (0, 0, 0, 0.32 * max(0.0, min(1.0, 0.5 - ds / 10))))
        if ripple:
            for radius, alpha in ((34, 0.9), (50, 0.55)):
                ring = abs(math.hypot(x - 100, y - tip_y) - radius) - 3.5
                col = over(col, RIPPLE + (alpha * max(0.0, min(1.0, 0.5 - ring)),))
        d = hand(x, y, finger_top)
        if d < 0.5:
            # Outline 6 px wide inside the edge; skin within, slightly darker toward the edge.
            inside = max(0.0, min(1.0, 0.5 - d))
            edge = max(0.0, min(1.0, (-d - 5.5) + 0.5))
            shade_k = 0.9 + 0.1 * max(0.0, min(1.0, -d / 30))
            skin = tuple(c * shade_k for c in SKIN)
            crease = max(0.0, min(1.0, 2.5 - creases(x, y, finger_top)))
            edge = min(edge, 1 - crease)
            c = tuple(OUTLINE[i] * (1 - edge) + skin[i] * edge for i in range(3))
            col = over(col, c + (inside,))
        return col

    return shade


def toggle_shader(on):
    track = (0.30, 0.78, 0.43) if on else (0.47, 0.49, 0.55)
    knob_x = 192 if on else 64

    def shade(x, y):
        col = (0.0, 0.0, 0.0, 0.0)
        d = rounded_box(x, y, 128, 64, 124, 60, 60)
        col = over(col, track + (max(0.0, min(1.0, 0.5 - d)),))
        ds = math.hypot(x - knob_x - 3, y - 61) - 50
        col = over(col, (0, 0, 0, 0.28 * max(0.0, min(1.0, 0.5 - ds / 6))))
        dk = math.hypot(x - knob_x, y - 64) - 50
        col = over(col, (1.0, 1.0, 1.0, max(0.0, min(1.0, 0.5 - dk))))
        return col

    return shade


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(root, "UI")
    os.makedirs(out, exist_ok=True)
    # Fingertip at (100, 252) of the cursor and (100, 234) of the tapping finger
    # (pixels from the bottom-left): the scenes put the images' pivots there.
    write_png(os.path.join(out, "FingerCursor.png"), 256, 256, render(256, 256, finger_shader(230, False)))
    write_png(os.path.join(out, "FingerTap.png"), 256, 256, render(256, 256, finger_shader(212, True)))
    if "--fingers-only" not in sys.argv:
        write_png(os.path.join(out, "ToggleOn.png"), 256, 128, render(256, 128, toggle_shader(True)))
        write_png(os.path.join(out, "ToggleOff.png"), 256, 128, render(256, 128, toggle_shader(False)))


if __name__ == "__main__":
    main()
