#!/usr/bin/env python3
"""Makes the game's development sounds from text recipes.

Each module that has sounds keeps a manifest, assets/<module>/sounds/manifest.json, that lists
every sound class of the module's library and how to make it:

  voice   a spoken line: espeak-ng reads `text` in the voice of the `heroine` or the `companion`
  effect  a short effect: one or more sox synth layers mixed together, then optional sox effects
  music   a background loop built from a chord progression, a bass and a melody; it is
          periodic, so it loops without a seam

Every sound ends up as OGG Vorbis in assets/<module>/sounds/<file>.ogg, peak-normalised, with
short fades on voices and effects. The module's library include file assets/<module>/sounds.json
({"sounds": {"<class>": "sounds/<file>.ogg"}}) is written from the manifest.

Needs espeak-ng, sox (with libsox-fmt-all for reading/writing more formats) and oggenc
(vorbis-tools). See tools/README.md.
"""

import argparse
import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Voices of the two speakers. The heroine is a small girl: a light, raised female voice; the
# companion is a little creature: a different, slightly lower and quicker voice.
VOICES = {
    "heroine": {"voice": "en-us+f4", "pitch": 82, "speed": 150, "amplitude": 120},
    "companion": {"voice": "en-us+m3", "pitch": 62, "speed": 165, "amplitude": 120},
}

DEFAULTS = {
    "voice": {"rate": 22050, "channels": 1, "peak": -3.0, "quality": 2},
    "effect": {"rate": 22050, "channels": 1, "peak": -3.0, "quality": 2},
    # The music stays below the voices and effects.
    "music": {"rate": 44100, "channels": 2, "peak": -6.0, "quality": 2},
}

NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


class RecipeError(Exception):
    pass


