#!/usr/bin/env python3
"""Writes the humanoid model of the demos and samples.

  scripts/make_humanoid.py            (re)writes, under assets/:
    Models/Humanoid.gltf + Humanoid.bin   skinned mesh, 21-bone skeleton, clips Idle, Run, Fall
    Animations/Humanoid/{Idle,Run,Fall}.anim   the clips as assets, with their events
    Prefabs/Humanoid.json                 the animated figure (skeleton, skinned mesh, animator)
    Prefabs/HumanoidRagdoll.json          the same with a ragdoll: bodies, colliders, joints per bone
    Prefabs/MetalHuman.json               the ragdoll figure carrying the metal human's eleven blob parts
    Prefabs/HumanoidIK.json               the figure with its hands and feet pinned to moving targets
    Prefabs/ActiveRagdoll.json            a physics figure whose joints are driven towards an animated twin
    Animations/HumanoidIK/Targets.anim    the targets' motion

Everything is authored in the engine's space (left-handed: x right, y up, z forward;
the figure faces +z, its left side is -x) and mirrored into glTF's right-handed space
(z negated) on writing, as the engine's glTF reader mirrors it back. Bones carry no
rotation in the bind pose, so a clip's rotation of a bone turns it about the
parent's (= the world's) axes: a negative x rotation swings a hanging leg or arm
forwards. The body is lofted tubes and ellipsoids around the bones, skinned with
weights that blend into the neighbouring bones near each joint.
"""
import json
import math
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# ---- skeleton: name, parent, world position of the joint (engine space) ----
BONES = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", "Hips", (0.0, 1.07, 0.0)),
    ("Chest", "Spine", (0.0, 1.25, 0.0)),
    ("Neck", "Chest", (0.0, 1.47, 0.0)),
    ("Head", "Neck", (0.0, 1.60, 0.0)),
]
for side, s in (("Left", -1.0), ("Right", 1.0)):
    BONES += [
        (side + "Shoulder", "Chest", (0.05 * s, 1.42, 0.0)),
        (side + "UpperArm", side + "Shoulder", (0.19 * s, 1.42, 0.0)),
        (side + "LowerArm", side + "UpperArm", (0.21 * s, 1.14, -0.02)),
        (side + "Hand", side + "LowerArm", (0.22 * s, 0.89, 0.02)),
    ]
for side, s in (("Left", -1.0), ("Right", 1.0)):
    BONES += [
        (side + "UpperLeg", "Hips", (0.095 * s, 0.93, 0.0)),
        (side + "LowerLeg", side + "UpperLeg", (0.10 * s, 0.51, 0.025)),
        (side + "Foot", side + "LowerLeg", (0.10 * s, 0.09, 0.0)),
        (side + "Toes", side + "Foot", (0.10 * s, 0.025, 0.12)),
    ]
INDEX = {b[0]: i for i, b in enumerate(BONES)}
POS = {b[0]: b[2] for b in BONES}
PARENT = {b[0]: b[1] for b in BONES}


