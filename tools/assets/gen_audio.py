#!/usr/bin/env python3
"""Generates the app's placeholder sounds: music, jingle, narration, prompts and effects.

Standard library only.  The words, prompts and narration come from the modules' content
tables (*.content.toml, read through tools/artkit); the music is composed here.  Tones,
noises and mixes are computed with fixed seeds; Festival speaks the voice lines with its
HTS voice cmu_us_slt_arctic_hts (a natural US English woman's voice), slowed to a pace for
a five-year-old; sox shapes the voice and the drum hits, oggenc and lame encode.  The
synthesis is deterministic, so the same tables give the same files.  The generated files
are committed, so the normal build never runs this.

Usage: python3 tools/assets/gen_audio.py [--root DIR] [--only TEXT] [--report FILE]

--report measures every voice line as spoken (tools/assets/voice_check.py: pace, pitch,
peak, and the words a speech recogniser hears), writes the table to FILE and fails when a
line is outside the limits there; it needs the report's packages too (Debian's python3
with numpy: run it as /usr/bin/python3 when another python3 comes first on the PATH).
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib
from array import array

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit  # noqa: E402  (the content tables)

LIB_RATE = 22050          # library sounds: mono 22050 Hz Ogg Vorbis
MUSIC_RATE = 44100        # host music files: MP3
OGG_QUALITY = "2"
MP3_KBPS = "96"
# Festival's HTS voice and its speed: "-r" stretches time (below 1 is slower). At 0.66 the
# prompts come out at about 125 words a minute, pauses included, where the voice's own
# pace is about 185. Its pitch is left as it is (about 180 Hz): shifting it, by resampling
# or by sox's pitch effect, made the words measurably harder to make out.
VOICE_NAME = "cmu_us_slt_arctic_hts"
VOICE_DIR = "/usr/share/festival/voices/us/" + VOICE_NAME
VOICE_SPEED = 0.66
MAX_WPM = 140.0
VOICE_PEAK_DB = "-3"
TWO_PI = 2.0 * math.pi

TOOLS = {"text2wave": "festival", "sox": "sox", "oggenc": "vorbis-tools", "lame": "lame"}


# --------------------------------------------------------------------------- tools

def check_tools():
    missing = [pkg for exe, pkg in TOOLS.items() if shutil.which(exe) is None]
    if not os.path.isdir(VOICE_DIR):
        missing.append("festvox-us-slt-hts")
    if missing:
        sys.exit("gen_audio: missing tools; install the Debian packages: "
                 + " ".join(sorted(set(missing))))


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def sox(*args):
    # -R: repeatable mode (fixed seeds for noise and dither).
    run(["sox", "-R", "-V1"] + [str(a) for a in args])


# --------------------------------------------------------------------------- wav io

def read_wav(path):
    """Returns the samples of a 16-bit mono WAV file as floats in [-1, 1]."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError(path + ": expected 16-bit mono")
        data = array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return [v / 32768.0 for v in data]


def write_wav(path, rate, channels):
    """Writes one or two channels (lists of floats) as a 16-bit WAV file."""
    n = len(channels[0])
    out = array("h", bytes(2 * n * len(channels)))
    nch = len(channels)
    for c, ch in enumerate(channels):
        assert len(ch) == n
        for i, v in enumerate(ch):
            s = int(round(v * 32767.0))
            out[i * nch + c] = 32767 if s > 32767 else (-32768 if s < -32768 else s)
    if sys.byteorder == "big":
        out.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(nch)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(out.tobytes())


# --------------------------------------------------------------------------- encoders

def encode_ogg(wav_path, out_path):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    # A serial number fixed per file name keeps the stream bytes the same every run.
    serial = zlib.crc32(os.path.basename(out_path).encode()) & 0x7FFFFFFF
    run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(serial), "-o", out_path, wav_path])


def encode_mp3(wav_path, out_path):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    run(["lame", "--quiet", "--cbr", "-b", MP3_KBPS, "-q", "2", "-m", "j",
         "--resample", "44.1", wav_path, out_path])


# --------------------------------------------------------------------------- signal helpers

def zeros(n):
    return [0.0] * n


def peak(sig):
    return max((abs(v) for v in sig), default=0.0)


def scale_to_peak(sig, target):
    p = peak(sig)
    if p <= 0.0:
        return sig
    g = target / p
    return [v * g for v in sig]


def mix_into(buf, sig, start, gain=1.0, wrap=False):
    n = len(buf)
    for i, v in enumerate(sig):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        if j >= 0:
            buf[j] += v * gain


def fade(sig, rate, fade_in, fade_out):
    n_in = int(fade_in * rate)
    n_out = int(fade_out * rate)
    n = len(sig)
    for i in range(min(n_in, n)):
        sig[i] *= i / n_in
    for i in range(min(n_out, n)):
        sig[n - 1 - i] *= i / n_out
    return sig


def fit_length(sig, n):
    """Pads with silence or trims to exactly n samples."""
    return sig[:n] + [0.0] * max(0, n - len(sig))


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


TABLE_SIZE = 4096
_tables = {}


