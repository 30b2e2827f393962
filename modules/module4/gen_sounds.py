#!/usr/bin/env python3
"""Generates the sounds of module 4 that have no words (sounds/*.ogg), those listed under
[made_here] in module4.content.toml: the two music loops, the clock's tick and the shuffle.
The spoken ones (prompts, words, the hedgehog's lines) come from tools/assets/gen_audio.py.

Uses the tone and encoder helpers of tools/assets/gen_audio.py (sox and oggenc from the
Debian packages in deps/generator-packages.txt). The generated files are committed, so the
build never runs this.

Usage: python3 modules/module4/gen_sounds.py [--root DIR]
"""
import argparse
import importlib.util
import math
import os
import random
import tempfile
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT_DIR = "modules/module4/sounds"

_spec = importlib.util.spec_from_file_location("gen_audio", os.path.join(REPO, "tools", "assets", "gen_audio.py"))
au = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(au)

RATE = au.LIB_RATE

with open(os.path.join(HERE, "module4.content.toml"), "rb") as _f:
    C = tomllib.load(_f)


# ------------------------------------------------------------------------------ pieces

def silence(s):
    return au.zeros(int(s * RATE))


def tick_tock():
    # One second: the clock loops its 30 frames once a second.
    out = silence(1.0)
    for at, f in ((0.0, 2400.0), (0.5, 1800.0)):
        click = [math.sin(2 * math.pi * f * i / RATE) * math.exp(-i / (0.006 * RATE))
                 for i in range(int(0.04 * RATE))]
        au.mix_into(out, click, int(at * RATE), 0.6)
    return out


def shuffle(rng):
    n = int(1.0 * RATE)
    sig = au.highpass(au.noise(n, rng), RATE, 2500.0)
    out = []
    for i, v in enumerate(sig):
        t = i / RATE
        shake = 0.5 + 0.5 * math.sin(2 * math.pi * 12 * t)
        env = min(1.0, t / 0.05) * math.exp(-max(0.0, t - 0.6) / 0.12)
        out.append(v * shake * env)
    chirp = [0.3 * math.sin(2 * math.pi * (600 + 900 * i / n) * i / RATE) * (1 - i / n) for i in range(n)]
    au.mix_into(out, chirp, 0)
    return au.fade(au.scale_to_peak(out, 0.5), RATE, 0.0, 0.05)


# ------------------------------------------------------------------------------ music

def loop(bpm, bars, chords, melody, lead, level, drums, rng):
    """A seamless loop: pad chords, bass on beats 1 and 3, a lead melody, soft drums."""
    beat = 60.0 / bpm
    n = int(round(bars * 4 * beat * RATE))
    buf = au.zeros(n)
    at = lambda bar, b: int(round((bar * 4 + b) * beat * RATE))
    for bar, (root, pad) in enumerate(chords):
        for m in pad:
            au.mix_into(buf, au.tone("pad", au.midi_hz(m), 4 * beat, RATE, a=0.2, d=0.4, s=0.8, r=0.3),
                        at(bar, 0), 0.07, wrap=True)
        for b in (0, 2):
            au.mix_into(buf, au.tone("triangle", au.midi_hz(root), 0.9 * beat, RATE, a=0.005, d=0.2, s=0.6,
                                     r=0.06), at(bar, b), 0.32, wrap=True)
        au.mix_into(buf, au.tone("triangle", au.midi_hz(root + 7), 0.4 * beat, RATE, a=0.005, d=0.1, s=0.6,
                                 r=0.05), at(bar, 3.5), 0.2, wrap=True)
    for bar, notes in enumerate(melody):
        for b, length, m in notes:
            dur = length * beat * 0.9
            sig = au.tone(lead, au.midi_hz(m), dur, RATE, a=0.01, d=0.12, s=0.6, r=0.08, limit_hz=5000)
            au.mix_into(buf, sig, at(bar, b), 0.26, wrap=True)
            au.mix_into(buf, sig, at(bar, b + 0.75), 0.06, wrap=True)
    if drums:
        for bar in range(bars):
            for b in range(4):
                kick = [math.sin(2 * math.pi * (50 + 90 * math.exp(-i / (0.03 * RATE))) * i / RATE)
                        * math.exp(-i / (0.09 * RATE)) for i in range(int(0.25 * RATE))]
                if b in (0, 2):
                    au.mix_into(buf, kick, at(bar, b), 0.45, wrap=True)
                hat = au.highpass(au.noise(int(0.04 * RATE), rng), RATE, 6000.0)
                hat = [v * math.exp(-i / (0.01 * RATE)) for i, v in enumerate(hat)]
                au.mix_into(buf, hat, at(bar, b + 0.5), 0.12, wrap=True)
    return au.fade(au.scale_to_peak(buf, level), RATE, 0.003, 0.01)


