#!/usr/bin/env python3
"""Measures how hard each level is: the less able built-in player (--autoplay-skill)
plays every level of the level list many times at two skills, each run with its own
seed, and the clear rate and median clear time per level and skill are written into
the table of docs/levels.md (between its difficulty-table markers, so a rerun
replaces it).

    scripts/level-difficulty.py                  # every level, 24 runs per level and skill
    scripts/level-difficulty.py --runs 8 --levels Level03,Level04 --print

A run counts as a clear when the level is cleared within its own time limit. Runs
use the release build (build/release/mercury) without drawing (--render off) and
run in parallel on every core (--jobs). A run is repeatable: level, skill and seed
give the same play every time.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BEGIN = "<!-- difficulty-table:begin -->"
END = "<!-- difficulty-table:end -->"


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def level_entries(assets):
    """(index, path, name, title, time limit, world) for every entry of the level list."""
    listed = load_json(os.path.join(assets, "Settings", "LevelList.json"))["fields"]["Levels"]
    worlds = []
    try:
        for w in load_json(os.path.join(assets, "Settings", "Worlds.json"))["fields"]["_worlds"]:
            worlds += [w.get("_name", "")] * int(w.get("_levelCount", 0))
    except (OSError, KeyError, ValueError):
        pass
    out = []
    for i, path in enumerate(listed):
        level = load_json(os.path.join(assets, path + ".json"))
        fields = next((c.get("fields", {}) for c in level.get("components", []) if c.get("type") == "Level"), {})
        out.append({"index": i, "path": path, "name": os.path.basename(path), "title": fields.get("_levelName", ""),
                    "limit": float(fields.get("_timeLimit", 60)), "world": worlds[i] if i < len(worlds) else ""})
    return out


def play(binary, assets, level, skill, seed, work):
    """One run; returns the clear time in seconds, or None when not cleared in time."""
    run = os.path.join(work, "%s-%s-%d" % (level["name"], skill, seed))
    os.makedirs(run, exist_ok=True)
    summary = os.path.join(run, "summary.json")
    # The game plays the levels of the same folder the list and the limits were read from.
    cmd = [binary, "--headless", "--quiet", "--render", "off", "--assets", assets, "--data-dir", os.path.join(run, "data"),
           "--summary", summary, "--autoplay-skill", str(skill), "--seed", str(seed), "--level", str(level["index"]),
           "--levels", "1", "--seconds", "%g" % (level["limit"] + 1)]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=600)
    try:
        s = load_json(summary)
    except (OSError, ValueError):
        raise RuntimeError("%s (skill %s, seed %d) left no summary (status %d): %s" %
                           (level["name"], skill, seed, proc.returncode, proc.stderr.strip()[-400:]))
    finally:
        shutil.rmtree(run, ignore_errors=True)
    levels = s.get("levels", [])
    if s.get("levelsCleared", 0) >= 1 and levels and levels[0].get("seconds", 1e9) <= level["limit"]:
        return float(levels[0]["seconds"])
    return None


def table(results, levels, skills, runs):
    head = "| # | level | name | world | limit (s) | " + " | ".join(
        "skill %s: cleared | median (s)" % s for s in skills) + " |"
    rule = "|---|---|---|---|---:|" + "---:|---:|" * len(skills)
    lines = [head, rule]
    for lv in levels:
        cells = ["%d" % (lv["index"] + 1), lv["name"], lv["title"], lv["world"], "%g" % lv["limit"]]
        for s in skills:
            times = [t for t in results[(lv["name"], s)] if t is not None]
            cells.append("%d%%" % round(100.0 * len(times) / runs))
            cells.append("%.1f" % statistics.median(times) if times else "—")
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "mercury"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--doc", default=os.path.join(ROOT, "docs", "levels.md"))
    ap.add_argument("--skills", default="0.5,0", help="the two skills, comma-separated (default 0.5,0)")
    ap.add_argument("--runs", type=int, default=24, help="runs per level and skill (default 24)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--levels", default="", help="only these levels (names, comma-separated)")
    ap.add_argument("--print", action="store_true", help="print the table instead of writing it into the doc (also with --levels)")
    args = ap.parse_args()

    if not os.access(args.binary, os.X_OK):
        sys.exit("level-difficulty: %s is not built (cmake --preset release && cmake --build --preset release "
                 "--target mercury)" % args.binary)
    skills = [s.strip() for s in args.skills.split(",") if s.strip()]
    for s in skills:
        if not re.fullmatch(r"[01]|0?\.\d+|1\.0*", s):
            sys.exit("level-difficulty: a skill is a number from 0 to 1, not '%s'" % s)
    if args.runs < 1:
        sys.exit("level-difficulty: --runs expects at least 1")
    levels = level_entries(args.assets)
    if args.levels:
        wanted = set(args.levels.split(","))
        unknown = wanted - {lv["name"] for lv in levels}
        if unknown:
            sys.exit("level-difficulty: not in the level list: " + ", ".join(sorted(unknown)))
        levels = [lv for lv in levels if lv["name"] in wanted]

    results = {(lv["name"], s): [] for lv in levels for s in skills}
    work = tempfile.mkdtemp(prefix="mercury-difficulty-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            # Longest levels first, so the last runs to finish are short ones.
            jobs = {}
            for lv in sorted(levels, key=lambda lv: -lv["limit"]):
                for s in skills:
                    for seed in range(1, args.runs + 1):
                        jobs[pool.submit(play, args.binary, args.assets, lv, s, seed, work)] = (lv["name"], s)
            done = 0
            for f in concurrent.futures.as_completed(jobs):
                results[jobs[f]].append(f.result())
                done += 1
                if done % 50 == 0 or done == len(jobs):
                    print("level-difficulty: %d of %d runs" % (done, len(jobs)), file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    body = ("%d seeded runs per level and skill (`--autoplay-skill S --seed 1..%d`); a run counts as cleared "
            "when the level is cleared within its time limit; the median is over the cleared runs.\n\n" %
            (args.runs, args.runs)) + table(results, levels, skills, args.runs)
    if args.print or args.levels:  # a part of the list never replaces the whole table
        print(body)
        return
    with open(args.doc, encoding="utf-8") as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc or doc.index(BEGIN) > doc.index(END):
        sys.exit("level-difficulty: %s has no %s ... %s markers" % (args.doc, BEGIN, END))
    doc = doc[:doc.index(BEGIN) + len(BEGIN)] + "\n" + body + "\n" + doc[doc.index(END):]
    with open(args.doc, "w", encoding="utf-8") as f:
        f.write(doc)
    print("level-difficulty: wrote the table of %d levels into %s" % (len(levels), os.path.relpath(args.doc, ROOT)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