def note_freq(name):
    """'A4' -> 440.0; sharps 'C#5', flats 'Bb3'; a number is taken as Hz."""
    if isinstance(name, (int, float)):
        return float(name)
    s = name.strip()
    if not s or s[0].upper() not in NOTE_STEPS:
        raise RecipeError("bad note %r" % name)
    step = NOTE_STEPS[s[0].upper()]
    rest = s[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise RecipeError("bad note %r" % name)
    return 440.0 * 2.0 ** ((step + (octave - 4) * 12) / 12.0)


def run(cmd, **kw):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if p.returncode != 0:
        raise RecipeError("command failed: %s\n%s" % (" ".join(cmd), p.stderr.decode(errors="replace")))
    return p.stdout


def sox(*args):
    # -R: repeatable (fixed seeds for noise and dither), so the same recipe gives the same file.
    run(["sox", "-R", "-q"] + [str(a) for a in args])


def dc_offset(path):
    p = subprocess.run(["sox", path, "-n", "stats"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    for line in p.stderr.decode(errors="replace").splitlines():
        if line.startswith("DC offset"):
            return max((float(x) for x in line.split()[2:]), key=abs)
    return 0.0


def wav_length(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / float(w.getframerate())


def finish(src, dst, rate, channels, peak, fades):
    """Resample/remix, fade the ends (voices and effects) and normalise to `peak` dBFS."""
    effects = []
    if fades:
        effects += ["fade", "q", "0.005", "-0", "0.03"]
    effects += ["norm", str(peak)]
    sox(src, "-r", rate, "-c", channels, "-b", "16", dst, *effects)


def encode(src, dst, name, quality):
    # A fixed stream serial from the name: the same input always gives the same bytes.
    serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
    run(["oggenc", "--quiet", "-q", str(quality), "-s", str(serial), "-o", dst, src])


# ---- voice ---------------------------------------------------------------------------------

def make_voice(entry, tmp, out):
    speaker = entry.get("voice", "heroine")
    if speaker not in VOICES:
        raise RecipeError("voice must be one of %s" % ", ".join(sorted(VOICES)))
    v = dict(VOICES[speaker])
    v.update(entry.get("espeak", {}))
    text = entry.get("text")
    if not text:
        raise RecipeError("a voice needs a text")
    raw = os.path.join(tmp, "espeak.wav")
    run(["espeak-ng", "-v", v["voice"], "-p", str(v["pitch"]), "-s", str(v["speed"]),
         "-a", str(v["amplitude"]), "-w", raw, text])
    # Cut the leading and trailing silence espeak leaves, keep 50 ms of air at each end.
    sox(raw, out, "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
        "reverse", "pad", "0.05", "0.05")


# ---- effect --------------------------------------------------------------------------------

def make_effect(entry, tmp, out, rate):
    layers = entry.get("layers")
    if layers is None:
        if "sox" not in entry:
            raise RecipeError("an effect needs `sox` or `layers`")
        layers = [{"sox": entry["sox"]}]
    files = []
    for i, layer in enumerate(layers):
        args = [str(a) for a in layer["sox"]]
        f = os.path.join(tmp, "layer%d.wav" % i)
        extra = []
        if layer.get("at", 0):
            extra += ["pad", str(layer["at"])]
        if layer.get("gain", 0):
            extra += ["gain", str(layer["gain"])]
        sox("-n", "-r", rate, "-c", "1", "-b", "16", f, *(args + extra))
        files.append(f)
    mixed = os.path.join(tmp, "mixed.wav")
    post = [str(a) for a in entry.get("post", [])]
    if len(files) == 1:
        sox(files[0], mixed, *post)
    else:
        inputs = []
        for f in files:
            inputs += ["-v", "1", f]
        sox("-m", *inputs, mixed, *post)
    shutil.copy(mixed, out)


# ---- music ---------------------------------------------------------------------------------

def read_mono(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise RecipeError("unexpected note format in %s" % path)
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data


def render_note(tmp, cache, rate, voice, freq, dur):
    """One note of an instrument, as mono 16-bit samples (cached: a loop repeats notes)."""
    key = (voice["name"], round(freq, 3), round(dur, 4))
    if key in cache:
        return cache[key]
    tail = float(voice.get("tail", 0.4))
    total = dur + tail
    f = os.path.join(tmp, "note%d.wav" % len(cache))
    # Partials: the first synth makes the tone, each further one is mixed onto it.
    synth = []
    for i, (wave_name, mult) in enumerate(voice.get("partials", [[voice.get("wave", "sine"), 1]])):
        synth += ["synth", "%.4f" % total, wave_name] + (["mix"] if i else []) + ["%.3f" % (freq * mult)]
    args = ["-n", "-r", rate, "-c", 1, "-b", "16", f] + synth
    attack = voice.get("attack", 0.01)
    args += ["fade", "h", "%.4f" % attack, "%.4f" % total, "%.4f" % min(total - attack, tail + dur * voice.get("decay", 0.5))]
    args += [str(a) for a in voice.get("effects", [])]
    args += ["gain", "-n", str(voice.get("level", -12))]
    sox(*args)
    cache[key] = read_mono(f)
    return cache[key]


def make_music(entry, tmp, out, rate, channels):
    bpm = float(entry.get("bpm", 96))
    beats_per_bar = int(entry.get("beats_per_bar", 4))
    beat = 60.0 / bpm
    bars = entry["bars"]
    loop = int(round(len(bars) * beats_per_bar * beat * rate))
    voices = entry["voices"]
    for name, v in voices.items():
        v["name"] = name
    mix = [[0.0] * loop for _ in range(2)]
    cache = {}

    def place(voice, freq, start_beats, dur_beats):
        samples = render_note(tmp, cache, rate, voice, freq, dur_beats * beat)
        start = int(round(start_beats * beat * rate))
        pan = float(voice.get("pan", 0))
        gl, gr = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        left, right = mix
        for i, s in enumerate(samples):
            j = (start + i) % loop   # tails run over the end into the start: the loop is periodic
            left[j] += s * gl
            right[j] += s * gr

    for b, bar in enumerate(bars):
        t0 = b * beats_per_bar
        for voice_name, notes in bar.items():
            if voice_name == "chord":
                continue
            voice = voices.get(voice_name)
            if voice is None:
                raise RecipeError("bar %d: unknown voice %r" % (b + 1, voice_name))
            t = t0
            for item in notes:
                # [note, beats]; a list of notes sounds together; "r" is a rest
                pitch, length = item[0], float(item[1])
                if pitch != "r":
                    for p in (pitch if isinstance(pitch, list) else [pitch]):
                        place(voice, note_freq(p), t, length)
                t += length
            if abs(t - t0 - beats_per_bar) > 1e-6 and voice.get("strict", True):
                raise RecipeError("bar %d: voice %r lasts %g beats" % (b + 1, voice_name, t - t0))

    raw = os.path.join(tmp, "loop.wav")
    peak = max(max(abs(x) for x in ch) for ch in mix) or 1.0
    scale = 30000.0 / peak
    frames = array.array("h", [0]) * (loop * 2)
    left, right = mix
    for i in range(loop):
        frames[2 * i] = int(left[i] * scale)
        frames[2 * i + 1] = int(right[i] * scale)
    if sys.byteorder == "big":
        frames.byteswap()
    with wave.open(raw, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames.tobytes())
    # Room effects (reverb, echo) have tails too: run them over two copies of the loop and keep
    # the second, which already holds the tail of the first, so the seam stays invisible.
    post = [str(a) for a in entry.get("post", [])]
    seconds = loop / float(rate)
    if post:
        twice = os.path.join(tmp, "twice.wav")
        sox(raw, raw, twice)
        wet = os.path.join(tmp, "wet.wav")
        sox(twice, wet, *post, "trim", "%ds" % loop, "%ds" % loop)
        raw = wet
    if channels == 1:
        mono = os.path.join(tmp, "mono.wav")
        sox(raw, mono, "remix", "-")
        raw = mono
    shutil.copy(raw, out)
    return seconds


# ---- driver --------------------------------------------------------------------------------

def load_manifest(module):
    path = os.path.join(ROOT, "assets", module, "sounds", "manifest.json")
    with open(path, encoding="utf-8") as f:
        return path, json.load(f)


def resolve(module, name, entry, depth=0):
    """An entry {"like": "other module/class"} uses that module's recipe."""
    if "like" not in entry:
        return entry
    if depth > 4:
        raise RecipeError("`like` goes round in circles")
    other_module, _, other_name = entry["like"].rpartition("/")
    _, other = load_manifest(other_module or module)
    if other_name not in other.get("sounds", {}):
        raise RecipeError("`like`: no sound %r in %r" % (other_name, other_module))
    merged = dict(resolve(other_module, other_name, other["sounds"][other_name], depth + 1))
    merged.update({k: v for k, v in entry.items() if k != "like"})
    return merged


def build_sound(module, name, entry, force):
    entry = resolve(module, name, entry)
    kind = entry.get("kind")
    if kind not in DEFAULTS:
        raise RecipeError("kind must be voice, effect or music")
    opts = dict(DEFAULTS[kind])
    opts.update({k: entry[k] for k in opts if k in entry})
    rel = "sounds/%s.ogg" % entry.get("file", name)
    dst = os.path.join(ROOT, "assets", module, rel)
    if os.path.exists(dst) and not force:
        return rel, False
    with tempfile.TemporaryDirectory(prefix="snd-") as tmp:
        made = os.path.join(tmp, "made.wav")
        if kind == "voice":
            make_voice(entry, tmp, made)
        elif kind == "effect":
            make_effect(entry, tmp, made, opts["rate"])
        else:
            make_music(entry, tmp, made, opts["rate"], opts["channels"])
        final = os.path.join(tmp, "final.wav")
        finish(made, final, opts["rate"], opts["channels"], opts["peak"], fades=(kind != "music"))
        length = wav_length(final)
        dc = dc_offset(final)
        if abs(dc) > 0.02:
            # sox's exponential sweeps ("a/b") of non-sine waves come out shifted: use "a+b".
            raise RecipeError("DC offset %.3f: check the sweeps of the recipe" % dc)
        limit = entry.get("max_seconds", {"voice": 4.5, "effect": 1.5, "music": 40}[kind])
        if length > limit:
            raise RecipeError("%.2f s long, more than %.2f s" % (length, limit))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        encode(final, dst, module + "/" + name, opts["quality"])
    return rel, True


def sounds_table(module, manifest):
    """Paths are relative to a module folder: a module's own sounds as "sounds/x.ogg"; a shared
    folder's ("shared": true, included by other modules' libraries) as "../<folder>/sounds/x.ogg"."""
    prefix = "../%s/" % module if manifest.get("shared") else ""
    table = {}
    for name, entry in manifest.get("sounds", {}).items():
        table[name] = "%ssounds/%s.ogg" % (prefix, resolve(module, name, entry).get("file", name))
    return {"sounds": dict(sorted(table.items()))}


def do_module(module, force, only, check):
    path, manifest = load_manifest(module)
    table = sounds_table(module, manifest)
    include = os.path.join(ROOT, "assets", module, "sounds.json")
    problems = 0
    if check:
        try:
            with open(include, encoding="utf-8") as f:
                current = json.load(f)
        except (OSError, ValueError) as e:
            print("%s: %s" % (include, e))
            return 1
        if current != table:
            print("%s: does not match %s" % (include, path))
            problems += 1
        for name, rel in table["sounds"].items():
            if not os.path.exists(os.path.join(ROOT, "assets", module, rel)):
                print("%s: sound %r: %s missing" % (module, name, rel))
                problems += 1
        return problems
    for name, entry in manifest.get("sounds", {}).items():
        if only and name not in only:
            continue
        try:
            rel, made = build_sound(module, name, entry, force)
            print("%-8s %s/%s" % ("made" if made else "kept", module, rel))
        except (RecipeError, KeyError, TypeError, ValueError) as e:
            print("%s: sound %r: %s" % (path, name, e), file=sys.stderr)
            problems += 1
    text = json.dumps(table, indent=2, ensure_ascii=False) + "\n"
    old = open(include, encoding="utf-8").read() if os.path.exists(include) else None
    if old != text:
        with open(include, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote    %s" % os.path.relpath(include, ROOT))
    return problems


def main():
    ap = argparse.ArgumentParser(description="Make the modules' sounds from their manifests.")
    ap.add_argument("--module", action="append", help="only this module (may be repeated)")
    ap.add_argument("--sound", action="append", help="only this sound class (may be repeated)")
    ap.add_argument("--force", action="store_true", help="make the files again even if present")
    ap.add_argument("--check", action="store_true",
                    help="make nothing; check that sounds.json matches and every file exists")
    args = ap.parse_args()

    for tool in ("sox", "oggenc") + (() if args.check else ("espeak-ng",)):
        if not args.check and shutil.which(tool) is None:
            sys.exit("%s not found: install espeak-ng, sox, libsox-fmt-all and vorbis-tools" % tool)
    assets = os.path.join(ROOT, "assets")
    modules = args.module or sorted(
        m for m in os.listdir(assets)
        if os.path.exists(os.path.join(assets, m, "sounds", "manifest.json")))
    problems = 0
    for m in modules:
        problems += do_module(m, args.force, set(args.sound or []), args.check)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
