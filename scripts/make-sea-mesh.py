#!/usr/bin/env python3
"""Writes assets/Meshes/PolygonSea.gltf: a flat grid of 1 x 1 cells (COLS x ROWS,
centred on the origin, facing +y) whose inner vertices are jittered a little in x
and z, so that the flat-shaded sea shows irregular facets. Deterministic (fixed
seed); run it again only to change the grid."""
import base64, json, random, struct, sys, pathlib

COLS, ROWS, JITTER = 32, 64, 0.3
random.seed(7)
pos, nrm, uv, idx = [], [], [], []
for r in range(ROWS + 1):
    for c in range(COLS + 1):
        x, z = c - COLS / 2, r - ROWS / 2
        if 0 < c < COLS and 0 < r < ROWS:
            x += random.uniform(-JITTER, JITTER)
            z += random.uniform(-JITTER, JITTER)
        pos.append((x, 0.0, z)); nrm.append((0.0, 1.0, 0.0)); uv.append((c / COLS, r / ROWS))
for r in range(ROWS):
    for c in range(COLS):
        a = r * (COLS + 1) + c
        b, d, e = a + 1, a + COLS + 1, a + COLS + 2
        # Clockwise seen from above (+y), as the engine's left-handed space wants;
        # the diagonal alternates so the facets do not all lean one way.
        if (r + c) % 2 == 0:
            idx += [a, d, e, a, e, b]
        else:
            idx += [a, d, b, b, d, e]
blob = b"".join(struct.pack("<3f", *p) for p in pos)
blob += b"".join(struct.pack("<3f", *n) for n in nrm)
blob += b"".join(struct.pack("<2f", *t) for t in uv)
blob += b"".join(struct.pack("<I", i) for i in idx)
n = len(pos)
views = [(0, 12 * n), (12 * n, 12 * n), (24 * n, 8 * n), (32 * n, 4 * len(idx))]
gltf = {
    "asset": {"version": "2.0", "generator": "scripts/make-sea-mesh.py"},
    "buffers": [{"byteLength": len(blob), "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
    "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": l} for o, l in views],
    "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3",
         "min": [-COLS / 2, 0, -ROWS / 2], "max": [COLS / 2, 0, ROWS / 2]},
        {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": n, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5125, "count": len(idx), "type": "SCALAR"},
    ],
    "meshes": [{"name": "PolygonSea", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3}]}],
}
out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "Meshes" / "PolygonSea.gltf"
out.write_text(json.dumps(gltf, separators=(",", ":")) + "\n")
print(out, n, "vertices", len(idx) // 3, "triangles")