def wavetable(kind, nmax):
    """One cycle of a band-limited wave with harmonics up to nmax, peak 1."""
    key = (kind, nmax)
    if key in _tables:
        return _tables[key]
    if kind == "square":        # soft square: odd harmonics falling faster than 1/k
        harm = [(k, 1.0 / k ** 1.35) for k in range(1, nmax + 1, 2)]
    elif kind == "triangle":
        harm = [(k, (-1) ** ((k - 1) // 2) / (k * k)) for k in range(1, nmax + 1, 2)]
    elif kind == "saw":
        harm = [(k, 1.0 / k) for k in range(1, nmax + 1)]
    elif kind == "pad":         # warm sine with a little second and third harmonic
        harm = [(1, 1.0), (2, 0.25), (3, 0.08)]
    else:
        raise ValueError(kind)
    harm = [(k, a) for k, a in harm if k <= max(1, nmax)]
    tab = [sum(a * math.sin(TWO_PI * k * i / TABLE_SIZE) for k, a in harm)
           for i in range(TABLE_SIZE)]
    p = peak(tab)
    tab = [v / p for v in tab]
    _tables[key] = tab
    return tab


def osc(kind, freq, n, rate, limit_hz=7000.0):
    nmax = max(1, int(min(limit_hz, rate * 0.45) / freq))
    tab = wavetable(kind, nmax)
    inc = freq * TABLE_SIZE / rate
    mask = TABLE_SIZE - 1
    return [tab[int(i * inc) & mask] for i in range(n)]


def adsr(n_on, rate, a, d, s, r):
    """Attack, decay to sustain level s, hold for n_on samples, then release."""
    na, nd, nr = max(1, int(a * rate)), max(1, int(d * rate)), max(1, int(r * rate))
    env = []
    for i in range(n_on):
        if i < na:
            v = i / na
        elif i < na + nd:
            v = 1.0 - (1.0 - s) * (i - na) / nd
        else:
            v = s
        env.append(v)
    last = env[-1] if env else 0.0
    env.extend(last * (1.0 - i / nr) for i in range(nr))
    return env


def tone(kind, freq, dur, rate, a=0.01, d=0.1, s=0.7, r=0.08, limit_hz=7000.0):
    env = adsr(int(dur * rate), rate, a, d, s, r)
    wav = osc(kind, freq, len(env), rate, limit_hz)
    return [x * e for x, e in zip(wav, env)]


def bell(freq, dur, rate, tau=0.6):
    """A struck chime: inharmonic partials, the higher ones fading faster."""
    partials = [(1.0, 1.0, 1.0), (2.0, 0.35, 0.6), (2.76, 0.25, 0.35),
                (5.4, 0.12, 0.2), (0.5, 0.15, 1.2)]
    n = int(dur * rate)
    att = int(0.003 * rate)
    out = zeros(n)
    for ratio, amp, tfac in partials:
        f = freq * ratio
        if f >= rate * 0.45:
            continue
        w = TWO_PI * f / rate
        k = 1.0 / (tau * tfac * rate)
        for i in range(n):
            out[i] += amp * math.sin(w * i) * math.exp(-k * i)
    for i in range(min(att, n)):
        out[i] *= i / att
    return fade(out, rate, 0.0, min(0.25, dur * 0.3))


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def onepole_lowpass(sig, rate, cutoff):
    a = math.exp(-TWO_PI * cutoff / rate)
    y = 0.0
    out = []
    for x in sig:
        y = (1.0 - a) * x + a * y
        out.append(y)
    return out


def highpass(sig, rate, cutoff):
    low = onepole_lowpass(sig, rate, cutoff)
    return [x - l for x, l in zip(sig, low)]


# --------------------------------------------------------------------------- voice

# Every line spoken, for --report: (sound name, text, the voice as spoken).
SPOKEN = []


FIT_SPEED = None  # while content_sound fits a sound into its clip: the speed it tries


def speak(text, tmp, name, speed=None):
    """Speaks text with Festival; returns samples at LIB_RATE, trimmed and normalised."""
    speed = speed or FIT_SPEED
    txt = os.path.join(tmp, name + ".txt")
    raw = os.path.join(tmp, name + "_raw.wav")
    out = os.path.join(tmp, name + "_voice.wav")
    with open(txt, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    run(["text2wave", "-eval", "(voice_%s)" % VOICE_NAME,
         "-eval", '(set! hts_engine_params (append hts_engine_params (list (list "-r" %s))))' % (speed or VOICE_SPEED),
         txt, "-o", raw])
    # Trim the silence before and after, remove rumble, normalise gently to -3 dBFS.
    sox(raw, "-r", LIB_RATE, "-c", "1", "-b", "16", out,
        "silence", "1", "0.01", "0.2%", "reverse", "silence", "1", "0.01", "0.2%", "reverse",
        "highpass", "70", "norm", VOICE_PEAK_DB)
    sig = read_wav(out)
    # A long line of short words comes out quicker than the rest: slow it to the same pace.
    n_words = len(text.split())
    if speed is None and n_words >= 4 and n_words / (len(sig) / LIB_RATE) * 60.0 > MAX_WPM:
        return speak(text, tmp, name, VOICE_SPEED * 0.9)
    SPOKEN[:] = [e for e in SPOKEN if e[0] != name]  # a line spoken again replaces its first try
    SPOKEN.append((name, text, out))
    return sig


def word_onsets(sig, rate, expected):
    """Start times (s) of the loud stretches of a voice line, `expected` of them."""
    frame = int(0.01 * rate)
    rms = []
    for i in range(0, len(sig) - frame, frame):
        seg = sig[i:i + frame]
        rms.append(math.sqrt(sum(v * v for v in seg) / frame))
    if not rms:
        return [0.0] * expected
    thr = max(rms) * 0.12
    runs, start, gap = [], None, 0
    for i, v in enumerate(rms):
        if v >= thr:
            if start is None:
                start = i
            gap = 0
        elif start is not None:
            gap += 1
            if gap >= 2:
                runs.append(start)
                start = None
    if start is not None:
        runs.append(start)
    if len(runs) == expected:
        return [r * 0.01 for r in runs]
    dur = len(sig) / rate
    return [dur * k / expected for k in range(expected)]


# --------------------------------------------------------------------------- effects (22050 Hz)

def fx_drum_hit(rate, rng):
    """A soft low tom: falling sine with a short thump of noise."""
    n = int(0.55 * rate)
    out = zeros(n)
    ph = 0.0
    for i in range(n):
        t = i / rate
        f = 85.0 + 110.0 * math.exp(-t / 0.06)   # high enough for a small speaker
        ph += TWO_PI * f / rate
        out[i] = (math.sin(ph) + 0.2 * math.sin(2 * ph)) * math.exp(-t / 0.2)
    click = onepole_lowpass(noise(int(0.03 * rate), rng), rate, 1200.0)
    for i, v in enumerate(click):
        out[i] += 0.8 * v * (1.0 - i / len(click))
    return fade(out, rate, 0.0, 0.15)


def fx_trumpet_note(freq, dur, rate):
    """Brassy note: harmonics entering one after another, slight vibrato."""
    n = int(dur * rate)
    rel = int(0.05 * rate)
    out = zeros(n + rel)
    harmonics = [k for k in range(1, 13) if k * freq < rate * 0.45]
    for k in harmonics:
        amp = 1.0 / k ** 1.1
        att = 0.012 + 0.006 * k
        ph = 0.0
        for i in range(n + rel):
            t = i / rate
            vib = 1.0 + 0.006 * math.sin(TWO_PI * 5.5 * t) * min(1.0, t / 0.15)
            ph += TWO_PI * k * freq * vib / rate
            e = min(1.0, t / att)
            if i >= n:
                e *= 1.0 - (i - n) / rel
            out[i] += amp * e * math.sin(ph)
    return out


def fx_rain(dur, rate, rng):
    n = int(dur * rate)
    hiss = highpass(onepole_lowpass(noise(n, rng), rate, 5000.0), rate, 1500.0)
    out = [0.35 * v for v in hiss]
    drops = int(dur * 45)
    for _ in range(drops):
        start = rng.randrange(n)
        f = rng.uniform(1800.0, 4500.0)
        amp = rng.uniform(0.15, 0.5)
        length = int(0.018 * rate)
        w = TWO_PI * f / rate
        for i in range(length):
            j = start + i
            if j >= n:
                break
            out[j] += amp * math.sin(w * i) * math.exp(-i / (0.004 * rate))
    return fade(out, rate, 0.25, 0.4)


def fx_wind(dur, rate, rng):
    """Noise through a band-pass whose centre sweeps up and back down, swelling."""
    n = int(dur * rate)
    src = noise(n, rng)
    low = band = 0.0
    q = 0.35
    out = []
    for i, x in enumerate(src):
        u = i / n
        fc = 250.0 + 1500.0 * math.sin(math.pi * u) ** 1.5
        f = 2.0 * math.sin(math.pi * fc / rate)
        high = x - low - q * band
        band += f * high
        low += f * band
        out.append(band * math.sin(math.pi * u) ** 2)
    return out


def fx_thunder(dur, rate, rng):
    n = int(dur * rate)
    crack = highpass(noise(int(0.15 * rate), rng), rate, 800.0)
    out = zeros(n)
    for i, v in enumerate(crack):
        out[i] += 0.15 * v * math.exp(-i / (0.04 * rate))
    brown, y = [], 0.0
    for _ in range(n):
        y = 0.995 * y + 0.05 * rng.uniform(-1.0, 1.0)
        brown.append(y)
    rumble = onepole_lowpass(onepole_lowpass(brown, rate, 400.0), rate, 300.0)
    rumble = scale_to_peak(rumble, 1.0)
    wobble = [(rng.uniform(0.3, 1.0), rng.uniform(1.5, 4.0), rng.uniform(0, TWO_PI))
              for _ in range(3)]
    for i, v in enumerate(rumble):
        t = i / rate
        mod = 0.6 + 0.4 * sum(a * math.sin(TWO_PI * f * t + p) for a, f, p in wobble) / 3.0
        env = min(1.0, t / 0.06) * math.exp(-t / 0.9)
        out[i] += v * mod * env
    return fade(out, rate, 0.0, 0.3)


def fx_right(rate):
    """Cheerful rising three-note chime, 0.8 s."""
    n = int(0.8 * rate)
    out = zeros(n)
    for k, m in enumerate((84, 88, 91)):           # C6 E6 G6
        mix_into(out, bell(midi_hz(m), 0.8, rate, tau=0.22 if k < 2 else 0.3),
                 int(k * 0.12 * rate), 0.8 if k < 2 else 1.0)
    return fade(scale_to_peak(out, 0.6), rate, 0.0, 0.06)


def fx_wrong(rate):
    """Soft low 'bwomp', 0.6 s: a gentle falling tone that rounds off."""
    n = int(0.6 * rate)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / rate
        f = 110.0 + 130.0 * math.exp(-t / 0.12)
        ph += TWO_PI * f / rate
        bright = 0.35 * math.exp(-t / 0.15)
        wav = math.sin(ph) + bright * math.sin(2 * ph) + 0.5 * bright * math.sin(3 * ph)
        # "bw": quick swell, a small dip, then "omp" that dies away.
        env = min(1.0, t / 0.025) * (1.0 - 0.35 * math.exp(-((t - 0.11) / 0.035) ** 2))
        env *= math.exp(-max(0.0, t - 0.15) / 0.16)
        out.append(wav * env)
    return fade(scale_to_peak(out, 0.35), rate, 0.0, 0.05)


def fx_chest_open(rate):
    """The chest's fanfare, 1.6 s: a quick rising run of chimes, a bright chord and a
    shimmer that fades; under the 50 frames of the chest's opening."""
    n = int(1.6 * rate)
    out = zeros(n)
    for k, m in enumerate((72, 76, 79, 84)):               # C5 E5 G5 C6
        mix_into(out, bell(midi_hz(m), 0.7, rate, tau=0.2), int(k * 0.08 * rate), 0.7)
    at = int(0.34 * rate)
    for j, m in enumerate((72, 76, 79, 84, 88)):            # the chord, C major up to E6
        sig = tone("triangle", midi_hz(m), 0.9, rate, a=0.01, d=0.4, s=0.4, r=0.3)
        mix_into(out, sig, at, 0.18)
        mix_into(out, bell(midi_hz(m + 12), 1.2, rate, tau=0.35), at + int(j * 0.02 * rate), 0.12)
    rng = random.Random(8260099)
    shimmer = highpass(noise(int(0.9 * rate), rng), rate, 6000.0)
    mix_into(out, [v * math.exp(-i / (0.2 * rate)) for i, v in enumerate(shimmer)], at, 0.15)
    return fade(scale_to_peak(out, 0.7), rate, 0.0, 0.3)


# --------------------------------------------------------------------------- story bed

def pad_bed_cycle(rate):
    """16 s of soft pad chords (C, Am, F, G, 4 s each) that tile seamlessly."""
    chords = [(48, 60, 64, 67), (45, 57, 60, 64), (41, 57, 60, 65), (43, 55, 59, 62)]
    chord_len = 4.0
    n = int(len(chords) * chord_len * rate)
    buf = zeros(n)
    for c, notes in enumerate(chords):
        start = int(c * chord_len * rate)
        for j, m in enumerate(notes):
            gain = 0.5 if j == 0 else 0.35
            sig = tone("pad", midi_hz(m), chord_len, rate, a=1.2, d=1.0, s=0.8, r=1.6)
            mix_into(buf, sig, start, gain, wrap=True)
    return scale_to_peak(buf, 1.0)


def bed(cycle, n, rate, level):
    out = [cycle[i % len(cycle)] * level for i in range(n)]
    return fade(out, rate, 1.0, 1.5)


def narration(total_s, lines, cycle, tmp, name, rate=LIB_RATE):
    """Voice lines at fixed start times over the pad bed, exactly total_s long."""
    n = int(round(total_s * rate))
    buf = bed(cycle, n, rate, 0.09)
    starts = [s for s, _ in lines] + [total_s]
    for k, (start, text) in enumerate(lines):
        room = starts[k + 1] - start
        # A line that does not fit before the next one at the usual pace is spoken a little
        # quicker, never quicker than the voice's own pace.
        for speed in (VOICE_SPEED, 0.72, 0.78, 0.85, 0.92, 1.0):
            if speed < VOICE_SPEED:
                continue
            v = speak(text, tmp, "%s_%d" % (name, k + 1), speed)
            if len(v) / rate <= room - 0.3:
                break
        else:
            raise SystemExit("%s line %d lasts %.2f s, more than its %.2f s"
                             % (name, k + 1, len(v) / rate, room))
        mix_into(buf, v, int(round(start * rate)))
    return fit_length(buf, n)


# --------------------------------------------------------------------------- music (44.1 kHz)

SPB = 24055                # samples per beat: 44100 * 60 / 24055 = 110.0 bpm
BARS = 12

# Chords per bar (root for the bass, pad voicing).
PROGRESSION = [
    ("C", 48, (60, 64, 67)), ("Am", 45, (57, 60, 64)), ("F", 41, (57, 60, 65)), ("G", 43, (55, 59, 62)),
    ("C", 48, (60, 64, 67)), ("Am", 45, (57, 60, 64)), ("F", 41, (57, 60, 65)), ("G", 43, (55, 59, 62)),
    ("F", 41, (57, 60, 65)), ("C", 48, (60, 64, 67)), ("Dm", 38, (57, 62, 65)), ("G", 43, (55, 59, 62)),
]

C5, D5, E5, F5, G5, A5, B4, C6, G4 = 72, 74, 76, 77, 79, 81, 71, 84, 67

# Melody per bar: (beat in bar, length in beats, midi note).
MELODY = [
    [(0, .5, C5), (.5, .5, D5), (1, 1, E5), (2, 1, G5), (3, 1, E5)],
    [(0, 1, A5), (1, 1, G5), (2, 2, E5)],
    [(0, 1, F5), (1, 1, A5), (2, 1, G5), (3, 1, F5)],
    [(0, 1, E5), (1, 1, D5), (2, 2, D5)],
    [(0, .5, C5), (.5, .5, D5), (1, 1, E5), (2, 1, G5), (3, 1, C6)],
    [(0, 1, A5), (1, 1, G5), (2, 1, E5), (3, 1, C5)],
    [(0, 1, D5), (1, 1, F5), (2, 1, A5), (3, 1, F5)],
    [(0, 3, G5)],
    [(0, 1, A5), (1, .5, A5), (1.5, .5, G5), (2, 1, F5), (3, 1, A5)],
    [(0, 1, G5), (1, 1, E5), (2, 2, C5)],
    [(0, 1, D5), (1, 1, F5), (2, 1, A5), (3, 1, F5)],
    [(0, 1, G5), (1, 1, D5), (2, 1.5, B4)],
]


def bass_pattern(bar, root):
    if bar == BARS - 1:      # last bar rests on beat 4 so the loop point is calm
        return [(0, .9, root), (1, .9, root), (2, .9, root + 7), (3, .4, root + 12)]
    return [(0, .9, root), (1, .4, root), (1.5, .4, root + 7), (2, .9, root),
            (3, .4, root + 7), (3.5, .4, root + 12)]


def drum_samples(tmp):
    recipes = {
        "kick": ["synth", "0.30", "sine", "150/45", "fade", "l", "0.002", "0.30", "0.27"],
        "snare": ["synth", "0.16", "whitenoise", "lowpass", "6000", "highpass", "900",
                  "fade", "l", "0.001", "0.16", "0.15"],
        "hat": ["synth", "0.05", "whitenoise", "highpass", "7000",
                "fade", "l", "0.001", "0.05", "0.048"],
    }
    out = {}
    for name, effect in recipes.items():
        path = os.path.join(tmp, "drum_%s.wav" % name)
        sox("-n", "-r", MUSIC_RATE, "-c", "1", "-b", "16", path, *effect)
        out[name] = read_wav(path)
    return out


def pan_gains(pan):
    a = (pan + 1.0) * math.pi / 4.0
    return math.cos(a), math.sin(a)


def mix_stereo(left, right, sig, start, gain, pan):
    gl, gr = pan_gains(pan)
    mix_into(left, sig, start, gain * gl, wrap=True)
    mix_into(right, sig, start, gain * gr, wrap=True)


def background_music(tmp):
    rate = MUSIC_RATE
    n = SPB * 4 * BARS
    left, right = zeros(n), zeros(n)
    beat_s = SPB / rate
    at = lambda bar, beat: int(round((bar * 4 + beat) * SPB))

    for bar, notes in enumerate(MELODY):
        for beat, length, m in notes:
            dur = length * beat_s * 0.92
            sq = tone("square", midi_hz(m), dur, rate, a=0.012, d=0.15, s=0.6, r=0.09, limit_hz=5000)
            tri = tone("triangle", midi_hz(m), dur, rate, a=0.012, d=0.15, s=0.6, r=0.09)
            lead = [0.45 * a + 0.55 * b for a, b in zip(sq, tri)]
            mix_stereo(left, right, lead, at(bar, beat), 0.30, 0.0)
            # a soft echo three eighths later, to the sides
            mix_stereo(left, right, lead, at(bar, beat + 1.5), 0.07, -0.6)
            mix_stereo(left, right, lead, at(bar, beat + 3.0), 0.04, 0.6)

    for bar, (_, root, pad) in enumerate(PROGRESSION):
        for beat, length, m in bass_pattern(bar, root):
            sig = tone("triangle", midi_hz(m), length * beat_s, rate, a=0.006, d=0.2, s=0.7, r=0.07)
            sq = tone("square", midi_hz(m), length * beat_s, rate, a=0.006, d=0.2, s=0.7, r=0.07,
                      limit_hz=1200)
            mix_stereo(left, right, [0.7 * a + 0.3 * b for a, b in zip(sig, sq)],
                       at(bar, beat), 0.34, 0.0)
        chord_len = 4 * beat_s - (0.35 if bar == BARS - 1 else 0.0)
        for j, m in enumerate(pad):
            sig = tone("pad", midi_hz(m), chord_len, rate, a=0.25, d=0.5, s=0.8, r=0.3)
            mix_stereo(left, right, sig, at(bar, 0), 0.06, (-0.5, 0.0, 0.5)[j])

    drums = drum_samples(tmp)
    for bar in range(BARS):
        kicks = [0, 2] if bar % 4 == 3 else [0, 2, 2.5]
        snares = [1, 3, 3.5] if bar == BARS - 1 else [1, 3]
        for b in kicks:
            mix_stereo(left, right, drums["kick"], at(bar, b), 0.55, 0.0)
        for b in snares:
            mix_stereo(left, right, drums["snare"], at(bar, b), 0.16, -0.2)
        for k in range(8):
            mix_stereo(left, right, drums["hat"], at(bar, k * 0.5), 0.10 if k % 2 else 0.06, 0.35)

    p = max(peak(left), peak(right))
    g = 0.89 / p
    left = [v * g for v in left]
    right = [v * g for v in right]
    # Tiny fades at the loop point: the file ends and starts at zero, so a player that
    # restarts it never clicks; the kick on the downbeat covers the seam.
    for ch in (left, right):
        fade(ch, rate, 0.004, 0.015)
    return rate, [left, right]


def title_jingle():
    rate = MUSIC_RATE
    n = int(2.6 * rate)
    left, right = zeros(n), zeros(n)
    arp = [72, 76, 79, 84]                     # C5 E5 G5 C6
    for k, m in enumerate(arp):
        start = int(k * 0.14 * rate)
        pl = tone("square", midi_hz(m), 0.12, rate, a=0.005, d=0.08, s=0.5, r=0.12, limit_hz=6000)
        mix_stereo(left, right, pl, start, 0.35, -0.3 + 0.2 * k)
        mix_stereo(left, right, bell(midi_hz(m), 0.6, rate, tau=0.25), start, 0.25, -0.3 + 0.2 * k)
    chord_at = int(0.62 * rate)
    for j, m in enumerate((60, 64, 67, 72, 76)):
        sig = tone("triangle", midi_hz(m), 1.4, rate, a=0.01, d=0.6, s=0.45, r=0.5)
        mix_stereo(left, right, sig, chord_at, 0.22, (-0.6, -0.3, 0.0, 0.3, 0.6)[j])
        mix_stereo(left, right, bell(midi_hz(m + 12), 1.9, rate, tau=0.5), chord_at, 0.10,
                   (0.6, 0.3, 0.0, -0.3, -0.6)[j])
    bass = tone("triangle", midi_hz(36), 1.3, rate, a=0.01, d=0.5, s=0.5, r=0.5)
    mix_stereo(left, right, bass, chord_at, 0.35, 0.0)
    rng = random.Random(826)
    sparkle = highpass(noise(int(0.5 * rate), rng), rate, 6000.0)
    sparkle = [v * math.exp(-i / (0.12 * rate)) for i, v in enumerate(sparkle)]
    mix_stereo(left, right, sparkle, chord_at, 0.12, 0.0)
    p = max(peak(left), peak(right))
    left = fade([v * 0.89 / p for v in left], rate, 0.0, 0.4)
    right = fade([v * 0.89 / p for v in right], rate, 0.0, 0.4)
    return rate, [left, right]


# --------------------------------------------------------------------------- the set

def voice_over_effect(voice, effect, rate, voice_at=0.0, effect_gain=0.5, tail=0.3):
    n = max(int(voice_at * rate) + len(voice), len(effect)) + int(tail * rate)
    buf = zeros(n)
    mix_into(buf, effect, 0, effect_gain)
    mix_into(buf, voice, int(voice_at * rate))
    return fade(scale_to_peak(buf, 0.71), rate, 0.005, 0.05)


# Effects a content table can name: each makes a sound from the spoken words (if any).

def effect_right(says, tmp, name):
    return fx_right(LIB_RATE)


def effect_wrong(says, tmp, name):
    return fx_wrong(LIB_RATE)


def effect_chime(says, tmp, name):
    """A two-note door chime on the two words ("ding", "dong")."""
    rate = LIB_RATE
    v = speak(says, tmp, name)
    t1, t2 = word_onsets(v, rate, 2)
    chime = zeros(int((t2 + 1.6) * rate))
    mix_into(chime, bell(midi_hz(76), 1.6, rate, tau=0.5), int(t1 * rate))      # E5 "ding"
    mix_into(chime, bell(midi_hz(72), 1.6, rate, tau=0.55), int(t2 * rate))     # C5 "dong"
    return voice_over_effect(v, scale_to_peak(chime, 1.0), rate, effect_gain=0.45)


def effect_drum(says, tmp, name):
    """A drum hit on each of the two words."""
    rate = LIB_RATE
    rng = random.Random(8260032)
    v = speak(says, tmp, name)
    drums = zeros(len(v) + int(0.6 * rate))
    for t in word_onsets(v, rate, 2):
        mix_into(drums, fx_drum_hit(rate, rng), int(t * rate))
    return voice_over_effect(v, scale_to_peak(drums, 1.0), rate, effect_gain=0.6)


def effect_trumpet(says, tmp, name):
    """A trumpet note on each of the two words."""
    rate = LIB_RATE
    v = speak(says, tmp, name)
    horn = zeros(len(v) + int(0.4 * rate))
    for t in word_onsets(v, rate, 2):
        mix_into(horn, fx_trumpet_note(midi_hz(72), 0.28, rate), int(t * rate))
    return voice_over_effect(v, scale_to_peak(horn, 1.0), rate, effect_gain=0.4)


def effect_rain(says, tmp, name):
    rate = LIB_RATE
    rng = random.Random(8260041)
    v = speak(says, tmp, name)
    rain = fx_rain(len(v) / rate + 1.4, rate, rng)
    return voice_over_effect(v, scale_to_peak(rain, 1.0), rate, voice_at=0.4, effect_gain=0.35, tail=0.0)


def effect_wind(says, tmp, name):
    rate = LIB_RATE
    rng = random.Random(8260042)
    v = speak(says, tmp, name)
    wind = fx_wind(max(1.8, len(v) / rate + 1.0), rate, rng)
    return voice_over_effect(v, scale_to_peak(wind, 1.0), rate, voice_at=0.3, effect_gain=0.5, tail=0.0)


def effect_thunder(says, tmp, name):
    rate = LIB_RATE
    rng = random.Random(8260043)
    v = speak(says, tmp, name)
    thunder = fx_thunder(2.6, rate, rng)
    return voice_over_effect(v, scale_to_peak(thunder, 1.0), rate, voice_at=0.05, effect_gain=0.6, tail=0.0)


EFFECTS = {"right": effect_right, "wrong": effect_wrong, "chime": effect_chime, "drum": effect_drum,
           "trumpet": effect_trumpet, "rain": effect_rain, "wind": effect_wind, "thunder": effect_thunder}


# Module 5's effects: the judge's reactions under its words, the stage-mark chime, the
# start line's closing chime and the quiz music (mono, 16 s, looping seamlessly).

def rising_chime(notes, step, dur, rate=LIB_RATE):
    out = zeros(int((step * len(notes) + dur) * rate))
    for k, m in enumerate(notes):
        mix_into(out, bell(midi_hz(m), dur, rate, tau=0.18), int(k * step * rate), 0.7 + 0.15 * k)
    return scale_to_peak(out, 1.0)


def effect_cheer(says, tmp, name):
    """The right-answer chime under the spoken words."""
    v = speak(says, tmp, name)
    return voice_over_effect(v, fx_right(LIB_RATE), LIB_RATE, voice_at=0.05, effect_gain=0.5, tail=0.05)


def effect_oops(says, tmp, name):
    """The soft wrong-answer tone under the spoken words."""
    v = speak(says, tmp, name)
    return voice_over_effect(v, fx_wrong(LIB_RATE), LIB_RATE, voice_at=0.1, effect_gain=0.6, tail=0.05)


def effect_go(says, tmp, name):
    """The words, ending on a rising chime."""
    rate = LIB_RATE
    v = speak(says, tmp, name)
    chime = rising_chime((77, 81, 84, 89), 0.08, 0.6)
    buf = zeros(len(v) + len(chime))
    mix_into(buf, v, 0)
    mix_into(buf, chime, max(0, len(v) - int(0.1 * rate)), 0.5)
    return fade(scale_to_peak(buf, 0.71), rate, 0.005, 0.05)


def effect_carrot(says, tmp, name):
    """A soft pop and a quick rising sparkle, 0.74 s: a stage mark lights up."""
    rate = LIB_RATE
    out = zeros(int(0.74 * rate))
    ph = 0.0
    for i in range(int(0.09 * rate)):
        t = i / rate
        ph += TWO_PI * (900.0 * math.exp(-t / 0.02) + 260.0) / rate
        out[i] += 0.5 * math.sin(ph) * math.exp(-t / 0.025)
    mix_into(out, rising_chime((84, 88, 91, 96), 0.06, 0.45), int(0.05 * rate), 0.55)
    return fade(scale_to_peak(out, 0.6), rate, 0.0, 0.08)


QUIZ_BPM = 120
QUIZ_CHORDS = [(41, (65, 69, 72)), (46, (65, 70, 74)), (48, (64, 67, 72)), (41, (65, 69, 72)),
               (38, (65, 69, 74)), (46, (65, 70, 74)), (48, (64, 67, 70)), (41, (65, 69, 72))]
# Melody per bar: (beat in bar, length in beats, midi note), F major.
QUIZ_TUNE = [
    [(0, .5, 72), (.5, .5, 69), (1, .5, 72), (1.5, .5, 77), (2, 1, 76), (3, 1, 72)],
    [(0, .5, 74), (.5, .5, 70), (1, .5, 74), (1.5, .5, 77), (2, 1.5, 74)],
    [(0, .5, 76), (.5, .5, 72), (1, .5, 76), (1.5, .5, 79), (2, 1, 77), (3, 1, 76)],
    [(0, 1, 77), (1, .5, 76), (1.5, .5, 74), (2, 2, 72)],
    [(0, .5, 81), (.5, .5, 77), (1, .5, 74), (1.5, .5, 77), (2, 1, 81), (3, 1, 79)],
    [(0, .5, 77), (.5, .5, 74), (1, 1, 70), (2, 1, 74), (3, 1, 77)],
    [(0, .5, 76), (.5, .5, 79), (1, .5, 76), (1.5, .5, 72), (2, 1, 70), (3, 1, 67)],
    [(0, 1.5, 69), (1.5, .5, 72), (2, 1, 65)],
]


def pluck(freq, dur, rate):
    """A marimba-like note: a sine with a bright fourth harmonic that dies first."""
    out = []
    for i in range(int(dur * rate)):
        t = i / rate
        env = min(1.0, t / 0.004) * math.exp(-t / 0.22)
        out.append(env * (math.sin(TWO_PI * freq * t)
                          + 0.3 * math.sin(TWO_PI * 4 * freq * t) * math.exp(-t / 0.04)))
    return fade(out, rate, 0.0, 0.03)


def effect_quiz_music(says, tmp, name):
    """Eight bars of a plucked tune over a bouncing bass and a light shaker; it wraps
    around, so the file loops without a seam."""
    rate = LIB_RATE
    spb = rate * 60 // QUIZ_BPM
    buf = zeros(spb * 4 * len(QUIZ_TUNE))
    at = lambda bar, beat: int(round((bar * 4 + beat) * spb))
    beat_s = spb / rate
    for bar, notes in enumerate(QUIZ_TUNE):
        for beat, length, m in notes:
            sig = pluck(midi_hz(m), max(0.35, length * beat_s), rate)
            mix_into(buf, sig, at(bar, beat), 0.34, wrap=True)
            mix_into(buf, sig, at(bar, beat + 0.75), 0.08, wrap=True)
    for bar, (root, chord) in enumerate(QUIZ_CHORDS):
        for beat in range(4):
            m = root if beat % 2 == 0 else root + 7
            sig = tone("triangle", midi_hz(m), 0.84 * beat_s, rate, a=0.005, d=0.15, s=0.5, r=0.06)
            mix_into(buf, sig, at(bar, beat), 0.36, wrap=True)
        for m in chord:
            for beat in (0.5, 1.5, 2.5, 3.5):
                sig = tone("pad", midi_hz(m), 0.2, rate, a=0.004, d=0.08, s=0.4, r=0.05)
                mix_into(buf, sig, at(bar, beat), 0.05, wrap=True)
    rng = random.Random(826005)
    shaker = highpass(noise(int(0.05 * rate), rng), rate, 5000.0)
    shaker = [v * math.exp(-i / (0.012 * rate)) for i, v in enumerate(shaker)]
    for bar in range(len(QUIZ_TUNE)):
        for k in range(8):
            mix_into(buf, shaker, at(bar, k * 0.5), 0.05 if k % 2 else 0.09, wrap=True)
    return fade(scale_to_peak(buf, 0.85), rate, 0.004, 0.012)


EFFECTS.update({"cheer": effect_cheer, "oops": effect_oops, "go": effect_go, "carrot": effect_carrot,
                "quiz_music": effect_quiz_music})


def content_sound(spec, cycle, tmp):
    """One sound of a content table (see artkit.sounds). A sound with a `fit` (the seconds
    the clip that plays it allows) is spoken a little quicker when it would not fit."""
    name = spec["sound"]
    if "lines" in spec:
        return narration(spec["seconds"], spec["lines"], cycle, tmp, name)
    if "effect" in spec and spec["effect"] not in EFFECTS:
        raise SystemExit("%s: unknown effect %r (known: %s)" % (name, spec["effect"], ", ".join(EFFECTS)))
    global FIT_SPEED
    for speed in (VOICE_SPEED, 0.72, 0.78, 0.85, 0.92, 1.0):
        FIT_SPEED = speed if "fit" in spec else None
        if "effect" in spec:
            sig = EFFECTS[spec["effect"]](spec.get("says"), tmp, name)
        else:
            v = speak(spec["says"], tmp, name)
            sig = fade(v + zeros(int(0.15 * LIB_RATE)), LIB_RATE, 0.005, 0.02)
        if "fit" not in spec or len(sig) / LIB_RATE <= spec["fit"]:
            FIT_SPEED = None
            return sig
    raise SystemExit("%s lasts %.2f s even at the voice's own pace, more than its %.2f s"
                     % (name, len(sig) / LIB_RATE, spec["fit"]))


def generate(root, tmp, only=None):
    made = []

    def lib(rel, sig):
        wav = os.path.join(tmp, os.path.basename(rel) + ".wav")
        write_wav(wav, LIB_RATE, [sig])
        encode_ogg(wav, os.path.join(root, rel))
        made.append(rel)

    def music(rel, rate_channels):
        rate, channels = rate_channels
        wav = os.path.join(tmp, os.path.basename(rel) + ".wav")
        write_wav(wav, rate, channels)
        encode_mp3(wav, os.path.join(root, rel))
        made.append(rel)

    if not only:
        print("music ...", flush=True)
        music("common/BgSound.mp3", background_music(tmp))
        music("common/Title.mp3", title_jingle())
        lib("host/sounds/HostChestOpen.ogg", fx_chest_open(LIB_RATE))

    # Every sound a module's content table names, in the sounds/ folder beside the table.
    cycle = pad_bed_cycle(LIB_RATE)
    for rel in artkit.content_files():
        if only and only not in rel:
            continue
        print(rel, "...", flush=True)
        folder = os.path.join(os.path.dirname(rel), "sounds")
        for spec in artkit.sounds(artkit.content(os.path.join(artkit.REPO_ROOT, rel))):
            lib(os.path.join(folder, spec["sound"] + ".ogg"), content_sound(spec, cycle, tmp))
    return made


# --------------------------------------------------------------------------- report

def ogg_duration(path):
    with open(path, "rb") as f:
        data = f.read()
    rate = struct.unpack_from("<I", data, data.find(b"\x01vorbis") + 12)[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack_from("<q", data, last + 6)[0]
    return granule / rate


def mp3_duration(path):
    """Duration from the encoder's info frame (frame count, delay and padding)."""
    with open(path, "rb") as f:
        data = f.read(4096)
    for tag in (b"Info", b"Xing"):
        x = data.find(tag)
        if x >= 0:
            break
    else:
        return None
    hdr = struct.unpack_from(">I", data, 0)[0]
    version_bits = (hdr >> 19) & 3
    rates = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
    rate = rates[version_bits][(hdr >> 10) & 3]
    per_frame = 1152 if version_bits == 3 else 576
    flags = struct.unpack_from(">I", data, x + 4)[0]
    pos = x + 8
    frames = None
    if flags & 1:
        frames = struct.unpack_from(">I", data, pos)[0]
        pos += 4
    if flags & 2:
        pos += 4
    if flags & 4:
        pos += 100
    if flags & 8:
        pos += 4
    if frames is None:
        return None
    delay = padding = 0
    if data[pos:pos + 4] == b"LAME":
        b = data[pos + 21:pos + 24]
        delay = (b[0] << 4) | (b[1] >> 4)
        padding = ((b[1] & 0x0F) << 8) | b[2]
    return (frames * per_frame - delay - padding) / rate


def voice_report(root, made, path, tmp):
    """Measures every spoken line and the peak of every file made; writes the table to
    `path` and gives the number of problems."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import voice_check  # needs numpy and pocketsphinx: only for the report

    if voice_check.missing_tools():
        sys.exit("gen_audio: the report needs the Debian packages: " + " ".join(voice_check.missing_tools()))
    lines, bad, measured = [], 0, []
    vocabulary = [w for _, text, _ in SPOKEN if voice_check.is_short(text) for w in voice_check.words(text)]
    for name, text, wav in SPOKEN:
        m = voice_check.measure(wav, text, tmp, vocabulary)
        measured.append(m)
        lines.append(voice_check.row(name, text, m))
        for p in voice_check.problems(m, short=voice_check.is_short(text)):
            lines.append("  ! " + p)
            bad += 1
    long = [m for (_, text, _), m in zip(SPOKEN, measured) if not voice_check.is_short(text)]
    if long:
        lines.append("")
        lines.append("lines of four words or more: %.0f words a minute, pitch %.0f Hz over %.1f semitones,"
                     " %.0f%% of the words heard (medians)" % (
                         sorted(m["wpm"] for m in long)[len(long) // 2],
                         sorted(m["f0"] for m in long)[len(long) // 2],
                         sorted(m["range_st"] for m in long)[len(long) // 2],
                         100 * sorted(m["recall"] for m in long)[len(long) // 2]))
    # Clipping in what is committed: the decoded files' peaks.
    lines.append("")
    lines.append("%-45s %6s" % ("file", "peak"))
    for rel in made:
        dec = os.path.join(tmp, "peak.wav")
        if rel.endswith(".mp3"):  # sox reads no MP3 without an extra package; lame does
            run(["lame", "--quiet", "--decode", os.path.join(root, rel), dec])
        else:
            sox(os.path.join(root, rel), "-b", "16", dec)
        with wave.open(dec, "rb") as w:
            data = array("h")
            data.frombytes(w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            data.byteswap()
        pk = max(max(data, default=0), -min(data, default=0)) / 32768.0
        lines.append("%-45s %6.3f" % (rel, pk))
        if pk >= 0.999:
            lines.append("  ! clips")
            bad += 1
    with open(path, "w", encoding="utf-8") as f:
        f.write("Voice lines as spoken by %s at speed %s (tools/assets/gen_audio.py --report).\n"
                "Limits: %s\n\n%s\n%s\n" % (VOICE_NAME, VOICE_SPEED, voice_check.LIMITS,
                                              voice_check.HEADER, "\n".join(lines)))
    return bad


def report(root, made):
    total = 0
    print("\n%-45s %10s %10s" % ("file", "seconds", "bytes"))
    for rel in made:
        path = os.path.join(root, rel)
        size = os.path.getsize(path)
        total += size
        dur = ogg_duration(path) if rel.endswith(".ogg") else mp3_duration(path)
        print("%-45s %10s %10d" % (rel, "?" if dur is None else "%.3f" % dur, size))
    print("%-45s %10s %10d" % ("total (%d files)" % len(made), "", total))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")),
                    help="work tree to write into (default: this script's repository)")
    ap.add_argument("--only", metavar="TEXT",
                    help="only the content tables whose path holds TEXT (no music)")
    ap.add_argument("--report", metavar="FILE",
                    help="measure every voice line and write the table to FILE (see above)")
    args = ap.parse_args()
    check_tools()
    bad = 0
    with tempfile.TemporaryDirectory(prefix="gen_audio_") as tmp:
        made = generate(args.root, tmp, args.only)
        if args.report:
            bad = voice_report(args.root, made, args.report, tmp)
    report(args.root, made)
    if bad:
        sys.exit("gen_audio: %d problem(s) in the voice lines; see %s" % (bad, args.report))


if __name__ == "__main__":
    main()
