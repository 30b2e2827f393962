#!/usr/bin/python3
"""Measures spoken lines: how fast (words a minute), how high and how lively (median pitch
and its spread in semitones), whether anything clips, and whether a speech recogniser hears
the words that were meant.

gen_audio.py calls measure() on every voice line it makes (before any effect is mixed in)
when asked for a report; run by itself it measures WAV files given with their texts:

    /usr/bin/python3 tools/assets/voice_check.py FILE.wav "the words" [FILE.wav "words" ...]

Needs numpy (python3-numpy), sox and pocketsphinx_continuous with its US English model
(pocketsphinx, pocketsphinx-en-us); see deps/generator-packages.txt.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

TOOLS = {"sox": "sox", "pocketsphinx_continuous": "pocketsphinx"}
MODEL = "/usr/share/pocketsphinx/model/en-us"  # pocketsphinx-en-us

# What a line for a five-year-old should be: unhurried, lively, unclipped, intelligible.
LIMITS = {
    "wpm": (90.0, 150.0),      # words a minute over the whole line, pauses included
    "range_st": (3.5, 30.0),   # spread of the pitch, 5th to 95th percentile
    "peak": (0.0, 0.99),       # full scale is 1
    "recall": (0.45, 1.0),     # share of the meant words the recogniser heard
}
# Words a recogniser may take for one another without harm, left out of the count.
FILLERS = {"a", "an", "the"}


def missing_tools():
    found = [pkg for exe, pkg in TOOLS.items() if shutil.which(exe) is None]
    if not os.path.isdir(MODEL):
        found.append("pocketsphinx-en-us")
    return sorted(set(found))


def words(text):
    return re.findall(r"[a-z']+", text.lower().replace("\u2019", "'"))


def read_mono(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(path + ": expected 16-bit samples")
        rate, ch = w.getframerate(), w.getnchannels()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    if ch > 1:
        x = x.reshape(-1, ch).mean(axis=1)
    return rate, x


def pitch_track(x, rate, fmin=75.0, fmax=600.0):
    """F0 in Hz of the voiced 10 ms steps: normalised autocorrelation over 40 ms windows,
    with the lag refined between samples; steps whose best peak is weak count as unvoiced."""
    n, hop = int(0.04 * rate), int(0.01 * rate)
    lo, hi = int(rate / fmax), int(rate / fmin)
    if len(x) < n + hi:
        return np.array([])
    floor = 0.1 * np.sqrt(np.mean(x ** 2))
    out = []
    for i in range(0, len(x) - n - hi, hop):
        f = x[i:i + n] - x[i:i + n].mean()
        if np.sqrt(np.mean(f ** 2)) < floor:
            continue
        seg = x[i:i + n + hi] - x[i:i + n + hi].mean()
        # r(k) / sqrt(e(0) e(k)) for every lag at once.
        full = np.correlate(seg, f, "valid")[:hi + 1]
        sq = np.cumsum(np.concatenate(([0.0], seg ** 2)))
        ek = sq[n:n + hi + 1] - sq[:hi + 1]
        r = full / np.sqrt(ek * full[0] + 1e-12)
        k = lo + int(np.argmax(r[lo:hi]))
        if r[k] < 0.6:
            continue
        # The first lag whose peak is nearly as strong: avoids halving the pitch.
        for d in range(2, 5):
            if k // d >= lo and r[k // d] > 0.9 * r[k]:
                k = k // d
                break
        a, b, c = r[k - 1], r[k], r[k + 1] if k + 1 < len(r) else r[k]
        den = a - 2 * b + c
        shift = 0.5 * (a - c) / den if den != 0 else 0.0
        out.append(rate / (k + max(-0.5, min(0.5, shift))))
    return np.array(out)


_DICT = None


def dictionary():
    global _DICT
    if _DICT is None:
        with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as f:
            _DICT = {line.split()[0] for line in f if line.strip()}
    return _DICT


def recognise(path, tmp, vocabulary=None):
    """What pocketsphinx hears in the file (16 kHz mono, its model's rate). With a
    `vocabulary` it listens for any sequence of those words (a line of one or two words
    gives the general language model no context to go on); else with that model."""
    wav16 = os.path.join(tmp, "asr16.wav")
    # Half a second of silence either side: its voice detector needs a little quiet first.
    subprocess.run(["sox", "-R", path, "-r", "16000", "-c", "1", "-b", "16", wav16, "pad", "0.5", "0.5"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    args = ["pocketsphinx_continuous", "-infile", wav16, "-logfn", os.devnull,
            "-hmm", os.path.join(MODEL, "en-us"), "-dict", os.path.join(MODEL, "cmudict-en-us.dict")]
    known = sorted(w for w in set(vocabulary or ()) if w in dictionary())
    if known:
        gram = os.path.join(tmp, "words.gram")
        with open(gram, "w", encoding="utf-8") as f:
            f.write("#JSGF V1.0;\ngrammar words;\npublic <line> = ( %s )+ ;\n" % " | ".join(known))
        args += ["-jsgf", gram]
    else:
        args += ["-lm", os.path.join(MODEL, "en-us.lm.bin")]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return " ".join(out.split())


def recall(text, heard):
    want = [w for w in words(text) if w not in FILLERS] or words(text)
    got = words(heard)
    hits = 0
    for w in want:
        if w in got:
            hits += 1
            got.remove(w)
    return hits / len(want) if want else 1.0


# Lines this short are heard against the vocabulary of the short lines (see recognise) and
# judged by their peak only; longer ones by pace, melody and their words too.
SHORT_WORDS = 3


def is_short(text):
    return len(words(text)) <= SHORT_WORDS


def measure(path, text, tmp=None, vocabulary=None):
    rate, x = read_mono(path)
    own = tmp is None
    tmp = tmp or tempfile.mkdtemp(prefix="voice_check_")
    try:
        heard = recognise(path, tmp, vocabulary if is_short(text) else None)
    finally:
        if own:
            shutil.rmtree(tmp, ignore_errors=True)
    f0 = pitch_track(x, rate)
    seconds = len(x) / rate
    m = {"seconds": seconds, "wpm": len(words(text)) / seconds * 60.0 if seconds else 0.0,
         "peak": float(np.abs(x).max()) if len(x) else 0.0, "recall": recall(text, heard),
         "heard": heard, "f0": 0.0, "range_st": 0.0}
    if len(f0) >= 5:
        p5, p50, p95 = np.percentile(f0, [5, 50, 95])
        m["f0"], m["range_st"] = float(p50), float(12.0 * np.log2(p95 / p5))
    return m


def problems(m, short=False):
    """What is outside LIMITS. Short lines have no pace or melody to speak of, and a word
    said on its own gives the recogniser little to go on: only their peak is judged (their
    words are shown in the table)."""
    out = []
    for key, (lo, hi) in LIMITS.items():
        if short and key in ("wpm", "range_st", "recall"):
            continue
        if not lo <= m[key] <= hi:
            out.append("%s %.2f outside %.2f..%.2f" % (key, m[key], lo, hi))
    return out


HEADER = "%-22s %6s %6s %6s %5s %5s %6s  %s" % ("sound", "sec", "wpm", "f0 Hz", "st", "peak", "heard", "text / what the recogniser heard")


def row(name, text, m):
    return "%-22s %6.2f %6.1f %6.1f %5.1f %5.2f %5.0f%%  %s\n%-22s %s| %s" % (
        name, m["seconds"], m["wpm"], m["f0"], m["range_st"], m["peak"], 100 * m["recall"], text,
        "", " " * 42, m["heard"])


def main(argv):
    if len(argv) < 2 or len(argv) % 2:
        sys.exit(__doc__)
    if missing_tools():
        sys.exit("voice_check: install the Debian packages: " + " ".join(missing_tools()))
    print(HEADER)
    bad = 0
    vocabulary = [w for text in argv[1::2] if is_short(text) for w in words(text)]
    for path, text in zip(argv[0::2], argv[1::2]):
        m = measure(path, text, vocabulary=vocabulary)
        print(row(os.path.basename(path), text, m))
        for p in problems(m, short=is_short(text)):
            print("  ! " + p)
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
