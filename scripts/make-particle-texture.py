#!/usr/bin/env python3
"""Writes assets/Textures/SoftDot.png: a 64 x 64 white dot whose alpha falls off
smoothly from the centre (a soft round particle). Plain zlib PNG writer, no
image library needed."""
import math, pathlib, struct, zlib

N = 64
rows = []
for y in range(N):
    row = bytearray([0])  # filter: none
    for x in range(N):
        d = math.hypot(x + 0.5 - N / 2, y + 0.5 - N / 2) / (N / 2)
        a = max(0.0, 1.0 - d)
        a = a * a * (3 - 2 * a)  # smoothstep
        row += bytes([255, 255, 255, int(round(255 * a))])
    rows.append(bytes(row))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "Textures" / "SoftDot.png"
out.write_bytes(png)
print(out)