def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def length(a): return math.sqrt(dot(a, a))
def norm(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 1e-12 else (0.0, 0.0, 0.0)
def smooth(x):
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


# ---- the body: lofts around axes ----
class MeshBuilder:
    def __init__(self):
        self.pos, self.nrm, self.joints, self.weights, self.tris = [], [], [], [], []

    def loft(self, origin, axis, u, v, rings, weigh, around=18):
        """rings: (offset along axis, radius along u, radius along v); weigh(offset) -> {bone: w}."""
        base = len(self.pos)
        for (z, ru, rv) in rings:
            w = weigh(z)
            for k in range(around):
                a = 2 * math.pi * k / around
                p = add(add(add(origin, mul(axis, z)), mul(u, ru * math.cos(a))), mul(v, rv * math.sin(a)))
                self.pos.append(p)
                self.nrm.append((0.0, 0.0, 0.0))
                items = sorted(w.items(), key=lambda kv: -kv[1])[:4]
                total = sum(x for _, x in items)
                items += [("Hips", 0.0)] * (4 - len(items))
                self.joints.append([INDEX[n] for n, _ in items])
                self.weights.append([x / total for _, x in items])
        start = len(self.tris)
        for r in range(len(rings) - 1):
            for k in range(around):
                a = base + r * around + k
                b = base + r * around + (k + 1) % around
                c = base + (r + 1) * around + k
                d = base + (r + 1) * around + (k + 1) % around
                self.tris += [(a, c, b), (b, c, d)]
        self.orient(start, origin, axis)

    def orient(self, start, origin, axis):
        # Engine fronts are clockwise: cross(b - a, c - a) points outwards. Outwards is
        # away from the loft's axis line.
        for i in range(start, len(self.tris)):
            a, b, c = self.tris[i]
            pa, pb, pc = self.pos[a], self.pos[b], self.pos[c]
            n = cross(sub(pb, pa), sub(pc, pa))
            centre = mul(add(add(pa, pb), pc), 1.0 / 3)
            rel = sub(centre, origin)
            radial = sub(rel, mul(axis, dot(rel, axis)))
            if length(radial) < 1e-6:
                radial = mul(axis, 1.0 if dot(rel, axis) > 0 else -1.0)
            if dot(n, radial) < 0:
                self.tris[i] = (a, c, b)

    def finish_normals(self):
        acc = [[0.0, 0.0, 0.0] for _ in self.pos]
        for a, b, c in self.tris:
            n = cross(sub(self.pos[b], self.pos[a]), sub(self.pos[c], self.pos[a]))
            for i in (a, b, c):
                acc[i][0] += n[0]
                acc[i][1] += n[1]
                acc[i][2] += n[2]
        self.nrm = [norm(tuple(n)) if length(tuple(n)) > 0 else (0.0, 1.0, 0.0) for n in acc]


def frame_for(axis):
    helper = (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (1.0, 0.0, 0.0)
    u = norm(cross(helper, axis))
    v = norm(cross(axis, u))
    return u, v


def capsule_rings(L, ra, rb, squash=1.0, cap_steps=5, body_steps=8):
    rings = []
    for i in range(cap_steps + 1):  # pole at -ra up to the full radius at 0
        phi = (math.pi / 2) * i / cap_steps
        rings.append((-ra * math.cos(phi), ra * math.sin(phi), ra * math.sin(phi) * squash))
    for i in range(1, body_steps):
        t = i / body_steps
        r = ra + (rb - ra) * t
        rings.append((L * t, r, r * squash))
    for i in range(cap_steps + 1):
        phi = (math.pi / 2) * i / cap_steps
        rings.append((L + rb * math.sin(phi), rb * math.cos(phi), rb * math.cos(phi) * squash))
    return rings


def limb(mb, a_name, b_point, bone, ra, rb, parent=None, child=None, squash=1.0, blend=0.22):
    pa = POS[a_name]
    d = sub(b_point, pa)
    L = length(d)
    axis = norm(d)
    u, v = frame_for(axis)

    def weigh(z):
        t = z / L
        w = {bone: 1.0}
        if parent and t < blend:
            wp = 0.5 * (1 - smooth(t / blend)) if t >= 0 else 0.5
            w = {bone: 1 - wp, parent: wp}
        if child and t > 1 - blend:
            wc = 0.5 * smooth((t - (1 - blend)) / blend)
            w = {bone: 1 - wc, child: wc}
        return w
    mb.loft(pa, axis, u, v, capsule_rings(L, ra, rb, squash), weigh)


def chain(mb, points, radii, bones, squash=1.0, blend=0.2, steps=7, cap_steps=5, around=18):
    """One seamless tube through a chain of joints: points[i] to points[i + 1] is bone
    bones[i], with the radius going from radii[i] to radii[i + 1]; rounded ends.
    Near each inner joint the weights blend into the neighbouring bone."""
    base = len(mb.pos)
    n = len(points) - 1
    dirs = [norm(sub(points[i + 1], points[i])) for i in range(n)]
    rings = []  # (centre, axis, radius, weights)

    def weights(i, t):
        w = {bones[i]: 1.0}
        if i > 0 and t < blend:
            wp = 0.5 * (1 - smooth(t / blend))
            w = {bones[i]: 1 - wp, bones[i - 1]: wp}
        if i < n - 1 and t > 1 - blend:
            wc = 0.5 * smooth((t - (1 - blend)) / blend)
            w = {bones[i]: 1 - wc, bones[i + 1]: wc}
        return w
    r0 = radii[0]
    for k in range(cap_steps):
        phi = (math.pi / 2) * k / cap_steps
        rings.append((sub(points[0], mul(dirs[0], r0 * math.cos(phi))), dirs[0], r0 * math.sin(phi), weights(0, 0.0)))
    for i in range(n):
        for k in range(steps + (1 if i == n - 1 else 0)):
            t = k / steps
            c = add(points[i], mul(sub(points[i + 1], points[i]), t))
            axis = dirs[i] if k > 0 or i == 0 else norm(add(dirs[i - 1], dirs[i]))
            rings.append((c, axis, radii[i] + (radii[i + 1] - radii[i]) * t, weights(i, t)))
    rn = radii[-1]
    for k in range(1, cap_steps + 1):
        phi = (math.pi / 2) * k / cap_steps
        rings.append((add(points[-1], mul(dirs[-1], rn * math.sin(phi))), dirs[-1], rn * math.cos(phi), weights(n - 1, 1.0)))
    # A frame carried along the chain without twisting.
    u, v = frame_for(dirs[0])
    for (c, axis, r, w) in rings:
        u = norm(sub(u, mul(axis, dot(u, axis))))
        v = norm(cross(axis, u))
        items = sorted(w.items(), key=lambda kv: -kv[1])[:4]
        total = sum(x for _, x in items)
        items += [("Hips", 0.0)] * (4 - len(items))
        for k in range(around):
            a = 2 * math.pi * k / around
            mb.pos.append(add(add(c, mul(u, r * math.cos(a))), mul(v, r * squash * math.sin(a))))
            mb.nrm.append((0.0, 0.0, 0.0))
            mb.joints.append([INDEX[nm] for nm, _ in items])
            mb.weights.append([x / total for _, x in items])
    start = len(mb.tris)
    for r in range(len(rings) - 1):
        for k in range(around):
            a = base + r * around + k
            b = base + r * around + (k + 1) % around
            c = base + (r + 1) * around + k
            d = base + (r + 1) * around + (k + 1) % around
            mb.tris += [(a, c, b), (b, c, d)]
    # Outwards: away from the ring's centre (the caps' poles from the end points).
    for i in range(start, len(mb.tris)):
        a, b, c = mb.tris[i]
        pa, pb, pc = mb.pos[a], mb.pos[b], mb.pos[c]
        nn = cross(sub(pb, pa), sub(pc, pa))
        ring = (a - base) // around
        # Caps bulge from their end point; the tube from its ring's centre.
        centre = points[0] if ring < cap_steps else (points[-1] if ring >= len(rings) - cap_steps - 1 else rings[ring][0])
        if dot(nn, sub(mul(add(add(pa, pb), pc), 1.0 / 3), centre)) < 0:
            mb.tris[i] = (a, c, b)


def build_mesh():
    mb = MeshBuilder()
    # Torso along y: hips to the neck, an ellipse wider than deep, weighted by height.
    profile = [(0.86, 0.0, 0.0), (0.875, 0.09, 0.06), (0.90, 0.135, 0.09), (0.94, 0.155, 0.10), (1.00, 0.16, 0.105),
               (1.06, 0.145, 0.095), (1.12, 0.135, 0.09), (1.20, 0.145, 0.098), (1.28, 0.165, 0.108),
               (1.36, 0.178, 0.11), (1.42, 0.18, 0.10), (1.46, 0.15, 0.085), (1.49, 0.10, 0.065),
               (1.51, 0.055, 0.05), (1.52, 0.0, 0.0)]

    def torso_weights(y):
        if y < 1.01:
            return {"Hips": 1.0}
        if y < 1.13:
            t = smooth((y - 1.01) / 0.12)
            return {"Hips": 1 - t, "Spine": t}
        if y < 1.28:
            t = smooth((y - 1.13) / 0.15)
            return {"Spine": 1 - t, "Chest": t}
        return {"Chest": 1.0}
    rings = [(y, rx, rz) for (y, rx, rz) in profile]
    mb.loft((0.0, 0.0, 0.0), (0.0, 1.0, 0.0), (1.0, 0.0, 0.0), (0.0, 0.0, 1.0), rings, torso_weights, around=24)
    # Neck and head. Where a ragdoll's joint can break (between two bodies), the skin is
    # not blended across the joint: each side is a piece of its own ending in a rounded
    # cap centred on the joint, so the joint bends like a ball and a torn limb leaves
    # cleanly instead of stretching the skin after it.
    limb(mb, "Neck", (0.0, 1.63, 0.0), "Neck", 0.05, 0.048)
    head_c = (0.0, 1.71, 0.012)
    head_rings = []
    for i in range(13):
        phi = math.pi * i / 12  # from the chin (bottom pole) to the crown
        head_rings.append((-0.118 * math.cos(phi), 0.092 * math.sin(phi), 0.104 * math.sin(phi)))
    mb.loft(head_c, (0.0, 1.0, 0.0), (1.0, 0.0, 0.0), (0.0, 0.0, 1.0), head_rings, lambda z: {"Head": 1.0}, around=20)
    for side in ("Left", "Right"):
        s = -1.0 if side == "Left" else 1.0
        # The arm from inside the shoulder to the finger tips: shoulder, upper arm, and
        # the forearm with the hand.
        chain(mb, [(0.08 * s, 1.425, 0.0), POS[side + "UpperArm"]], [0.05, 0.058], [side + "Shoulder"])
        chain(mb, [POS[side + "UpperArm"], POS[side + "LowerArm"]], [0.058, 0.043], [side + "UpperArm"])
        chain(mb, [POS[side + "LowerArm"], POS[side + "Hand"], (0.225 * s, 0.77, 0.035)], [0.043, 0.031, 0.026],
              [side + "LowerArm", side + "Hand"])
        # The leg from inside the hips to the ankle: hip, thigh and shin.
        top = add(POS[side + "UpperLeg"], (0.0, 0.06, 0.0))
        chain(mb, [top, POS[side + "UpperLeg"]], [0.07, 0.088], ["Hips"])
        chain(mb, [POS[side + "UpperLeg"], POS[side + "LowerLeg"]], [0.088, 0.056], [side + "UpperLeg"])
        chain(mb, [POS[side + "LowerLeg"], POS[side + "Foot"]], [0.056, 0.038], [side + "LowerLeg"])
        # The foot from the heel to the tip of the toes, flat.
        chain(mb, [(0.10 * s, 0.05, -0.035), (0.10 * s, 0.04, 0.10), (0.10 * s, 0.035, 0.17)], [0.045, 0.042, 0.034],
              [side + "Foot", side + "Toes"], squash=0.7)
    mb.finish_normals()
    return mb


# ---- quaternions (engine conventions: Euler(x, y, z) = qy * qx * qz) ----
def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by + ay * bw + az * bx - ax * bz,
            aw * bz + az * bw + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz)


def axis_angle(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def euler(x=0.0, y=0.0, z=0.0):
    return qmul(qmul(axis_angle((0, 1, 0), y), axis_angle((1, 0, 0), x)), axis_angle((0, 0, 1), z))


# ---- clips: bone -> Euler degrees, and the hips' height ----
def idle(t):
    T = 2.0
    p = 2 * math.pi * t / T
    return {
        "Spine": euler(1.5 * math.sin(p)), "Chest": euler(1.0 * math.sin(p)),
        "Neck": euler(-1.0 * math.sin(p)), "Head": euler(2 * math.sin(p), 5 * math.sin(p / 1)),
        "LeftUpperArm": euler(2 * math.sin(p), 0, -7 - 2 * math.sin(p)),
        "RightUpperArm": euler(2 * math.sin(p), 0, 7 + 2 * math.sin(p)),
        "LeftLowerArm": euler(-14), "RightLowerArm": euler(-14),
        "LeftUpperLeg": euler(-4), "RightUpperLeg": euler(-4),
        "LeftLowerLeg": euler(8), "RightLowerLeg": euler(8),
        "LeftFoot": euler(-4), "RightFoot": euler(-4),
    }, 0.95 - 0.006 * (1 - math.cos(p))


RUN_T = 0.72


def run(t):
    p = 2 * math.pi * t / RUN_T
    s, c = math.sin(p), math.cos(p)
    return {
        "Hips": euler(0, -7 * s),
        "Spine": euler(12, 4 * s), "Chest": euler(4, 7 * s), "Neck": euler(-8), "Head": euler(-6, -4 * s),
        "LeftUpperLeg": euler(-38 * s - 12), "RightUpperLeg": euler(38 * s - 12),
        "LeftLowerLeg": euler(18 + 72 * max(0.0, c) ** 1.2), "RightLowerLeg": euler(18 + 72 * max(0.0, -c) ** 1.2),
        "LeftFoot": euler(-12 * s), "RightFoot": euler(12 * s),
        "LeftUpperArm": euler(34 * s, 0, -9), "RightUpperArm": euler(-34 * s, 0, 9),
        "LeftLowerArm": euler(-78 - 10 * s), "RightLowerArm": euler(-78 + 10 * s),
    }, 0.915 + 0.035 * abs(c)


FALL_T = 1.0


def fall(t):
    k = smooth(t / FALL_T)
    wob = math.sin(2 * math.pi * t * 2.5) * (1 - k) * 0.0 + math.sin(2 * math.pi * t * 3) * 8 * k
    return {
        "Spine": euler(-24 * k), "Chest": euler(-12 * k), "Neck": euler(-10 * k), "Head": euler(-22 * k),
        "LeftUpperArm": euler(-20 * k, 0, -7 - 105 * k + wob), "RightUpperArm": euler(-20 * k, 0, 7 + 105 * k - wob),
        "LeftLowerArm": euler(-45 * k), "RightLowerArm": euler(-45 * k),
        "LeftUpperLeg": euler(-35 * k), "RightUpperLeg": euler(-20 * k),
        "LeftLowerLeg": euler(45 * k), "RightLowerLeg": euler(30 * k),
        "LeftFoot": euler(15 * k), "RightFoot": euler(15 * k),
    }, 0.95 - 0.12 * k


CLIPS = [("Idle", idle, 2.0, 25, True, []),
         ("Run", run, RUN_T, 25, True, [(round(RUN_T * 0.30, 4), "LeftFootDown"), (round(RUN_T * 0.80, 4), "RightFootDown")]),
         ("Fall", fall, FALL_T, 21, False, [(0.0, "FallStart")])]


# ---- writing glTF (right-handed: z mirrored) ----
def mirror_p(p): return (p[0], p[1], -p[2])
def mirror_q(q): return (-q[0], -q[1], q[2], q[3])


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def add(self, fmt, rows, gltf_type, component, count, target=None, minmax=None, normalized=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        for r in rows:
            self.data += struct.pack(fmt, *r)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": gltf_type}
        if normalized:
            acc["normalized"] = True
        if minmax:
            acc["min"], acc["max"] = minmax
        self.accessors.append(acc)
        return len(self.accessors) - 1


def write_gltf(mb):
    buf = Buffer()
    pos = [mirror_p(p) for p in mb.pos]
    mins = [min(p[i] for p in pos) for i in range(3)]
    maxs = [max(p[i] for p in pos) for i in range(3)]
    a_pos = buf.add("<3f", pos, "VEC3", 5126, len(pos), 34962, (mins, maxs))
    a_nrm = buf.add("<3f", [mirror_p(n) for n in mb.nrm], "VEC3", 5126, len(pos), 34962)
    a_jnt = buf.add("<4H", mb.joints, "VEC4", 5123, len(pos), 34962)
    a_wgt = buf.add("<4f", mb.weights, "VEC4", 5126, len(pos), 34962)
    # Mirroring turns the winding round: glTF fronts are counter-clockwise in its space.
    a_idx = buf.add("<3H", [(a, c, b) for a, b, c in mb.tris], "SCALAR", 5123, len(mb.tris) * 3, 34963)
    # Bind pose: bones unrotated at their joints, so each inverse bind matrix is a translation.
    ibm = []
    for name, _, p in BONES:
        q = mirror_p(p)
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -q[0], -q[1], -q[2], 1))
    a_ibm = buf.add("<16f", ibm, "MAT4", 5126, len(ibm))

    nodes = [{"name": "Humanoid", "children": [1, 2]}, {"name": "Body", "mesh": 0, "skin": 0}]
    node_of = {}
    for i, (name, parent, p) in enumerate(BONES):
        node_of[name] = 2 + i
    for i, (name, parent, p) in enumerate(BONES):
        local = sub(p, POS[parent]) if parent else p
        node = {"name": name, "translation": list(mirror_p(local))}
        kids = [node_of[n] for n, par, _ in BONES if par == name]
        if kids:
            node["children"] = kids
        nodes.append(node)

    animations = []
    for name, fn, T, keys, loop, _ in CLIPS:
        times = [T * i / (keys - 1) for i in range(keys)]
        samples = [fn(t) for t in times]
        a_time = buf.add("<f", [(t,) for t in times], "SCALAR", 5126, keys, None, ([0.0], [T]))
        channels, samplers = [], []
        for bone in [b[0] for b in BONES]:
            if bone not in samples[0][0]:
                continue
            rows = [mirror_q(s[0][bone]) for s in samples]
            a_val = buf.add("<4f", rows, "VEC4", 5126, keys)
            samplers.append({"input": a_time, "output": a_val, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node_of[bone], "path": "rotation"}})
        rows = [mirror_p((0.0, s[1], 0.0)) for s in samples]
        a_val = buf.add("<3f", rows, "VEC3", 5126, keys)
        samplers.append({"input": a_time, "output": a_val, "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": node_of["Hips"], "path": "translation"}})
        animations.append({"name": name, "channels": channels, "samplers": samplers})

    gltf = {
        "asset": {"version": "2.0", "generator": "scripts/make_humanoid.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "meshes": [{"name": "HumanoidBody", "primitives": [{"attributes": {"POSITION": a_pos, "NORMAL": a_nrm,
                                                                            "JOINTS_0": a_jnt, "WEIGHTS_0": a_wgt},
                                                             "indices": a_idx}]}],
        "skins": [{"name": "HumanoidSkeleton", "joints": [node_of[b[0]] for b in BONES], "inverseBindMatrices": a_ibm,
                   "skeleton": node_of["Hips"]}],
        "animations": animations,
        "buffers": [{"uri": "Humanoid.bin", "byteLength": len(buf.data)}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    with open(os.path.join(ROOT, "Models", "Humanoid.bin"), "wb") as f:
        f.write(buf.data)
    with open(os.path.join(ROOT, "Models", "Humanoid.gltf"), "w") as f:
        json.dump(gltf, f, indent=1)
        f.write("\n")


def write_clips():
    for name, _, _, _, loop, events in CLIPS:
        clip = {"gltf": "../../Models/Humanoid.gltf", "animation": name, "loop": loop,
                "events": [{"time": t, "text": text} for t, text in events]}
        with open(os.path.join(ROOT, "Animations", "Humanoid", name + ".anim"), "w") as f:
            json.dump(clip, f, indent=1)
            f.write("\n")


# ---- templates ----
# Ragdoll bodies: bone -> (collider, mass kg, joint limits (low x, high x, y, z) degrees or None for the root).
RAGDOLL = {
    "Hips": ({"type": "BoxCollider", "fields": {"center": [0, 0.03, 0], "size": [0.3, 0.2, 0.2]}}, 12, None),
    "Chest": ({"type": "BoxCollider", "fields": {"center": [0, 0.08, 0], "size": [0.34, 0.34, 0.2]}}, 14,
              (-30, 30, 20, 20)),
    "Head": ({"type": "SphereCollider", "fields": {"center": [0, 0.1, 0.012], "radius": 0.11}}, 5, (-40, 40, 45, 30)),
}
for side, s in (("Left", -1.0), ("Right", 1.0)):
    RAGDOLL[side + "UpperArm"] = ({"type": "CapsuleCollider", "fields": {"center": [0.01 * s, -0.14, -0.01], "radius": 0.05, "height": 0.36, "direction": 1}}, 2.5, (-90, 60, 40, 70))
    RAGDOLL[side + "LowerArm"] = ({"type": "CapsuleCollider", "fields": {"center": [0.005 * s, -0.125, 0.02], "radius": 0.04, "height": 0.33, "direction": 1}}, 1.5, (-120, 5, 5, 5))
    RAGDOLL[side + "UpperLeg"] = ({"type": "CapsuleCollider", "fields": {"center": [0.003 * s, -0.21, 0.012], "radius": 0.075, "height": 0.5, "direction": 1}}, 8, (-90, 30, 20, 30))
    RAGDOLL[side + "LowerLeg"] = ({"type": "CapsuleCollider", "fields": {"center": [0, -0.21, -0.012], "radius": 0.05, "height": 0.48, "direction": 1}}, 4, (-5, 120, 5, 5))
# Colliders on bones without a body of their own join their nearest body's shape.
EXTRA_COLLIDERS = {}
for side, s in (("Left", -1.0), ("Right", 1.0)):
    EXTRA_COLLIDERS[side + "Foot"] = {"type": "BoxCollider", "fields": {"center": [0, -0.035, 0.065], "size": [0.09, 0.06, 0.22]}}
    EXTRA_COLLIDERS[side + "Hand"] = {"type": "SphereCollider", "fields": {"center": [0, -0.06, 0.01], "radius": 0.045}}


def body_of(bone):
    b = PARENT[bone]
    while b and b not in RAGDOLL:
        b = PARENT[b]
    return b


def template(ragdoll):
    ids = {b[0]: 100 + i for i, b in enumerate(BONES)}
    comp_ids = {b[0]: 200 + i for i, b in enumerate(BONES)}

    def bone_object(name):
        parent = PARENT[name]
        local = sub(POS[name], POS[parent]) if parent else POS[name]
        obj = {"name": name, "id": ids[name], "transform": {"position": [round(x, 5) for x in local]}}
        comps = []
        if ragdoll and name in RAGDOLL:
            collider, mass, limits = RAGDOLL[name]
            comps.append({"type": "Rigidbody", "id": comp_ids[name],
                          "fields": {"mass": mass, "isKinematic": True, "useGravity": False, "angularDrag": 0.5}})
            c = json.loads(json.dumps(collider))
            c["fields"]["isTrigger"] = True
            comps.append(c)
            if limits:
                lo, hi, y, z = limits
                comps.append({"type": "ConfigurableJoint", "fields": {
                    "connectedBody": {"ref": comp_ids[body_of(name)]}, "axis": [1, 0, 0], "secondaryAxis": [0, 1, 0],
                    "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
                    "angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
                    "lowAngularXLimit": {"limit": lo}, "highAngularXLimit": {"limit": hi},
                    "angularYLimit": {"limit": y}, "angularZLimit": {"limit": z}}})
        if ragdoll and name in EXTRA_COLLIDERS:
            c = json.loads(json.dumps(EXTRA_COLLIDERS[name]))
            c["fields"]["isTrigger"] = True
            comps.append(c)
        if comps:
            obj["components"] = comps
        kids = [bone_object(n) for n, p, _ in BONES if p == name]
        if kids:
            obj["children"] = kids
        return obj

    animator = {"type": "Animator", "id": 2, "fields": {
        "clips": ["Animations/Humanoid/Idle", "Animations/Humanoid/Run", "Animations/Humanoid/Fall"],
        "layers": [{"name": "Base Layer", "defaultState": "Idle"}]}}
    root_comps = [animator]
    if ragdoll:
        root_comps.append({"type": "RagdollController", "fields": {
            "_animator": {"ref": 2}, "_rootRigidbody": {"ref": comp_ids["Hips"]}, "_physicsLayer": 9}})
    body = {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "fields": {
        "mesh": "Models/Humanoid", "materials": ["Materials/Humanoid"],
        "bones": [{"ref": ids[b[0]]} for b in BONES], "rootBone": {"ref": ids["Hips"]},
        "localBounds": {"center": [0, -0.05, 0], "extents": [1.0, 1.05, 1.0]}}}]}
    return {"name": "HumanoidRagdoll" if ragdoll else "Humanoid", "id": 1, "components": root_comps,
            "children": [body, bone_object("Hips")]}


