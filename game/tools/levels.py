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

LEVELS = [
    {
        "name": "Level01", "title": "First Drop", "hint": "Drag the slider to tilt the stage and roll down to the goal.",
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
        "name": "Level02", "title": "Gather Round", "hint": "Roll into the other drops: they join your blob.",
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
        "name": "Level03", "title": "Split Ends", "hint": "A split field pulls drops apart: gather them again below.",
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
        "name": "Level04", "title": "Red Alert", "hint": "Red zones send you back to the start. Roll around them.",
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
        "name": "Level05", "title": "Heavy Lifting", "hint": "Crates and boulders move too: push them out of your way.",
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
        "name": "Level06", "title": "Zigzag", "hint": "Tilt a little at a time: red waits at every turn.",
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
        "name": "Level07", "title": "Rescue Party", "hint": "Pick up the stray drops while you dodge the red zones.",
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
        "name": "Level08", "title": "Stairway", "hint": "Take the stairs one step at a time.",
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
        "name": "Level09", "title": "Rolling Stones", "hint": "Let the boulder go first, then follow it down.",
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
        "name": "Level10", "title": "Division Bell", "hint": "Split in the field, meet up again past the red.",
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
        "name": "Level11", "title": "Crate Expectations", "hint": "Nudge the crates aside, and mind the red below.",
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
        "name": "Level12", "title": "Grand Finale", "hint": "Everything at once: gather, split, dodge and dive.",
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
