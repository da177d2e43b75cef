"""The levels, in play order. Units are metres; x runs from -5.5 to 5.5 between
the side walls, y goes down from the first floor (y = 0) to the goal basin.

A floor: {"y": height of its top centre, "span": (x0, x1), "holes": [(x, width)],
          "restart": [(x, width[, base])] strips on the floor (or on a block `base`
          high), "blocks": [(x0, x1, height)] solid shelves, "division": [(x, width, scale)],
          "stairs": [(x, "left" or "right")] a flight whose top step starts at x
          and goes down that way}.
An end of a span that reaches a side wall runs on into the wall; an end that
stops short of its wall leaves an open gap there (a hole of its own).
Level keys: "player" (x, y) start; "subs" [(x, y)] blobs to gather; "pits" and
"fields" [(x, y, w, h[, scale])] fixed restart and division zones; "walls"
[(x, y, w, h)]; "pillars" [(x, y, h[, visible])]; "carriers"
[("crate", x, y, (w, h)) or ("boulder", x, y, d)]; "hints" [(x, y[, reach
radius[, hold seconds]])] for the built-in player; "timeLimit" seconds; "title"
and "hint" the name and the one-line hint the level's intro card shows.

Every level alternates the side of its exits, so holding the slider at one end
leaves the liquid against a lip (or on a restart strip) instead of at the goal.
"""

GAP = 4.4      # centre of an open end's gap (x = 3.3 .. 5.5)
OPEN = 3.3     # where a floor with an open end stops