# ---- the metal human: eleven blob parts on the ragdoll figure ----
# (part type, shape, bone, from, to or None, scale): spheres sit at `from` (a point
# in the world, bind pose) with the scale as diameter; boxes and capsules run from
# `from` to `to` with the scale as thickness.
def metal_parts():
    parts = [("Head", "Sphere", "Head", (0.0, 1.695, 0.012), None, 0.235),
             ("Body", "Sphere", "Chest", (0.0, 1.33, 0.0), None, 0.36),
             ("Hips", "Sphere", "Hips", (0.0, 0.98, 0.0), None, 0.31)]
    for side, s in (("Left", -1.0), ("Right", 1.0)):
        parts += [(side + "UpperArm", "Capsule", side + "UpperArm", POS[side + "UpperArm"], POS[side + "LowerArm"], 0.105),
                  (side + "LowerArm", "Box", side + "LowerArm", POS[side + "LowerArm"], (0.225 * s, 0.80, 0.03), 0.075),
                  (side + "UpperLeg", "Capsule", side + "UpperLeg", POS[side + "UpperLeg"], POS[side + "LowerLeg"], 0.16),
                  (side + "LowerLeg", "Box", side + "LowerLeg", POS[side + "LowerLeg"], (0.10 * s, 0.05, 0.03), 0.105)]
    return parts


