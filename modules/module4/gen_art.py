#!/usr/bin/env python3
"""Writes module 4's artwork (art/module4.json) from module4.content.toml: the start page, the quiz
sequence and its three quizzes with their pictures, targets, clock, feedback hedgehog,
stage stars and instructions panel.

Standard library only; run from anywhere: python3 modules/module4/gen_art.py [--root DIR]
It reads the committed sounds (sounds/) for the lengths of the clips that carry them.
The output is committed, so the build never runs this.
"""
import math
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from artkit import (FPS, W, H, artwork, circle, clip, content, dpath, ellipse, generate,  # noqa: E402
                    inst, line, poly, rect, rrect, shape, sound_files, star_points, text)

OUT = "modules/module4/art/module4.json"

# ------------------------------------------------------------------------ the table

C = content(os.path.join(HERE, "module4.content.toml"))
Q1, Q2, Q3 = C["quiz1"], C["quiz2"], C["quiz3"]
SYMBOLS = {}


def symbol(name, **kw):
    SYMBOLS[name] = clip(**kw)
    return name


def ogg_seconds(name, default):
    """Length of a committed sound; `default` when it is not there yet."""
    path = os.path.join(HERE, "sounds", name + ".ogg")
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return default
    rate = struct.unpack_from("<I", data, data.find(b"\x01vorbis") + 12)[0]
    granule = struct.unpack_from("<q", data, data.rfind(b"OggS") + 6)[0]
    return granule / rate


def frames_of(name, default, tail=6):
    return int(math.ceil(ogg_seconds(name, default) * FPS)) + tail


INK = "#3B2F2F"
WHITE = "#FFFFFF"
NO_MOUSE = {"mouseEnabled": False}
TRANSPARENT = {"mouseEnabled": False, "mouseChildren": False}


# ---------------------------------------------------------------------------- pictures
# Each is drawn around (0, 0) within about +-62 px and made a one-frame symbol M4_Pic_<name>.


def pic_cat():
    fur, dark = "#F4A340", "#B8692A"
    return [
        poly([(-48, -14), (-42, -62), (-12, -40)], fur, dark, 4),
        poly([(48, -14), (42, -62), (12, -40)], fur, dark, 4),
        poly([(-39, -24), (-37, -50), (-20, -38)], "#F7B5C4"),
        poly([(39, -24), (37, -50), (20, -38)], "#F7B5C4"),
        ellipse(0, 4, 52, 46, fur, dark, 4),
        dpath("M -8 -40 L -4 -24 M 8 -40 L 4 -24 M 0 -42 L 0 -26", None, dark, 4),
        ellipse(0, 24, 26, 18, "#FFE3C2"),
        ellipse(-18, -4, 9, 12, "#7BC043", INK, 2), ellipse(18, -4, 9, 12, "#7BC043", INK, 2),
        ellipse(-18, -4, 3, 9, INK), ellipse(18, -4, 3, 9, INK),
        poly([(-7, 12), (7, 12), (0, 20)], "#F06A8A"),
        dpath("M 0 20 Q -8 30 -14 24 M 0 20 Q 8 30 14 24", None, INK, 3),
        line([(-22, 16), (-60, 8)], INK, 2), line([(-22, 22), (-60, 26)], INK, 2),
        line([(22, 16), (60, 8)], INK, 2), line([(22, 22), (60, 26)], INK, 2),
    ]


def pic_hat():
    return [
        ellipse(0, 34, 62, 16, "#6A4FB6", "#3F2C7A", 4),
        dpath("M -38 34 L -34 -30 Q -32 -44 0 -44 Q 32 -44 34 -30 L 38 34 Z", "#7C5CD6", "#3F2C7A", 4),
        rect(-37, 8, 74, 16, "#FFD21F", "#C89B00", 3),
        ellipse(-18, -20, 6, 14, "#9C84E8"),
        circle(28, 16, 9, "#FF6B6B", "#B83B3B", 3),
    ]


def pic_dog():
    return [
        ellipse(-46, -4, 16, 36, "#7A4A22", "#4E2E14", 3),
        ellipse(46, -4, 16, 36, "#7A4A22", "#4E2E14", 3),
        circle(0, -4, 46, "#D9A066", "#7A4A22", 4),
        ellipse(16, -26, 14, 12, "#F3D9B6"),
        ellipse(0, 22, 28, 22, "#F3D9B6", "#7A4A22", 3),
        ellipse(0, 10, 12, 9, "#2B2B2B"),
        circle(-17, -16, 6, INK), circle(17, -16, 6, INK),
        circle(-15, -18, 2, WHITE), circle(19, -18, 2, WHITE),
        dpath("M 0 19 L 0 28 M -10 30 Q 0 38 10 30", None, INK, 3),
        ellipse(4, 42, 8, 10, "#F06A8A", "#B0445F", 2),
    ]


def pic_log():
    wood, bark = "#B07A45", "#6E4522"
    return [
        ellipse(0, 46, 62, 8, "#000000", fill_alpha=0.12),
        rrect(-58, -12, 100, 52, 10, wood, bark, 4),
        dpath("M -46 0 Q -20 -4 10 2 M -40 24 Q -10 20 20 28", None, bark, 3),
        ellipse(42, 14, 20, 26, "#E9C48E", bark, 4),
        ellipse(42, 14, 12, 16, None, "#C9985A", 3),
        ellipse(42, 14, 4, 6, "#C9985A"),
        dpath("M -20 -12 Q -24 -36 -8 -44", None, "#3E8A2A", 4),
        ellipse(-2, -44, 12, 7, "#6CC04A", "#3E8A2A", 2),
        ellipse(-24, -34, 10, 6, "#6CC04A", "#3E8A2A", 2),
    ]


def pic_fish():
    body, dark = "#4FA3E0", "#1F5FA8"
    return [
        poly([(36, 0), (64, -30), (64, 30)], "#3A8FD0", dark, 4),
        ellipse(-6, 0, 48, 32, body, dark, 4),
        poly([(-10, -30), (10, -48), (22, -28)], "#3A8FD0", dark, 3),
        dpath("M 6 -24 Q 18 0 6 24", None, dark, 3),
        dpath("M -16 -10 Q -8 0 -16 10 M -2 -14 Q 6 0 -2 14", None, "#8CC8F2", 3),
        circle(-32, -8, 9, WHITE, INK, 2), circle(-33, -8, 4, INK),
        dpath("M -52 8 Q -44 14 -38 8", None, INK, 3),
        circle(-58, -40, 6, None, "#4FA3E0", 3), circle(-48, -58, 4, None, "#4FA3E0", 3),
    ]


def pic_dish():
    return [
        ellipse(0, 44, 56, 8, "#000000", fill_alpha=0.12),
        dpath("M -60 -6 Q -56 44 0 44 Q 56 44 60 -6 Z", "#FF8A65", "#C2553A", 4),
        ellipse(0, -6, 60, 14, "#FFE0B2", "#C2553A", 4),
        ellipse(0, -6, 44, 8, "#FFB74D"),
        dpath("M -30 14 Q 0 26 30 14", None, WHITE, 5),
        dpath("M -16 -26 Q -24 -38 -14 -48 M 2 -26 Q -6 -40 4 -52 M 20 -26 Q 12 -38 22 -48",
              None, "#B0BEC5", 4),
    ]


def pic_bee():
    return [
        ellipse(-14, -36, 20, 14, "#E3F4FF", "#7AA7C7", 3),
        ellipse(16, -38, 22, 15, "#E3F4FF", "#7AA7C7", 3),
        poly([(50, 0), (64, -6), (64, 6)], INK),
        ellipse(4, 0, 50, 34, "#FFD21F", INK, 4),
        dpath("M -10 -32 Q -2 0 -10 32 L -22 30 Q -14 0 -22 -30 Z", INK),
        dpath("M 18 -32 Q 26 0 18 32 L 6 33 Q 14 0 6 -33 Z", INK),
        circle(-46, -2, 22, "#FFD21F", INK, 4),
        circle(-52, -8, 5, INK), circle(-38, -8, 5, INK),
        dpath("M -54 6 Q -46 14 -38 6", None, INK, 3),
        dpath("M -52 -22 Q -60 -44 -68 -46 M -40 -22 Q -38 -44 -30 -50", None, INK, 3),
        circle(-68, -46, 4, INK), circle(-30, -50, 4, INK),
    ]


