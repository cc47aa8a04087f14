#!/usr/bin/env python3
"""Runs Windows programs one after another under one Wine prefix (prepared by bench/footprint)
and measures, for each start:
  launch   ms from starting the Wine process to its first mapped (visible) window
  Pss      proportional set size after --settle seconds (smaps_rollup), KiB
  private  Private_Clean + Private_Dirty after --settle seconds (smaps_rollup), KiB
  own      the part of private in mappings no file is behind (anonymous memory and heap, from
           smaps), KiB: the program's own memory, apart from the DLLs and fonts Wine maps for
           each process (which Windows shares between processes)
  cpu      CPU time of the process (all threads, /proc/PID/stat) over --idle seconds, in
           percent of one core
  server   CPU time of the prefix's wineserver over the same seconds, percent of one core
The order of the programs turns by one each round. Prints each start's figures, then the
medians, the exe sizes and the ratios of the first program to each of the others; with
--goal NAME, whether the first program's private memory is within GOAL_PRIVATE_MIB of NAME's
and its launch within GOAL_LAUNCH_RATIO times NAME's (medians), with its own memory beside. With
--breakdown, also where the first program's private memory goes beyond each other's: the
mappings (images, fonts, anonymous memory) with the largest differences, from the last round.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wineproc  # noqa: E402

WINE = "/usr/lib/wine/wine" if os.path.exists("/usr/lib/wine/wine") else "wine"
FIGURES = ["launch_ms", "pss_kib", "private_kib", "own_kib", "files_kib", "cpu_pct", "server_pct"]
GOAL_PRIVATE_MIB = 1.0   # Kelvaro's private memory at most this much above the floor's
GOAL_LAUNCH_RATIO = 1.2  # and its launch at most this many times the floor's


def measure(name, exe, prefix, settle, idle):
    run_dir = os.path.join(prefix, "drive_c", "kelvaro-footprint", name.replace("+", "_"))
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    copy = os.path.join(run_dir, os.path.basename(exe))
    shutil.copyfile(exe, copy)
    server = wineproc.wineserver_of(prefix)
    if server is None:
        sys.exit(f"footprint: no wineserver runs for {prefix}")

    started = time.monotonic()
    process = subprocess.Popen([WINE, copy], cwd=run_dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        launch = None
        while time.monotonic() - started < 20:
            if wineproc.visible_window(process.pid):
                launch = (time.monotonic() - started) * 1000
                break
            if process.poll() is not None:
                sys.exit(f"footprint: {name} ended with {process.returncode} before it showed a window")
            time.sleep(0.002)
        if launch is None:
            sys.exit(f"footprint: {name} showed no window within 20 s")
        time.sleep(max(0.0, started + settle - time.monotonic()))
        mem = wineproc.memory(process.pid)
        mappings = wineproc.private_of_mappings(wineproc.smaps(process.pid))
        cpu0, server0, t0 = wineproc.process_cpu_seconds(process.pid), wineproc.cpu_seconds(server), time.monotonic()
        time.sleep(idle)
        cpu1, server1, t1 = wineproc.process_cpu_seconds(process.pid), wineproc.cpu_seconds(server), time.monotonic()
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
    time.sleep(1.0)  # let the prefix's own processes settle before the next start
    span = t1 - t0
    split = wineproc.own_and_files(mappings)
    return {"launch_ms": launch, "pss_kib": mem["pss"], "private_kib": mem["private"],
            "own_kib": split["own"], "files_kib": split["files"],
            "cpu_pct": 100 * (cpu1 - cpu0) / span, "server_pct": 100 * (server1 - server0) / span,
            "mappings": wineproc.by_name(mappings)}


def show(label, figures):
    return (f"{label:<17} launch {figures['launch_ms']:7.0f} ms   Pss {figures['pss_kib'] / 1024:6.2f} MiB"
            f"   private {figures['private_kib'] / 1024:6.2f} MiB (own {figures['own_kib'] / 1024:5.2f})"
            f"   cpu {figures['cpu_pct']:6.3f} %"
            f"   wineserver {figures['server_pct']:6.3f} %")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--program", action="append", required=True, help="NAME=EXE (the first is compared)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--idle", type=float, default=60.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--breakdown", action="store_true", help="private memory by mapping")
    parser.add_argument("--goal", metavar="NAME", help="the floor that the first program's goal is set against")
    args = parser.parse_args()
    programs = [tuple(p.split("=", 1)) for p in args.program]
    if args.goal is not None and args.goal not in [name for name, _ in programs[1:]]:
        parser.error(f"--goal {args.goal}: no such floor")

    print(f"footprint: {len(programs)} programs, {args.rounds} rounds, memory after {args.settle:g} s, "
          f"CPU over {args.idle:g} s of idling; one Wine prefix ({args.prefix})")
    results = {name: [] for name, _ in programs}
    for r in range(args.rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name, exe in order:
            figures = measure(name, exe, args.prefix, args.settle, args.idle)
            results[name].append(figures)
            print(f"round {r + 1}  " + show(name, figures), flush=True)

    medians = {name: {k: statistics.median(run[k] for run in runs) for k in FIGURES}
               for name, runs in results.items()}
    print(f"\nmedians of {args.rounds} rounds:")
    for name, exe in programs:
        print(show(name, medians[name]) + f"   exe {os.stat(exe).st_size:,} bytes")

    first = programs[0][0]
    for name, _ in programs[1:]:
        a, b = medians[first], medians[name]
        ratio = {k: (a[k] / b[k] if b[k] else float("inf")) for k in FIGURES}
        print(f"{first}/{name}: launch {ratio['launch_ms']:.2f}x   Pss {ratio['pss_kib']:.2f}x "
              f"({(a['pss_kib'] - b['pss_kib']) / 1024:+.2f} MiB)   private {ratio['private_kib']:.2f}x "
              f"({(a['private_kib'] - b['private_kib']) / 1024:+.2f} MiB; own {(a['own_kib'] - b['own_kib']) / 1024:+.2f} MiB)   "
              f"cpu {ratio['cpu_pct']:.2f}x   "
              f"wineserver {ratio['server_pct']:.2f}x")

    if args.goal is not None:
        a, b = medians[first], medians[args.goal]
        extra_mib = (a["private_kib"] - b["private_kib"]) / 1024
        own_mib = (a["own_kib"] - b["own_kib"]) / 1024
        files_mib = (a["files_kib"] - b["files_kib"]) / 1024
        launch_ratio = a["launch_ms"] / b["launch_ms"]
        print(f"\ngoal, {first} against {args.goal}: private {extra_mib:+.2f} MiB "
              f"(at most +{GOAL_PRIVATE_MIB:.2f}): {'met' if extra_mib <= GOAL_PRIVATE_MIB else 'NOT met'} "
              f"(own {own_mib:+.2f} MiB, files {files_mib:+.2f} MiB)   "
              f"launch {launch_ratio:.2f}x (at most {GOAL_LAUNCH_RATIO:.2f}x): "
              f"{'met' if launch_ratio <= GOAL_LAUNCH_RATIO else 'NOT met'}")

    if args.breakdown:
        mine = results[first][-1]["mappings"]
        for name, _ in programs[1:]:
            theirs = results[name][-1]["mappings"]
            diff = sorted(((mine.get(k, 0) - theirs.get(k, 0), k) for k in set(mine) | set(theirs)), reverse=True)
            print(f"\nprivate KiB, {first} - {name}, by mapping (last round):")
            for d, k in diff[:8] + [x for x in diff[8:] if x[0] < -64]:
                print(f"  {d:+7d}  {k}  ({mine.get(k, 0)} - {theirs.get(k, 0)})")


if __name__ == "__main__":
    main()