def metal_template():
    t = template(True)
    t["name"] = "MetalHuman"
    ids = {}
    next_id = [500]

    def new_id():
        next_id[0] += 1
        return next_id[0]

    def find(obj, name):
        if obj.get("name") == name:
            return obj
        for c in obj.get("children", []):
            f = find(c, name)
            if f:
                return f
        return None
    # The skinned mesh only lends its bounds to the cover: it is not drawn.
    body = find(t, "Body")
    body["components"][0]["enabled"] = False
    core = "Hips"
    part_ids = {}
    for name, shape, bone, a, b, scale in metal_parts():
        pid, cid, rid, colid, mid = new_id(), new_id(), new_id(), new_id(), new_id()
        part_ids[name] = cid
        bone_obj = find(t, bone)
        centre = a if b is None else mul(add(a, b), 0.5)
        local = sub(centre, POS[bone])
        fields = {"_metalBodyPartsType": name, "_metalBodyShapeType": shape, "_meshRenderer": {"ref": mid},
                  "_selfRigidbody": {"ref": rid}, "_selfCollider": {"ref": colid}}
        children = []
        if b is None:
            fields["_sphereScale"] = scale
            collider = {"type": "SphereCollider", "id": colid, "fields": {"radius": round(scale * 0.5, 4), "isTrigger": True}}
            proxy_scale = [scale * 1.2, scale * 1.25, scale * 1.1]
        else:
            fields["_capsuleScale"] = scale
            up_id, low_id = new_id(), new_id()
            fields["_capsuleUpperOffsetAnchor"] = {"ref": up_id}
            fields["_capsuleLowerOffsetAnchor"] = {"ref": low_id}
            half = mul(sub(a, b), 0.5)
            children += [{"name": "Upper", "id": up_id, "transform": {"position": [round(x, 5) for x in half]}},
                         {"name": "Lower", "id": low_id, "transform": {"position": [round(-x, 5) for x in half]}}]
            seg = length(sub(b, a))
            collider = {"type": "CapsuleCollider", "id": colid, "fields": {"radius": round(scale * 0.5, 4),
                        "height": round(seg + scale, 4), "direction": 1, "isTrigger": True}}
            proxy_scale = [scale, seg + scale, scale]
        comps = [{"type": "BlobBodyParts", "id": cid, "fields": fields},
                 {"type": "Rigidbody", "id": rid, "fields": {"mass": 1.5, "drag": 0.6, "angularDrag": 0.8,
                                                             "isKinematic": True, "useGravity": False}},
                 collider]
        # The core keeps its joint unused (every part is built alike; the core is not sprung).
        if True:
            comps.append({"type": "SpringJoint", "fields": {"autoConfigureConnectedAnchor": False,
                          "connectedAnchor": [0, 0, 0], "spring": 45, "damper": 1.5, "minDistance": 0,
                          "maxDistance": 0.18, "tolerance": 0.025}})
        children.append({"name": "Proxy", "transform": {"scale": [round(x, 4) for x in proxy_scale]},
                         "components": [{"type": "MeshFilter", "fields": {"mesh": "Builtin/Sphere"}},
                                        {"type": "MeshRenderer", "id": mid,
                                         "fields": {"materials": ["Materials/MetalHuman"], "castShadows": False}}]})
        part = {"name": "Blob " + name, "id": pid, "tag": "BlobPart", "layer": 10,
                "transform": {"position": [round(x, 5) for x in local]}, "components": comps, "children": children}
        bone_obj.setdefault("children", []).append(part)
    cover_id, cover_r = new_id(), new_id()
    anchor_id = new_id()
    t["children"] += [
        {"name": "Cover", "id": cover_id, "components": [{"type": "MeshFilter", "fields": {"mesh": "Builtin/Cube"}},
                                                        {"type": "MeshRenderer", "id": cover_r, "fields": {
                                                            "materials": ["Materials/MetalHuman"], "castShadows": False}}]},
        {"name": "BlobParts", "id": anchor_id}]
    smr_id = new_id()
    body["components"][0]["id"] = smr_id
    ragdoll_id = new_id()
    t["components"][1]["id"] = ragdoll_id
    controller = {"type": "BlobHumanController", "id": new_id(), "fields": {
        "_skinnedMeshRenderer": {"ref": smr_id}, "_coverMeshObject": {"ref": cover_id},
        "_coverMeshRenderer": {"ref": cover_r}, "_ragdollController": {"ref": ragdoll_id},
        "_coreBlobBodyParts": {"ref": part_ids[core]}, "_blobPartsParentAnchor": {"ref": anchor_id},
        "_coverMeshAdjustScale": [0.75, 1.0, 0.6], "_blobPartsTag": "BlobPart", "_commonMaterialInstance": "Materials/MetalHuman",
        "_rayNum": 32}}
    for name, *_ in metal_parts():
        key = "_blobBodyHips" if name == "Hips" else "_blobBodyParts" + name
        controller["fields"][key] = {"ref": part_ids[name]}
    t["components"].append(controller)
    return t