def pic_key():
    gold, dark = "#F2B400", "#A67C00"
    return [
        circle(-34, -20, 28, gold, dark, 5), circle(-34, -20, 11, WHITE, dark, 4),
        rrect(-12, -28, 72, 16, 6, gold, dark, 4),
        rect(36, -14, 10, 24, gold, dark, 3), rect(50, -14, 10, 32, gold, dark, 3),
        circle(-42, -28, 4, "#FFE58A"),
    ]


def pic_goat():
    fur, dark = "#F4F1EA", "#8C8577"
    return [
        dpath("M -16 -40 Q -34 -74 -54 -56", None, "#9E8A6E", 9),
        dpath("M 16 -40 Q 34 -74 54 -56", None, "#9E8A6E", 9),
        ellipse(-44, -18, 20, 10, fur, dark, 3), ellipse(44, -18, 20, 10, fur, dark, 3),
        ellipse(0, -4, 34, 44, fur, dark, 4),
        ellipse(0, 28, 24, 18, "#F7D6C8", dark, 3),
        circle(-8, 26, 3, INK), circle(8, 26, 3, INK),
        poly([(-10, 44), (10, 44), (0, 66)], "#D8D2C4", dark, 3),
        ellipse(-14, -10, 6, 7, INK), ellipse(14, -10, 6, 7, INK),
        circle(-12, -12, 2, WHITE), circle(16, -12, 2, WHITE),
    ]


def pic_boat():
    return [
        dpath("M -62 44 Q -46 34 -31 44 Q -16 54 0 44 Q 16 34 31 44 Q 46 54 62 44 L 62 62 L -62 62 Z",
              "#7FC8F8", "#3A8FD0", 3),
        dpath("M -56 20 L 56 20 L 38 46 L -38 46 Z", "#E53935", "#9E1F1B", 4),
        rect(-3, -60, 6, 80, "#8B5A2B"),
        poly([(6, -56), (48, 10), (6, 10)], WHITE, "#9FB3C8", 3),
        poly([(-6, -40), (-40, 10), (-6, 10)], "#FFD21F", "#C89B00", 3),
        circle(-20, 33, 5, WHITE), circle(0, 33, 5, WHITE), circle(20, 33, 5, WHITE),
    ]


def pic_mouse():
    fur, dark = "#A7A9B4", "#5E606B"
    return [
        dpath("M 40 30 Q 70 30 62 0 Q 56 -14 66 -24", None, dark, 4),
        circle(-34, -32, 24, fur, dark, 4), circle(34, -32, 24, fur, dark, 4),
        circle(-34, -32, 14, "#F7B5C4"), circle(34, -32, 14, "#F7B5C4"),
        ellipse(0, 8, 42, 38, fur, dark, 4),
        circle(-14, -2, 6, INK), circle(14, -2, 6, INK),
        circle(-12, -4, 2, WHITE), circle(16, -4, 2, WHITE),
        circle(0, 16, 7, "#F06A8A", "#B0445F", 2),
        line([(-10, 20), (-50, 12)], INK, 2), line([(-10, 24), (-50, 30)], INK, 2),
        line([(10, 20), (50, 12)], INK, 2), line([(10, 24), (50, 30)], INK, 2),
        dpath("M -8 30 Q 0 36 8 30", None, INK, 3),
    ]


def pic_house():
    return [
        rect(26, -58, 16, 30, "#A0522D", "#6B3A1F", 3),
        rect(-48, -12, 96, 70, "#F4C27A", "#B9853E", 4),
        poly([(-64, -8), (0, -62), (64, -8)], "#4F83CC", "#2C5A9E", 4),
        rect(-14, 20, 28, 38, "#8B5A2B", "#5E3A1A", 3),
        circle(8, 40, 3, "#FFD21F"),
        rect(-40, 2, 20, 20, "#9ED8FF", "#3A7BB8", 3),
        rect(20, 2, 20, 20, "#9ED8FF", "#3A7BB8", 3),
    ]


def pic_duck():
    return [
        dpath("M -64 50 Q -48 40 -32 50 Q -16 60 0 50 Q 16 40 32 50 Q 48 60 64 50 L 64 64 L -64 64 Z",
              "#7FC8F8", "#3A8FD0", 3),
        ellipse(-4, 20, 50, 28, "#FFD93B", "#D9A400", 4),
        dpath("M -44 8 Q -68 -8 -50 18 Z", "#FFD93B", "#D9A400", 3),
        circle(26, -22, 26, "#FFD93B", "#D9A400", 4),
        poly([(46, -22), (66, -14), (46, -8)], "#FF8C1A", "#C85A00", 3),
        circle(32, -30, 5, INK), circle(33, -32, 2, WHITE),
        dpath("M -20 16 Q 0 32 20 14", None, "#D9A400", 4),
    ]


def pic_truck():
    return [
        rect(-62, -34, 74, 56, "#E53935", "#9E1F1B", 4),
        dpath("M 12 -16 L 40 -16 L 60 6 L 60 22 L 12 22 Z", "#FFB300", "#B37D00", 4),
        dpath("M 20 -10 L 38 -10 L 50 4 L 20 4 Z", "#9ED8FF", "#3A7BB8", 3),
        rect(-62, 22, 124, 8, "#5E5E5E"),
        circle(-36, 34, 15, "#3B3B3B", "#1E1E1E", 3), circle(-36, 34, 6, "#BDBDBD"),
        circle(36, 34, 15, "#3B3B3B", "#1E1E1E", 3), circle(36, 34, 6, "#BDBDBD"),
        rect(-52, -24, 54, 10, "#FF8A80"),
    ]


def pic_frog():
    skin, dark = "#6CC04A", "#3E8A2A"
    return [
        ellipse(0, 12, 58, 40, skin, dark, 4),
        circle(-28, -26, 20, skin, dark, 4), circle(28, -26, 20, skin, dark, 4),
        circle(-28, -26, 12, WHITE, dark, 2), circle(28, -26, 12, WHITE, dark, 2),
        circle(-26, -26, 6, INK), circle(26, -26, 6, INK),
        dpath("M -34 12 Q 0 40 34 12", None, "#2A5F1C", 5),
        circle(-40, 16, 7, "#F7A1B5"), circle(40, 16, 7, "#F7A1B5"),
        ellipse(0, 40, 30, 8, "#A5DB87"),
    ]


PICTURES = {
    "cat": pic_cat, "hat": pic_hat, "dog": pic_dog, "log": pic_log, "fish": pic_fish,
    "dish": pic_dish, "bee": pic_bee, "key": pic_key, "goat": pic_goat, "boat": pic_boat,
    "mouse": pic_mouse, "house": pic_house, "duck": pic_duck, "truck": pic_truck, "frog": pic_frog,
}


def pic_symbol(name):
    sym = "M4_Pic_" + name
    if sym not in SYMBOLS:
        symbol(sym, layers=[[shape(PICTURES[name]())]])
    return sym


# ------------------------------------------------------------------------ the hedgehog
# The module's feedback character, drawn around (0, 0), about 150 x 130.

SPIKE, SPIKE_DARK, FACE = "#8D5A3B", "#5C3A24", "#F3D7B0"


