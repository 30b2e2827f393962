#!/usr/bin/env python3
"""Generates module 5's sounds (sounds/*.ogg): the 21 picture words, the judge's voice,
the how-to narration, the lead-in lines, the stage-mark chime and the quiz music.

Every spoken line comes from content.json; the synthesis helpers are the app's own
generator's (tools/assets/gen_audio.py). Needs the packages in deps/generator-packages.txt.
The output is committed, so the build never runs this.
  python3 modules/module5/gen_audio.py
Run gen_art.py afterwards: the how-to clip is as long as its narration.
"""
import json
import math
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import gen_audio as ga  # noqa: E402

RATE = ga.LIB_RATE
FPS = 30
# The judge speaks a little higher and quicker than the narrator.
RABBIT_VOICE = ["-v", "en-us+f2", "-s", "165", "-p", "72"]
RABBIT_TEMPO = 1.15

# Longest each timeline sound may last: the span of frames its clip plays it over.
LIMITS_S = {"R826005intro": 90 / FPS, "R826005ready": 105 / FPS,
            "R826005yes": 36 / FPS, "R826005no": 36 / FPS, "R826005mark": 23 / FPS}


def speak(text, tmp, name, voice=None, tempo=1.0):
    saved = ga.VOICE
    if voice:
        ga.VOICE = voice
    try:
        sig = ga.speak(text, tmp, name)
    finally:
        ga.VOICE = saved
    if tempo == 1.0:
        return sig
    # sox changes the speed and keeps the pitch.
    a, b = os.path.join(tmp, name + "_t0.wav"), os.path.join(tmp, name + "_t1.wav")
    ga.write_wav(a, RATE, [sig])
    ga.sox(a, b, "tempo", tempo)
    return ga.read_wav(b)


def rabbit(text, tmp, name):
    return speak(text, tmp, name, RABBIT_VOICE, RABBIT_TEMPO)


def padded(sig, tail=0.12):
    return ga.fade(sig + ga.zeros(int(tail * RATE)), RATE, 0.005, 0.02)


def fit(name, sig):
    limit = LIMITS_S.get(name)
    if limit is not None and len(sig) / RATE > limit:
        sys.exit("%s lasts %.2f s, longer than the %.2f s its clip plays it for"
                 % (name, len(sig) / RATE, limit))
    return sig


def chime_up(rate, notes=(79, 84, 88), step=0.07, dur=0.6, gain=0.55):
    n = int((step * len(notes) + dur) * rate)
    out = ga.zeros(n)
    for k, m in enumerate(notes):
        ga.mix_into(out, ga.bell(ga.midi_hz(m), dur, rate, tau=0.18), int(k * step * rate),
                    0.7 + 0.15 * k)
    return ga.scale_to_peak(out, gain)


def pop(rate):
    """A soft cork pop: a quick falling sine."""
    n = int(0.09 * rate)
    out, ph = [], 0.0
    for i in range(n):
        t = i / rate
        ph += ga.TWO_PI * (900.0 * math.exp(-t / 0.02) + 260.0) / rate
        out.append(math.sin(ph) * math.exp(-t / 0.025))
    return out


def mark_sound():
    out = ga.zeros(int(0.74 * RATE))
    ga.mix_into(out, pop(RATE), 0, 0.5)
    ga.mix_into(out, chime_up(RATE, (84, 88, 91, 96), 0.06, 0.45), int(0.05 * RATE))
    return ga.fade(ga.scale_to_peak(out, 0.6), RATE, 0.0, 0.08)


def over(voice, effect, voice_at=0.0, effect_gain=0.45, total=None):
    n = max(int(voice_at * RATE) + len(voice), len(effect))
    if total is not None:
        n = min(n, int(total * RATE))
    buf = ga.zeros(n)
    ga.mix_into(buf, effect, 0, effect_gain)
    ga.mix_into(buf, voice, int(voice_at * RATE))
    return ga.fade(ga.scale_to_peak(buf, 0.71), RATE, 0.005, 0.05)


# ----------------------------------------------------------------------- the music
# Eight bars in F major at 120 bpm, 16 s that loop seamlessly: a plucked melody over a
# bouncing bass and a light shaker; quieter than the host's music, under the words.

MUSIC_RATE = 22050
BPM = 120
SPB = MUSIC_RATE * 60 // BPM
BARS = 8
F4, G4, A4, Bb4, C5, D5, E5, F5, G5, A5 = 65, 67, 69, 70, 72, 74, 76, 77, 79, 81
CHORDS = [(41, (65, 69, 72)), (46, (65, 70, 74)), (48, (64, 67, 72)), (41, (65, 69, 72)),
          (38, (65, 69, 74)), (46, (65, 70, 74)), (48, (64, 67, 70)), (41, (65, 69, 72))]
TUNE = [
    [(0, .5, C5), (.5, .5, A4), (1, .5, C5), (1.5, .5, F5), (2, 1, E5), (3, 1, C5)],
    [(0, .5, D5), (.5, .5, Bb4), (1, .5, D5), (1.5, .5, F5), (2, 1.5, D5)],
    [(0, .5, E5), (.5, .5, C5), (1, .5, E5), (1.5, .5, G5), (2, 1, F5), (3, 1, E5)],
    [(0, 1, F5), (1, .5, E5), (1.5, .5, D5), (2, 2, C5)],
    [(0, .5, A5), (.5, .5, F5), (1, .5, D5), (1.5, .5, F5), (2, 1, A5), (3, 1, G5)],
    [(0, .5, F5), (.5, .5, D5), (1, 1, Bb4), (2, 1, D5), (3, 1, F5)],
    [(0, .5, E5), (.5, .5, G5), (1, .5, E5), (1.5, .5, C5), (2, 1, Bb4), (3, 1, G4)],
    [(0, 1.5, A4), (1.5, .5, C5), (2, 1, F4)],
]


