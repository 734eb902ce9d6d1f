#!/usr/bin/env python3
"""Figures of the real window: cold start, idle CPU and resident memory of the title screen.

Usage (an X server is needed; xvfb-run gives one):
  xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/window_figures.py [--zorelle build/zorelle]
      [--starts 10] [--idle-seconds 10]

1. Cold start: runs the game --starts times for 30 frames with --frame-times and reads, per
   run, the time since process start at which the first presented frame held anything but the
   white background, and at which the first frame of any kind was presented.
2. The still title: runs the game once for --idle-seconds, samples the process's CPU
   time from /proc once a second (after the first 2 s) and its resident memory at the end,
   and summarises the frame-time file of that run (render, upload, present per frame).

Every figure is printed as median, p99 and max. Audio goes to SDL's dummy device. The game
writes its store into a temporary folder.
"""
import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile
import time


def pct(values, p):
    if not values:
        return float("nan")
    s = sorted(values)
    k = max(0, min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1)))))
    return s[k]


def summary(values):
    if not values:
        return "no values"
    return "median %.2f  p99 %.2f  max %.2f  (n=%d)" % (
        statistics.median(values), pct(values, 99), max(values), len(values))


def read_frames(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; fields[0] is field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def env():
    e = dict(os.environ)
    e.setdefault("SDL_AUDIODRIVER", "dummy")
    return e


def cold_starts(zorelle, runs, data):
    first_any, first_picture = [], []
    for i in range(runs):
        out = os.path.join(data, "start%d.csv" % i)
        subprocess.run([zorelle, "--data-dir", data, "--frames", "30", "--frame-times", out],
                       env=env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        rows = [r for r in read_frames(out) if r["presented"] == "1"]
        if rows:
            first_any.append(float(rows[0]["since_start_ms"]))
        pics = [r for r in rows if r["content"] == "1"]
        if pics:
            first_picture.append(float(pics[0]["since_start_ms"]))
    print("cold start, first presented frame (ms):      " + summary(first_any))
    print("cold start, first presented picture (ms):    " + summary(first_picture))
    blank = sum(1 for i in range(runs)
                if any(r["presented"] == "1" and r["content"] == "0"
                       for r in read_frames(os.path.join(data, "start%d.csv" % i))))
    print("runs that presented a blank white frame:      %d of %d" % (blank, runs))


def still_title(zorelle, seconds, data):
    out = os.path.join(data, "still.csv")
    p = subprocess.Popen([zorelle, "--data-dir", data, "--frame-times", out], env=env(),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        samples = []
        last_cpu, last_t = cpu_seconds(p.pid), time.monotonic()
        first_cpu, first_t = last_cpu, last_t
        for _ in range(seconds - 2):
            time.sleep(1)
            cpu, t = cpu_seconds(p.pid), time.monotonic()
            samples.append(100.0 * (cpu - last_cpu) / (t - last_t))
            last_cpu, last_t = cpu, t
        rss = rss_kib(p.pid)
    finally:
        p.terminate()
        p.wait()
    print("still title, CPU per second (% of a core):   " + summary(samples))
    print("still title, CPU over the whole %d s:          %.2f %% of a core"
          % (seconds - 2, 100.0 * (last_cpu - first_cpu) / (last_t - first_t)))
    print("still title, resident memory after %d s:     %.1f MB" % (seconds, rss / 1024.0))
    rows = read_frames(out)
    late = [r for r in rows if float(r["since_start_ms"]) > 2000]
    for col in ("render_ms", "upload_ms", "present_ms"):
        print("still title, %-11s per frame:          " % col + summary([float(r[col]) for r in late]))
    print("still title, frames presented after 2 s:      %d of %d"
          % (sum(1 for r in late if r["presented"] == "1"), len(late)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zorelle", default=os.path.join(here, "..", "build", "zorelle"))
    ap.add_argument("--starts", type=int, default=10)
    ap.add_argument("--idle-seconds", type=int, default=10)
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY: run under xvfb-run (see --help)")
    with tempfile.TemporaryDirectory(prefix="zorelle-figures-") as data:
        cold_starts(a.zorelle, a.starts, data)
        still_title(a.zorelle, a.idle_seconds, data)


if __name__ == "__main__":
    main()