def hedgehog(pose):
    # Facing left: spikes over the back, a light face with a pointed snout.
    spikes = []
    for i in range(11):
        a = math.radians(205 + i * 17)
        cx, cy = 14 + 52 * math.cos(a), 10 + 40 * math.sin(a)
        tip = (14 + 84 * math.cos(a), 10 + 70 * math.sin(a))
        left = (cx + 18 * math.cos(a - 1.45), cy + 18 * math.sin(a - 1.45))
        right = (cx + 18 * math.cos(a + 1.45), cy + 18 * math.sin(a + 1.45))
        spikes.append(poly([left, tip, right], SPIKE, SPIKE_DARK, 3))
    body = [
        ellipse(4, 60, 66, 8, "#000000", fill_alpha=0.15),
        ellipse(14, 12, 62, 48, SPIKE, SPIKE_DARK, 4),
        dpath("M -10 -18 Q -58 -14 -66 18 Q -70 30 -84 32 Q -70 52 -20 56 Q 14 56 18 24 Q 14 -14 -10 -18 Z",
              FACE, "#B98A5E", 4),
        circle(-84, 30, 8, INK),
        ellipse(-34, 58, 12, 7, "#B98A5E"), ellipse(6, 60, 12, 7, "#B98A5E"),
        circle(-4, -10, 10, FACE, "#B98A5E", 3), circle(-4, -10, 5, "#F7B5C4"),
    ]
    if pose == "happy":
        face = [dpath("M -48 14 Q -40 4 -32 14", None, INK, 4),
                dpath("M -22 14 Q -14 4 -6 14", None, INK, 4),
                dpath("M -56 34 Q -38 54 -20 34 Z", "#C2185B", INK, 3),
                circle(-56, 28, 6, "#F7A1B5"), circle(-6, 28, 6, "#F7A1B5")]
    elif pose == "sad":
        face = [circle(-40, 16, 5, INK), circle(-16, 16, 5, INK),
                line([(-48, 4), (-34, 0)], INK, 3), line([(-8, 4), (-22, 0)], INK, 3),
                dpath("M -46 44 Q -32 34 -20 44", None, INK, 4),
                dpath("M -14 24 Q -10 32 -14 36 Q -18 32 -14 24 Z", "#7FC8F8")]
    elif pose == "munch":
        face = [dpath("M -48 14 Q -40 4 -32 14", None, INK, 4),
                dpath("M -22 14 Q -14 4 -6 14", None, INK, 4),
                ellipse(-34, 40, 14, 10, "#C2185B", INK, 3),
                circle(-60, 48, 5, "#E53935"), circle(-12, 52, 4, "#E53935"),
                circle(-56, 28, 6, "#F7A1B5"), circle(-6, 28, 6, "#F7A1B5")]
    else:
        face = [circle(-40, 16, 6, INK), circle(-16, 16, 6, INK),
                circle(-38, 14, 2, WHITE), circle(-14, 14, 2, WHITE),
                dpath("M -46 36 Q -32 48 -18 36", None, INK, 4),
                circle(-56, 28, 6, "#F7A1B5"), circle(-6, 28, 6, "#F7A1B5")]
    return spikes + body + face


for _pose in ("rest", "happy", "sad", "munch"):
    symbol("M4_Hedgy_" + _pose, layers=[[shape(hedgehog(_pose))]])


def bubble(label, color, w=230, size=26, tail="left"):
    """A speech bubble whose tail points at the hedgehog on its left; (0, 0) the tail."""
    x0 = 18 if tail == "left" else -w / 2
    paths = [rrect(x0, -34, w, 68, 28, WHITE, color, 4)]
    if tail == "left":
        paths += [poly([(0, 8), (24, -8), (24, 18)], WHITE, color, 4), rect(20, -6, 8, 20, WHITE)]
    return [shape(paths, **NO_MOUSE),
            text(label, x0 + 6, -20, w - 12, 40, size, color, **NO_MOUSE)]


def hop(first, last, step=8, height=14):
    """Keys that bounce an item up and down between frames first and last."""
    keys, f, up = [], first, False
    while f <= last:
        keys.append({"frame": f, "y": -height if up else 0})
        up = not up
        f += step
    return keys


def shake(first, last, step=4, angle=10):
    keys, f, k = [], first, 0
    while f <= last:
        keys.append({"frame": f, "rotation": (angle if k % 2 else -angle) if f + step <= last else 0})
        k += 1
        f += step
    return keys


def relative(keys, x, y):
    """Keys that move relative to (x, y)."""
    out = []
    for k in keys:
        k = dict(k)
        if "y" in k:
            k["y"] += y
            k.setdefault("x", x)
        out.append(k)
    return out


def confetti(cx, cy, r, first, last, n=12, seed=4):
    rng = random.Random(seed)
    items = []
    colors = ["#FFD21F", "#F25C54", "#3B82F6", "#2EB84B", "#FF9F1C", "#B56CE0"]
    for i in range(n):
        a = 2 * math.pi * i / n + rng.uniform(-0.2, 0.2)
        d = r * rng.uniform(0.7, 1.1)
        pts = star_points(0, 0, 16, 7) if i % 2 == 0 else [(-9, -5), (9, -5), (9, 5), (-9, 5)]
        items.append(shape([poly(pts, colors[i % len(colors)])], frames=[first, last],
                           keys=[{"frame": first, "x": cx, "y": cy, "scaleX": 0.2, "scaleY": 0.2,
                                  "rotation": 0, "alpha": 1},
                                 {"frame": first + 12, "x": cx + d * math.cos(a),
                                  "y": cy + d * math.sin(a), "scaleX": 1, "scaleY": 1,
                                  "rotation": 90},
                                 {"frame": min(last, first + 40), "y": cy + d * math.sin(a) + 40,
                                  "rotation": 200, "alpha": 0}],
                           **NO_MOUSE))
    return items


def big_mark(kind, cx, cy, first, last):
    if kind == "yes":
        paths = [circle(0, 0, 70, "#2EB84B", WHITE, 8), line([(-32, 2), (-10, 26), (36, -24)], WHITE, 18)]
    else:
        paths = [circle(0, 0, 70, "#E57373", WHITE, 8), line([(-26, -26), (26, 26)], WHITE, 16),
                 line([(26, -26), (-26, 26)], WHITE, 16)]
    return shape(paths, frames=[first, last], x=cx, y=cy, scale=0.3,
                 keys=[{"frame": first + 5, "scaleX": 1.15, "scaleY": 1.15},
                       {"frame": first + 9, "scaleX": 1, "scaleY": 1, "alpha": 1},
                       {"frame": last, "alpha": 0}], **NO_MOUSE)


def _shift(p, dx, dy):
    """A path moved by (dx, dy)."""
    q = dict(p)
    for geom in ("rect", "roundRect", "ellipse"):
        if geom in q:
            v = list(q[geom])
            v[0] += dx
            v[1] += dy
            q[geom] = [round(a, 2) for a in v]
    if "circle" in q:
        v = list(q["circle"])
        q["circle"] = [round(v[0] + dx, 2), round(v[1] + dy, 2), v[2]]
    for geom in ("poly", "line"):
        if geom in q:
            v = q[geom]
            q[geom] = [round(a + (dx if i % 2 == 0 else dy), 2) for i, a in enumerate(v)]
    if "d" in q:
        toks, out, i = q["d"].split(), [], 0
        nums = 0
        for t in toks:
            if t.isalpha():
                out.append(t)
                nums = 0
            else:
                out.append("%g" % round(float(t) + (dx if nums % 2 == 0 else dy), 2))
                nums += 1
        q["d"] = " ".join(out)
    return q


# ----------------------------------------------------------------------------- buttons


def label_button(name, label, fill, stroke, w=200, h=76, size=30, icon=None):
    # A button that is a word carries a picture too, left of the word, for a child who
    # can't read it yet.
    tx, tw = (-w / 2, w) if not icon else (-w / 2 + 58, w - 66)
    face = [shape([rrect(-w / 2, -h / 2 + 6, w, h, 22, stroke)]),
            shape([rrect(-w / 2, -h / 2, w, h, 22, fill, stroke, 4)]),
            text(label, tx, -size * 0.72, tw, size * 1.5, size, WHITE)]
    if icon:
        face.append(shape([_shift(p, -w / 2 + 36, 0) for p in icon], name="icon"))
    symbol(name, layers=[face], buttonMode=True, mouseChildren=False)
    return name


def eraser_icon():
    # A pink eraser rubbing out a wavy line.
    return [dpath("M -22 14 Q -14 4 -6 14 Q 2 24 10 14", None, WHITE, 4),
            poly([(-10, 4), (8, -22), (24, -10), (6, 16)], "#F8BBD0", WHITE, 3),
            poly([(-10, 4), (-2, -8), (14, 4), (6, 16)], WHITE)]


def new_set_icon():
    # Three fresh cards fanned out.
    return [rrect(-22, -16, 22, 30, 5, "#BBDEFB", WHITE, 3),
            rrect(-11, -20, 22, 30, 5, "#FFE082", WHITE, 3),
            rrect(0, -16, 22, 30, 5, "#C8E6C9", WHITE, 3)]


label_button("M4_CheckBtn", "check ✓", "#2EB84B", "#1E7F33")
label_button("M4_AgainBtn", "again ↺", "#FF9F1C", "#C76E00")
label_button("M4_EraseBtn", "erase", "#F25C54", "#B3342E", icon=eraser_icon())
label_button("M4_NewSetBtn", "next set", "#3B82F6", "#1D4ED8", w=230, icon=new_set_icon())
label_button("M4_StartBtn", "start ▶", "#2EB84B", "#1E7F33", w=260, h=90, size=40)