def pluck(freq, dur, rate):
    """A marimba-like note: a sine with a little octave, struck and dying away."""
    n = int(dur * rate)
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 0.004) * math.exp(-t / 0.22)
        out.append(env * (math.sin(ga.TWO_PI * freq * t) + 0.3 * math.sin(ga.TWO_PI * 4 * freq * t)
                          * math.exp(-t / 0.04)))
    return ga.fade(out, rate, 0.0, 0.03)


def music():
    rate = MUSIC_RATE
    n = SPB * 4 * BARS
    left, right = ga.zeros(n), ga.zeros(n)
    at = lambda bar, beat: int(round((bar * 4 + beat) * SPB))
    beat_s = SPB / rate
    for bar, notes in enumerate(TUNE):
        for beat, length, m in notes:
            sig = pluck(ga.midi_hz(m), max(0.35, length * beat_s), rate)
            ga.mix_stereo(left, right, sig, at(bar, beat), 0.34, 0.15)
            ga.mix_stereo(left, right, sig, at(bar, beat + 0.75), 0.08, -0.5)
    for bar, (root, chord) in enumerate(CHORDS):
        for beat in (0, 1, 2, 3):
            m = root if beat % 2 == 0 else root + 7
            sig = ga.tone("triangle", ga.midi_hz(m), 0.42 * beat_s * 2, rate, a=0.005, d=0.15, s=0.5, r=0.06)
            ga.mix_stereo(left, right, sig, at(bar, beat), 0.36, 0.0)
        for j, m in enumerate(chord):
            for beat in (0.5, 1.5, 2.5, 3.5):
                sig = ga.tone("pad", ga.midi_hz(m), 0.2, rate, a=0.004, d=0.08, s=0.4, r=0.05)
                ga.mix_stereo(left, right, sig, at(bar, beat), 0.05, (-0.4, 0.0, 0.4)[j])
    rng = random.Random(826005)
    shaker = ga.highpass(ga.noise(int(0.05 * rate), rng), rate, 5000.0)
    shaker = [v * math.exp(-i / (0.012 * rate)) for i, v in enumerate(shaker)]
    for bar in range(BARS):
        for k in range(8):
            ga.mix_stereo(left, right, shaker, at(bar, k * 0.5), 0.05 if k % 2 else 0.09, 0.4)
    p = max(ga.peak(left), ga.peak(right))
    left = [v * 0.85 / p for v in left]
    right = [v * 0.85 / p for v in right]
    for ch in (left, right):
        ga.fade(ch, rate, 0.004, 0.012)
    return rate, [left, right]


# ------------------------------------------------------------------------- the set

def generate(content, tmp):
    out_dir = os.path.join(HERE, "sounds")
    os.makedirs(out_dir, exist_ok=True)
    made = []

    def save(name, sig, rate=RATE, channels=None):
        wav = os.path.join(tmp, name + ".wav")
        ga.write_wav(wav, rate, channels or [fit(name, sig)])
        ga.encode_ogg(wav, os.path.join(out_dir, name + ".ogg"))
        made.append("modules/module5/sounds/%s.ogg" % name)

    print("pictures ...", flush=True)
    for k, p in enumerate(content["pictures"], 1):
        save("R826005s%d" % k, padded(speak(p["word"], tmp, "s%d" % k)))

    print("voices ...", flush=True)
    voice = content["voice"]
    save("R826005howto", padded(speak(voice["R826005howto"], tmp, "howto"), 0.3))
    save("R826005intro", padded(rabbit(voice["R826005intro"], tmp, "intro")))
    # "... Go!" ends on a rising chime.
    v = rabbit(voice["R826005ready"], tmp, "ready")
    go = chime_up(RATE, (77, 81, 84, 89), 0.08, 0.6, 0.5)
    ready = ga.zeros(len(v) + len(go))
    ga.mix_into(ready, v, 0)
    ga.mix_into(ready, go, max(0, len(v) - int(0.1 * RATE)))
    save("R826005ready", ga.fade(ga.scale_to_peak(ready, 0.71), RATE, 0.005, 0.05))
    save("R826005yes", over(rabbit(voice["R826005yes"], tmp, "yes"), ga.fx_right(RATE),
                            voice_at=0.05, effect_gain=0.5, total=LIMITS_S["R826005yes"] - 0.02))
    save("R826005no", over(rabbit(voice["R826005no"], tmp, "no"), ga.fx_wrong(RATE),
                           voice_at=0.1, effect_gain=0.6, total=LIMITS_S["R826005no"] - 0.02))
    save("R826005mark", mark_sound())

    print("music ...", flush=True)
    rate, channels = music()
    save("R826005bgm", None, rate, channels)
    return made


def main():
    ga.check_tools()
    with open(os.path.join(HERE, "content.json"), encoding="utf-8") as f:
        content = json.load(f)
    with tempfile.TemporaryDirectory(prefix="gen_audio_m5_") as tmp:
        made = generate(content, tmp)
    ga.report(ROOT, made)


if __name__ == "__main__":
    main()
