#!/usr/bin/env python3
"""Authoring tool of the game's content: writes the level templates, the level
list, the level-part templates, the stage materials and the result badges under
assets/ from the compact level descriptions in levels.py.

    python3 game/tools/make_content.py              # from anywhere: writes into assets/
    python3 game/tools/make_content.py --out DIR    # writes the same files under DIR instead

The game scene (assets/Scenes/Game.json) and the worlds (Settings/Worlds.json) are
edited by hand; this tool never writes them. A CTest test (generated_content_is_current)
runs the tool with --out and fails when a committed file differs from its output.

Every level is a vertical descent in the plane z = 0 between two side walls
(x = -5.5 .. 5.5 inside). Floors are stage bodies: each turns about its own
centre with the tilt slider. Holes are gaps in a floor or between a floor's open
end and a side wall. The generated files are committed; edit levels.py and run
the tool again rather than editing the JSON by hand.
"""
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
sys.path.insert(0, HERE)

INNER = 5.5          # half the inner width of a level
WALL = 1.0           # side wall thickness
DEPTH = 2.0          # floor depth (z), the liquid rolls at z = 0
FLOOR_T = 0.5        # floor thickness
LIP_H = 1.1          # height of a floor's closed-end lip
CARRIER_LAYER = 8
STAIRS = 3           # steps in a flight
GOAL_CENTRE_HEIGHT = 0.9  # the goal anchor above the basin: the player's centre at rest, with a margin

# The stage pieces use the game's stage shader (rounded edges that catch the light,
# crate boards, stone); the zones its translucent field variant. The colours of the
# stage, walls, lips and backdrops are the defaults of the first world: each world's
# palette (Settings/Worlds.json) replaces them when one of its levels is loaded.
STAGE = "Shaders/Stage"
FIELD = "Shaders/StageTransparent"
MATERIALS = {
    "Floor": (STAGE, {"_BaseColor": [0.56, 0.36, 0.26, 1], "_EdgeColor": [0.9, 0.8, 0.72, 1], "_Metallic": 0.05,
                      "_Smoothness": 0.6, "_Bevel": 0.12}),
    "Wall": (STAGE, {"_BaseColor": [0.36, 0.22, 0.18, 1], "_EdgeColor": [0.7, 0.6, 0.55, 1], "_Metallic": 0.0,
                     "_Smoothness": 0.35, "_Bevel": 0.18}),
    "Back": ("Shaders/Backdrop", {"_TopColor": [0.9, 0.6, 0.4, 1], "_BottomColor": [0.95, 0.85, 0.7, 1],
                                  "_ShapeColor": [1, 0.95, 0.88, 0.18], "_ShapeScale": 3.0, "_ShapeDrift": 0.0}),
    "FarBack": ("Shaders/Backdrop", {"_TopColor": [0.98, 0.66, 0.42, 1], "_BottomColor": [1.0, 0.9, 0.76, 1],
                                     "_ShapeColor": [1, 0.95, 0.85, 0.45], "_ShapeScale": 9.0, "_ShapeDrift": 0.01}),
    "Lip": (STAGE, {"_BaseColor": [1.0, 0.74, 0.22, 1], "_EdgeColor": [1, 0.95, 0.8, 1], "_Metallic": 0.3,
                    "_Smoothness": 0.65, "_Bevel": 0.1}),
    "Crate": (STAGE, {"_BaseColor": [0.78, 0.52, 0.28, 1], "_EdgeColor": [1, 0.9, 0.7, 1], "_Metallic": 0.0,
                      "_Smoothness": 0.3, "_Bevel": 0.08, "_Pattern": 1}),
    "Boulder": (STAGE, {"_BaseColor": [0.55, 0.52, 0.5, 1], "_Metallic": 0.0, "_Smoothness": 0.25, "_Bevel": 0.0,
                        "_Pattern": 2}),
    "Pillar": (STAGE, {"_BaseColor": [0.7, 0.55, 0.45, 1], "_Metallic": 0.3, "_Smoothness": 0.6, "_Bevel": 0.0}),
    "Stair": (STAGE, {"_BaseColor": [0.7, 0.54, 0.45, 1], "_EdgeColor": [1, 0.9, 0.8, 1], "_Metallic": 0.05,
                      "_Smoothness": 0.55, "_Bevel": 0.1}),
    "Goal": (FIELD, {"_BaseColor": [0.3, 1.0, 0.5, 0.22], "_EdgeColor": [0.8, 1.0, 0.85, 1], "_Smoothness": 0.4,
                     "_EmissionColor": [0.1, 0.6, 0.22, 1], "_PatternScale": 0.6}),
    "GoalBase": (STAGE, {"_BaseColor": [0.25, 0.78, 0.42, 1], "_EdgeColor": [0.8, 1, 0.85, 1], "_Metallic": 0.2,
                         "_Smoothness": 0.7, "_Bevel": 0.12, "_EmissionColor": [0.05, 0.25, 0.08, 1]}),
    "Flag": (STAGE, {"_BaseColor": [1.0, 0.74, 0.22, 1], "_EdgeColor": [1, 1, 1, 1], "_Smoothness": 0.4,
                     "_Bevel": 0.02, "_EmissionColor": [0.15, 0.1, 0.02, 1]}),
    "FlagPole": (STAGE, {"_BaseColor": [0.92, 0.92, 0.95, 1], "_Metallic": 0.8, "_Smoothness": 0.8, "_Bevel": 0.0}),
    "Restart": (FIELD, {"_BaseColor": [1.0, 0.08, 0.06, 0.6], "_EdgeColor": [1.0, 0.3, 0.2, 1], "_Smoothness": 0.4,
                        "_EmissionColor": [1.0, 0.05, 0.03, 1], "_PatternScale": 1.5}),
    "Division": (FIELD, {"_BaseColor": [0.62, 0.38, 1.0, 0.18], "_EdgeColor": [0.85, 0.75, 1.0, 1],
                         "_Smoothness": 0.4, "_EmissionColor": [0.25, 0.1, 0.5, 1], "_PatternScale": 0.8}),
    "Droplet": ("Shaders/Droplet", {"_BaseColor": [1, 1, 1, 1]}),
    "Mote": ("Shaders/Droplet", {"_BaseColor": [0.85, 0.72, 1.0, 0.8]}),
}