def next_button(name):
    # Quizzes 1 and 2: a blue "next" with a bouncing arrow, so a child sees where to go.
    symbol(name, frames=1, layers=[[shape([rrect(-100, -32, 200, 76, 22, "#1D4ED8")]),
                                    shape([rrect(-100, -38, 200, 76, 22, "#3B82F6", "#1D4ED8", 4)]),
                                    text("next ▶", -100, -22, 200, 45, 30, WHITE)]],
           buttonMode=True, mouseChildren=False)


next_button("btn_next_23")
next_button("btn_next_q2_55")

# --------------------------------------------------------------------- title and board


def title(t, x=170, w=570, size=28):
    return [shape([rrect(x, 28, w, 72, 36, WHITE, WHITE, 2, fill_alpha=0.85)], **NO_MOUSE),
            text(t, x + 10, 44, w - 20, 44, size, "#1B2A41", **NO_MOUSE)]


def sky(top, ground, ground_y=610, extra=None):
    paths = [rect(0, 0, W, H, top), rect(0, ground_y, W, H - ground_y, ground)]
    return shape(paths + (extra or []), **NO_MOUSE)


def clouds(points, color=WHITE, alpha=0.9):
    out = []
    for (x, y, s) in points:
        out += [circle(x - 30 * s, y, 22 * s, color, fill_alpha=alpha),
                circle(x, y - 12 * s, 30 * s, color, fill_alpha=alpha),
                circle(x + 30 * s, y, 22 * s, color, fill_alpha=alpha),
                rrect(x - 52 * s, y - 4 * s, 104 * s, 26 * s, 13 * s, color, fill_alpha=alpha)]
    return out


def flowers(spots):
    out = []
    for (x, y, c) in spots:
        for k in range(5):
            a = math.radians(k * 72)
            out.append(circle(x + 7 * math.cos(a), y + 7 * math.sin(a), 6, c))
        out.append(circle(x, y, 5, "#FFD21F"))
    return out


# Speaker: a blue round button with sound waves that pulse, inviting a tap.
def speaker_paths(r=34):
    k = r / 44
    return [
        circle(0, 0, r, "#3B82F6", "#1D4ED8", 5),
        poly([(-24 * k, -10 * k), (-12 * k, -10 * k), (4 * k, -24 * k), (4 * k, 24 * k),
              (-12 * k, 10 * k), (-24 * k, 10 * k)], WHITE),
        dpath("M %g %g Q %g 0 %g %g" % (12 * k, -12 * k, 20 * k, 12 * k, 12 * k), None, WHITE, 5),
        dpath("M %g %g Q %g 0 %g %g" % (20 * k, -22 * k, 34 * k, 20 * k, 22 * k), None, WHITE, 5),
    ]


symbol("M4_SpeakerBtn", frames=40, layers=[
    [shape([circle(0, 0, 38, None, "#3B82F6", 4)], keys=[
        {"frame": 1, "scaleX": 1, "scaleY": 1, "alpha": 0.8},
        {"frame": 30, "scaleX": 1.45, "scaleY": 1.45, "alpha": 0},
        {"frame": 40, "scaleX": 1.45, "scaleY": 1.45, "alpha": 0}], **NO_MOUSE)],
    [shape(speaker_paths(38))],
], buttonMode=True, mouseChildren=False)


# ----------------------------------------------------------------------------- sounds

MADE = C["made_here"]
SND = {
    "prompt1": Q1["prompt"]["sound"], "hint2": Q2["prompt"]["sound"], "hint3": Q3["prompt"]["sound"],
    "help": Q3["help"]["sound"], "yes1": Q1["right"]["sound"], "no1": Q1["wrong"]["sound"],
    "ok2": Q2["right"]["sound"], "end2": Q2["timeout"]["sound"], "yum": Q2["yum"]["sound"],
    "yuck": Q2["yuck"]["sound"], "yes3": Q3["right"]["sound"], "no3": Q3["wrong"]["sound"],
    "show3": Q3["finale"]["sound"], "chime": C["feedback"]["right"]["sound"],
    "buzz": C["feedback"]["wrong"]["sound"], "tick": MADE["tick"], "shuffle": MADE["shuffle"],
    "music1": MADE["calm_music"], "music2": MADE["quick_music"],
}
SOUND_FILES = dict(sound_files(C), **{n: "sounds/%s.ogg" % n for n in MADE.values()})
VOICE_DELAY = 12  # frames between a chime and the words over it


def span(sound, first, last):
    return {"sound": sound, "frames": [first, last]}


def chime_then(chime, voice, first, last):
    """A stretch's sounds: the chime at its start, the words a little later."""
    return [span(chime, first, last), span(voice, min(last, first + VOICE_DELAY), last)]


def music_clip(name, sound, default_s):
    n = frames_of(sound, default_s, tail=0)
    symbol(name, frames=n, layers=[], sounds=[span(sound, 1, n)])
    return name


music_clip("M4_Music1", SND["music1"], 19.2)
music_clip("M4_Music2", SND["music2"], 13.7)


def hint_clip(name, sound, default_s, chime=None):
    # Plays its voice once from its creation and rests on its last frame (class Hint).
    if chime:
        n = VOICE_DELAY + frames_of(sound, default_s, tail=10)
        sounds = chime_then(chime, sound, 1, n - 1)
    else:
        n = frames_of(sound, default_s, tail=10)
        sounds = [span(sound, 1, n - 1)]
    symbol(name, frames=n, layers=[], sounds=sounds)
    return name


hint_clip("M4_Hint2", SND["hint2"], 4.5)
hint_clip("M4_Hint3", SND["hint3"], 4.5)
hint_clip("M4_HintHelp", SND["help"], 6.0)
hint_clip("M4_HintShow", SND["show3"], 2.0, chime=SND["chime"])


# ------------------------------------------------------------------------------ quiz 1

Q1_COLS = [168, 340, 512, 684, 856]
Q1_ROWS = [245, 425]
Q1_CARD = 150
HEDGY = (108, 662)  # where the hedgehog stands in every quiz
# The button row of quizzes 1 and 3, right of the hedgehog; quiz 2's next (850) clears quiz
# 3's check.
BTN_XS, BTN_Y = [330, 600, 870], 712  # below the hedgehog's bubbles


def choice_symbol(name):
    # Right and wrong choices look the same: a frame over the picture the quiz shows below.
    # Chosen is a ring, not the green tick that would mean right; the quiz shows the wrong
    # mark (wrong_mc) on a wrong pick when it judges.
    half = Q1_CARD / 2
    rest = [rrect(-half, -half, Q1_CARD, Q1_CARD, 24, WHITE, "#E0A030", 6, fill_alpha=0.01)]
    chosen = [rrect(-half - 4, -half - 4, Q1_CARD + 8, Q1_CARD + 8, 28, "#3B82F6", "#1D4ED8", 12,
                    fill_alpha=0.10),
              rrect(-half + 6, -half + 6, Q1_CARD - 12, Q1_CARD - 12, 20, None, WHITE, 3)]
    symbol(name, frames=3, layers=[[shape(rest, frames=1), shape(chosen, frames=2),
                                    shape(rest, frames=3)],
                                   [inst("M4_WrongBadge", "wrong_mc", half - 14, -half + 14, frames=2,
                                         visible=False, **NO_MOUSE)]],
           buttonMode=True, mouseChildren=False)


symbol("M4_WrongBadge", layers=[[shape([circle(0, 0, 26, "#E53935", WHITE, 4),
                                        line([(-10, -10), (10, 10)], WHITE, 6),
                                        line([(10, -10), (-10, 10)], WHITE, 6)])]])


choice_symbol("bt__11")
choice_symbol("bt__13")


def prompt_clip():
    n = 1 + frames_of(SND["prompt1"], 5.0)
    waves = []
    for k in range(3):
        waves.append(shape([dpath("M 0 -14 Q 10 0 0 14", None, "#3B82F6", 5)], frames=[2, n],
                           keys=[{"frame": 2 + 6 * k, "x": 44, "y": 0, "alpha": 0},
                                 {"frame": 12 + 6 * k, "x": 64 + 10 * k, "alpha": 1},
                                 {"frame": 24 + 6 * k, "x": 84 + 10 * k, "alpha": 0}], **NO_MOUSE))
    symbol("Timeline_15", frames=n, layers=[
        waves,
        [inst("M4_SpeakerBtn", "sond_bt", 0, 0)],
    ], sounds=[span(SND["prompt1"], 2, n)])


