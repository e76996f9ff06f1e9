#!/usr/bin/env python3
"""Prints the benchmark table: each operation's median beside the median of its limit.

Usage: report.py RESULT.json [RESULT.json ...]
Reads Google Benchmark JSON output written with repetitions and aggregates; uses the median of
the wall-clock time per iteration. Rows whose benchmarks are missing from the files are left out.
"""

import datetime
import json
import platform
import sys

# operation shown, its benchmark, the limit's benchmark, the limit shown, goal
# A goal is ("ratio", r): operation at most r times its limit; ("under", seconds): the operation
# alone below that time; None: measured for the record.
ROWS = [
    ("DecodeMapPlane, both planes, typical map", "BM_DecodeMapPlanes/typical",
     "BM_ReplayDecodeItems/typical", "its items as memset/memcpy", ("ratio", 2.0)),
    ("DecodeMapPlane, both planes, worst-case map", "BM_DecodeMapPlanes/worst",
     "BM_ReplayDecodeItems/worst", "its items as memset/memcpy", ("ratio", 2.0)),
    ("EncodeMapPlane, both planes, typical map", "BM_EncodeMapPlanes/typical",
     "BM_CountRuns/typical", "one pass counting runs", ("ratio", 3.0)),
    ("EncodeMapPlane, both planes, worst-case map", "BM_EncodeMapPlanes/worst",
     "BM_CountRuns/worst", "one pass counting runs", ("ratio", 3.0)),
    ("RenderMap, 256 x 2,048, typical map", "BM_RenderMap/typical",
     "BM_MemcpySurface", "memcpy 2 MiB surface", ("ratio", 3.0)),
    ("RenderMap, 256 x 2,048, worst-case map", "BM_RenderMap/worst",
     "BM_MemcpySurface", "memcpy 2 MiB surface", ("ratio", 3.0)),
    ("RenderMap, typical map, SSSE3 kernel (no AVX2)", "BM_RenderMap/typical_ssse3",
     "BM_MemcpySurface", "memcpy 2 MiB surface", ("ratio", 2.0)),
    ("RenderMap, worst-case map, SSSE3 kernel (no AVX2)", "BM_RenderMap/worst_ssse3",
     "BM_MemcpySurface", "memcpy 2 MiB surface", ("ratio", 2.0)),
    ("RenderMap, typical map, portable kernel (no SSSE3)", "BM_RenderMap/typical_portable",
     "BM_MemcpySurface", "memcpy 2 MiB surface", None),
    ("RenderMap, worst-case map, portable kernel (no SSSE3)", "BM_RenderMap/worst_portable",
     "BM_MemcpySurface", "memcpy 2 MiB surface", None),
    ("place one cell (encode, decode, DrawCell)", "BM_PlaceCell",
     "BM_Copy64Pixels", "copy 64 pixels", None),
    ("place a 2 x 2 block", "BM_PlaceBlock2x2",
     "BM_Copy64Pixels", "copy 64 pixels", None),
    ("fill of the largest region (the whole map) and its undo", "BM_FillLargestRegion",
     "BM_DrawEveryCellTwice", "DrawCell of every cell, twice", ("ratio", 2.5)),
    ("paste of a 32 x 32 block, placed, and its undo", "BM_PasteBlock32x32",
     "BM_Draw1024CellsTwice", "DrawCell of its 1,024 cells, twice", ("ratio", 2.5)),
    ("full load, 512 KiB ROM", "BM_LoadRom/524800/real_time",
     "BM_ReadFileAndCopySurface/524800/real_time", "read() file + memcpy surface", ("ratio", 3.0)),
    ("full load, 1 MiB ROM", "BM_LoadRom/1049088/real_time",
     "BM_ReadFileAndCopySurface/1049088/real_time", "read() file + memcpy surface", ("ratio", 3.0)),
    ("full load, 2 MiB ROM", "BM_LoadRom/2097664/real_time",
     "BM_ReadFileAndCopySurface/2097664/real_time", "read() file + memcpy surface", ("ratio", 3.0)),
    ("full load, 3 MiB ROM", "BM_LoadRom/3146240/real_time",
     "BM_ReadFileAndCopySurface/3146240/real_time", "read() file + memcpy surface", ("ratio", 3.0)),
    ("  of which ReadWholeFile, 3 MiB", "BM_ReadWholeFile/3146240/real_time",
     "BM_ReadFile/3146240/real_time", "open + read() + close", None),
    ("  of which LoadMapFromRom on the image, 3 MiB", "BM_LoadMapFromRom/3146240",
     "BM_Copy16KiB", "copy 16 KiB", None),
    ("FindFreeSpace, 3 MiB, room only in the last bank", "BM_FindFreeSpace/last_bank",
     "BM_MemchrPass/last_bank", "memchr over the same bytes", ("ratio", 1.0)),
    ("FindFreeSpace, 3 MiB, dense data", "BM_FindFreeSpace/dense",
     "BM_MemchrPass/dense", "memchr over the same bytes", ("ratio", 1.0)),
    ("save into a 3 MiB ROM, durable", "BM_SaveRom3M/real_time",
     "BM_DurableWrite3M/real_time", "read + write + fsync + rename 3 MiB", ("ratio", 1.3)),
    ("  of which PlanSave on the image, 3 MiB", "BM_PlanSave/3146240/real_time",
     "BM_DurableWrite3M/real_time", "read + write + fsync + rename 3 MiB", None),
    ("import of the map picture (PNG, every block matched)", "BM_ImportMapPicture/real_time",
     "BM_QImageDecodePicture/real_time", "QImage reads the same PNG", ("ratio", 3.0)),
    ("import of the map as TMX", "BM_ImportTmx/real_time",
     "BM_ExpatPass/real_time", "expat pass over the file", ("ratio", 3.0)),
    ("TMX with one element of 20,000 attributes (refused)", "BM_ImportCrowdedTmx/20000/real_time",
     "BM_CountEqualSigns/20000/real_time", "read + count '=' in the file", ("ratio", 3.0)),
    ("TMX with one element of 80,000 attributes (refused)", "BM_ImportCrowdedTmx/80000/real_time",
     "BM_CountEqualSigns/80000/real_time", "read + count '=' in the file", ("ratio", 3.0)),
    ("TMX with one element of 1.2 million attributes, 12 MB (refused)",
     "BM_ImportCrowdedTmx/1200000/real_time",
     "BM_CountEqualSigns/1200000/real_time", "read + count '=' in the file", ("ratio", 3.0)),
    ("TMX with 1 MiB of elements of 256 attributes (read)", "BM_ImportFullTmx/1048576/real_time",
     "BM_ExpatPassFull/1048576/real_time", "read + expat pass over the file", ("ratio", 3.0)),
    ("TMX with 15 MiB of elements of 256 attributes (read)",
     "BM_ImportFullTmx/15728640/real_time",
     "BM_ExpatPassFull/15728640/real_time", "read + expat pass over the file", ("ratio", 3.0)),
    ("PNG of 1 MB whose data goes on for 1 GiB past its pixels", "BM_DecodePngBomb/1024/real_time",
     "BM_ReadPngBomb/1024/real_time", "read of the file", ("ratio", 20.0)),
    ("PNG of 8 MB whose data goes on for 8 GiB past its pixels", "BM_DecodePngBomb/8192/real_time",
     "BM_ReadPngBomb/8192/real_time", "read of the file", ("ratio", 20.0)),
    ("TMX naming one 16 MiB tileset file 16 times (refused)",
     "BM_ImportTilesetBomb/16/real_time", "BM_ReadTilesetBomb/16/real_time",
     "read + expat pass over both files", ("ratio", 4.0)),
    ("TMX naming one 16 MiB tileset file 240 times (refused)",
     "BM_ImportTilesetBomb/240/real_time", "BM_ReadTilesetBomb/240/real_time",
     "read + expat pass over both files", ("ratio", 4.0)),
    ("export to TMX (map and 16 tileset PNGs, durable)", "BM_ExportTmx/real_time",
     "BM_ExportPicture/real_time", "export to PNG (one picture, durable)", ("ratio", 3.0)),
    ("make a BPS patch of two 3 MiB ROMs (a saved map edit)", "BM_CreateBpsPatch3M",
     "BM_MemcmpAndCrc3M", "memcmp + CRC32 of both images", ("ratio", 3.0)),
    ("apply that BPS patch", "BM_ApplyBpsPatch3M",
     "BM_CopyAndCrc3M", "copy of the target + CRC32 of both", ("ratio", 3.0)),
    ("make an IPS patch of the same ROMs", "BM_CreateIpsPatch3M",
     "BM_MemcmpAndCrc3M", "memcmp + CRC32 of both images", None),
    ("apply that IPS patch", "BM_ApplyIpsPatch3M",
     "BM_CopyAndCrc3M", "copy of the target + CRC32 of both", None),
    ("from-vram --base auto: the smoothest of 8 bases", "BM_FindBaseBySmoothness",
     "BM_DrawMapAtEightBases", "draw the map at the 8 bases", ("under", 0.1)),
    ("from-vram --base auto --screen: 256 x 224 placed at 8 bases", "BM_FindBaseByScreenshot",
     "BM_DrawMapAtEightBases", "draw the map at the 8 bases", ("under", 0.25)),
    ("  every position instead: one of the 4,194,304 (8 x 2,048 x 256)",
     "BM_CountOneScreenPosition", "BM_DrawMapAtEightBases", "draw the map at the 8 bases", None),
    ("repaint of the whole main window at its size", "BM_RepaintMainWindow/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", ("ratio", 1.5)),
    ("  of which the map area (what a load or an edit repaints)", "BM_RepaintMapArea/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", ("ratio", 1.5)),
    ("  of which the vertical scroll bar (Qt's style)", "BM_RepaintVertScrollBar/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", None),
    ("  of which the menu bar (Qt's style)", "BM_RepaintMenuBar/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", None),
    ("left press on one cell plus its repaint", "BM_PressCellAndRepaint/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", ("under", 1e-3)),
    ("left press with Paint 2 x 2 plus its repaint", "BM_PressBlockAndRepaint/real_time",
     "BM_DrawImageSurface/real_time", "QPainter::drawImage 256 x 2,048", ("under", 1e-3)),
]

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


