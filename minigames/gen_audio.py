#!/usr/bin/env python3
"""Composes the sounds of the two mini-game modules that are not words: each module's music
loop (minigames/catch/sounds/R826006_bgm.ogg, minigames/stars/sounds/R826007_bgm.ogg) and
the effects both share ("s_end", "s_get", ...), the same bytes in both packages since the
two use the same names. The spoken sounds (title voices, movie narration, how-to) come from
the content tables and are made by tools/assets/gen_audio.py.

Uses the signal helpers and encoders of tools/assets/gen_audio.py (install the packages in
deps/generator-packages.txt). The output is committed, so the build never runs this.
Usage: python3 minigames/gen_audio.py
"""
import math
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "assets"))
import gen_audio as ga  # noqa: E402

RATE = ga.LIB_RATE

# The music of each module: tempo, key, scale and the seed of its tune.
MODULES = {
    "catch": {"code": "R826006", "music": {"bpm": 126, "root": 48, "scale": (0, 2, 4, 7, 9), "seed": 6}},
    "stars": {"code": "R826007", "music": {"bpm": 100, "root": 45, "scale": (0, 3, 5, 7, 10), "seed": 7}},
}

# --------------------------------------------------------------------------- effects


def blip(freqs, step, rate, kind="square", gain=0.5):
    out = ga.zeros(int((len(freqs) * step + 0.15) * rate))
    for k, f in enumerate(freqs):
        ga.mix_into(out, ga.tone(kind, f, step * 1.2, rate, a=0.003, d=0.05, s=0.5, r=0.05, limit_hz=5000),
                    int(k * step * rate), gain)
    return ga.fade(ga.scale_to_peak(out, 0.6), rate, 0.0, 0.03)


def sweep(f0, f1, dur, rate, kind="triangle"):
    n = int(dur * rate)
    out, ph = [], 0.0
    for i in range(n):
        u = i / n
        f = f0 * (f1 / f0) ** u
        ph += ga.TWO_PI * f / rate
        out.append(math.sin(ph) * (1 - u) ** 0.7 * min(1.0, i / (0.005 * rate)))
    return ga.scale_to_peak(out, 0.55)


def boing(rate):
    n = int(0.6 * rate)
    out, ph = [], 0.0
    for i in range(n):
        t = i / rate
        f = 180 + 90 * math.sin(ga.TWO_PI * 9 * t) * math.exp(-t / 0.25)
        ph += ga.TWO_PI * f / rate
        out.append(math.sin(ph) * math.exp(-t / 0.22))
    return ga.fade(ga.scale_to_peak(out, 0.55), rate, 0.0, 0.05)


def sparkle(rate, seed):
    rng = random.Random(seed)
    out = ga.zeros(int(0.9 * rate))
    for k in range(9):
        f = ga.midi_hz(84 + rng.choice((0, 4, 7, 12, 16)))
        ga.mix_into(out, ga.bell(f, 0.5, rate, tau=0.15), int(k * 0.06 * rate), 0.5)
    return ga.fade(ga.scale_to_peak(out, 0.6), rate, 0.0, 0.1)


def click(rate):
    n = int(0.06 * rate)
    return ga.scale_to_peak([math.sin(ga.TWO_PI * 1800 * i / rate) * math.exp(-i / (0.008 * rate)) for i in range(n)], 0.5)


def fanfare(rate):
    out = ga.zeros(int(2.2 * rate))
    for k, (m, at, dur) in enumerate(((67, 0.0, 0.15), (72, 0.16, 0.15), (76, 0.32, 0.15), (79, 0.48, 0.5),
                                       (76, 0.98, 0.15), (79, 1.14, 0.9))):
        ga.mix_into(out, ga.fx_trumpet_note(ga.midi_hz(m), dur, rate), int(at * rate), 0.6)
        ga.mix_into(out, ga.bell(ga.midi_hz(m + 12), 0.6, rate, tau=0.2), int(at * rate), 0.2)
    return ga.fade(ga.scale_to_peak(out, 0.7), rate, 0.0, 0.3)


def shared_effects():
    r = RATE
    return {
        "s_end": fanfare(r),
        "s_get": blip([ga.midi_hz(84), ga.midi_hz(91)], 0.07, r),
        "s_bad": boing(r),
        "s_out": ga.fade(sweep(900, 180, 0.7, r), r, 0.0, 0.05),
        "s_click": click(r),
        "s_right": ga.fx_right(r),
        "s_flash": sparkle(r, 826007),
    }

# --------------------------------------------------------------------------- music


def music_loop(bpm, root, scale, seed, bars=8):
    """A bright loop: bass on the beat, a pentatonic tune, a soft pad and light drums."""
    r = RATE
    rng = random.Random(seed)
    beat = 60.0 / bpm
    n = int(round(bars * 4 * beat * r))
    out = ga.zeros(n)
    at = lambda b: int(round(b * beat * r))
    chords = (0, 5, 3, 4, 0, 5, 3, 4)  # scale degrees per bar
    for bar in range(bars):
        deg = chords[bar % len(chords)]
        base = root + scale[deg % len(scale)]
        for b in range(4):
            note = base if b % 2 == 0 else base + 7
            ga.mix_into(out, ga.tone("triangle", ga.midi_hz(note), beat * 0.8, r, a=0.005, d=0.1, s=0.6, r=0.05),
                        at(bar * 4 + b), 0.35)
        for j, off in enumerate((12, 16, 19)):
            ga.mix_into(out, ga.tone("pad", ga.midi_hz(base + off), 4 * beat, r, a=0.2, d=0.4, s=0.7, r=0.2),
                        at(bar * 4), 0.05, wrap=True)
        for half in range(8):
            if rng.random() < 0.75 or half == 0:
                m = root + 24 + scale[rng.randrange(len(scale))] + (12 if rng.random() < 0.2 else 0)
                length = beat * (0.45 if rng.random() < 0.7 else 0.9)
                ga.mix_into(out, ga.tone("square", ga.midi_hz(m), length, r, a=0.01, d=0.08, s=0.5, r=0.06, limit_hz=4500),
                            at(bar * 4 + half * 0.5), 0.16, wrap=True)
        for b in range(4):
            ga.mix_into(out, ga.fx_drum_hit(r, rng), at(bar * 4 + b), 0.25 if b % 2 == 0 else 0.12)
            hat = ga.highpass(ga.noise(int(0.03 * r), rng), r, 6000.0)
            ga.mix_into(out, [v * (1 - i / len(hat)) for i, v in enumerate(hat)], at(bar * 4 + b + 0.5), 0.08)
    return ga.fade(ga.scale_to_peak(out, 0.8), r, 0.004, 0.02)

def generate(tmp):
    made = []

    def lib(rel, sig):
        wav = os.path.join(tmp, os.path.basename(rel) + ".wav")
        ga.write_wav(wav, RATE, [sig])
        ga.encode_ogg(wav, os.path.join(HERE, rel))
        made.append(rel)

    effects = shared_effects()
    for key, m in MODULES.items():
        code, folder = m["code"], key + "/sounds/"
        print(key, "...", flush=True)
        lib(folder + code + "_bgm.ogg", music_loop(**m["music"]))
        for name, sig in effects.items():
            lib(folder + name + ".ogg", sig)
    return made


def main():
    ga.check_tools()
    with tempfile.TemporaryDirectory(prefix="gen_minigame_audio_") as tmp:
        made = generate(tmp)
    ga.report(HERE, made)


if __name__ == "__main__":
    main()