prompt_clip()


def feedback_q1():
    yes_end, no_end = 193, 288
    x, y = HEDGY
    grid = (512, 335)
    layers = [
        confetti(grid[0], grid[1], 240, 2, 60, n=16) + [big_mark("yes", grid[0], grid[1], 2, 50),
                                                         big_mark("no", grid[0], grid[1], 194, 232)],
        [inst("M4_Hedgy_rest", None, x, y, frames=1, **NO_MOUSE),
         inst("M4_Hedgy_happy", None, x, y, frames=[2, yes_end], keys=relative(hop(2, 60), x, y),
              **NO_MOUSE),
         inst("M4_Hedgy_sad", None, x, y, frames=[194, no_end], keys=shake(194, 240), **NO_MOUSE)],
        [dict(it, frames=[2, yes_end]) for it in
         [inst("M4_BubbleQ1Yes", None, x + 84, y - 30, **NO_MOUSE)]] +
        [inst("M4_BubbleQ1No", None, x + 84, y - 30, frames=[194, no_end], **NO_MOUSE)],
    ]
    symbol("M4_BubbleQ1Yes", layers=[bubble(Q1["right_bubble"], "#2EB84B", w=250)])
    symbol("M4_BubbleQ1No", layers=[bubble(Q1["wrong_bubble"], "#E53935", w=230)])
    symbol("Timeline_18", frames=no_end, labels={"YES": 2, "NO": yes_end + 1}, layers=layers,
           sounds=chime_then(SND["chime"], SND["yes1"], 2, yes_end) +
           chime_then(SND["buzz"], SND["no1"], yes_end + 1, no_end))


feedback_q1()