def write_templates():
    for ragdoll in (False, True):
        name = "HumanoidRagdoll" if ragdoll else "Humanoid"
        with open(os.path.join(ROOT, "Prefabs", name + ".json"), "w") as f:
            json.dump(template(ragdoll), f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "Prefabs", "MetalHuman.json"), "w") as f:
        json.dump(metal_template(), f, indent=1)
        f.write("\n")


# ---- hands and feet pinned to moving targets ----
IK_T = 2.4
IK_TARGETS = {
    # name: function of the phase (0..2 pi) -> position (engine space, figure's frame)
    "LeftHandTarget": lambda p: (-0.28 + 0.12 * math.cos(p), 1.28 + 0.12 * math.sin(p), 0.38),
    "RightHandTarget": lambda p: (0.42 + 0.08 * math.sin(2 * p), 1.72 + 0.06 * math.cos(2 * p), 0.12),
    "LeftFootTarget": lambda p: (-0.12, 0.09 + 0.22 * max(0.0, math.sin(p)), 0.12 + 0.16 * max(0.0, math.sin(p))),
    "RightFootTarget": lambda p: (0.14 + 0.04 * math.sin(p), 0.09, -0.06),
}
IK_HINTS = {"LeftElbowHint": (-0.5, 1.1, -0.4), "RightElbowHint": (0.6, 1.3, -0.3),
            "LeftKneeHint": (-0.15, 0.55, 0.8), "RightKneeHint": (0.15, 0.55, 0.8)}


