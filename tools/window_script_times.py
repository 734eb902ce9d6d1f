#!/usr/bin/env python3
"""Plays a harness script in the real window under Xvfb and prints what its frames cost.

Usage:
  python3 tools/window_script_times.py [SCRIPT ...] [--zorelle build/zorelle] [--runs 3]
      [--services simulated] [--keep DIR] [--cpu-tail S]

Without SCRIPT it plays the castle's whole episode (tests/castle/scripts/episode.txt). Each run
starts xvfb-run, plays the script in real time (`zorelle --script FILE` without --headless) on a
fresh store with --frame-times, and reads the frame-time file back. Per run and over all runs it
prints the median, p99 and max of a frame's work (ticks + render + upload + present), the number
of frames whose work went over 16.7 ms (each listed with its parts and the game time it held),
and the frames that kept the last picture while new art was still being drawn ("waited").
It also prints the game's peak resident memory and the peaks of its picture cache and of the
sounds its audio output holds converted (the rest is the base: code, libraries, fonts, the
frame, the clip trees), and with --cpu-tail S the CPU it used over the
last S seconds of the run, in % of one core (end a script with a still stretch to read the
idle cost: bench/fixtures/castle_map_still.txt, bench/fixtures/castle_scene1_talking.txt).

Audio goes to SDL's dummy device. The load average is printed before and after each run: the
machine should be quiet (below 2) for the figures to mean anything. Never run by CI.
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUDGET_MS = 1000.0 / 60


def pct(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    return s[max(0, min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1)))))]


def summary(values):
    if not values:
        return "no frames"
    return "median %.2f  p99 %.2f  max %.2f ms  (n=%d)" % (
        statistics.median(values), pct(values, 99), max(values), len(values))


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def read_frames(path):
    frames = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            work = sum(float(row[k]) for k in ("tick_ms", "render_ms", "upload_ms", "present_ms"))
            frames.append({
                "frame": int(row["frame"]), "ticks": int(row["ticks"]), "work": work,
                "tick": float(row["tick_ms"]), "render": float(row["render_ms"]),
                "upload": float(row["upload_ms"]), "present": float(row["present_ms"]),
                "since": float(row["since_start_ms"]), "presented": row["presented"] == "1",
                "waited": row.get("waited", "0") == "1",
                "picture_mb": float(row.get("picture_mb") or 0),
                "sound_mb": float(row.get("sound_mb") or 0),
            })
    return frames


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def find_game(root_pid, name):
    todo, seen = [root_pid], set()
    while todo:
        pid = todo.pop()
        if pid in seen:
            continue
        seen.add(pid)
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() == name:
                    return pid
        except OSError:
            pass
        todo += children_of(pid)
    return None


def sample(pid):
    """(cpu seconds, peak resident kB, resident kB) of the process, or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        with open("/proc/%d/status" % pid) as f:
            status = dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return None
    if "VmHWM" not in status or "VmRSS" not in status:
        return None  # ending: its memory is gone
    tick = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / tick
    # The scheduler's own count, in ns per thread, where the kernel keeps it: the clock ticks
    # above count whole hundredths, too coarse for a still screen's fraction of a percent.
    try:
        ns = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                ns += int(f.read().split()[0])
        cpu = ns / 1e9
    except (OSError, ValueError, IndexError):
        pass
    return cpu, int(status["VmHWM"].split()[0]), int(status["VmRSS"].split()[0])


def run_once(args, script, tmp, index):
    times = os.path.join(tmp, "frames-%d.csv" % index)
    data = os.path.join(tmp, "data-%d" % index)
    shutil.rmtree(data, ignore_errors=True)  # every run starts from a fresh store
    os.makedirs(data)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", args.zorelle, "--script", script,
           "--services", args.services, "--data-dir", data, "--frame-times", times]
    before = load_average()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    game, samples = None, []
    name = os.path.basename(args.zorelle)[:15]
    while proc.poll() is None:
        time.sleep(0.25)
        if game is None:
            game = find_game(proc.pid, name)
            continue
        s = sample(game)
        if s:
            samples.append((time.monotonic(),) + s)
    out = proc.stdout.read()
    after = load_average()
    if proc.returncode != 0:
        sys.stdout.write(out)
        print("run %d: zorelle ended with %d" % (index, proc.returncode))
    figures = {}
    if samples:
        figures["peak_mb"] = samples[-1][2] / 1024.0
        figures["end_rss_mb"] = samples[-1][3] / 1024.0
    if args.cpu_tail and len(samples) > 2:
        # The last second may hold the end of the script and the window's closing (the clip
        # trees let go of), which is not what a still screen costs.
        end = next((p for p in reversed(samples) if p[0] <= samples[-1][0] - 1.0), samples[-2])
        start = next((p for p in samples if p[0] >= end[0] - args.cpu_tail), samples[0])
        if end[0] > start[0]:
            figures["cpu_pct"] = 100.0 * (end[1] - start[1]) / (end[0] - start[0])
    return read_frames(times), before, after, figures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("scripts", nargs="*")
    ap.add_argument("--zorelle", default=os.path.join(ROOT, "build", "zorelle"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--services", default="simulated")
    ap.add_argument("--keep", help="keep the frame-time files in this folder")
    ap.add_argument("--cpu-tail", type=float, default=0,
                    help="print the CPU used over the last S seconds of each run")
    args = ap.parse_args()
    scripts = args.scripts or [os.path.join(ROOT, "tests", "castle", "scripts", "episode.txt")]
    tmp = args.keep or tempfile.mkdtemp(prefix="zorelle-times-")
    os.makedirs(tmp, exist_ok=True)
    n = 0
    for script in scripts:
        print("== %s" % os.path.relpath(script, ROOT))
        every = []
        for r in range(args.runs):
            frames, before, after, figures = run_once(args, script, tmp, n)
            n += 1
            work = [f["work"] for f in frames]
            over = [f for f in frames if f["work"] > BUDGET_MS]
            waited = [f for f in frames if f["waited"]]
            every += work
            print("run %d (load %s -> %s): frame work %s; %d over 16.7 ms; %d waited for art" % (
                r + 1, before, after, summary(work), len(over), len(waited)))
            extra = []
            if "peak_mb" in figures:
                extra.append("peak resident %.1f MB" % figures["peak_mb"])
            if frames:
                extra.append("picture cache peak %.1f MB, converted sounds peak %.1f MB" % (
                    max(f["picture_mb"] for f in frames), max(f["sound_mb"] for f in frames)))
            if "cpu_pct" in figures:
                extra.append("CPU over the last %g s: %.2f %% of a core" % (args.cpu_tail, figures["cpu_pct"]))
            if extra:
                print("   " + "; ".join(extra))
            for f in over:
                print("   frame %5d at %8.0f ms: %.1f ms (%d ticks %.1f, render %.1f, upload %.1f,"
                      " present %.1f)" % (f["frame"], f["since"], f["work"], f["ticks"], f["tick"],
                                          f["render"], f["upload"], f["present"]))
        print("all runs: frame work %s; %d over 16.7 ms" % (
            summary(every), sum(1 for w in every if w > BUDGET_MS)))
    if not args.keep:
        print("frame-time files in %s" % tmp)


if __name__ == "__main__":
    main()