F3, G3, A3, Bb3, C4, D4 = 53, 55, 57, 58, 60, 62
F4, G4, A4, Bb4, C5, D5, E5, F5, G5 = 65, 67, 69, 70, 72, 74, 76, 77, 79


def calm_music(rng):
    chords = [(F3 - 12, (F4, A4, C5)), (D4 - 24, (F4, A4, D5)), (Bb3 - 12, (F4, Bb4, D5)), (C4 - 24, (E5 - 12, G4, C5))] * 2
    melody = [
        [(0, 1, C5), (1, 1, A4), (2, 1, F4), (3, 1, A4)],
        [(0, 1.5, D5), (1.5, 0.5, C5), (2, 2, A4)],
        [(0, 1, Bb4), (1, 1, D5), (2, 1, C5), (3, 1, Bb4)],
        [(0, 3, G4)],
        [(0, 1, C5), (1, 1, A4), (2, 1, F5), (3, 1, E5)],
        [(0, 1.5, D5), (1.5, 0.5, C5), (2, 2, A4)],
        [(0, 1, Bb4), (1, 1, A4), (2, 1, G4), (3, 1, E5 - 12)],
        [(0, 3, F4)],
    ]
    return loop(96, 8, chords, melody, "triangle", 0.42, False, rng)


def quick_music(rng):
    C3, G2, A2, F2 = 48, 43, 45, 41
    chords = [(C3, (60, 64, 67)), (A2, (57, 60, 64)), (F2, (57, 60, 65)), (G2, (55, 59, 62))] * 2
    melody = [
        [(0, .5, 72), (.5, .5, 74), (1, .5, 76), (1.5, .5, 79), (2, 1, 76), (3, 1, 72)],
        [(0, .5, 76), (.5, .5, 74), (1, 1, 72), (2, .5, 69), (2.5, .5, 72), (3, 1, 76)],
        [(0, .5, 77), (.5, .5, 76), (1, .5, 74), (1.5, .5, 72), (2, 1, 69), (3, 1, 72)],
        [(0, .5, 74), (.5, .5, 76), (1, 1, 74), (2, 2, 71)],
        [(0, .5, 72), (.5, .5, 74), (1, .5, 76), (1.5, .5, 79), (2, 1, 81), (3, 1, 79)],
        [(0, .5, 76), (.5, .5, 79), (1, 1, 76), (2, .5, 72), (2.5, .5, 76), (3, 1, 79)],
        [(0, .5, 77), (.5, .5, 81), (1, .5, 79), (1.5, .5, 77), (2, 1, 76), (3, 1, 74)],
        [(0, 1, 72), (1, 1, 67), (2, 2, 72)],
    ]
    return loop(140, 8, chords, melody, "square", 0.42, True, rng)


# ------------------------------------------------------------------------------- the set

def sounds():
    made = C["made_here"]
    rng = random.Random(826004)
    return {
        made["tick"]: tick_tock(),
        made["shuffle"]: shuffle(rng),
        made["calm_music"]: calm_music(rng),
        made["quick_music"]: quick_music(rng),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--root", default=REPO, help="tree to write into (default: this repository)")
    args = ap.parse_args()
    au.check_tools()
    made = []
    with tempfile.TemporaryDirectory(prefix="gen_m4_") as tmp:
        for name, sig in sounds().items():
            wav = os.path.join(tmp, name + ".wav")
            au.write_wav(wav, RATE, [sig])
            rel = os.path.join(OUT_DIR, name + ".ogg")
            au.encode_ogg(wav, os.path.join(args.root, rel))
            made.append(rel)
    au.report(args.root, made)


if __name__ == "__main__":
    main()