def quiz1():
    pictures = Q1["pictures"]
    assert len(pictures) == 10 and sum(p["right"] for p in pictures) == 8, "ten pictures, eight right"
    half = Q1_CARD / 2
    cards, pics, choices = [], [], []
    for i, p in enumerate(pictures):
        x, y = Q1_COLS[i % 5], Q1_ROWS[i // 5]
        cards.append(rrect(x - half, y - half + 6, Q1_CARD, Q1_CARD, 24, "#000000", fill_alpha=0.10))
        cards.append(rrect(x - half, y - half, Q1_CARD, Q1_CARD, 24, "#FFFDF5"))
        pics.append(inst(pic_symbol(p["picture"]), None, x, y, scale=1.0, **NO_MOUSE))
        choices.append(inst("bt__11" if p["right"] else "bt__13", "b%d_mc" % (i + 1), x, y))
    deco = flowers(
        [(60, 640, "#F25C54"), (250, 700, "#B56CE0"), (470, 640, "#FF9F1C"), (990, 650, "#F25C54")])
    symbol("Q1_8", frames=2, layers=[
        [sky("#E6F4FF", "#CDEBC0", extra=deco)] + title(Q1["title"]),
        [shape(cards, **NO_MOUSE)],
        pics,
        choices,
        [inst("Timeline_15", "Audio", 792, 64)],
        # Apart, so that no button a tap brings lies under that tap.
        [inst("M4_AgainBtn", "Again_btn", BTN_XS[0], BTN_Y, visible=False),
         inst("M4_CheckBtn", "yesno_btn", BTN_XS[1], BTN_Y),
         inst("btn_next_23", "nex", BTN_XS[2], BTN_Y, visible=False)],
        [inst("Timeline_18", "conter_mc", 0, 0)],
        [inst("M4_Music1", "bgmusic", 0, 0, **TRANSPARENT)],
    ])


quiz1()


# ------------------------------------------------------------------------------ quiz 2

FIELD = (150, 205, 880, 560)  # where apples, stones and the basket may stand
APPLE_R = 44


def apple(r=APPLE_R, dim=False):
    red, dark = ("#E53935", "#9E1F1B") if not dim else ("#D8D8D8", "#A9A9A9")
    k = r / 44
    return [
        dpath("M 0 %g Q %g %g %g %g Q %g %g 0 %g Q %g %g %g %g Q %g %g 0 %g Z" % (
            -30 * k, 30 * k, -52 * k, 44 * k, -4 * k, 40 * k, 44 * k, 40 * k,
            -40 * k, 44 * k, -44 * k, -4 * k, -30 * k, -52 * k, -30 * k), red, dark, max(2, 4 * k)),
        dpath("M 0 %g Q %g %g %g %g" % (-30 * k, 2 * k, -44 * k, 8 * k, -52 * k), None, "#6B3A1F",
              max(2, 5 * k)),
        ellipse(16 * k, -44 * k, 14 * k, 7 * k, "#6CC04A" if not dim else "#C8C8C8",
                "#3E8A2A" if not dim else "#A9A9A9", max(1, 2 * k)),
        ellipse(-18 * k, -12 * k, 7 * k, 12 * k, WHITE, fill_alpha=0.5),
    ]


def stone():
    return [
        ellipse(0, 30, 44, 8, "#000000", fill_alpha=0.12),
        dpath("M -44 22 Q -50 -8 -22 -28 Q 6 -40 30 -24 Q 50 -6 44 20 Q 30 34 0 32 Q -30 34 -44 22 Z",
              "#9EA3A8", "#5F656B", 4),
        dpath("M -24 -14 Q -10 -24 6 -20", None, "#C9CDD1", 5),
        ellipse(18, 6, 8, 5, "#868B90"), ellipse(-14, 12, 6, 4, "#868B90"),
    ]


def basket():
    weave = []
    for k in range(5):
        weave.append(line([(-52 + k * 4, -2 + k * 10), (52 - k * 4, -2 + k * 10)], "#8B5A2B", 3))
    return [
        ellipse(0, 48, 66, 9, "#000000", fill_alpha=0.14),
        dpath("M -46 -10 Q -46 -66 0 -66 Q 46 -66 46 -10", None, "#8B5A2B", 8),
        circle(-22, -16, 16, "#E53935", "#9E1F1B", 3), circle(4, -22, 16, "#E53935", "#9E1F1B", 3),
        circle(26, -14, 15, "#E53935", "#9E1F1B", 3),
        dpath("M -60 -8 L 60 -8 L 46 46 L -46 46 Z", "#D9A066", "#8B5A2B", 5),
    ] + weave + [rrect(-64, -14, 128, 14, 7, "#C68642", "#8B5A2B", 4)]


symbol("click_mc_39", layers=[[shape(apple())]], buttonMode=True, mouseChildren=False)
symbol("Timeline_38", layers=[[shape(stone())]], buttonMode=True, mouseChildren=False)
symbol("M4_Basket", frames=1, layers=[[shape(basket())]], buttonMode=True, mouseChildren=False)


def count_row(done, ending):
    # Eight apples under the title: the ones already fed in colour, the rest grey.
    paths = [rrect(312, 112, 400, 44, 22, WHITE, "#E0A030", 3, fill_alpha=0.85)]
    for k in range(8):
        x = 346 + k * 47
        for p in apple(15, dim=k >= done):
            paths.append(_shift(p, x, 138))
    items = [shape(paths, **NO_MOUSE)]
    if ending:
        items.append(text(Q2["ending"], 300, 160, 424, 36, 24, "#C2185B", name="ending_txt", **NO_MOUSE))
    return items


def scatter(rng, count, taken, min_gap=125, top=FIELD[1]):
    spots = []
    for _ in range(count):
        for _attempt in range(400):
            x = rng.uniform(FIELD[0], FIELD[2])
            y = rng.uniform(top, FIELD[3])
            if all(math.hypot(x - a, y - b) >= min_gap for a, b in taken + spots):
                spots.append((round(x), round(y)))
                break
        else:
            raise SystemExit("no room for a target")
    return spots


def counting_clip(name, layout):
    rng = random.Random(layout["seed"])
    layers_rows, layers_targets = [], []
    last_apple = None
    for f in range(1, 9):
        avoid = [last_apple] if last_apple else []
        # The apple jumps well away from where it was, so each tap is a new search.
        (ax, ay), = scatter(rng, 1, [(p[0], p[1]) for p in avoid], min_gap=260)
        stones = scatter(rng, layout["stones"][f - 1], [(ax, ay)])
        last_apple = (ax, ay)
        layers_rows += [dict(it, frames=f) for it in count_row(f - 1, False)]
        layers_targets.append(inst("click_mc_39", "right_mc", ax, ay, frames=f))
        for k, (sx, sy) in enumerate(stones, 1):
            layers_targets.append(inst("Timeline_38", "wrong%d_mc" % k, sx, sy, frames=f))
    # The basket stands clear of the hint under the count.
    (bx, by), = scatter(rng, 1, [last_apple], min_gap=240, top=FIELD[1] + 60)
    stones = scatter(rng, 2, [(bx, by)], min_gap=150)
    layers_rows += [dict(it, frames=9) for it in count_row(8, True)]
    layers_targets.append(inst("M4_Basket", "Ending_mc", bx, by, frames=9))
    for k, (sx, sy) in enumerate(stones, 1):
        layers_targets.append(inst("Timeline_38", "wrong%d_mc" % k, sx, sy, frames=9))
    symbol(name, frames=9, layers=[layers_rows, layers_targets])


def place_art(place):
    if place == "orchard":
        trees = []
        for x, y, s in [(90, 330, 1.0), (960, 300, 0.9), (520, 620, 0.0)]:
            if s:
                trees += [rect(x - 12 * s, y, 24 * s, 150 * s, "#8B5A2B"),
                          circle(x, y - 20 * s, 70 * s, "#58B65B"), circle(x - 50 * s, y + 20 * s, 50 * s, "#4CAF50"),
                          circle(x + 50 * s, y + 20 * s, 50 * s, "#4CAF50")]
        return sky("#DDF1FF", "#A8D88E", ground_y=470,
                   extra=[ellipse(250, 480, 420, 80, "#B7E09D"), ellipse(820, 490, 380, 70, "#B7E09D")]
                   + clouds([(270, 200, 0.6), (700, 180, 0.5)]) + trees)
    if place == "meadow":
        return sky("#E9F7FF", "#BFE3A0", ground_y=420,
                   extra=[ellipse(200, 430, 380, 90, "#CDEBB0"), ellipse(800, 440, 400, 80, "#CDEBB0")]
                   + clouds([(200, 190, 0.5), (860, 220, 0.6)])
                   + flowers([(60, 470, "#F25C54"), (980, 520, "#B56CE0"), (120, 590, "#FF9F1C"),
                              (940, 600, "#F25C54"), (520, 600, "#B56CE0")]))
    if place == "garden":
        fence = []
        for k in range(14):
            x = 20 + k * 74
            fence.append(poly([(x, 400), (x + 18, 380), (x + 36, 400), (x + 36, 520), (x, 520)],
                              "#FFF3E0", "#D7B98E", 3))
        fence.append(rect(0, 430, W, 14, "#F3E0C0"))
        fence.append(rect(0, 480, W, 14, "#F3E0C0"))
        return sky("#E3F2FD", "#9CCC65", ground_y=500, extra=clouds([(520, 200, 0.6)]) + fence)
    if place == "beach":
        waves = [dpath("M 0 %d Q 64 %d 128 %d Q 192 %d 256 %d Q 320 %d 384 %d Q 448 %d 512 %d "
                       "Q 576 %d 640 %d Q 704 %d 768 %d Q 832 %d 896 %d Q 960 %d 1024 %d" %
                       tuple([y] + [y - 10, y, y + 10, y] * 4), None, WHITE, 4)
                 for y in (380, 420)]
        return sky("#DFF3FF", "#F5DEA0", ground_y=450,
                   extra=[rect(0, 330, W, 120, "#7FC8F8")] + waves + [circle(900, 200, 50, "#FFD21F")]
                   + clouds([(240, 200, 0.5)]))
    raise ValueError(place)


def layouts():
    frames = []
    for k, layout in enumerate(Q2["layouts"], 1):
        name = "click0%d_37" % k
        counting_clip(name, layout)
        frames.append((place_art(layout["place"]), name))
    symbol("M4_Layouts", frames=4, layers=[
        [dict(bg, frames=k) for k, (bg, _) in enumerate(frames, 1)],
        [inst(name, "Game_mc", 0, 0, frames=k) for k, (_, name) in enumerate(frames, 1)],
    ])


layouts()


def clock_face():
    return [
        line([(-30, 34), (-40, 48)], "#9E1F1B", 6), line([(30, 34), (40, 48)], "#9E1F1B", 6),
        circle(-28, -34, 14, "#FFD21F", "#C89B00", 3), circle(28, -34, 14, "#FFD21F", "#C89B00", 3),
        circle(0, 2, 40, "#E53935", "#9E1F1B", 4), circle(0, 2, 31, WHITE, "#9E1F1B", 2),
        line([(0, 2), (0, -20)], INK, 4), line([(0, 2), (14, 10)], INK, 4), circle(0, 2, 4, INK),
    ]


def clock_clip():
    rings = [shape([dpath("M -52 -40 Q -60 -30 -56 -18 M 52 -40 Q 60 -30 56 -18", None, "#FF9F1C", 4)],
                   frames=[1, 30], keys=[{"frame": 1, "alpha": 0}, {"frame": 4, "alpha": 1},
                                        {"frame": 15, "alpha": 0}, {"frame": 18, "alpha": 1},
                                        {"frame": 30, "alpha": 0}], **NO_MOUSE)]
    symbol("M4_Clock", frames=30, layers=[
        [shape(clock_face(), keys=[{"frame": 1, "rotation": 0}] + shake(3, 30, step=3, angle=12))],
        rings,
    ], sounds=[span(SND["tick"], 1, 30)])


clock_clip()


def eat_clip():
    x, y = 0, 0
    yes_end, no_end = 24, 48
    symbol("M4_BubbleYum", layers=[bubble(Q2["yum"]["says"], "#2EB84B", w=130)])
    symbol("M4_BubbleYuck", layers=[bubble(Q2["yuck"]["says"], "#E53935", w=140)])
    munch = []
    for f in range(2, yes_end + 1, 4):
        munch.append(inst("M4_Hedgy_munch" if (f // 4) % 2 == 0 else "M4_Hedgy_happy", None, x, y,
                          frames=[f, min(f + 3, yes_end)]))
    symbol("M4_Hedgehog", frames=no_end, labels={"YES": 2, "NO": yes_end + 1}, layers=[
        [inst("M4_Hedgy_rest", None, x, y, frames=1)] + munch +
        [inst("M4_Hedgy_sad", None, x, y, frames=[yes_end + 1, no_end], keys=shake(yes_end + 1, no_end))],
        [inst("M4_BubbleYum", None, 84, -30, frames=[2, yes_end]),
         inst("M4_BubbleYuck", None, 84, -30, frames=[yes_end + 1, no_end])],
    ], sounds=[span(SND["yum"], 2, yes_end), span(SND["yuck"], yes_end + 1, no_end)],
        mouseChildren=False)


eat_clip()


def feedback_q2():
    ok_end, end_end = 95, 195
    end_label = 100
    x, y = HEDGY
    banner = [shape([rrect(272, 250, 480, 150, 40, "#000000", fill_alpha=0.12),
                     rrect(272, 240, 480, 150, 40, "#FFFDF5", "#2EB84B", 8)], **NO_MOUSE),
              text(Q2["right_bubble"], 272, 262, 480, 70, 54, "#2EB84B", **NO_MOUSE),
              shape([poly(star_points(370 + 70 * k, 362, 18, 8), "#FFD21F", "#E5A100", 2)
                     for k in range(5)], **NO_MOUSE)]
    symbol("M4_BannerOK", layers=[banner])
    symbol("M4_BubbleTimeUp", layers=[bubble(Q2["timeout_bubble"], "#E53935", w=220)])
    symbol("Timeline_54", frames=end_end, labels={"OK": 2, "END": end_label}, layers=[
        confetti(512, 320, 260, 2, 50, n=16, seed=7),
        [inst("M4_BannerOK", None, 0, 0, frames=[2, ok_end],
              keys=[{"frame": 2, "y": -300}, {"frame": 10, "y": 20}, {"frame": 14, "y": 0}], **NO_MOUSE),
         inst("M4_Hedgy_happy", None, x, y, frames=[2, ok_end], keys=relative(hop(2, 50), x, y),
              **NO_MOUSE),
         inst("M4_BubbleTimeUp", None, x + 84, y - 30, frames=[end_label, end_end], **NO_MOUSE),
         shape(clock_face(), frames=[end_label, end_end], x=512, y=380, scale=1.6,
               keys=[{"frame": end_label, "alpha": 0, "scaleX": 0.5, "scaleY": 0.5},
                     {"frame": end_label + 8, "alpha": 1, "scaleX": 1.8, "scaleY": 1.8, "rotation": -12},
                     {"frame": end_label + 14, "rotation": 12}, {"frame": end_label + 20, "rotation": -12},
                     {"frame": end_label + 26, "rotation": 0, "scaleX": 1.6, "scaleY": 1.6},
                     {"frame": end_label + 60, "alpha": 0}], **NO_MOUSE)],
        [inst("M4_AgainBtn", "Again_btn", 620, 705), inst("btn_next_q2_55", "nex", 850, 705)],
    ], sounds=chime_then(SND["chime"], SND["ok2"], 2, ok_end) +
        chime_then(SND["buzz"], SND["end2"], end_label, end_end))


feedback_q2()


def quiz2():
    pill = [shape([rrect(756, 28, 188, 72, 36, WHITE, "#E53935", 3, fill_alpha=0.92)], **NO_MOUSE)]
    symbol("Q2_33", frames=2, layers=[
        [inst("M4_Layouts", "move_mc", 0, 0)],
        title(Q2["title"], size=26),
        pill + [inst("M4_Clock", "clock_mc", 792, 62, scale=0.62, **TRANSPARENT),
                text("00 : 30", 822, 46, 120, 40, 28, "#1B2A41", name="time_txt", **NO_MOUSE)],
        [inst("M4_Hedgehog", "eat", HEDGY[0], HEDGY[1], **NO_MOUSE)],
        [inst("Timeline_54", "conter_mc", 0, 0)],
        [inst("M4_Music2", "bgmusic", 0, 0, **TRANSPARENT),
         inst("M4_Hint2", "hint_mc", 0, 0, **TRANSPARENT)],
    ])


quiz2()


# ------------------------------------------------------------------------------ quiz 3

ANSWERS = Q3["answers"]
assert len(ANSWERS) == 7, "seven answers"
# The code plays answer k's word as R826004w<k>.
assert all(a["sound"] == "R826004w%d" % k for k, a in enumerate(ANSWERS, 1)), "word sounds R826004w1..7"
TOP_Y, BOT_Y = 258, 540
TOP_COLS = [192, 334, 476, 618, 760, 902]
BOT_COLS = [287, 547, 807]
CHOICE = 124
WORD_W, WORD_H = 214, 104


def choice_items():
    # Frame k: the picture of answer k; frame k + 7: its distractor.
    half = CHOICE / 2
    pics = []
    for k, a in enumerate(ANSWERS, 1):
        pics.append(inst(pic_symbol(a["picture"]), None, 0, 0, frames=k, scale=0.84))
        pics.append(inst(pic_symbol(a["distractor"]), None, 0, 0, frames=k + 7, scale=0.84))
    symbol("M4_Choice", frames=14, layers=[
        [shape([rrect(-half, -half + 5, CHOICE, CHOICE, 22, "#000000", fill_alpha=0.12),
                rrect(-half, -half, CHOICE, CHOICE, 22, WHITE, "#5B7BD5", 5)])],
        pics,
    ], buttonMode=True, mouseChildren=False)


def word_items():
    hw, hh = WORD_W / 2, WORD_H / 2
    words = [text(a["word"], -hw + 4, -26, WORD_W - 62, 52, 36, "#1B2A41", frames=k)
             for k, a in enumerate(ANSWERS, 1)]
    symbol("M4_Word", frames=7, layers=[
        [shape([rrect(-hw, -hh + 6, WORD_W, WORD_H, 26, "#C76E00"),
                rrect(-hw, -hh, WORD_W, WORD_H, 26, "#FFF3D6", "#FF9F1C", 5)])],
        words,
        [shape([_shift(p, hw - 34, 0) for p in speaker_paths(22)])],
    ], buttonMode=True, mouseChildren=False)


choice_items()
word_items()

symbol("M4_Dot", layers=[[shape([circle(0, 0, 10, "#1E88E5", WHITE, 3)])]])
symbol("M4_ChoiceGlow", frames=7, layers=[[
    shape([rrect(x - 76, -76, 152, 152, 30, "#FFE066", "#FFB800", 6, fill_alpha=0.9)], frames=i + 2)
    for i, x in enumerate(TOP_COLS)]])
symbol("M4_WordGlow", frames=4, layers=[[
    shape([rrect(x - WORD_W / 2 - 14, -WORD_H / 2 - 14, WORD_W + 28, WORD_H + 28, 36, "#FFE066",
                 "#FFB800", 6, fill_alpha=0.9)], frames=i + 2)
    for i, x in enumerate(BOT_COLS)]])

# Stage indicators: a board with three star slots; lev1..lev3 pop a gold star into slot k.
STAR_XS = [-44, 0, 44]
symbol("M4_StageBoard", layers=[[shape(
    [rrect(-78, -24, 156, 48, 24, WHITE, "#E0A030", 3, fill_alpha=0.9)] +
    [poly(star_points(x, 1, 17, 8), "#EDE7D9", "#C9BFA8", 2) for x in STAR_XS])]])
symbol("M4_StageStar", frames=16, layers=[[
    shape([poly(star_points(0, 1, 17, 8), "#FFD21F", "#E5A100", 2)], frames=[2, 16], scale=0.2,
          keys=[{"frame": 2, "scaleX": 0.2, "scaleY": 0.2, "rotation": -90},
                {"frame": 9, "scaleX": 1.6, "scaleY": 1.6, "rotation": 0},
                {"frame": 16, "scaleX": 1, "scaleY": 1}]),
    shape([circle(0, 1, 30, None, "#FFD21F", 4)], frames=[2, 16], scale=0.4,
          keys=[{"frame": 2, "alpha": 1}, {"frame": 14, "scaleX": 1.8, "scaleY": 1.8, "alpha": 0}])]])
symbol("M4_Stages", layers=[[inst("M4_StageBoard", "lev0", 0, 0)] +
                            [inst("M4_StageStar", "lev%d" % (k + 1), x, 0) for k, x in enumerate(STAR_XS)]])


def shuffle_clip():
    sparkles = []
    for k, x in enumerate(TOP_COLS):
        for j, (dx, dy) in enumerate([(-40, -50), (44, 40)]):
            f0 = 2 + (k * 3 + j * 7) % 12
            sparkles.append(shape([poly(star_points(0, 0, 12, 4, n=4), "#FFD21F")], frames=[2, 31],
                                  keys=[{"frame": 2, "x": x + dx, "y": TOP_Y + dy, "alpha": 0},
                                        {"frame": f0 + 4, "alpha": 1, "rotation": 45},
                                        {"frame": f0 + 12, "alpha": 0, "rotation": 90}]))
    symbol("M4_Shuffle", frames=31, layers=[sparkles], sounds=[span(SND["shuffle"], 2, 31)])


shuffle_clip()


def instructions_panel():
    steps = Q3["instructions"]
    card = [rrect(-310, -210, 620, 430, 36, "#000000", fill_alpha=0.18),
            rrect(-310, -220, 620, 430, 36, "#FFFDF5", "#3B82F6", 8)]
    items = [shape(card), text("How to play", -300, -200, 600, 50, 36, "#1D4ED8")]
    for k, s in enumerate(steps):
        y = -120 + k * 100
        items += [shape([circle(-250, y + 20, 26, "#FF9F1C", WHITE, 4)]),
                  text(str(k + 1), -276, y + 2, 52, 36, 28, WHITE),
                  text(s, -212, y + 4, 340, 40, 23, "#1B2A41", align="left")]
    # The pictures of the steps: a word, a line to its picture, the check.
    items += [shape([rrect(150, -132, 110, 60, 16, "#FFF3D6", "#FF9F1C", 4)]),
              text(ANSWERS[0]["word"], 150, -122, 110, 40, 28, "#1B2A41"),
              shape([line([(150, 14), (236, -14)], "#00CCFF", 5), circle(150, 14, 7, "#1E88E5"),
                     circle(236, -14, 7, "#1E88E5")]),
              inst(pic_symbol(ANSWERS[0]["picture"]), None, 268, -14, scale=0.42),
              shape([circle(205, 100, 30, "#2EB84B", WHITE, 4),
                     line([(191, 100), (201, 112), (221, 88)], WHITE, 7)])]
    symbol("M4_InstroCard", layers=[items])
    symbol("M4_HelpBtn", layers=[[shape([circle(0, 0, 34, "#FF9F1C", "#C76E00", 5)]),
                                  text("?", -30, -26, 60, 50, 40, WHITE)]],
           buttonMode=True, mouseChildren=False)
    symbol("M4_CloseBtn", layers=[[shape([circle(0, 0, 30, "#F25C54", WHITE, 5),
                                          line([(-11, -11), (11, 11)], WHITE, 7),
                                          line([(11, -11), (-11, 11)], WHITE, 7)])]],
           buttonMode=True, mouseChildren=False)
    hx, hy = 800, 64
    open_at, end = 11, 20
    symbol("Timeline_26", frames=end, layers=[
        [inst("M4_HelpBtn", "ex_btn", hx, hy)],
        [inst("M4_InstroCard", None, hx, hy, frames=[2, end],
              keys=[{"frame": 2, "x": hx, "y": hy, "scaleX": 0.1, "scaleY": 0.1, "alpha": 0.3},
                    {"frame": open_at, "x": 512, "y": 400, "scaleX": 1, "scaleY": 1, "alpha": 1},
                    {"frame": open_at + 1, "x": 512, "y": 400, "scaleX": 1, "scaleY": 1},
                    {"frame": end, "x": hx, "y": hy, "scaleX": 0.1, "scaleY": 0.1, "alpha": 0}],
              **NO_MOUSE),
         inst("M4_HintHelp", "voice", 0, 0, frames=[2, end], **TRANSPARENT)],
        [inst("M4_CloseBtn", "btnxx", 512 + 300, 400 - 210, visible=False)],
    ])


instructions_panel()


def feedback_q3():
    yes_end, no_first, no_end, show_first, end = 130, 131, 216, 217, 235
    x, y = HEDGY
    symbol("M4_BubbleQ3Yes", layers=[bubble(Q3["right_bubble"], "#2EB84B", w=160)])
    symbol("M4_BubbleQ3No", layers=[bubble(Q3["wrong_bubble"], "#E53935", w=190)])
    symbol("M4_BannerShow", layers=[[
        shape([rrect(-250, -70, 500, 140, 44, "#FFFDF5", "#FF9F1C", 8)]),
        text(Q3["finale_banner"], -250, -42, 500, 80, 60, "#C2185B")]])
    symbol("Timeline_82", frames=end, labels={"YES": 2, "NO": no_first, "SHOW": show_first}, layers=[
        confetti(512, 400, 260, 2, 50, n=14, seed=9) + confetti(512, 360, 300, show_first, end, n=20, seed=11),
        [inst("M4_Hedgy_rest", None, x, y, frames=1),
         inst("M4_Hedgy_happy", None, x, y, frames=[2, yes_end], keys=relative(hop(2, 60), x, y)),
         inst("M4_Hedgy_sad", None, x, y, frames=[no_first, no_end], keys=shake(no_first, no_first + 40)),
         inst("M4_Hedgy_rest", None, x, y, frames=[no_end, no_end]),
         inst("M4_Hedgy_happy", None, 512, 470, frames=[show_first, end], scale=1.5,
              keys=[{"frame": show_first, "y": 560, "scaleX": 0.6, "scaleY": 0.6},
                    {"frame": show_first + 8, "y": 450, "scaleX": 1.6, "scaleY": 1.6},
                    {"frame": end, "y": 470, "scaleX": 1.5, "scaleY": 1.5}])],
        [inst("M4_BubbleQ3Yes", None, x + 84, y - 30, frames=[2, yes_end]),
         inst("M4_BubbleQ3No", None, x + 84, y - 30, frames=[no_first, no_end - 1]),
         # High, over the title: the host's chest opens in the middle on the last frame.
         inst("M4_BannerShow", None, 512, 118, frames=[show_first, end],
              keys=[{"frame": show_first, "scaleX": 0.2, "scaleY": 0.2},
                    {"frame": show_first + 8, "scaleX": 1.1, "scaleY": 1.1},
                    {"frame": show_first + 12, "scaleX": 1, "scaleY": 1}]),
         inst("M4_HintShow", None, 0, 0, frames=[show_first, end])],
    ], sounds=chime_then(SND["chime"], SND["yes3"], 2, yes_end) +
        chime_then(SND["buzz"], SND["no3"], no_first, no_end))


feedback_q3()


def quiz3():
    dots = []
    for i, x in enumerate(TOP_COLS, 1):
        dots.append(inst("M4_Dot", "ADot%d_mc" % i, x, TOP_Y + CHOICE / 2 + 18))
    for j, x in enumerate(BOT_COLS, 1):
        dots.append(inst("M4_Dot", "BDot%d_mc" % j, x, BOT_Y - WORD_H / 2 - 18))
    items = [inst("M4_Choice", "r%d" % i, x, TOP_Y) for i, x in enumerate(TOP_COLS, 1)]
    items += [inst("M4_Word", "b%d" % j, x, BOT_Y) for j, x in enumerate(BOT_COLS, 1)]
    symbol("Q3_61", frames=1, layers=[
        [sky("#FFF6E0", "#F3D9A4", ground_y=640,
             extra=flowers([(40, 600, "#F25C54"), (990, 610, "#B56CE0")]))]
        + title(Q3["title"], size=24),
        [inst("M4_Stages", "levelMc", 512, 140)],
        [inst("M4_ChoiceGlow", "c1_mc", 0, TOP_Y), inst("M4_WordGlow", "c2_mc", 0, BOT_Y)],
        dots,
        items,
        [inst("M4_Shuffle", "Ranmusic", 0, 0, **TRANSPARENT)],
        # The next-set button comes with a right check and brings check and erase back with
        # its own tap: each stands apart from the others, so a double tap can't reach it.
        [inst("M4_EraseBtn", "Again_btn", BTN_XS[0], BTN_Y), inst("M4_CheckBtn", "yesno_btn", BTN_XS[1], BTN_Y),
         inst("M4_NewSetBtn", "replay_btn", BTN_XS[2] + 10, BTN_Y, visible=False)],
        [inst("Timeline_82", "conter_mc", 0, 0, **TRANSPARENT)],
        [inst("Timeline_26", "instro_mc", 0, 0)],
        [inst("M4_Music1", "bgmusic", 0, 0, **TRANSPARENT),
         inst("M4_Hint3", "hint_mc", 0, 0, **TRANSPARENT)],
    ])


quiz3()


# -------------------------------------------------------------------- main timeline

def start_page():
    cards = []
    left, right = C["start"]["pictures"]
    for k, (x, name) in enumerate([(262, left), (512, None), (762, right)]):
        cards.append(shape([rrect(x - 95, 300, 190, 190, 30, WHITE, "#E0A030", 6)], frames=1))
        if name:
            cards.append(inst(pic_symbol(name), None, x, 395, frames=1, scale=1.2))
    cards.append(shape(apple(56), frames=1, x=512, y=400))
    return cards


symbol("M4_Quizzes", frames=3, layers=[
    [inst("Q1_8", "Quiz_mc", 0, 0, frames=1), inst("Q2_33", "Quiz_mc", 0, 0, frames=2),
     inst("Q3_61", "Quiz_mc", 0, 0, frames=3)],
])
symbol("M4_Main", layers=[[inst("M4_Quizzes", "QuizGroup_mc", 0, 0)]])
symbol("M4_Root", frames=5, labels={"game1": 2}, layers=[
    [sky("#E6F4FF", "#CDEBC0", ground_y=600, extra=clouds([(200, 190, 0.6), (840, 170, 0.5)]))],
    [text(C["start"]["title"], 112, 110, 800, 90, 72, "#1D4ED8", frames=1),
     text(C["start"]["subtitle"], 112, 210, 800, 40, 26,
          "#1B2A41", bold=False, frames=1)] + start_page() +
    [inst("M4_StartBtn", "start_btn", 512, 600, frames=1)],
    [inst("M4_Main", "Main_mc", 0, 0, frames=5)],
])


if __name__ == "__main__":
    generate({OUT: lambda: artwork("M4_Root", SYMBOLS, SOUND_FILES)},
             __doc__)