# Benchmarks whose counters say how large a patch came out: (benchmark, what it patches).
PATCH_SIZES = [
    ("BM_DemoEditPatchSizes", "the demo edit (a 2 x 2 block; the save grows the demo ROM to 1 MiB "
     "and moves both streams)"),
    ("BM_CreateBpsPatch3M", "the 3 MiB pair (BPS)"),
    ("BM_CreateIpsPatch3M", "the 3 MiB pair (IPS)"),
]
COUNTERS = {}


def load_medians(paths):
    medians, context = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        context = context or data.get("context", {})
        for run in data.get("benchmarks", []):
            if run.get("run_type") != "aggregate" or run.get("aggregate_name") != "median":
                continue
            if run.get("error_occurred"):
                continue
            medians[run["run_name"]] = run["real_time"] * UNIT_SECONDS[run["time_unit"]]
            COUNTERS[run["run_name"]] = {key: value for key, value in run.items()
                                         if key.endswith("_bytes")}
    return medians, context


def shown(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def cpu_name():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def main(paths):
    medians, context = load_medians(paths)
    today = datetime.date.today().isoformat()
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    print(f"Measured {today} on {cpu_name()} ({cpus} CPUs, {mhz} MHz), "
          f"medians of wall-clock time per operation.")
    print()
    print("| operation | median | limit | limit's median | ratio | goal |")
    print("|---|---:|---|---:|---:|---|")
    missed = 0
    for name, bench, limit, limit_name, goal in ROWS:
        if bench not in medians or limit not in medians:
            continue
        time, limit_time = medians[bench], medians[limit]
        ratio = time / limit_time
        if goal is None:
            verdict = "-"
        elif goal[0] == "ratio":
            met = ratio <= goal[1]
            verdict = f"<= {goal[1]:g}x: {'met' if met else 'MISSED'}"
            missed += not met
        else:
            met = time < goal[1]
            verdict = f"< {shown(goal[1])}: {'met' if met else 'MISSED'}"
            missed += not met
        print(f"| {name} | {shown(time)} | {limit_name} | {shown(limit_time)} | "
              f"{ratio:.2f}x | {verdict} |")
    absent = [bench for _, bench, limit, _, _ in ROWS
              if bench not in medians or limit not in medians]
    if absent:
        print()
        print("Not measured in this run: " + ", ".join(absent))
    sizes = [(bench, what) for bench, what in PATCH_SIZES if COUNTERS.get(bench)]
    if sizes:
        print()
        for bench, what in sizes:
            counters = COUNTERS[bench]
            parts = [f"{key[:-6].replace('_', ' ')}: {int(value):,}"
                     for key, value in sorted(counters.items())]
            print(f"- Patch size, {what}: " + ", ".join(parts) + " bytes")
    print()
    print(f"Goals missed: {missed}" if missed else "Every goal measured here was met.")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