# ---------------------------------------------------------------------------------------------
# JSON builders


class Ids:
    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def r(v, nd=4):
    return [round(float(x), nd) for x in v]


def transform(pos=None, rot=None, scale=None):
    t = {}
    if pos is not None:
        t["position"] = r(pos)
    if rot is not None:
        t["rotation"] = r(rot)
    if scale is not None:
        t["scale"] = r(scale)
    return t


def obj(name, ids=None, pos=None, rot=None, scale=None, components=None, children=None, tag=None, layer=None,
        active=True, oid=None):
    o = {"name": name}
    if oid is not None:
        o["id"] = oid
    elif ids is not None:
        o["id"] = ids()
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    t = transform(pos, rot, scale)
    if t:
        o["transform"] = t
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def comp(type_, fields=None, cid=None, enabled=True):
    c = {"type": type_}
    if cid is not None:
        c["id"] = cid
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def ref(i):
    return {"ref": i}


def nested(template, name, ids, pos=None, rot=None, scale=None, overrides=None, oid=None):
    o = {"template": template, "name": name, "id": oid if oid is not None else ids()}
    t = transform(pos, rot, scale)
    if t:
        o["transform"] = t
    if overrides:
        o["overrides"] = overrides
    return o


def mesh(mesh_path, material, shadows=True):
    return [comp("MeshFilter", {"mesh": mesh_path}),
            comp("MeshRenderer", {"materials": ["Materials/Game/" + material], "castShadows": shadows,
                                  "receiveShadows": True})]