def write_ik():
    keys = 25
    channels = []
    for name, fn in IK_TARGETS.items():
        times = [IK_T * i / (keys - 1) for i in range(keys)]
        channels.append({"path": name, "property": "position", "interpolation": "Linear",
                         "times": [round(t, 5) for t in times],
                         "values": [[round(x, 5) for x in fn(2 * math.pi * t / IK_T)] for t in times]})
    os.makedirs(os.path.join(ROOT, "Animations", "HumanoidIK"), exist_ok=True)
    with open(os.path.join(ROOT, "Animations", "HumanoidIK", "Targets.anim"), "w") as f:
        json.dump({"name": "Targets", "length": IK_T, "loop": True, "channels": channels}, f, indent=1)
        f.write("\n")
    t = template(False)
    t["name"] = "HumanoidIK"
    t["components"][0]["fields"]["layers"] = [{"name": "Base Layer", "defaultState": "Idle", "ikPass": True}]
    ids = {}
    targets = []
    next_id = 700
    for name, fn in IK_TARGETS.items():
        next_id += 1
        ids[name] = next_id
        targets.append({"name": name, "id": next_id, "transform": {"position": [round(x, 5) for x in fn(0.0)]},
                        "children": [{"name": "Marker", "transform": {"scale": [0.11, 0.11, 0.11]}, "components": [
                            {"type": "MeshFilter", "fields": {"mesh": "Builtin/Sphere"}},
                            {"type": "MeshRenderer", "fields": {"materials": ["Materials/IKTarget"]}}]}]})
    for name, p in IK_HINTS.items():
        next_id += 1
        ids[name] = next_id
        targets.append({"name": name, "id": next_id, "transform": {"position": list(p)}})
    entries = []
    for goal, hint, target, rw in (("LeftHand", "LeftElbow", "LeftHandTarget", 0), ("RightHand", "RightElbow", "RightHandTarget", 0),
                                   ("LeftFoot", "LeftKnee", "LeftFootTarget", 1), ("RightFoot", "RightKnee", "RightFootTarget", 1)):
        entries.append({"AvatorIKGoal": goal, "IKGoalTarget": {"ref": ids[target]}, "PositionWeight": 1,
                        "RotationWeight": rw, "AvatorIKHint": hint, "IKHintTarget": {"ref": ids[hint + "Hint"]},
                        "HintPositionWeight": 1})
    t["components"].append({"type": "HumanoidIKController", "fields": {"_ikControlInfos": entries}})
    t["children"].append({"name": "IK Targets", "components": [{"type": "Animator", "fields": {
        "clips": ["Animations/HumanoidIK/Targets"]}}], "children": targets})
    with open(os.path.join(ROOT, "Prefabs", "HumanoidIK.json"), "w") as f:
        json.dump(t, f, indent=1)
        f.write("\n")