CLASSIC = [
    {
        "name": "Level01", "title": 'First Drop', "hint": 'Drag the slider to tilt the stage and roll down to the goal.',
        "teaches": "rolling by tilt: tilt right, then left, then right to drop floor by floor",
        "timeLimit": 45, "top": 0.0, "player": (-2.5, 2.0),
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, OPEN)},
        ],
        "goal": {"y": -19.5},
        "hints": [(GAP, 0.0), (-GAP, -6.5), (GAP, -13.0)],
    },
    {
        "name": "Level02", "title": 'Gather Round', "hint": 'Roll into the other drops: they join your blob.',
        "teaches": "gathering: blobs that touch the player's liquid join it and grow it",
        "timeLimit": 55, "top": 0.0, "player": (0.5, 2.0),
        "subs": [(-4.6, 0.9), (-3.5, 0.9), (3.4, -5.6), (4.6, -5.6), (-4.6, -12.1), (-2.2, -12.1)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, OPEN)},
        ],
        "goal": {"y": -19.5},
        "hints": [(-4.0, 0.8, 1.4), (GAP, 0.0), (4.0, -5.8, 1.6, 0.6), (-GAP, -6.5), (-4.0, -12.2, 1.4),
                  (GAP, -13.0)],
    },
    {
        "name": "Level03", "title": 'Split Ends', "hint": 'A split field pulls drops apart: gather them again below.',
        "teaches": "division zones split the liquid; rolling it together again rejoins it",
        "timeLimit": 75, "top": 0.0, "player": (-0.5, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (-2.6, 0.9)],
        "fields": [(GAP, -3.3, 2.2, 2.2, 0.7)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, OPEN), "division": [(-0.5, 2.2, 0.7)]},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-3.8, 0.8, 1.6), (GAP, 0.0), (4.2, -5.8, 1.6, 1.5), (-GAP, -6.5), (GAP, -13.0),
                  (4.2, -18.8, 1.6, 1.5), (-GAP, -19.5)],
    },
    {
        "name": "Level04", "title": 'Red Alert', "hint": 'Red zones send you back to the start. Roll around them.',
        "teaches": "restart zones are hazards: overshoot into red and the level starts again",
        "timeLimit": 55, "top": 0.0, "player": (-3.0, 2.0),
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.5, 2.0)], "restart": [(4.7, 1.4)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.0, 2.0)], "restart": [(-4.7, 1.4)]},
            {"y": -13.0, "span": (-3.7, 5.5), "holes": [(3.0, 2.0)]},
        ],
        "pits": [(-4.6, -16.2, 1.8, 1.2)],
        "walls": [(-4.6, -17.0, 1.8, 0.4), (-3.5, -17.2, 0.4, 4.4)],
        "goal": {"y": -19.5, "span": (-3.3, 5.5)},
        "hints": [(1.5, 0.0), (-1.0, -6.5), (3.0, -13.0)],
    },
    {
        "name": "Level05", "title": 'Heavy Lifting', "hint": 'Crates and boulders move too: push them out of your way.',
        "teaches": "moving carriers: crates and boulders slide and roll with the tilt and open the way",
        "timeLimit": 60, "top": 0.0, "player": (-3.0, 2.0),
        "carriers": [("crate", 1.5, 0.62, (3.0, 0.7)), ("crate", -1.5, -5.88, (3.0, 0.7)),
                     ("boulder", 1.8, -12.0, 1.5)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.5, 1.6)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.5, 1.6)]},
            {"y": -13.0, "span": (-5.5, OPEN)},
        ],
        "goal": {"y": -19.5},
        "hints": [(1.5, 0.0), (-1.5, -6.5), (GAP, -13.0)],
    },
    {
        "name": "Level06", "title": 'Zigzag', "hint": 'Tilt a little at a time: red waits at every turn.',
        "teaches": "narrow passes: roll slowly onto a slot, rush and the liquid skips it into red",
        "timeLimit": 65, "top": 0.0, "player": (-3.0, 1.4),
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.0, 1.5)], "restart": [(-4.85, 1.1), (4.85, 1.1)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-3.0, 1.5)], "restart": [(-4.95, 0.9)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(3.0, 1.5)], "restart": [(4.95, 0.9)]},
        ],
        "goal": {"y": -19.5},
        "hints": [(1.0, 0.0), (-3.0, -6.5), (3.0, -13.0)],
    },
    {
        "name": "Level07", "title": 'Rescue Party', "hint": 'Pick up the stray drops while you dodge the red zones.',
        "teaches": "gathering among hazards: collect on the way and stop short of the red",
        "timeLimit": 75, "top": 0.0, "player": (0.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (1.2, -5.6), (-0.4, -5.6), (-4.6, -12.1)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-2.8, 2.0)], "restart": [(-4.8, 1.2)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.8, 2.0)], "restart": [(4.8, 1.2)]},
        ],
        "goal": {"y": -19.5},
        "hints": [(-3.8, 0.8, 1.6), (GAP, 0.0), (-2.8, -6.5), (-4.0, -12.2, 1.5), (2.8, -13.0)],
    },
    {
        "name": "Level08", "title": 'Stairway', "hint": 'Take the stairs one step at a time.',
        "teaches": "stairs and pillars: hop down a flight of steps and pass beside a pillar",
        "timeLimit": 70, "top": 0.0, "player": (-2.0, 2.0),
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.2, 2.0)]},
            {"y": -8.5, "span": (-5.5, 5.5), "holes": [(-4.0, 1.8)], "stairs": [(1.0, "left")],
             "blocks": [(1.0, 5.5, 1.5)]},
            {"y": -15.5, "span": (-5.5, 1.6)},
        ],
        "pillars": [(3.6, -17.5, 3.0)],
        "pits": [(4.6, -19.5, 1.7, 1.2)],
        "walls": [(4.6, -20.3, 1.8, 0.4), (3.6, -20.1, 0.4, 2.2)],
        "goal": {"y": -22.5, "span": (-5.5, 3.4)},
        "hints": [(1.2, 0.0), (-4.0, -8.5), (2.4, -15.5)],
    },
    {
        "name": "Level09", "title": 'Rolling Stones', "hint": 'Let the boulder go first, then follow it down.',
        "teaches": "carriers and division together: open the way, split, and gather again",
        "timeLimit": 85, "top": 0.0, "player": (-1.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9)],
        "carriers": [("crate", 1.6, 0.62, (3.0, 0.7)), ("boulder", -1.0, -12.0, 1.4)],
        "fields": [(1.6, -3.3, 2.0, 2.0, 0.7)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.6, 1.6)]},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, OPEN)},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-3.8, 0.8, 1.6), (1.6, 0.0), (3.2, -5.8, 1.8, 1.5), (-GAP, -6.5), (GAP, -13.0),
                  (-GAP, -19.5)],
    },
    {
        "name": "Level10", "title": 'Division Bell', "hint": 'Split in the field, meet up again past the red.',
        "teaches": "narrow passes after a split: the smaller liquid threads the slots",
        "timeLimit": 85, "top": 0.0, "player": (0.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (-2.6, 0.9)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN), "division": [(1.8, 1.6, 0.75)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.0, 1.5)], "restart": [(-4.9, 1.0)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.6, 1.5)], "restart": [(4.9, 1.0)]},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-3.6, 0.8, 1.6), (GAP, 0.0), (-1.0, -6.5), (2.6, -13.0), (4.2, -18.8, 1.6, 1.2), (-GAP, -19.5)],
    },
    {
        "name": "Level11", "title": 'Crate Expectations', "hint": 'Nudge the crates aside, and mind the red below.',
        "teaches": "hazards and carriers: slide the crate clear without following it into red",
        "timeLimit": 85, "top": 0.0, "player": (-3.0, 2.0),
        "subs": [(3.0, -5.6), (4.2, -5.6)],
        "carriers": [("crate", -1.4, -5.88, (3.0, 0.7)), ("crate", 1.2, -12.38, (3.0, 0.7))],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN), "restart": [(-4.85, 1.1)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.4, 1.6)], "restart": [(-4.95, 0.9)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(1.2, 1.6)], "restart": [(4.95, 0.9)]},
            {"y": -19.5, "span": (-OPEN, 5.5), "division": [(1.0, 2.0, 0.8)]},
        ],
        "goal": {"y": -26.0},
        "hints": [(GAP, 0.0), (3.8, -5.8, 1.8, 0.6), (-1.4, -6.5), (1.2, -13.0), (-GAP, -19.5)],
    },
    {
        "name": "Level12", "title": 'Grand Finale', "hint": 'Everything at once: gather, split, dodge and dive.',
        "teaches": "the grand descent: every lesson in one long dive",
        "timeLimit": 120, "top": 0.0, "player": (-1.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (3.2, -5.6), (4.4, -5.6), (-4.6, -25.1)],
        "carriers": [("crate", -1.5, -12.38, (3.0, 0.7))],
        "fields": [(-GAP, -29.8, 2.2, 2.0, 0.75)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(-1.5, 1.6)]},
            {"y": -19.5, "span": (-5.5, 5.5), "holes": [(2.6, 1.5)], "restart": [(4.9, 1.0)]},
            {"y": -26.0, "span": (-OPEN, 5.5), "restart": [(4.9, 1.0)]},
            {"y": -32.5, "span": (-5.5, OPEN)},
        ],
        "goal": {"y": -39.0},
        "hints": [(-3.8, 0.8, 1.6), (GAP, 0.0), (4.0, -5.8, 1.6, 0.6), (-GAP, -6.5), (-1.5, -13.0), (2.6, -19.5),
                  (-GAP, -26.0), (-4.0, -31.8, 1.6, 1.2), (GAP, -32.5)],
    },
]