def write_json(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return path


# ---------------------------------------------------------------------------------------------
# Level-part templates (assets/Prefabs)


def zone_prefab(kind, material):
    """A zone: the zone component on the root, the tagged trigger box on its child."""
    cls = {"Goal": "GoalTriggerBounds", "Restart": "RestartTriggerBounds", "Division": "DivisionTriggerBounds"}[kind]
    fields = {"_collisionEventHandlersBroadcast": ref(12)}
    if kind == "Division":
        fields["_scaleMultiplier"] = 0.75
    bounds = obj("Bounds", oid=10, tag="TriggerBounds", components=[
        comp("BoxCollider", {"isTrigger": True, "size": [1, 1, 1]}, cid=11),
        comp("CollisionEventHandlersBroadcast", cid=12),
    ] + mesh("Builtin/Cube", material, shadows=False))
    children = [bounds]
    if kind in ("Division", "Restart"):
        # Motes drifting up through the field (embers over a restart strip); the
        # zone's scale stretches the emitter's unit box over the field.
        division = kind == "Division"
        children.append(obj("Motes", oid=20, components=[
            comp("ParticleSystem", {"looping": True, "playOnAwake": True, "duration": 4, "startLifetime": 2.6 if division else 1.2,
                                    "startSpeed": 0.0, "startSize": 0.14 if division else 0.1, "gravityModifier": -0.035 if division else -0.08,
                                    "startColor": [0.9, 0.8, 1.0, 0.9] if division else [1.0, 0.55, 0.3, 0.9],
                                    "maxParticles": 60, "simulationSpace": "World", "randomSeed": 7 if division else 11,
                                    "rateOverTime": 7 if division else 4, "shape": "Box", "shapeBoxSize": [1, 1, 0.3]}),
            comp("ParticleSystemRenderer", {"materials": ["Materials/Game/" + ("Mote" if division else "Droplet")]}),
        ]))
    return obj(kind + "Zone", oid=1, components=[comp(cls, fields, cid=2)], children=children)


def box_prefab(name, material, collider=True, shadows=True):
    comps = mesh("Builtin/Cube", material, shadows)
    if collider:
        comps.append(comp("BoxCollider", {"size": [1, 1, 1]}))
    return obj(name, oid=1, components=comps)


def carrier_prefab(name, shape, material, mass, physic):
    shape_comp = (comp("BoxCollider", {"size": [1, 1, 1], "sharedMaterial": physic}) if shape == "box"
                  else comp("SphereCollider", {"radius": 0.5, "sharedMaterial": physic}))
    mesh_name = "Builtin/Cube" if shape == "box" else "Builtin/Sphere"
    return obj(name, oid=1, layer=CARRIER_LAYER, components=[
        comp("Rigidbody", {"mass": mass, "angularDrag": 0.5, "constraints": "FreezePositionZ"}, cid=2),
        shape_comp,
    ] + mesh(mesh_name, material) + [
        comp("CarrierController", {"_rootTransform": ref(1), "_mainAnchor": ref(2), "_raycastRigidbody": ref(2),
                                   "_physicsLayer": CARRIER_LAYER, "_collisionDetectionMode": "Continuous",
                                   "_carrieableRigidbodies": [ref(2)]}),
    ])


def pillar_prefab(visible):
    return obj("Pillar" if visible else "InvisiblePillar", oid=1, components=[
        comp("MeshFilter", {"mesh": "Builtin/Cylinder"}),
        comp("MeshRenderer", {"materials": ["Materials/Game/Pillar"], "castShadows": True}, cid=3),
        comp("CapsuleCollider", {"radius": 0.5, "height": 2.0, "direction": 1}),
        comp("PillarController", {"_meshRenderer": ref(3), "_visibleOnAwake": visible}),
    ])


def stairs_prefab(count=STAIRS):
    """A flight of `count` steps going down to the right, 1 wide and 0.5 high each,
    each a solid column down to the flight's foot (nothing can roll under it), under
    a root whose StairsController shows them (the editor aid). The root is the top
    step's top left corner; the foot is 0.5 x count below it."""
    steps = []
    foot = 0.5 * count
    for i in range(count):
        top = -0.5 * i
        height = foot + top
        steps.append(obj("Step%d" % i, oid=10 + i, pos=(i * 1.0 + 0.5, top - height / 2.0, 0),
                         scale=(1.0, height, DEPTH),
                         components=mesh("Builtin/Cube", "Stair") + [comp("BoxCollider", {"size": [1, 1, 1]})]))
    root_steps = obj("Steps", oid=2, children=steps)
    return obj("Stairs", oid=1, components=[comp("StairsController", {"_stairsRoot": ref(2), "_stairsCount": count})],
               children=[root_steps])


def write_prefabs():
    write_json("Prefabs/Floor.json", box_prefab("Floor", "Floor"))
    write_json("Prefabs/Wall.json", box_prefab("Wall", "Wall"))
    write_json("Prefabs/Lip.json", box_prefab("Lip", "Lip"))
    write_json("Prefabs/Block.json", box_prefab("Block", "Stair"))
    write_json("Prefabs/GlassWall.json", obj("GlassWall", oid=1, components=[comp("BoxCollider", {"size": [1, 1, 1]})]))
    write_json("Prefabs/BackPanel.json", box_prefab("BackPanel", "Back", collider=False, shadows=False))
    write_json("Prefabs/GoalBase.json", box_prefab("GoalBase", "GoalBase"))
    write_json("Prefabs/GoalZone.json", zone_prefab("Goal", "Goal"))
    write_json("Prefabs/RestartZone.json", zone_prefab("Restart", "Restart"))
    write_json("Prefabs/DivisionZone.json", zone_prefab("Division", "Division"))
    write_json("Prefabs/Crate.json", carrier_prefab("Crate", "box", "Crate", 2.0, "Prefabs/PhysicMaterials/SlidingCrate"))
    write_json("Prefabs/Boulder.json", carrier_prefab("Boulder", "sphere", "Boulder", 4.0, "Prefabs/PhysicMaterials/Boulder"))
    write_json("Prefabs/Pillar.json", pillar_prefab(True))
    write_json("Prefabs/InvisiblePillar.json", pillar_prefab(False))
    write_json("Prefabs/Stairs.json", stairs_prefab())
    write_json("Prefabs/PhysicMaterials/SlidingCrate.json", {"type": "PhysicMaterial", "fields": {
        "dynamicFriction": 0.08, "staticFriction": 0.08, "bounciness": 0.0, "frictionCombine": "Minimum"}})
    write_json("Prefabs/PhysicMaterials/Boulder.json", {"type": "PhysicMaterial", "fields": {
        "dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0.05}})


def write_materials():
    for name, (shader, props) in MATERIALS.items():
        write_json("Materials/Game/%s.mat" % name, {"shader": shader, "properties": props})


# ---------------------------------------------------------------------------------------------
# Levels


class LevelBuilder:
    """Turns a level description (levels.py) into a level template."""

    def __init__(self, spec):
        self.spec = spec
        self.ids = Ids()
        self.level_id = self.ids()
        self.level_comp = self.ids()

    def part(self, prefab, name, pos, size, rot=None, overrides=None):
        return nested("Prefabs/" + prefab, name, self.ids, pos=pos, rot=rot, scale=size, overrides=overrides)

    def zone(self, kind, name, x, y, w, h, scale=None):
        overrides = None
        if kind == "Division" and scale is not None:
            overrides = [{"path": "", "component": "DivisionTriggerBounds", "fields": {"_scaleMultiplier": scale}}]
        return self.part(kind + "Zone", name, (x, y, 0), (w, h, DEPTH), overrides=overrides)

    def floor(self, i, f):
        """A stage body turning about the centre of its span, with its planks, lips,
        zones and stairs as children (local positions)."""
        x0, x1 = f["span"]
        cx = (x0 + x1) / 2.0
        y = f["y"]
        body_id = self.ids()
        rb_id = self.ids()
        children = []
        # Solid planks: the span minus the holes.
        cuts = sorted(f.get("holes", []))
        cursor = x0
        segments = []
        for hx, hw in cuts:
            a, b = hx - hw / 2.0, hx + hw / 2.0
            if a > cursor:
                segments.append((cursor, a))
            cursor = b
        if x1 > cursor:
            segments.append((cursor, x1))
        # A plank that ends at a side wall runs on into it, so no crack opens between
        # the floor and the wall when the floor turns (the wall hides the end).
        for k, (a, b) in enumerate(segments):
            if abs(a + INNER) < 1e-3:
                a -= WALL * 0.8
            if abs(b - INNER) < 1e-3:
                b += WALL * 0.8
            children.append(self.part("Floor", "Plank%d" % k, ((a + b) / 2.0 - cx, 0, 0), (b - a, FLOOR_T, DEPTH)))
        # Lips only where asked: closed ends of spans that stop short of their wall.
        for side in f.get("lips", []):
            at = x0 if side == "left" else x1
            lx = at + (0.2 if side == "left" else -0.2) - cx
            children.append(self.part("Lip", "Lip" + side.capitalize(), (lx, LIP_H / 2.0 + FLOOR_T / 2.0, 0),
                                      (0.4, LIP_H, DEPTH)))
        for extra in f.get("bumps", []):
            bx, bh = extra
            children.append(self.part("Lip", "Bump", (bx - cx, bh / 2.0 + FLOOR_T / 2.0, 0), (0.35, bh, DEPTH)))
        for k, strip in enumerate(f.get("restart", [])):
            # (x, width[, height of what it lies on, e.g. a block])
            zx, zw = strip[0], strip[1]
            base = strip[2] if len(strip) > 2 else 0.0
            children.append(self.zone("Restart", "RestartStrip%d" % k, zx - cx, FLOOR_T / 2.0 + base + 0.45, zw, 0.9))
        for k, (zx, zw, scale) in enumerate(f.get("division", [])):
            children.append(self.zone("Division", "DivisionField%d" % k, zx - cx, FLOOR_T / 2.0 + 1.2, zw, 2.4,
                                      scale))
        for k, (sx, side) in enumerate(f.get("stairs", [])):
            # A flight going down to the left (turned about y) or to the right from sx.
            top = FLOOR_T / 2.0 + 0.5 * STAIRS
            rot = (0, 180, 0) if side == "left" else None
            children.append(nested("Prefabs/Stairs", "Stairs%d" % k, self.ids, pos=(sx - cx, top, 0), rot=rot))
        for k, (bx0, bx1, bh) in enumerate(f.get("blocks", [])):
            # A solid block on the floor (a shelf at the top of a flight); one that reaches
            # a wall runs on into it like the planks do.
            if abs(bx0 + INNER) < 1e-3:
                bx0 -= WALL * 0.8
            if abs(bx1 - INNER) < 1e-3:
                bx1 += WALL * 0.8
            children.append(self.part("Block", "Block%d" % k, ((bx0 + bx1) / 2.0 - cx, FLOOR_T / 2.0 + bh / 2.0, 0),
                                      (bx1 - bx0, bh, DEPTH)))
        comps = [comp("Rigidbody", {"isKinematic": True, "useGravity": False, "mass": 50}, cid=rb_id),
                 comp("StageController", {"_anchorRigidbody": ref(rb_id), "_auotModifyOnValidateEnabled": False})]
        return obj("Floor%d" % (i + 1), oid=body_id, pos=(cx, y, 0), components=comps, children=children)

    def orbit(self, o):
        """An orbiting piece: a controller moving its piece around a circle in the play
        plane about the level's origin (polar 0, so only the elevation turns), with a
        linear updater ("speed": degrees per fixed step) or a ping-pong one ("swing":
        (range, period, phase)), and a faint preview line of its path. The piece's
        forward axis points away from the centre, so its local z is the radial
        direction and its local y the direction of travel; a "petal" is a solid glass
        bar (radial thickness, length along the path), a "thorn" a restart zone."""
        oid, ctrl, upd, line, piece = self.ids(), self.ids(), self.ids(), self.ids(), self.ids()
        fields = {"_polar": 0.0, "_elevation": o["elevation"], "_radius": o["radius"],
                  "_targetTransform": ref(piece), "_sphericalArrangementBehaviours": [ref(upd)]}
        if "swing" in o:
            rng, period, phase = o["swing"]
            updater = comp("SphericalArrangementPingPongUpdater", {
                "_movePolarRange": 0.0, "_polarPingPongPeriod": 1.0, "_moveElevationRange": rng,
                "_elevationPingPongPeriod": period, "_initialElevationOffset": phase,
                "_elevationPingPongAnimationCurve": {"keys": [
                    {"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
                    {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]},
                "_orbitLineRenderer": ref(line), "_orbitLineStepMultiplier": 1.0}, cid=upd)
        else:
            updater = comp("SphericalArrangementLinearUpdater", {
                "_movePolarSpeed": 0.0, "_moveElevationSpeed": o["speed"], "_orbitLineRenderer": ref(line),
                "_orbitLineMaxPositions": 120, "_orbitLineStepMultiplier": 4.0 / max(abs(o["speed"]), 0.01)}, cid=upd)
        length, thick = o.get("size", (1.6, 0.4))
        if o.get("kind", "petal") == "thorn":
            body = self.part("RestartZone", "Thorn", (0, 0, 0), (DEPTH, length, thick))
        else:
            body = self.part("Lip", "Petal", (0, 0, 0), (DEPTH, length, thick))
        return obj("Orbit%d" % o["index"], oid=oid, components=[
            comp("SphericalArrangementController", fields, cid=ctrl), updater,
            comp("LineRenderer", {"startWidth": 0.06, "endWidth": 0.06, "startColor": [1, 1, 1, 0.28],
                                  "endColor": [1, 1, 1, 0.12]}, cid=line)],
            children=[obj("Piece", oid=piece, children=[body])])

    def build(self):
        s = self.spec
        ids = self.ids
        top = s["top"]
        bottom = s["goal"]["y"]
        height = top - bottom + 6.0
        mid_y = (top + bottom) / 2.0 + 1.5
        # The walls' caps and the panel rise well above the start (without colliders, so
        # the play is the same), and a tall phone's view of the first floor shows no end.
        cap = 12.0

        # ---- stage ----
        stage_id, stage_comp = ids(), ids()
        floors = [self.floor(i, f) for i, f in enumerate(s["floors"])]
        stage = obj("Stage", oid=stage_id, components=[comp("StageManager", {
            "_angleLimit": s.get("angleLimit", 30.0),
            "_angleChaserDeltaMultiplier": s.get("chaser", 4.0),
            "_rotationSlerpRate": s.get("slerp", 0.3)}, cid=stage_comp)], children=floors)

        # ---- frame: side walls, back panel, glass ----
        cap_y = mid_y + height / 2.0 + cap / 2.0
        frame_children = [
            self.part("Wall", "LeftWall", (-INNER - WALL / 2.0, mid_y, 0), (WALL, height, DEPTH + 0.6)),
            self.part("Wall", "RightWall", (INNER + WALL / 2.0, mid_y, 0), (WALL, height, DEPTH + 0.6)),
            self.part("BackPanel", "Back", (0, mid_y + cap / 2.0, DEPTH / 2.0 + 0.35),
                      (2 * INNER + 2 * WALL, height + cap, 0.2)),
            # The far backdrop: a wide plane well behind the stage, so it moves slower
            # than the stage as the camera follows (and fills landscape windows).
            obj("FarBackdrop", ids, pos=(0, mid_y, 40.0), scale=(160, height + 120, 1),
                components=[comp("MeshFilter", {"mesh": "Builtin/Quad"}),
                            comp("MeshRenderer", {"materials": ["Materials/Game/FarBack"], "castShadows": False,
                                                  "receiveShadows": False})]),
            self.part("GlassWall", "BackGlass", (0, mid_y, DEPTH / 2.0 + 0.1), (2 * INNER, height, 0.2)),
            self.part("GlassWall", "FrontGlass", (0, mid_y, -DEPTH / 2.0 - 0.1), (2 * INNER, height, 0.2)),
        ]
        for k, x in enumerate((-INNER - WALL / 2.0, INNER + WALL / 2.0)):
            frame_children.append(obj("WallCap%d" % k, ids, pos=(x, cap_y, 0), scale=(WALL, cap, DEPTH + 0.6),
                                      components=mesh("Builtin/Cube", "Wall")))
        for k, w in enumerate(s.get("walls", [])):
            (wx, wy, ww, wh) = w
            frame_children.append(self.part("Wall", "Divider%d" % k, (wx, wy, 0), (ww, wh, DEPTH)))
        for k, p in enumerate(s.get("pillars", [])):
            (px, py, ph) = p[:3]
            visible = p[3] if len(p) > 3 else True
            frame_children.append(self.part("Pillar" if visible else "InvisiblePillar", "Pillar%d" % k, (px, py, 0),
                                            (0.7, ph / 2.0, 0.7)))
        for k, (zx, zy, zw, zh) in enumerate(s.get("pits", [])):
            frame_children.append(self.zone("Restart", "RestartPit%d" % k, zx, zy, zw, zh))
        for k, (zx, zy, zw, zh, scale) in enumerate(s.get("fields", [])):
            frame_children.append(self.zone("Division", "DivisionShaft%d" % k, zx, zy, zw, zh, scale))
        frame = obj("Frame", ids, children=frame_children)

        # ---- goal ----
        g = s["goal"]
        gx0, gx1 = g.get("span", (-INNER, INNER))
        gcx, gw = (gx0 + gx1) / 2.0, gx1 - gx0
        goal_anchor_id = ids()
        # The anchor sits at the height the player's centre reaches in the basin: its
        # blob (0.55 in radius) resting on the basin, or on a layer of the blobs it
        # gathered, so the progress bar fills once the liquid is home.
        flag_x = gx1 - 0.45 if gx1 - gcx > 1.5 else gx0 + 0.45
        flag_side = -1.0 if flag_x > gcx else 1.0
        goal = obj("Goal", ids, children=[
            self.part("GoalBase", "Basin", (gcx, g["y"] - FLOOR_T / 2.0, 0), (gw, FLOOR_T, DEPTH)),
            self.zone("Goal", "GoalZone", gcx, g["y"] + 0.6, gw - 0.2, 1.2),
            obj("GoalAnchor", oid=goal_anchor_id, pos=(gcx, g["y"] + GOAL_CENTRE_HEIGHT, 0)),
            obj("FlagPole", ids, pos=(flag_x, g["y"] + 1.4, 0.7), scale=(0.08, 1.4, 0.08),
                components=mesh("Builtin/Cylinder", "FlagPole")),
            obj("Flag", ids, pos=(flag_x + flag_side * 0.42, g["y"] + 2.45, 0.7), rot=(0, 0, flag_side * -4.0),
                scale=(0.8, 0.5, 0.05), components=mesh("Builtin/Cube", "Flag")),
        ])

        # ---- carriers ----
        carriers_id = ids()
        carrier_children = []
        for k, c in enumerate(s.get("carriers", [])):
            kind, cx_, cy_, size = c
            if kind == "crate":
                carrier_children.append(self.part("Crate", "Crate%d" % k, (cx_, cy_, 0), (size[0], size[1], 1.6)))
            else:
                carrier_children.append(self.part("Boulder", "Boulder%d" % k, (cx_, cy_, 0), (size, size, size)))
        carriers = obj("Carriers", oid=carriers_id, children=carrier_children)

        # ---- mercury ----
        mercury_id, manager_id, mroot_id, spawners_id = ids(), ids(), ids(), ids()
        px, py = s["player"]
        spawners = [obj("PlayerSpawner", ids, pos=(px, py, 0), components=[comp("MercurySpawner", {"_isPlayer": True})])]
        for k, (sx, sy) in enumerate(s.get("subs", [])):
            spawners.append(obj("SubSpawner%d" % k, ids, pos=(sx, sy, 0), components=[comp("MercurySpawner")]))
        mercury = obj("Mercury", oid=mercury_id, components=[comp("MercuryManager", {
            "_mercuryRoot": ref(mroot_id), "_spawnersRoot": ref(spawners_id), "_spawnAnchor": ref(mroot_id),
            "_mercuryControllerType": "Default", "_mercurySettingsAsset": "Settings/MercurySettings"}, cid=manager_id)],
            children=[obj("MercuryRoot", oid=mroot_id), obj("Spawners", oid=spawners_id, children=spawners)])

        # ---- player controller ----
        player_id, player_comp = ids(), ids()
        player = obj("Player", oid=player_id, components=[comp("PlayerController", {"_physicsLayerMasks": [CARRIER_LAYER]},
                                                               cid=player_comp)])

        # ---- camera ----
        cam_obj, cam_comp = ids(), ids()
        camera = obj("CameraRig", ids, components=[comp("CameraController", {
            "_camera": ref(cam_comp), "_lockX": True, "_resurfacingDisabled": s.get("noResurfacing", False),
            "_beginUpdateDelayCount": 10, "_targetPositionChaserDeltaMultiplier": 0.1,
            "_cameraPositionChaserDeltaMultiplier": 0.12})], children=[
            obj("Main Camera", oid=cam_obj, tag="MainCamera", pos=s.get("cameraOffset", (0, -2.2, -20)),
                rot=(4, 0, 0), components=[comp("Camera", {
                    "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 160, "clearFlags": "Skybox",
                    "backgroundColor": [0.05, 0.06, 0.10, 1]}, cid=cam_comp),
                    # The lens shows the inner width and a sliver of each wall, so a blob
                    # pressed against a wall stays whole on the screen.
                    comp("StageFraming", {"_camera": ref(cam_comp), "_stageWidth": 2 * INNER + 0.1,
                                          "_minVisibleHeight": 11.0})])])

        hints = []
        for h in s.get("hints", []):
            # (x, y[, reach radius[, hold seconds[, moving part to wait for, its radius]]])
            hint = {"_position": r((h[0], h[1], 0)), "_reachRadius": h[2] if len(h) > 2 else 0.0,
                    "_holdSeconds": h[3] if len(h) > 3 else 0.0}
            if len(h) > 4:
                hint["_waitFor"] = "Orbits/%s/Piece" % h[4]
                hint["_waitRadius"] = h[5]
            hints.append(hint)
        children = [stage, frame, goal, carriers, mercury, player, camera]
        if s.get("orbits"):
            children.append(obj("Orbits", ids, children=[self.orbit(dict(o, index=k)) for k, o in enumerate(s["orbits"])]))
        level = obj(s["name"], oid=self.level_id, components=[comp("Level", {
            "_playerController": ref(player_comp), "_mercuryManager": ref(manager_id),
            "_allCarrierControllersRoot": ref(carriers_id), "_stageManager": ref(stage_comp),
            "_goalAnchor": ref(goal_anchor_id), "_levelName": s["title"], "_levelHint": s["hint"],
            "_timeLimit": s["timeLimit"], "_autoplayHints": hints},
            cid=self.level_comp)], children=children)
        level["_comment"] = s["teaches"]
        return level


def write_levels():
    import levels
    names = []
    for spec in levels.play_order():
        data = LevelBuilder(spec).build()
        comment = data.pop("_comment")
        write_json("Levels/%s.json" % spec["name"], data)
        names.append((spec["name"], comment))
    # The list keeps the order of the list before it, so a save that indexes the
    # former list is carried over to the same level (matched by name).
    write_json("Settings/LevelList.json", {"type": "LevelListAsset", "fields": {
        "Levels": ["Levels/" + n for n, _ in names], "_revision": levels.LIST_REVISION,
        "_formerLevels": list(levels.FORMER_LEVELS)}})
    # The worlds' level counts follow the play order; their palettes stay as written in
    # the repository's copy (read from there also when writing under --out).
    path = os.path.join(ROOT, "assets", "Settings", "Worlds.json")
    with open(path) as f:
        worlds = json.load(f)
    by_name = {w["_name"]: w for w in worlds["fields"]["_worlds"]}
    for name, members in levels.WORLDS:
        by_name[name]["_levelCount"] = len(members)
    write_json("Settings/Worlds.json", worlds)
    return names


# ---------------------------------------------------------------------------------------------
# Result badges (PNG, drawn here so no image editor is needed)


def png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def badge(path, color, strokes, size=192, ss=3):
    """A round badge of `color` with white strokes (segments in unit coordinates)."""
    px = [0] * (size * size * 4)
    for y in range(size):
        for x in range(size):
            cov_disc = cov_ring = cov_mark = 0
            for sy in range(ss):
                for sx in range(ss):
                    u = (x + (sx + 0.5) / ss) / size * 2 - 1
                    v = 1 - (y + (sy + 0.5) / ss) / size * 2
                    d = math.hypot(u, v)
                    if d <= 0.96:
                        cov_disc += 1
                        if d >= 0.84:
                            cov_ring += 1
                        elif any(seg_dist(u, v, *s) <= 0.11 for s in strokes):
                            cov_mark += 1
            n = ss * ss
            a = cov_disc / n
            white = (cov_ring + cov_mark) / n
            base = [c * 255 for c in color]
            rgb = [int(round(b * (a - white) + 255 * white)) if a > 0 else 0 for b in base]
            i = (y * size + x) * 4
            px[i:i + 4] = [min(255, max(0, c)) for c in rgb] + [int(round(a * 255))]
    png(path, size, size, px)


def write_badges():
    badge(os.path.join(ASSETS, "UI", "LevelCompleted.png"), (0.18, 0.72, 0.36),
          [(-0.45, 0.02, -0.12, -0.32), (-0.12, -0.32, 0.48, 0.36)])
    badge(os.path.join(ASSETS, "UI", "LevelFailed.png"), (0.86, 0.22, 0.24),
          [(-0.36, 0.36, 0.36, -0.36), (-0.36, -0.36, 0.36, 0.36)])


if __name__ == "__main__":
    if "--out" in sys.argv:
        at = sys.argv.index("--out")
        if at + 1 >= len(sys.argv):
            sys.exit("make_content: --out expects a folder")
        ASSETS = os.path.abspath(sys.argv[at + 1])
    write_materials()
    write_prefabs()
    names = write_levels()
    if "--no-badges" not in sys.argv:
        write_badges()
    for n, what in names:
        print("%s: %s" % (n, what))
