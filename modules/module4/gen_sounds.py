#!/usr/bin/env python3
"""Generates module 4's sounds (sounds/*.ogg) from content.toml: the spoken prompts, the
seven word sounds, the hedgehog's lines, the clock, the shuffle and two music loops.

Uses the tone, voice and encoder helpers of tools/assets/gen_audio.py (espeak-ng, sox and
oggenc from the Debian packages in deps/generator-packages.txt). The generated files are
committed, so the build never runs this.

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

with open(os.path.join(HERE, "content.toml"), "rb") as _f:
    C = tomllib.load(_f)


# ------------------------------------------------------------------------------ pieces

def silence(s):
    return au.zeros(int(s * RATE))


def voice(text, tmp, name, tail=0.15):
    v = au.speak(text, tmp, name)
    return au.fade(v + silence(tail), RATE, 0.005, 0.02)


def after(first, second, gap=0.05, gain2=1.0):
    out = first + silence(gap) + au.zeros(len(second))
    au.mix_into(out, second, len(first) + int(gap * RATE), gain2)
    return out


def over(bed, top, at=0.0, bed_gain=0.5):
    n = max(len(bed), int(at * RATE) + len(top))
    out = au.zeros(n)
    au.mix_into(out, bed, 0, bed_gain)
    au.mix_into(out, top, int(at * RATE))
    return au.fade(au.scale_to_peak(out, 0.71), RATE, 0.005, 0.05)


def fanfare():
    out = silence(1.4)
    for k, m in enumerate((72, 76, 79, 84)):
        au.mix_into(out, au.tone("square", au.midi_hz(m), 0.16, RATE, a=0.005, d=0.08, s=0.5, r=0.1,
                                 limit_hz=5000), int(k * 0.13 * RATE), 0.35)
        au.mix_into(out, au.bell(au.midi_hz(m + 12), 0.7, RATE, tau=0.25), int(k * 0.13 * RATE), 0.25)
    for m in (60, 64, 67, 72):
        au.mix_into(out, au.tone("triangle", au.midi_hz(m), 0.8, RATE, a=0.01, d=0.3, s=0.5, r=0.3),
                    int(0.55 * RATE), 0.25)
    return au.scale_to_peak(out, 0.9)


def munch(rng):
    out = silence(0.45)
    for k in range(3):
        burst = au.onepole_lowpass(au.noise(int(0.07 * RATE), rng), RATE, 1800.0)
        burst = [v * math.exp(-i / (0.02 * RATE)) for i, v in enumerate(burst)]
        au.mix_into(out, burst, int(k * 0.14 * RATE), 1.0)
    return au.scale_to_peak(out, 0.9)


def alarm():
    out = silence(1.0)
    for k in range(8):
        au.mix_into(out, au.bell(au.midi_hz(88 if k % 2 else 91), 0.2, RATE, tau=0.08), int(k * 0.11 * RATE), 0.5)
    return au.scale_to_peak(out, 0.9)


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

def sounds(tmp):
    q1, q2, q3 = C["quiz1"], C["quiz2"], C["quiz3"]
    rng = random.Random(826004)
    out = {}
    for k, a in enumerate(q3["answers"], 1):
        out["R826004w%d" % k] = voice(a["word"], tmp, "w%d" % k, tail=0.2)
    out["R826004q1"] = voice(q1["prompt"], tmp, "q1")
    out["R826004q2"] = voice(q2["prompt"], tmp, "q2")
    out["R826004q3"] = voice(q3["prompt"], tmp, "q3")
    help_lines = []
    for k, line in enumerate(q3["instructions"]):
        help_lines += voice(line, tmp, "help%d" % k) + silence(0.35)
    out["R826004help"] = help_lines
    right, wrong = au.fx_right(RATE), au.fx_wrong(RATE)
    out["R826004yes1"] = over(right, voice(q1["right"]["say"], tmp, "yes1"), at=0.5, bed_gain=0.8)
    out["R826004no1"] = over(wrong, voice(q1["wrong"]["say"], tmp, "no1"), at=0.45, bed_gain=0.8)
    out["R826004ok2"] = over(fanfare(), voice(q2["right"]["say"], tmp, "ok2"), at=1.0, bed_gain=0.6)
    out["R826004end2"] = over(alarm(), voice(q2["timeout"]["say"], tmp, "end2"), at=0.8, bed_gain=0.6)
    out["R826004yum"] = over(munch(rng), voice(q2["yum"]["say"], tmp, "yum"), at=0.05, bed_gain=0.5)
    out["R826004yuck"] = over(wrong, voice(q2["yuck"]["say"], tmp, "yuck"), at=0.05, bed_gain=0.5)
    out["R826004yes3"] = over(right, voice(q3["right"]["say"], tmp, "yes3"), at=0.5, bed_gain=0.8)
    out["R826004no3"] = over(wrong, voice(q3["wrong"]["say"], tmp, "no3"), at=0.45, bed_gain=0.8)
    out["R826004show3"] = over(fanfare(), voice(q3["finale"]["say"], tmp, "show3"), at=1.0, bed_gain=0.7)
    out["R826004tick"] = tick_tock()
    out["R826004shuffle"] = shuffle(rng)
    out["R826004music1"] = calm_music(rng)
    out["R826004music2"] = quick_music(rng)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--root", default=REPO, help="tree to write into (default: this repository)")
    args = ap.parse_args()
    au.check_tools()
    made = []
    with tempfile.TemporaryDirectory(prefix="gen_m4_") as tmp:
        for name, sig in sounds(tmp).items():
            wav = os.path.join(tmp, name + ".wav")
            au.write_wav(wav, RATE, [sig])
            rel = os.path.join(OUT_DIR, name + ".ogg")
            au.encode_ogg(wav, os.path.join(args.root, rel))
            made.append(rel)
    au.report(args.root, made)


if __name__ == "__main__":
    main()
