#!/usr/bin/env python3
"""Prints the web page's table: each operation in chromium beside the same operation of the
native build with the portable kernel, measured in the same run, and the page's size.

Usage: web_report.py WEB.json CORE_BENCH.json
WEB.json is what bench/web_bench.mjs prints; CORE_BENCH.json the native benchmarks' output
(Google Benchmark JSON with repetitions and aggregates).
"""

import json
import sys

from report import cpu_name, load_medians, shown

# operation shown, the page's measurement, the native benchmark, goal
# A goal is ("ratio", r): the page's median at most r times the native one; ("p99", seconds): the
# page's 99th percentile below that time; None: measured for the record.
ROWS = [
    ("whole-map render, 256 x 2,048 (native: RenderMap, portable kernel)", "render",
     "BM_RenderMap/typical_portable", ("ratio", 3.0)),
    ("click on the map to its new pixels on the canvas (native: place one cell)", "click",
     "BM_PlaceCell", ("p99", 16e-3)),
    ("load of the demo ROM and graphics.bin to the map on the canvas (native: read the file, "
     "decode, render)", "load", "BM_LoadRom/524800/real_time", None),
    ("save of the map into the demo ROM's bytes (native: PlanSave)", "save",
     "BM_PlanSave/524800/real_time", None),
]
SIZE_GOAL = 1 << 20


def main(web_path, native_path):
    with open(web_path, encoding="utf-8") as handle:
        web = json.load(handle)
    native, _ = load_medians([native_path])
    kernel = "SIMD" if web.get("simd") else "portable"
    print(f"Measured on {cpu_name()}: the page in headless chromium (the {kernel} module), "
          "beside the native build (portable kernel), medians of wall-clock time; the page's "
          "percentiles are of batches, its clicks one by one.")
    print()
    print("| operation | page median | page 99th percentile | native median | ratio | goal |")
    print("|---|---:|---:|---:|---:|---|")
    missed = 0
    for name, key, bench, goal in ROWS:
        page = web.get(key)
        if page is None or bench not in native:
            print(f"| {name} | not measured | | | | |")
            continue
        ratio = page["median"] / native[bench]
        verdict = "-"
        if goal and goal[0] == "ratio":
            met = ratio <= goal[1]
            verdict = f"<= {goal[1]:g}x: {'met' if met else 'MISSED'}"
            missed += not met
        elif goal:
            met = page["p99"] < goal[1]
            verdict = f"99th < {shown(goal[1])}: {'met' if met else 'MISSED'}"
            missed += not met
        print(f"| {name} | {shown(page['median'])} | {shown(page['p99'])} | "
              f"{shown(native[bench])} | {ratio:.2f}x | {verdict} |")
    met = web["pageFiles"] <= SIZE_GOAL
    missed += not met
    print()
    print(f"- The page's files, compressed: {web['pageFiles']:,} bytes "
          f"(goal at most {SIZE_GOAL:,}: {'met' if met else 'MISSED'}); the one-file page: "
          f"{web['oneFile']:,} bytes.")
    print()
    print(f"Goals missed: {missed}" if missed else "Every goal measured here was met.")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