# ---- the active ragdoll: every supporting bone a body with a driven joint ----
ACTIVE_BODIES = dict(RAGDOLL)
ACTIVE_BODIES["Spine"] = ({"type": "BoxCollider", "fields": {"center": [0, 0.08, 0], "size": [0.28, 0.16, 0.18]}}, 8, ())
for side, s in (("Left", -1.0), ("Right", 1.0)):
    ACTIVE_BODIES[side + "Foot"] = ({"type": "BoxCollider", "fields": {"center": [0, -0.035, 0.065], "size": [0.09, 0.06, 0.22]}}, 1, ())


def active_parent_body(bone):
    b = PARENT[bone]
    while b and b not in ACTIVE_BODIES:
        b = PARENT[b]
    return b


def write_active():
    t = template(False)
    t["name"] = "ActiveRagdoll"
    comp_ids = {b[0]: 300 + i for i, b in enumerate(BONES)}
    bone_ids = {b[0]: 100 + i for i, b in enumerate(BONES)}

    def walk(obj):
        name = obj["name"]
        if name in ACTIVE_BODIES:
            collider = json.loads(json.dumps(ACTIVE_BODIES[name][0]))
            joint = {"type": "ConfigurableJoint", "fields": {
                "axis": [1, 0, 0], "secondaryAxis": [0, 1, 0],
                "angularXDrive": {"positionSpring": 800, "positionDamper": 60},
                "angularYZDrive": {"positionSpring": 800, "positionDamper": 60}}}
            parent = active_parent_body(name)
            if parent:
                joint["fields"]["connectedBody"] = {"ref": comp_ids[parent]}
            obj["components"] = [{"type": "Rigidbody", "id": comp_ids[name], "fields": {"mass": 5}}, collider, joint,
                                 {"type": "ActiveRagdollJoint"}]
        elif name in EXTRA_COLLIDERS:
            obj["components"] = [json.loads(json.dumps(EXTRA_COLLIDERS[name]))]
        for c in obj.get("children", []):
            walk(c)
    hips = [c for c in t["children"] if c["name"] == "Hips"][0]
    walk(hips)
    # The animator only names the bones (the twin animates); it does not run.
    t["components"][0]["enabled"] = False
    t["components"][0]["fields"]["clips"] = []
    t["components"][0]["fields"]["layers"] = [{"name": "Base Layer"}]
    t["components"].append({"type": "ActiveRagdollController", "fields": {
        "_animator": {"ref": 2}, "_rootBone": {"ref": bone_ids["Hips"]},
        "_spineRigidbody": {"ref": comp_ids["Spine"]}, "_spineCollider": {"ref": comp_ids["Spine"]},
        "_rootActiveRagdollJointAttributes": {"AngularXDrivePositionSpring": 8000, "AngularYZDrivePositionSpring": 8000,
                                              "RigidbodyMass": 8, "RigidbodyDrag": 0.5, "RigidbodyAngularDrag": 2},
        "_childrenActiveRagdollJointsAttributes": {"AngularXDrivePositionSpring": 6000,
                                                   "AngularYZDrivePositionSpring": 6000, "RigidbodyMass": 3,
                                                   "RigidbodyDrag": 0.5, "RigidbodyAngularDrag": 2,
                                                   "BreakForce": 6000, "BreakTorque": 3000},
        "_jointTagName": "Untagged", "_jointLayer": 12}})
    with open(os.path.join(ROOT, "Prefabs", "ActiveRagdoll.json"), "w") as f:
        json.dump(t, f, indent=1)
        f.write("\n")


def main():
    mb = build_mesh()
    write_gltf(mb)
    write_clips()
    write_templates()
    write_ik()
    write_active()
    print("humanoid: %d vertices, %d triangles, %d bones" % (len(mb.pos), len(mb.tris), len(BONES)), file=sys.stderr)


if __name__ == "__main__":
    main()