def pendulum(radius, half_angle, period, phase=0.0, kind="thorn", size=(1.0, 0.6)):
    """A piece hanging `radius` below the level's origin that swings `half_angle`
    degrees to either side and back in `period` seconds, at an even speed."""
    return {"radius": radius, "elevation": -90.0 - half_angle, "swing": (2.0 * half_angle, period, phase),
            "kind": kind, "size": size}


# Levels of the bigger list: each world adds its own idea (the Foundry the liquid's
# basics, the Glass Garden pieces orbiting a hub, the Night Refinery parts that
# swing on a clock). A level with orbits has its hub at the level's origin, so its
# floors sit around y = 0 (H: half the floor spacing).
H = 3.25
LOW = -H - 0.75   # the floor under the hub, low enough that a piece passing the hub's foot clears a blob on it

NEW = [
    # ---- Foundry ----
    {
        "name": "Switchback", "title": "Switchback", "hint": "Left, right, left: the way down turns at every floor.",
        "teaches": "rolling by tilt over four floors, the last two with a hole in the middle to stop at",
        "timeLimit": 60, "top": 0.0, "player": (-3.0, 2.0),
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(1.5, 1.8)]},
            {"y": -19.5, "span": (-5.5, 5.5), "holes": [(-2.0, 1.8)]},
        ],
        "goal": {"y": -26.0},
        "hints": [(GAP, 0.0), (-GAP, -6.5), (1.5, -13.0), (-2.0, -19.5)],
    },
    {
        "name": "MeetingPoint", "title": "Meeting Point", "hint": "Gather, split in the field, and wait for the drops to meet.",
        "teaches": "gathering, then a division shaft and a rest to rejoin, and a split on the last floor",
        "timeLimit": 85, "top": 0.0, "player": (0.5, 2.0),
        "subs": [(3.4, 0.9), (4.6, 0.9), (2.2, -12.1), (3.2, -12.1)],
        "fields": [(-GAP, -3.3, 2.2, 2.2, 0.7)],
        "floors": [
            {"y": 0.0, "span": (-OPEN, 5.5)},
            {"y": -6.5, "span": (-5.5, OPEN)},
            {"y": -13.0, "span": (-OPEN, 5.5)},
            {"y": -19.5, "span": (-5.5, 5.5), "holes": [(1.0, 2.0)], "division": [(-2.0, 2.2, 0.75)]},
        ],
        "goal": {"y": -26.0},
        "hints": [(4.0, 0.8, 1.6), (-GAP, 0.0), (-4.0, -5.8, 1.6, 1.5), (GAP, -6.5), (2.8, -12.2, 1.4),
                  (-GAP, -13.0), (1.0, -19.5)],
    },
    {
        "name": "HotPlates", "title": "Hot Plates", "hint": "Both walls glow red: stop over the hole, not past it.",
        "teaches": "restart strips at both walls of a floor: a hole in the middle to stop at",
        "timeLimit": 65, "top": 0.0, "player": (-0.5, 1.4),
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.9, 2.0)], "restart": [(-4.85, 1.1), (4.85, 1.1)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-2.2, 1.6)], "restart": [(-4.9, 1.0)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.4, 1.6)], "restart": [(4.9, 1.0)]},
        ],
        "goal": {"y": -19.5},
        "hints": [(1.9, 0.0), (-2.2, -6.5), (2.4, -13.0)],
    },
    {
        "name": "DropCollection", "title": "Drop Collection", "hint": "Collect every drop on the way, short of the red.",
        "teaches": "gathering on floors whose far walls are restart strips",
        "timeLimit": 80, "top": 0.0, "player": (0.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (2.4, -5.6), (3.4, -5.6), (-3.6, -12.1), (-4.6, -12.1)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.0, 1.8)], "restart": [(-4.85, 1.1)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.8, 1.6)], "restart": [(4.85, 1.1)]},
        ],
        "goal": {"y": -19.5},
        "hints": [(-3.8, 0.8, 1.6), (GAP, 0.0), (3.0, -5.8, 1.6), (-1.0, -6.5), (-4.0, -12.2, 1.5), (2.8, -13.0)],
    },
    {
        "name": "SplitAndDodge", "title": "Split and Dodge", "hint": "Split in the field, gather up, then stop short of the red.",
        "teaches": "a division field on the first floor, rejoining, then restart strips beyond the holes",
        "timeLimit": 80, "top": 0.0, "player": (-3.0, 2.0),
        "subs": [(-4.6, 0.9)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN), "division": [(1.0, 1.8, 0.75)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.5, 1.8)], "restart": [(-4.9, 1.0)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.5, 1.8)], "restart": [(4.9, 1.0)]},
        ],
        "goal": {"y": -19.5},
        "hints": [(-4.2, 0.8, 1.2), (GAP, 0.0), (4.0, -5.8, 1.6, 1.5), (-1.5, -6.5), (2.5, -13.0)],
    },
    {
        "name": "FoundryFloor", "title": "Foundry Floor", "hint": "Gather, split, rejoin and dodge: the whole foundry at once.",
        "teaches": "the Foundry's lessons together: gathering, a division shaft, holes to stop at, red walls",
        "timeLimit": 100, "top": 0.0, "player": (-1.0, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9), (3.4, -18.6), (4.4, -18.6)],
        "fields": [(GAP, -3.3, 2.2, 2.2, 0.7)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-OPEN, 5.5)},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(1.5, 1.8)], "restart": [(4.9, 1.0)]},
            {"y": -19.5, "span": (-5.5, 5.5), "holes": [(-2.0, 1.8)], "restart": [(-4.9, 1.0)]},
            {"y": -26.0, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -32.5},
        "hints": [(-3.8, 0.8, 1.6), (GAP, 0.0), (4.0, -5.8, 1.6, 1.5), (-GAP, -6.5), (1.5, -13.0), (4.0, -18.7, 1.4),
                  (-2.0, -19.5), (-GAP, -26.0)],
    },
    # ---- Glass Garden ----
    {
        "name": "Carousel", "title": "Carousel", "hint": "Glass petals turn around the hub: drop in behind one.",
        "teaches": "orbiting pieces: two glass petals circle the hub under a hole; they only push",
        "timeLimit": 70, "top": 3 * H, "player": (-2.0, 3 * H + 2.0),
        "orbits": [{"radius": 2.0, "elevation": 90.0, "speed": 1.0, "size": (1.4, 0.35)},
                   {"radius": 2.0, "elevation": 270.0, "speed": 1.0, "size": (1.4, 0.35)}],
        "floors": [
            {"y": 3 * H, "span": (-5.5, OPEN)},
            {"y": H, "span": (-5.5, 5.5), "holes": [(0.0, 1.8)]},
            {"y": LOW, "span": (-OPEN, 5.5)},
            {"y": LOW - 6.5, "span": (-5.5, OPEN)},
        ],
        "goal": {"y": LOW - 13.0},
        "hints": [(GAP, 3 * H), (1.7, H + 0.8, 0.5), (0.0, H, 0, 0, "Orbit0", 1.4), (-GAP, LOW), (GAP, LOW - 6.5)],
    },
    {
        "name": "SeedDrill", "title": "Seed Drill", "hint": "Gather the seeds, then thread the slot before the red wall.",
        "teaches": "gathering, then narrow slots with restart strips beyond them",
        "timeLimit": 70, "top": 0.0, "player": (1.5, 2.0),
        "subs": [(3.6, 0.9), (4.6, 0.9)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(-2.0, 1.5)], "restart": [(-4.85, 1.1)]},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(2.5, 1.5)], "restart": [(4.95, 0.9)]},
            {"y": -13.0, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -19.5},
        "hints": [(4.0, 0.8, 1.6), (-2.0, 0.0), (2.5, -6.5), (-GAP, -13.0)],
    },
    {
        "name": "ThornRing", "title": "Thorn Ring", "hint": "Red thorns circle the hub: wait for one to pass, then drop.",
        "teaches": "orbiting hazards: two restart thorns circle under the hole; drop right behind one",
        "timeLimit": 75, "top": 3 * H, "player": (1.5, 3 * H + 2.0),
        "subs": [(1.0, LOW - 5.6), (2.0, LOW - 5.6)],
        "orbits": [{"radius": 2.2, "elevation": 90.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)},
                   {"radius": 2.2, "elevation": 270.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)}],
        "floors": [
            {"y": 3 * H, "span": (-OPEN, 5.5)},
            {"y": H, "span": (-5.5, 5.5), "holes": [(0.0, 2.0)]},
            {"y": LOW, "span": (-5.5, 5.5), "holes": [(3.0, 1.6)], "restart": [(-5.05, 0.7)]},
            {"y": LOW - 6.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": LOW - 13.0},
        "hints": [(-GAP, 3 * H), (-2.2, H + 0.8, 0.5), (0.0, H, 0, 0, "Orbit0", 1.5), (3.0, LOW), (1.5, LOW - 5.7, 1.5),
                  (-GAP, LOW - 6.5)],
    },
    {
        "name": "PillarGarden", "title": "Pillar Garden", "hint": "Pick up the drop on the shelf, then down the steps.",
        "teaches": "stairs and pillars with a blob to gather on the shelf above the flight",
        "timeLimit": 75, "top": 0.0, "player": (2.0, 2.0),
        "subs": [(-3.2, -5.9), (-4.2, -5.9)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(-1.2, 2.0)]},
            {"y": -8.5, "span": (-5.5, 5.5), "holes": [(4.0, 1.8)], "stairs": [(-1.0, "right")],
             "blocks": [(-5.5, -1.0, 1.5)]},
            {"y": -15.5, "span": (-1.6, 5.5)},
        ],
        "pillars": [(-3.6, -17.5, 3.0)],
        "pits": [(-4.6, -19.5, 1.7, 1.2)],
        "walls": [(-4.6, -20.3, 1.8, 0.4), (-3.6, -20.1, 0.4, 2.2)],
        "goal": {"y": -22.5, "span": (-3.4, 5.5)},
        "hints": [(-1.2, 0.0), (-3.6, -6.0, 1.4), (4.0, -8.5), (-2.4, -15.5)],
    },
    {
        "name": "Glasshouse", "title": "Glasshouse", "hint": "Gather on every floor; the petals only nudge you.",
        "teaches": "gathering around orbiting petals: three petals circle the hub between the floors",
        "timeLimit": 85, "top": 3 * H, "player": (-1.0, 3 * H + 2.0),
        "subs": [(-4.6, 3 * H + 0.9), (-3.6, 3 * H + 0.9), (-3.6, LOW + 0.9), (-4.6, LOW + 0.9)],
        "orbits": [{"radius": 2.0, "elevation": 90.0 + 120.0 * k, "speed": 0.8, "size": (1.2, 0.35)} for k in range(3)],
        "floors": [
            {"y": 3 * H, "span": (-5.5, OPEN)},
            {"y": H, "span": (-5.5, 5.5), "holes": [(0.0, 1.8)]},
            {"y": LOW, "span": (-5.5, OPEN)},
            {"y": LOW - 6.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": LOW - 13.0},
        "hints": [(-3.8, 3 * H + 0.8, 1.6), (GAP, 3 * H), (1.7, H + 0.8, 0.5), (0.0, H, 0, 0, "Orbit0", 1.4),
                  (-4.0, LOW + 0.8, 1.6), (GAP, LOW), (-GAP, LOW - 6.5)],
    },
    {
        "name": "GardenGate", "title": "Garden Gate", "hint": "Time the thorns, thread the slots, dodge the red.",
        "teaches": "the Glass Garden together: gathering, orbiting thorns, narrow slots between restart strips",
        "timeLimit": 95, "top": 3 * H, "player": (0.5, 3 * H + 2.0),
        "subs": [(3.4, 3 * H + 0.9), (4.6, 3 * H + 0.9)],
        "orbits": [{"radius": 2.2, "elevation": 90.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)},
                   {"radius": 2.2, "elevation": 270.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)}],
        "floors": [
            {"y": 3 * H, "span": (-OPEN, 5.5)},
            {"y": H, "span": (-5.5, 5.5), "holes": [(0.0, 2.0)], "restart": [(4.9, 1.0)]},
            {"y": LOW, "span": (-5.5, 5.5), "holes": [(-3.0, 1.5)], "restart": [(4.95, 0.9)]},
            {"y": LOW - 6.5, "span": (-5.5, 5.5), "holes": [(2.6, 1.5)], "restart": [(4.95, 0.9)]},
        ],
        "goal": {"y": LOW - 13.0},
        "hints": [(4.0, 3 * H + 0.8, 1.6), (-GAP, 3 * H), (-1.7, H + 0.8, 0.5), (0.0, H, 0, 0, "Orbit0", 1.5),
                  (-3.0, LOW), (2.6, LOW - 6.5)],
    },
    # ---- Night Refinery ----
    {
        "name": "NightShift", "title": "Night Shift", "hint": "The red shuttle swings over the hole: go right behind it.",
        "teaches": "timing with a moving part: a restart thorn swinging over the floor on a clock",
        "timeLimit": 60, "top": 0.0, "player": (-2.5, 2.0),
        "orbits": [pendulum(5.8, 20.0, 5.0)],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(1.5, 1.6)]},
            {"y": -13.0, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -19.5},
        "hints": [(GAP, 0.0), (3.4, -5.8, 0.6), (1.5, -6.5, 0, 0, "Orbit0", 1.3), (-GAP, -13.0)],
    },
    {
        "name": "Pendulum", "title": "Pendulum", "hint": "Wait for the swing, then dive behind it.",
        "teaches": "timing: a swinging restart thorn over the hole, a red wall behind",
        "timeLimit": 75, "top": 0.0, "player": (1.0, 2.0),
        "subs": [(1.8, -12.1), (2.8, -12.1)],
        "orbits": [pendulum(5.8, 20.0, 4.0, 0.5)],
        "floors": [
            {"y": 0.0, "span": (-OPEN, 5.5)},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.5, 1.6)], "restart": [(4.9, 1.0)]},
            {"y": -13.0, "span": (-5.5, OPEN)},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-GAP, 0.0), (-3.4, -5.8, 0.6), (-1.5, -6.5, 0, 0, "Orbit0", 1.3), (2.2, -12.2, 1.4), (GAP, -13.0),
                  (-GAP, -19.5)],
    },
    {
        "name": "RefineryRun", "title": "Refinery Run", "hint": "Slide the crate off the hole; let the boulder lead.",
        "teaches": "carriers among hazards: a crate over a hole, a boulder ahead, red walls",
        "timeLimit": 85, "top": 0.0, "player": (2.0, 2.0),
        "subs": [(0.5, -5.6), (1.5, -5.6)],
        "carriers": [("crate", -1.5, 0.62, (3.0, 0.7)), ("boulder", 1.0, -12.0, 1.4)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(-1.5, 1.6)], "restart": [(4.85, 1.1)]},
            {"y": -6.5, "span": (-5.5, OPEN)},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(-2.0, 1.6)], "restart": [(-4.9, 1.0)]},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-1.5, 0.0), (1.0, -5.8, 1.6), (GAP, -6.5), (-2.0, -13.0), (-GAP, -19.5)],
    },
    {
        "name": "Overtime", "title": "Overtime", "hint": "Push the crate clear, split, and meet again below.",
        "teaches": "a crate over a narrow slot, a red wall behind it, a division field before the last slot",
        "timeLimit": 90, "top": 0.0, "player": (-3.5, 2.0),
        "subs": [(-4.6, 0.9)],
        "carriers": [("crate", -1.0, -5.88, (3.0, 0.7))],
        "floors": [
            {"y": 0.0, "span": (-5.5, OPEN)},
            {"y": -6.5, "span": (-5.5, 5.5), "holes": [(-1.0, 1.5)], "restart": [(-4.95, 0.9)]},
            {"y": -13.0, "span": (-5.5, 5.5), "holes": [(2.8, 1.5)], "restart": [(4.95, 0.9)],
             "division": [(0.5, 1.8, 0.8)]},
            {"y": -19.5, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -26.0},
        "hints": [(-4.2, 0.8, 1.0), (GAP, 0.0), (-1.0, -6.5), (2.8, -13.0), (3.2, -18.8, 1.8, 1.2), (-GAP, -19.5)],
    },
    {
        "name": "Clockwork", "title": "Clockwork", "hint": "Thorns turn and a shuttle swings: keep to the beat.",
        "teaches": "two clocks: thorns orbiting under a hole, then a swinging thorn over the next one",
        "timeLimit": 95, "top": 3 * H, "player": (1.5, 3 * H + 2.0),
        "orbits": [{"radius": 2.2, "elevation": 90.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)},
                   {"radius": 2.2, "elevation": 270.0, "speed": 0.8, "kind": "thorn", "size": (1.0, 0.6)},
                   pendulum(-LOW + 5.8, 12.0, 4.5)],
        "floors": [
            {"y": 3 * H, "span": (-OPEN, 5.5)},
            {"y": H, "span": (-5.5, 5.5), "holes": [(0.0, 2.0)]},
            {"y": LOW, "span": (-5.5, OPEN)},
            {"y": LOW - 6.5, "span": (-5.5, 5.5), "holes": [(1.2, 1.6)]},
        ],
        "goal": {"y": LOW - 13.0},
        "hints": [(-GAP, 3 * H), (-1.7, H + 0.8, 0.5), (0.0, H, 0, 0, "Orbit0", 1.5), (GAP, LOW),
                  (3.4, LOW - 5.7, 0.6), (1.2, LOW - 6.5, 0, 0, "Orbit2", 1.3)],
    },
    {
        "name": "LastShift", "title": "Last Shift", "hint": "Down the steps, split in the field, meet at the end.",
        "teaches": "stairs, a division field between restart strips and a rejoin before the last drop",
        "timeLimit": 100, "top": 0.0, "player": (-1.5, 2.0),
        "subs": [(-4.6, 0.9), (-3.6, 0.9)],
        "floors": [
            {"y": 0.0, "span": (-5.5, 5.5), "holes": [(1.2, 2.0)]},
            {"y": -8.5, "span": (-5.5, 5.5), "holes": [(-4.0, 1.8)], "stairs": [(1.0, "left")],
             "blocks": [(1.0, 5.5, 1.5)]},
            {"y": -15.5, "span": (-5.5, 5.5), "holes": [(2.6, 1.5)], "restart": [(4.95, 0.9)],
             "division": [(-0.5, 2.0, 0.8)]},
            {"y": -22.0, "span": (-OPEN, 5.5)},
        ],
        "goal": {"y": -28.5},
        "hints": [(-4.0, 0.8, 1.4), (1.2, 0.0), (-4.0, -8.5), (2.6, -15.5), (3.0, -21.3, 1.8, 1.2), (-GAP, -22.0)],
    },
]

# The worlds in play order: each opens with a breather and ends with its hardest level.
WORLDS = [
    ("Foundry", ["Level01", "Level02", "Switchback", "Level03", "MeetingPoint", "Level04", "HotPlates",
                 "DropCollection", "SplitAndDodge", "FoundryFloor"]),
    ("Glass Garden", ["Level05", "Carousel", "Level06", "SeedDrill", "Level07", "Level08", "Glasshouse",
                      "PillarGarden", "ThornRing", "GardenGate"]),
    ("Night Refinery", ["Level09", "Level10", "RefineryRun", "Level11", "Overtime", "LastShift", "NightShift",
                        "Pendulum", "Clockwork", "Level12"]),
]

# The level list before this one (revision 1): a save that indexes it is carried
# over to the same level by name.
FORMER_LEVELS = ["Level%02d" % i for i in range(1, 13)]
LIST_REVISION = 2


def play_order():
    by_name = {spec["name"]: spec for spec in CLASSIC + NEW}
    order = [name for _, members in WORLDS for name in members]
    assert len(order) == len(set(order)) == len(by_name), "every level in exactly one world"
    return [by_name[name] for name in order]
