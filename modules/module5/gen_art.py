#!/usr/bin/env python3
"""Writes module 5's artwork (art/module5.json): the lead-in, the start animation, the
how-to page, the quiz with its six prompts, the 21 pictures, the target area, the rabbit
judge and the five stage marks. The words and pictures come from module5.content.toml.

Standard library only; run from anywhere: python3 modules/module5/gen_art.py
The output is committed, so the build never runs this.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import artkit as ak  # noqa: E402
from artkit import circle, ellipse, line, poly, rect, rrect, shape, inst, star_points  # noqa: E402

CONTENT = os.path.join(HERE, "module5.content.toml")
SOUNDS_DIR = os.path.join(HERE, "sounds")
W, H, FPS = ak.W, ak.H, ak.FPS

# ------------------------------------------------------------------ drawing helpers

d = ak.dpath


def text(t, x, y, w, h, size=28, color="#1B2A41", **kw):
    """A text box whose top-left corner is (x, y)."""
    return ak.text(t, x, y, w, h, size, color, **kw)


def outlined(paths, stroke, width):
    """The paths' union with one outline: the outlines first, the fills over them."""
    out = []
    for p in paths:
        q = {k: v for k, v in p.items() if k not in ("fill", "fillAlpha")}
        q["stroke"] = stroke
        q["strokeWidth"] = width
        out.append(q)
    return out + paths


def rotated(points, deg, cx=0.0, cy=0.0):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    out = []
    for i in range(0, len(points), 2):
        x, y = points[i] - cx, points[i + 1] - cy
        out += [cx + x * c - y * s, cy + x * s + y * c]
    return out


def dashed_rect(x, y, w, h, dash, gap, stroke, width):
    """A rectangle outline drawn as dashes along its four sides."""
    segs = []
    for (x0, y0, x1, y1) in [(x, y, x + w, y), (x + w, y, x + w, y + h),
                             (x + w, y + h, x, y + h), (x, y + h, x, y)]:
        length = math.hypot(x1 - x0, y1 - y0)
        n = max(1, int((length + gap) // (dash + gap)))
        step = length / n
        for k in range(n):
            t0, t1 = k * step / length, (k * step + step - gap) / length
            segs.append(line([x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0,
                              x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1], stroke, width))
    return segs


SYMBOLS = {}


def symbol(name, layers, frames=1, labels=None, sounds=None, **flags):
    SYMBOLS[name] = ak.clip(frames, layers, labels, sounds, **flags)
    return name


def pop_keys(first, peak=1.25, settle=1.0, start=0.2, grow=5, back=4):
    """Scale keys of a pop: from `start` up to `peak`, then back to `settle`."""
    return [{"frame": first, "scaleX": start, "scaleY": start},
            {"frame": first + grow, "scaleX": peak, "scaleY": peak},
            {"frame": first + grow + back, "scaleX": settle, "scaleY": settle}]


def hop_keys(first, last, every, height, x0=None, x1=None):
    """y (and optionally x) keys of hops from `first` to `last`, one every `every` frames."""
    keys = []
    f = first
    up = False
    while f <= last:
        k = {"frame": f, "y": -height if up else 0}
        if x0 is not None:
            k["x"] = round(x0 + (x1 - x0) * (f - first) / max(1, last - first), 2)
        keys.append(k)
        up = not up
        f += every // 2
    return keys


TRANSPARENT = {"mouseEnabled": False, "mouseChildren": False}

INK = "#3B2F2F"
CARD_FILL, CARD_STROKE = "#FFFDF7", "#FF9F1C"

# ------------------------------------------------------------------------ pictures
# Each drawn around (0, 0) within about ±68 px, on a 170 x 170 card.


def pic_bone():
    pts = []
    for cx, cy in [(-48, -14), (-48, 14), (48, -14), (48, 14)]:
        x, y = rotated([cx, cy], -25)
        pts.append(circle(x, y, 17, "#FBF3E4"))
    pts.append(poly(rotated([-50, -12, 50, -12, 50, 12, -50, 12], -25), "#FBF3E4"))
    return outlined(pts, "#B8A07E", 9) + [
        line(rotated([-30, 2, 20, 2], -25), "#E8DCC6", 4)]


def pic_umbrella():
    canopy = ("M -64 4 Q -62 -58 0 -62 Q 62 -58 64 4 Q 48 -10 32 4 Q 16 -10 0 4 "
              "Q -16 -10 -32 4 Q -48 -10 -64 4 Z")
    return [
        d("M 0 4 L 0 50 Q 0 64 -12 64 Q -24 64 -24 52", None, "#5D4037", 7),
        d(canopy, "#E53935", "#9E1F1F", 4),
        d("M 0 -62 Q -28 -40 -32 4 Z", "#FFD21F"),
        d("M 0 -62 Q 28 -40 32 4 Z", "#FFD21F"),
        d("M 0 -62 Q -28 -40 -32 4", None, "#9E1F1F", 3),
        d("M 0 -62 Q 28 -40 32 4", None, "#9E1F1F", 3),
        circle(0, -64, 5, "#5D4037"),
    ]


def pic_flower():
    petals = []
    for i in range(6):
        a = math.radians(i * 60 - 90)
        petals.append(circle(26 * math.cos(a), -18 + 26 * math.sin(a), 19, "#FF6F91", "#C2185B", 3))
    return [
        d("M 0 0 Q 8 34 0 66", None, "#2E7D32", 8),
        d("M 2 46 Q 26 26 42 36 Q 26 56 2 46 Z", "#43A047", "#2E7D32", 3),
        d("M -2 34 Q -28 16 -42 26 Q -26 46 -2 34 Z", "#43A047", "#2E7D32", 3),
    ] + petals + [circle(0, -18, 16, "#FFD21F", "#F29D00", 3),
                  circle(-5, -22, 3, INK), circle(5, -22, 3, INK),
                  d("M -6 -13 Q 0 -8 6 -13", None, INK, 2)]


def pic_key():
    body = [circle(-34, 0, 26, "#FFC928"),
            rect(-14, -8, 76, 16, "#FFC928"),
            rect(40, 6, 12, 18, "#FFC928"), rect(22, 6, 10, 13, "#FFC928")]
    return outlined(body, "#B8860B", 8) + [
        circle(-34, 0, 10, CARD_FILL, "#B8860B", 4),
        line([-4, -2, 56, -2], "#FFE082", 3),
    ]


def pic_banana():
    return [
        d("M -50 -36 Q -44 38 40 36 Q 60 32 64 20 Q 16 28 -8 4 Q -30 -18 -38 -46 Z",
          "#FFE135", "#C9A400", 4),
        d("M -40 -20 Q -30 22 30 28", None, "#E6C200", 4),
        poly([-38, -46, -50, -36, -54, -50, -44, -56], "#6D4C41", "#4E342E", 2),
        circle(62, 22, 4, "#6D4C41"),
    ]


def pic_egg():
    egg = ("M 0 -60 C 32 -60 48 -8 48 16 C 48 44 28 58 0 58 C -28 58 -48 44 -48 16 "
           "C -48 -8 -32 -60 0 -60 Z")
    return [
        ellipse(0, 58, 46, 8, "#000000", fill_alpha=0.12),
        d(egg, "#FFF3DC", "#C9A06A", 4),
        ellipse(-18, -20, 7, 15, "#FFFFFF"),
        ellipse(14, 30, 16, 10, "#F7E3C2"),
    ]


def pic_car():
    body = ("M -66 20 L -66 -2 Q -64 -12 -50 -14 L -34 -16 L -18 -40 Q -14 -44 -6 -44 "
            "L 28 -44 Q 36 -44 40 -38 L 54 -16 Q 66 -14 66 0 L 66 20 Z")
    wheels = []
    for x in (-38, 38):
        wheels += [circle(x, 22, 17, "#333333", "#111111", 3), circle(x, 22, 7, "#CFD8DC")]
    return [
        d(body, "#E53935", "#8E1B1B", 4),
        poly([-14, -37, 9, -37, 9, -18, -27, -18], "#9ED8FF", "#3A7BB8", 2),
        poly([15, -37, 30, -37, 41, -18, 15, -18], "#9ED8FF", "#3A7BB8", 2),
        circle(58, 2, 5, "#FFE082"), rect(-66, 4, 8, 6, "#FF8A65"),
    ] + wheels


def pic_cup():
    steam = [d("M %d -40 Q %d -50 %d -58 Q %d -66 %d -74" % (x, x + 8, x, x - 8, x), None,
               "#B0BEC5", 5) for x in (-24, -4, 16)]
    return steam + [
        circle(34, 8, 18, None, "#1565C0", 10),
        rrect(-44, -32, 74, 80, 12, "#42A5F5", "#1565C0", 4),
        ellipse(-7, -30, 34, 7, "#6D4C41", "#1565C0", 3),
        d("M -7 26 C -7 20 -18 12 -18 4 C -18 -4 -9 -6 -7 0 C -5 -6 4 -4 4 4 C 4 12 -7 20 -7 26 Z",
          "#FFFFFF"),
    ]


def pic_book():
    lines_ = []
    for k in range(4):
        y = -22 + 14 * k
        lines_.append(line([-52, y - 4, -12, y + 2], "#B0BEC5", 3))
        lines_.append(line([12, y + 2, 52, y - 4], "#B0BEC5", 3))
    return [
        d("M 0 -30 Q -32 -48 -68 -40 L -68 46 Q -32 38 0 52 Q 32 38 68 46 L 68 -40 Q 32 -48 0 -30 Z",
          "#43A047", "#1B5E20", 4),
        d("M 0 -34 Q -30 -50 -62 -42 L -62 38 Q -30 30 0 44 Z", "#FFFFFF", "#5D4037", 3),
        d("M 0 -34 Q 30 -50 62 -42 L 62 38 Q 30 30 0 44 Z", "#FFFFFF", "#5D4037", 3),
        line([0, -34, 0, 44], "#5D4037", 3),
    ] + lines_


def pic_clock():
    ticks = []
    for i in range(12):
        a = math.radians(i * 30)
        r0 = 36 if i % 3 else 32
        ticks.append(line([r0 * math.sin(a), 6 - r0 * math.cos(a), 42 * math.sin(a),
                           6 - 42 * math.cos(a)], INK, 3 if i % 3 else 5))
    return [
        line([-30, 50, -42, 66], INK, 6), line([30, 50, 42, 66], INK, 6),
        circle(-36, -42, 15, "#FFB300", "#C67C00", 3), circle(36, -42, 15, "#FFB300", "#C67C00", 3),
        rect(-4, -64, 8, 14, INK),
        circle(0, 6, 54, "#FFFFFF", "#E53935", 9),
    ] + ticks + [line([0, 6, 0, -28], INK, 6), line([0, 6, 24, 16], INK, 6), circle(0, 6, 5, "#E53935")]


def pic_chair():
    return [
        rect(-42, -66, 12, 132, "#6D4C41", "#3E2723", 3),
        rect(30, -66, 12, 132, "#6D4C41", "#3E2723", 3),
        rrect(-36, -60, 72, 46, 10, "#A1887F", "#4E342E", 4),
        rect(-26, -50, 52, 8, "#D7CCC8"), rect(-26, -34, 52, 8, "#D7CCC8"),
        rrect(-52, -6, 104, 18, 6, "#8D6E63", "#3E2723", 4),
        rrect(-44, -16, 88, 14, 7, "#E53935", "#9E1F1F", 3),
        rect(-36, 40, 72, 8, "#6D4C41", "#3E2723", 2),
    ]


def pic_drum():
    zig = []
    for i in range(5):
        x0 = -50 + i * 20
        zig += [x0, -14, x0 + 10, 32]
    zig += [50, -14]
    return [
        line([-58, -66, -6, -30], "#8B5A2B", 8), line([58, -66, 6, -30], "#8B5A2B", 8),
        circle(-58, -66, 8, "#F4E9C8", "#8B5A2B", 3), circle(58, -66, 8, "#F4E9C8", "#8B5A2B", 3),
        d("M -60 -22 L -60 40 Q 0 66 60 40 L 60 -22 Z", "#D8343A", "#8E1B20", 4),
        line(zig, "#FFD21F", 4),
        ellipse(0, -22, 60, 18, "#F3E6D0", "#8E1B20", 4),
        d("M -60 36 Q 0 62 60 36", None, "#FFD21F", 6),
    ]


def pic_balloon():
    body = ("M 0 -66 C 36 -66 48 -34 48 -14 C 48 14 24 32 0 36 C -24 32 -48 14 -48 -14 "
            "C -48 -34 -36 -66 0 -66 Z")
    return [
        d("M 0 44 Q 14 54 2 60 Q -10 66 4 70", None, "#616161", 3),
        d(body, "#E53935", "#9E1F1F", 4),
        poly([0, 34, -8, 46, 8, 46], "#C62828", "#9E1F1F", 2),
        ellipse(-20, -34, 8, 15, "#FFFFFF", fill_alpha=0.7),
    ]


def pic_spoon():
    return [
        d("M -6 -4 L -9 58 Q 0 70 9 58 L 6 -4 Z", "#CFD8DC", "#607D8B", 4),
        ellipse(0, -34, 24, 32, "#CFD8DC", "#607D8B", 4),
        ellipse(-2, -36, 14, 21, "#ECEFF1"),
        ellipse(-7, -44, 4, 8, "#FFFFFF"),
    ]


def pic_kite():
    tail = d("M 0 40 Q 16 50 4 58 Q -10 66 8 70", None, "#455A64", 3)
    bows = [poly([-2, 50, -14, 44, -14, 56], "#E53935"), poly([2, 50, 14, 44, 14, 56], "#E53935"),
            poly([4, 62, -8, 58, -6, 68], "#1E88E5"), poly([8, 62, 20, 58, 18, 68], "#1E88E5")]
    return [tail] + bows + [
        poly([0, -66, 42, -14, 0, -14], "#E53935"),
        poly([0, -66, -42, -14, 0, -14], "#FFD21F"),
        poly([0, 40, 42, -14, 0, -14], "#1E88E5"),
        poly([0, 40, -42, -14, 0, -14], "#43A047"),
        poly([0, -66, 42, -14, 0, 40, -42, -14], None, "#263238", 4),
        line([0, -66, 0, 40], "#263238", 3), line([-42, -14, 42, -14], "#263238", 3),
    ]


def pic_train():
    return [
        circle(-32, -56, 9, "#ECEFF1", "#B0BEC5", 2), circle(-20, -64, 7, "#ECEFF1", "#B0BEC5", 2),
        rect(-44, -46, 16, 32, "#424242", "#212121", 3), rect(-48, -50, 24, 8, "#616161", "#212121", 2),
        rrect(-60, -16, 74, 36, 8, "#E53935", "#8E1B1B", 4),
        rect(8, -44, 50, 64, "#1E88E5", "#0D47A1", 4),
        rect(2, -54, 62, 12, "#0D47A1"),
        rect(20, -34, 26, 20, "#9ED8FF", "#0D47A1", 3),
        poly([-60, 18, -70, 36, -52, 36], "#FFD21F", "#C89B00", 2),
        rect(-62, 20, 124, 8, "#424242"),
        circle(-40, 32, 14, "#424242", "#212121", 3), circle(-40, 32, 5, "#FFD21F"),
        circle(-8, 32, 14, "#424242", "#212121", 3), circle(-8, 32, 5, "#FFD21F"),
        circle(36, 30, 18, "#424242", "#212121", 3), circle(36, 30, 6, "#FFD21F"),
    ]


def pic_guitar():
    body = [circle(0, 30, 34, "#FB8C00"), circle(0, -4, 26, "#FB8C00")]
    pts = lambda p: rotated(p, 30)
    return [
        poly(pts([-6, -40, 6, -40, 6, -66, -6, -66]), "#6D4C41", "#3E2723", 2),
        poly(pts([-10, -62, 10, -62, 10, -72, -10, -72]), "#4E342E"),
    ] + [dict(p, **{"circle": [*rotated(p["circle"][:2], 30), p["circle"][2]]})
         for p in outlined(body, "#E65100", 8)] + [
        circle(*rotated([0, 14], 30), 11, "#4E342E"),
        poly(pts([-14, 44, 14, 44, 14, 50, -14, 50]), "#4E342E"),
        line(pts([-3, -64, -3, 46]), "#FFF8E1", 2), line(pts([3, -64, 3, 46]), "#FFF8E1", 2),
    ]


def pic_pencil():
    pts = lambda p: rotated(p, -35)
    return [
        poly(pts([-46, -12, 36, -12, 36, 12, -46, 12]), "#FFC107", "#B28704", 3),
        line(pts([-46, 0, 36, 0]), "#FFB300", 4),
        poly(pts([36, -12, 64, 0, 36, 12]), "#FFE0B2", "#B28704", 3),
        poly(pts([54, -4, 64, 0, 54, 4]), "#424242"),
        poly(pts([-56, -12, -46, -12, -46, 12, -56, 12]), "#B0BEC5", "#78909C", 2),
        poly(pts([-68, -12, -56, -12, -56, 12, -68, 12]), "#F48FB1", "#C2185B", 3),
    ]


def pic_star():
    return [
        poly(star_points(0, 6, 68, 28), "#FFD700", "#E5A100", 5),
        poly(star_points(-14, -6, 12, 5, 4, 0), "#FFFFFF"),
    ]


def pic_boat():
    return [
        d("M -68 52 Q -51 42 -34 52 Q -17 62 0 52 Q 17 42 34 52 Q 51 62 68 52 L 68 68 L -68 68 Z",
          "#7FC8F8", "#3A8FD0", 3),
        rect(-3, -66, 6, 86, "#5D4037"),
        poly([3, -60, 50, 12, 3, 12], "#FFFFFF", "#90A4AE", 3),
        poly([-3, -46, -40, 12, -3, 12], "#FFCDD2", "#E57373", 3),
        poly([3, -66, 22, -60, 3, -54], "#E53935"),
        d("M -62 20 L 62 20 L 44 48 L -44 48 Z", "#8D6E63", "#4E342E", 4),
        circle(-20, 34, 5, "#FFFFFF", "#4E342E", 2), circle(0, 34, 5, "#FFFFFF", "#4E342E", 2),
        circle(20, 34, 5, "#FFFFFF", "#4E342E", 2),
    ]


def pic_bell():
    return [
        d("M -30 -52 Q -16 -64 0 -58 Q 16 -64 30 -52", None, "#D9453A", 8),
        circle(0, -56, 8, "#D9A400", "#A67C00", 3),
        d("M -48 38 C -48 -6 -38 -50 0 -50 C 38 -50 48 -6 48 38 Z", "#F5C542", "#B8860B", 5),
        d("M -26 -20 Q -32 10 -30 30", None, "#FFF2B0", 6),
        rrect(-58, 34, 116, 14, 7, "#E0A800", "#B8860B", 4),
        circle(0, 58, 11, "#B8860B", "#7A5A00", 3),
    ]


PICTURES = {name[4:]: fn for name, fn in globals().items() if name.startswith("pic_")}

# -------------------------------------------------------------------- prompt scenes
# Drawn on a 400 x 240 card around (0, 0): the scene above, the question below it.

PROMPT_W, PROMPT_H = 400, 240
THINK = "#7E57C2"


def thought(cx, cy, toward):
    """A thought bubble with a question mark, trailing small puffs toward (x, y)."""
    tx, ty = toward
    puffs = [circle(cx + (tx - cx) * t, cy + (ty - cy) * t, r, "#FFFFFF", THINK, 3)
             for t, r in ((0.55, 9), (0.8, 6))]
    blob = [circle(cx - 26, cy + 4, 26, "#FFFFFF"), circle(cx, cy - 14, 32, "#FFFFFF"),
            circle(cx + 28, cy + 2, 26, "#FFFFFF"), circle(cx, cy + 14, 26, "#FFFFFF")]
    return puffs + outlined(blob, THINK, 8)


def question_mark(cx, cy, frame):
    return text("?", cx - 30, cy - 40, 60, 70, size=54, color=THINK, frames=frame)


def scene_dog():
    brown, dark = "#C68642", "#7A4A22"
    return [
        ellipse(-72, 46, 64, 10, "#000000", fill_alpha=0.1),
        d("M -24 30 Q 6 12 -2 -10", None, dark, 10),
        ellipse(-72, 14, 42, 36, brown, dark, 4),
        ellipse(-72, 24, 22, 22, "#F1D3A6"),
        ellipse(-96, 44, 14, 8, brown, dark, 3), ellipse(-52, 44, 14, 8, brown, dark, 3),
        ellipse(-112, -52, 14, 30, "#7A4A22", "#4E2E14", 3),
        ellipse(-36, -52, 14, 30, "#7A4A22", "#4E2E14", 3),
        circle(-74, -52, 38, brown, dark, 4),
        ellipse(-74, -32, 22, 17, "#F1D3A6", dark, 3),
        ellipse(-74, -40, 9, 7, "#2B2B2B"),
        circle(-88, -62, 5, INK), circle(-60, -62, 5, INK),
        d("M -74 -33 L -74 -26 M -84 -24 Q -74 -16 -64 -24", None, INK, 3),
        ellipse(-70, -12, 7, 9, "#F06A8A", "#B0445F", 2),
    ] + thought(74, -48, (-30, -60))


def scene_rain():
    drops = []
    for x, y in [(-140, -50), (-110, -30), (-30, -46), (-4, -24), (-150, 0), (-12, 8), (-120, 30)]:
        drops.append(d("M %d %d Q %d %d %d %d Q %d %d %d %d Z" % (x, y - 12, x + 8, y + 2, x, y + 7,
                                                             x - 8, y + 2, x, y - 12),
                       "#3A8FE8", "#1F5FA8", 2))
    cloud = [circle(-104, -74, 22, "#B8C6D6"), circle(-74, -86, 27, "#B8C6D6"),
             circle(-42, -76, 22, "#B8C6D6"), rrect(-126, -80, 106, 28, 14, "#B8C6D6")]
    return outlined(cloud, "#6B7E93", 6) + drops + [
        d("M -100 48 L -90 -4 L -56 -4 L -46 48 Z", "#FF7043", "#BF360C", 4),
        line([-90, 0, -108, 22], "#F5C6A5", 8), line([-56, 0, -38, 22], "#F5C6A5", 8),
        line([-84, 48, -84, 60], "#F5C6A5", 8), line([-62, 48, -62, 60], "#F5C6A5", 8),
        circle(-73, -26, 24, "#F5C6A5", "#C98B6B", 3),
        d("M -97 -30 Q -96 -54 -73 -52 Q -50 -54 -49 -30 Q -60 -44 -73 -42 Q -86 -44 -97 -30 Z",
          "#6D4C41", "#4E342E", 2),
        circle(-81, -26, 3, INK), circle(-65, -26, 3, INK),
        d("M -80 -14 Q -73 -19 -66 -14", None, INK, 3),
        d("M -60 -20 Q -56 -12 -60 -10 Q -64 -12 -60 -20 Z", "#3A8FE8"),
    ] + thought(74, -48, (-40, -40))


def scene_bee():
    dots = []
    pts = [(-170, 40), (-150, 20), (-134, 30), (-124, 50), (-108, 44), (-100, 20)]
    for x, y in pts:
        dots.append(circle(x, y, 3.5, "#8D6E63"))
    return dots + [
        ellipse(-62, -30, 20, 26, "#E3F2FD", "#90CAF9", 3, fill_alpha=0.9),
        ellipse(-38, -34, 20, 26, "#E3F2FD", "#90CAF9", 3, fill_alpha=0.9),
        ellipse(-52, 6, 40, 28, "#FFD21F", INK, 4),
        d("M -66 -18 Q -60 6 -66 30", None, INK, 8),
        d("M -44 -20 Q -38 6 -44 30", None, INK, 8),
        poly([-92, 6, -104, 2, -92, 12], INK),
        circle(-16, 0, 18, "#FFD21F", INK, 4),
        circle(-10, -4, 4, INK),
        d("M -14 6 Q -8 10 -3 6", None, INK, 2),
        d("M -18 -16 Q -20 -32 -28 -38", None, INK, 3), circle(-28, -38, 4, INK),
        d("M -10 -16 Q -6 -30 2 -36", None, INK, 3), circle(2, -36, 4, INK),
    ] + thought(80, -48, (10, -20))


def scene_lock():
    return [
        d("M -98 -20 L -98 -52 Q -98 -92 -62 -92 Q -26 -92 -26 -52 L -26 -20", None, "#90A4AE", 18),
        d("M -98 -20 L -98 -52 Q -98 -92 -62 -92 Q -26 -92 -26 -52 L -26 -20", None, "#CFD8DC", 8),
        rrect(-118, -26, 112, 84, 14, "#FFC928", "#B8860B", 5),
        rect(-110, -14, 96, 8, "#FFE082"),
        circle(-62, 10, 11, INK), poly([-68, 12, -56, 12, -52, 38, -72, 38], INK),
    ] + thought(74, -48, (-10, -40))


def scene_monkey():
    fur, face = "#8D5524", "#F1C27D"
    return [
        d("M -30 40 Q 10 40 6 10 Q 2 -8 16 -14", None, fur, 8),
        ellipse(-76, 30, 36, 32, fur, "#5D3A1A", 4),
        ellipse(-76, 36, 22, 20, face),
        circle(-124, -48, 16, fur, "#5D3A1A", 3), circle(-124, -48, 8, face),
        circle(-28, -48, 16, fur, "#5D3A1A", 3), circle(-28, -48, 8, face),
        circle(-76, -48, 42, fur, "#5D3A1A", 4),
        d("M -104 -44 Q -104 -74 -76 -66 Q -48 -74 -48 -44 Q -48 -12 -76 -12 Q -104 -12 -104 -44 Z",
          face),
        circle(-88, -52, 5, INK), circle(-64, -52, 5, INK),
        ellipse(-76, -32, 18, 12, "#FFE0B2", "#C98B6B", 2),
        circle(-80, -36, 2, INK), circle(-72, -36, 2, INK),
        d("M -86 -28 Q -76 -20 -66 -28", None, INK, 3),
        ellipse(-56, 40, 12, 9, fur, "#5D3A1A", 3),
    ] + thought(74, -48, (-30, -60))


def scene_hen():
    straw = [line([x, 34, x + 14, 50], "#A1887F", 3) for x in range(-130, -20, 14)]
    return [
        ellipse(-74, 42, 66, 22, "#A1887F", "#6D4C41", 4),
    ] + straw + [
        d("M -124 14 Q -130 -30 -96 -40 Q -60 -52 -36 -20 Q -20 0 -30 24 Q -80 36 -124 14 Z",
          "#FFFFFF", "#B0A89A", 4),
        d("M -120 0 Q -140 -20 -130 -40 Q -118 -20 -110 -16", "#FFFFFF", "#B0A89A", 3),
        d("M -96 -8 Q -76 -26 -56 -6 Q -76 8 -96 -8 Z", "#EDE7DA", "#B0A89A", 3),
        circle(-40, -42, 22, "#FFFFFF", "#B0A89A", 4),
        d("M -50 -62 Q -48 -74 -40 -66 Q -36 -78 -28 -66 Q -22 -72 -24 -58 Z", "#E53935", "#B71C1C", 2),
        poly([-20, -44, -4, -38, -20, -32], "#FF9F1C", "#C76E00", 2),
        d("M -26 -30 Q -22 -20 -30 -18 Q -34 -24 -26 -30 Z", "#E53935"),
        circle(-36, -46, 4, INK),
        ellipse(-74, 42, 62, 10, "#8D6E63", fill_alpha=0.6),
    ] + thought(74, -48, (-10, -50))


SCENES = {name[6:]: fn for name, fn in globals().items() if name.startswith("scene_")}

# ---------------------------------------------------------------------- the rabbit

FUR, FUR_LINE, PINK = "#FFFFFF", "#9E9E9E", "#F8BBD0"


def rabbit(pose):
    """The judge, centred on its body; ears reach up to about -175, feet down to +112."""
    if pose == "sad":
        ears = [d("M -22 -84 Q -70 -110 -96 -150 Q -60 -150 -8 -96 Z", FUR, FUR_LINE, 4),
                d("M -26 -92 Q -62 -114 -82 -140 Q -58 -136 -16 -100 Z", PINK),
                d("M 22 -84 Q 70 -110 96 -150 Q 60 -150 8 -96 Z", FUR, FUR_LINE, 4),
                d("M 26 -92 Q 62 -114 82 -140 Q 58 -136 16 -100 Z", PINK)]
    else:
        tilt = 10 if pose == "cheer" else 0
        ears = [d("M -34 -88 Q -%d -176 -%d -172 Q -%d -166 -10 -96 Z" % (50 + tilt, 24 + tilt, 8 + tilt // 2),
                  FUR, FUR_LINE, 4),
                d("M -30 -98 Q -%d -160 -%d -160 Q -%d -150 -16 -104 Z" % (42 + tilt, 26 + tilt, 14 + tilt // 2),
                  PINK),
                d("M 34 -88 Q %d -176 %d -172 Q %d -166 10 -96 Z" % (50 + tilt, 24 + tilt, 8 + tilt // 2),
                  FUR, FUR_LINE, 4),
                d("M 30 -98 Q %d -160 %d -160 Q %d -150 16 -104 Z" % (42 + tilt, 26 + tilt, 14 + tilt // 2),
                  PINK)]
    if pose == "cheer":
        arms = [d("M -40 10 Q -80 -20 -82 -58", None, FUR_LINE, 24), d("M -40 10 Q -80 -20 -82 -58", None, FUR, 16),
                d("M 40 10 Q 80 -20 82 -58", None, FUR_LINE, 24), d("M 40 10 Q 80 -20 82 -58", None, FUR, 16)]
        arms_front = []
    elif pose == "sad":
        arms = []
        arms_front = [ellipse(-40, 40, 14, 26, FUR, FUR_LINE, 4), ellipse(40, 40, 14, 26, FUR, FUR_LINE, 4)]
    else:
        arms = []
        arms_front = [ellipse(-46, 28, 14, 28, FUR, FUR_LINE, 4), ellipse(46, 28, 14, 28, FUR, FUR_LINE, 4)]
    body = [
        ellipse(-30, 104, 28, 13, FUR, FUR_LINE, 4), ellipse(30, 104, 28, 13, FUR, FUR_LINE, 4),
        ellipse(0, 46, 52, 62, FUR, FUR_LINE, 4),
        ellipse(0, 56, 32, 40, "#FFF3E0"),
        circle(0, -52, 54, FUR, FUR_LINE, 4),
    ]
    if pose == "cheer":
        eyes = [d("M -32 -58 Q -20 -74 -8 -58", None, INK, 6), d("M 8 -58 Q 20 -74 32 -58", None, INK, 6)]
        mouth = [d("M -16 -30 Q 0 -8 16 -30 Z", "#C2185B", INK, 3), d("M -8 -20 Q 0 -14 8 -20", None, "#F48FB1", 4)]
    elif pose == "sad":
        eyes = [circle(-20, -56, 8, INK), circle(20, -56, 8, INK),
                circle(-18, -59, 3, "#FFFFFF"), circle(22, -59, 3, "#FFFFFF"),
                line([-34, -74, -10, -80], INK, 4), line([34, -74, 10, -80], INK, 4)]
        mouth = [d("M -12 -20 Q 0 -30 12 -20", None, INK, 4)]
    else:
        eyes = [circle(-20, -58, 9, INK), circle(20, -58, 9, INK),
                circle(-17, -62, 3.5, "#FFFFFF"), circle(23, -62, 3.5, "#FFFFFF")]
        mouth = [d("M -12 -28 Q -6 -20 0 -28 Q 6 -20 12 -28", None, INK, 3)]
    face = [
        circle(-36, -36, 9, PINK), circle(36, -36, 9, PINK),
        poly([-8, -42, 8, -42, 0, -32], "#F06292", "#C2185B", 2),
        line([-14, -38, -48, -44], FUR_LINE, 2), line([-14, -34, -48, -30], FUR_LINE, 2),
        line([14, -38, 48, -44], FUR_LINE, 2), line([14, -34, 48, -30], FUR_LINE, 2),
    ]
    tie = [poly([-26, -6, 0, 2, -26, 12], "#E53935", "#9E1F1F", 3),
           poly([26, -6, 0, 2, 26, 12], "#E53935", "#9E1F1F", 3),
           circle(0, 3, 7, "#C62828", "#9E1F1F", 2)]
    return ears + arms + body + arms_front + eyes + mouth + face + tie


symbol("M5_RabbitRest", [[shape(rabbit("rest"))]])
symbol("M5_RabbitCheer", [[shape(rabbit("cheer"))]])
symbol("M5_RabbitSad", [[shape(rabbit("sad"))]])


def sign(ok):
    """The judge's paddle: a green tick or an orange cross."""
    if ok:
        return [line([0, 30, 0, 90], "#8D6E63", 8), circle(0, 0, 40, "#2EB84B", "#FFFFFF", 6),
                line([-20, 2, -6, 18, 22, -16], "#FFFFFF", 10)]
    return [line([0, 30, 0, 90], "#8D6E63", 8), circle(0, 0, 40, "#FF7043", "#FFFFFF", 6),
            line([-15, -15, 15, 15], "#FFFFFF", 10), line([15, -15, -15, 15], "#FFFFFF", 10)]


def bubble(label, color, w=150):
    # Above the rabbit's head: the quiz keeps the space beside it for the target area.
    # Shifted left, clear of the host's page panel in the top-right corner.
    x0 = -w / 2 - 40
    return [shape([rrect(x0, -252, w, 52, 24, "#FFFFFF", color, 5),
                   poly([-12, -202, 12, -202, 0, -186], "#FFFFFF", color, 4),
                   rect(-10, -206, 20, 6, "#FFFFFF")]),
            text(label, x0, -248, w, 44, size=30, color=color)]


def confetti(n=12, r=150):
    pieces = []
    colors = ["#FFD21F", "#F25C54", "#3B82F6", "#2EB84B", "#C77DFF"]
    for i in range(n):
        a = math.radians(i * 360 / n)
        pieces.append(poly(star_points(r * math.cos(a), -40 + r * math.sin(a), 16, 7), colors[i % 5]))
    return pieces


YES, NO, SHOW = 5, 45, 85          # labels of the judge's reactions
YES_END, NO_END, SHOW_END = 40, 80, 95


def judge():
    hop = [{"frame": f, "y": (-26 if k % 2 else 0)} for k, f in enumerate(range(YES, YES_END + 1, 5))]
    shake = [{"frame": f, "rotation": (0 if f >= NO_END - 6 else (-7 if k % 2 else 7))}
             for k, f in enumerate(range(NO, NO_END + 1, 4))]
    jump = [{"frame": SHOW, "y": 0, "scaleX": 1, "scaleY": 1},
            {"frame": SHOW + 3, "y": -40, "scaleX": 1.1, "scaleY": 1.1},
            {"frame": SHOW + 6, "y": 0, "scaleX": 1.15, "scaleY": 1.15},
            {"frame": SHOW + 8, "y": -24},
            {"frame": SHOW_END, "y": 0, "scaleX": 1.2, "scaleY": 1.2}]
    layers = [
        [inst("M5_RabbitRest", frames=[1, YES - 1]),
         inst("M5_RabbitCheer", frames=[YES, YES_END], keys=hop),
         inst("M5_RabbitRest", frames=[YES_END + 1, NO - 1]),
         inst("M5_RabbitSad", frames=[NO, NO_END], keys=shake),
         inst("M5_RabbitRest", frames=[NO_END + 1, SHOW - 1]),
         inst("M5_RabbitCheer", frames=[SHOW, SHOW_END], keys=jump)],
        [shape(sign(True), x=-96, y=-40, frames=[YES, YES_END], rotation=-12,
               keys=pop_keys(YES, 1.2, 1.0, 0.3, 4, 3)),
         shape(sign(False), x=-92, y=0, frames=[NO, NO_END], rotation=10,
               keys=pop_keys(NO, 1.15, 1.0, 0.3, 4, 3))] +
        [dict(it, frames=[YES, YES_END]) for it in bubble(CONTENT_SCREENS["judge_right"], "#2EB84B", 200)] +
        [dict(it, frames=[NO, NO_END]) for it in bubble(CONTENT_SCREENS["judge_wrong"], "#E65100", 200)] +
        [dict(it, frames=[SHOW, SHOW_END]) for it in bubble(CONTENT_SCREENS["judge_end"], "#7E57C2", 190)],
        [shape(confetti(), frames=[SHOW, SHOW_END],
               keys=[{"frame": SHOW, "scaleX": 0.3, "scaleY": 0.3, "rotation": 0},
                     {"frame": SHOW_END, "scaleX": 1.1, "scaleY": 1.1, "rotation": 40}])],
    ]
    return symbol("M5_Judge", layers, frames=SHOW_END, labels={"YES": YES, "NO": NO, "SHOW": SHOW},
                  sounds=[{"sound": "R826005yes", "frames": [YES, YES_END]},
                          {"sound": "R826005no", "frames": [NO, NO_END]}])


# ------------------------------------------------------------------- stage marks

MARK_FRAMES = 24


def carrot(lit):
    if not lit:
        return [ellipse(0, 18, 26, 9, "#8D6E63"),
                d("M -12 10 Q 0 -2 12 10 Z", "#BDBDBD", "#9E9E9E", 2),
                d("M -2 4 Q -10 -14 -18 -20 M 0 2 Q 0 -16 2 -26 M 2 4 Q 10 -12 18 -18", None, "#BDBDBD", 5)]
    return [d("M -2 -12 Q -14 -30 -20 -34 M 0 -12 Q 0 -32 4 -40 M 2 -12 Q 12 -28 20 -30", None, "#43A047", 6),
            d("M -14 -12 Q 0 -20 14 -12 Q 10 8 0 34 Q -10 8 -14 -12 Z", "#FF8F1F", "#D35400", 3),
            line([-8, -2, -2, -2], "#D35400", 2), line([2, 8, 8, 8], "#D35400", 2),
            line([-5, 18, 0, 18], "#D35400", 2)]


def sparkle_ring(n=8, r=30):
    pts = []
    for i in range(n):
        a = math.radians(i * 360 / n)
        pts.append(poly(star_points(r * math.cos(a), r * math.sin(a), 7, 3, 4, 0), "#FFD21F"))
    return pts


symbol("M5_CarrotIcon", [[shape(carrot(True))]])
# Frame 1: the carrot not yet won; from frame 2 it pops up and stays (the last frame stops).
symbol("M5_Carrot", [
    [shape(carrot(False), frames=1)],
    [shape(sparkle_ring(), frames=[2, 14],
           keys=[{"frame": 2, "scaleX": 0.4, "scaleY": 0.4, "alpha": 1},
                 {"frame": 14, "scaleX": 1.7, "scaleY": 1.7, "alpha": 0}])],
    [inst("M5_CarrotIcon", frames=[2, MARK_FRAMES], keys=pop_keys(2, 1.45, 1.0, 0.2, 6, 5))],
], frames=MARK_FRAMES, sounds=[{"sound": "R826005mark", "frames": [2, MARK_FRAMES]}])

# The stage-0 mark: where the row of carrots starts.
symbol("M5_StageStart", [[shape([
    circle(0, 0, 26, "#FFF3E0", "#FF9F1C", 4),
    d("M -10 -8 Q -16 -34 -8 -36 Q -2 -30 -4 -10 Z", "#FFFFFF", FUR_LINE, 2),
    d("M 10 -8 Q 16 -34 8 -36 Q 2 -30 4 -10 Z", "#FFFFFF", FUR_LINE, 2),
    circle(0, 2, 14, "#FFFFFF", FUR_LINE, 2),
    circle(-5, 0, 2.5, INK), circle(5, 0, 2.5, INK), poly([-3, 5, 3, 5, 0, 8], "#F06292"),
])]], frames=2)

STAGE_X0, STAGE_DX, STAGE_Y = 250, 95, 68


def stage_marks():
    marks = [inst("M5_StageStart", "lev0", STAGE_X0, STAGE_Y)]
    for k in range(1, 6):
        marks.append(inst("M5_Carrot", "lev%d" % k, STAGE_X0 + 5 + STAGE_DX * k, STAGE_Y))
    track = shape([rrect(200, 28, 590, 80, 40, "#FFFFFF", "#FF9F1C", 5, fill_alpha=0.88)] +
                  [d("M %d 68 L %d 68" % (STAGE_X0 + 32 + STAGE_DX * k, STAGE_X0 - 26 + STAGE_DX * (k + 1)),
                     None, "#FFD8A8", 4) for k in range(0, 5)])
    return symbol("M5_Stages", [[track], marks])


stage_marks()

# ------------------------------------------------------------------------ buttons


def label_button(name, label, fill, stroke, w=200, h=76, size=30):
    symbol(name, [[shape([rrect(-w / 2, -h / 2 + 6, w, h, 24, stroke)]),
                   shape([rrect(-w / 2, -h / 2, w, h, 24, fill, stroke, 4)]),
                   text(label, -w / 2, -size * 0.72, w, size * 1.5, size=size, color="#FFFFFF")]],
           buttonMode=True, mouseChildren=False)


label_button("M5_CheckBtn", "check ✓", "#2EB84B", "#1E7F33")
label_button("M5_AgainBtn", "again ↺", "#FF9F1C", "#C76E00")
label_button("M5_NextBtn", "next →", "#3B82F6", "#1D4ED8")
label_button("M5_StartBtn", "start ▶", "#2EB84B", "#1E7F33", w=260, h=90, size=40)

# ----------------------------------------------------------- pictures, prompt, area

CARD = 170


def picture_card():
    return [rrect(-CARD / 2 + 4, -CARD / 2 + 6, CARD, CARD, 26, "#000000", fill_alpha=0.12),
            rrect(-CARD / 2, -CARD / 2, CARD, CARD, 26, CARD_FILL, CARD_STROKE, 6)]


def pictures_symbol(content):
    drawn = []
    for i, p in enumerate(content["picture"], 1):
        drawn.append(shape(PICTURES[p["drawing"]](), frames=i))
    return symbol("M5_Pic", [[shape(picture_card())], drawn], frames=len(drawn),
                  mouseChildren=False)


def prompt_symbol(content):
    card = shape([rrect(-PROMPT_W / 2 + 5, -PROMPT_H / 2 + 7, PROMPT_W, PROMPT_H, 30, "#000000", fill_alpha=0.12),
                  rrect(-PROMPT_W / 2, -PROMPT_H / 2, PROMPT_W, PROMPT_H, 30, "#FFFFFF", THINK, 6),
                  rrect(-PROMPT_W / 2 + 14, 60, PROMPT_W - 28, 46, 20, "#EDE7F6")])
    scenes, marks, words = [], [], []
    for k, pr in enumerate(content["prompt"], 1):
        scenes.append(shape(SCENES[pr["scene"]](), frames=k))
        marks.append(question_mark(74, -46, k))
        size = 25 if len(pr["question"]) <= 23 else 22
        words.append(text(pr["question"], -PROMPT_W / 2 + 14, 66 + (25 - size) // 2, PROMPT_W - 28, 36, size=size,
                          color="#4527A0", frames=k))
    return symbol("M5_Prompt", [[card], scenes, marks, words], frames=len(scenes), mouseChildren=False)


AREA = 200


def area_symbol():
    s = AREA / 2
    return symbol("M5_Area", [[shape([rrect(-s, -s, AREA, AREA, 28, "#FFF8E1", fill_alpha=0.9)] +
                                     dashed_rect(-s + 8, -s + 8, AREA - 16, AREA - 16, 18, 12, "#FF9F1C", 6) +
                                     [poly([-22, -20, 22, -20, 22, 4, 38, 4, 0, 40, -38, 4, -22, 4],
                                           "#FFE0B2")])]])


# --------------------------------------------------------------------- the screens

SKY, GRASS = "#DFF3FF", "#BFE3B4"


def background(deco=True):
    paths = [rect(0, 0, W, H, SKY), d("M 0 620 Q 256 580 512 610 Q 768 640 1024 600 L 1024 768 L 0 768 Z", GRASS)]
    if deco:
        for x, y, c in [(40, 700, "#FF6F91"), (120, 650, "#FFD21F"), (980, 690, "#FFFFFF"),
                        (900, 740, "#C77DFF"), (470, 740, "#FFFFFF")]:
            paths += [circle(x + dx, y + dy, 6, c) for dx, dy in ((-7, 0), (7, 0), (0, -7), (0, 7))]
            paths.append(circle(x, y, 4, "#FFB300"))
    return shape(paths)


# Quiz layout.
PROMPT_X, PROMPT_Y = 378, 262
AREA_X, AREA_Y = 700, 262
SLOT_XS, SLOT_Y = [170, 390, 610, 830], 492
JUDGE_X, JUDGE_Y, JUDGE_SCALE = 902, 290, 0.78
BTN_Y = 694


def quiz_frame():
    return [
        [background()],
        [inst("M5_Stages", "levelMc")],
        [inst("M5_Prompt", "st_mc", PROMPT_X, PROMPT_Y),
         inst("M5_Area", "area1_mc", AREA_X, AREA_Y)],
        [inst("M5_Pic", "itm%d_mc" % i, x, SLOT_Y) for i, x in enumerate(SLOT_XS, 1)],
        [inst("M5_AgainBtn", "Again_btn", 300, BTN_Y),
         inst("M5_CheckBtn", "yesno_btn", 560, BTN_Y),
         inst("M5_NextBtn", "nxst_btn", 820, BTN_Y, visible=False)],
        [inst("M5_Judge", "RabbitMAN_mc", JUDGE_X, JUDGE_Y, scale=JUDGE_SCALE, **TRANSPARENT)],
    ]


def speaker(color="#3B82F6"):
    return [circle(0, 0, 34, color, "#1D4ED8", 4),
            poly([-18, -8, -8, -8, 4, -19, 4, 19, -8, 8, -18, 8], "#FFFFFF")]


symbol("M5_Waves", [
    [shape([d("M 12 -10 Q 19 0 12 10", None, "#FFFFFF", 4)], frames=[6, 30])],
    [shape([d("M 48 -22 Q 62 0 48 22", None, "#3B82F6", 6)], frames=[12, 30])],
    [shape([d("M 60 -34 Q 80 0 60 34", None, "#3B82F6", 6)], frames=[18, 30])],
], frames=30, **TRANSPARENT)


def sound_frames(name, default_s, tail=12):
    """Frames a timeline needs for a sound: its length when generated, else a default."""
    seconds = ogg_seconds(name)
    return int(math.ceil((default_s if seconds is None else seconds) * FPS)) + tail


def how_to_sound():
    n = 1 + sound_frames("R826005howto", 8.0)
    return symbol("M5_HowToSound", [[shape(speaker())], [inst("M5_Waves", frames=[2, n])]],
                  frames=n, sounds=[{"sound": "R826005howto", "frames": [2, n]}], **TRANSPARENT)


def hand():
    return [d("M -8 -34 Q -8 -44 0 -44 Q 8 -44 8 -34 L 8 -6 Q 16 -12 22 -6 Q 30 -8 32 2 Q 40 2 40 12 "
              "L 40 30 Q 40 48 22 52 L 2 52 Q -12 50 -18 36 L -30 12 Q -34 2 -24 0 Q -16 0 -8 12 Z",
              "#FFE0C2", "#8D6E63", 3)]


def how_to_demo(content):
    # A card flies from the row into the box, the hand moves on to the check, a tick pops.
    bone = PICTURES[content["picture"][0]["drawing"]]
    cup = PICTURES[content["picture"][7]["drawing"]]
    symbol("M5_MiniBone", [[shape(picture_card() + bone())]])
    symbol("M5_MiniCup", [[shape(picture_card() + cup())]])
    card_keys = [{"frame": 1, "x": 48, "y": 80}, {"frame": 10, "x": 48, "y": 80},
                 {"frame": 40, "x": 0, "y": -38}]
    hand_keys = [{"frame": 1, "x": 70, "y": 112}, {"frame": 10, "x": 70, "y": 112},
                 {"frame": 40, "x": 22, "y": -6}, {"frame": 48, "x": 22, "y": -6},
                 {"frame": 62, "x": 96, "y": 58}]
    return symbol("M5_HowToDemo", [
        [shape([rrect(-56, -94, 112, 112, 18, "#FFF8E1")] +
               dashed_rect(-50, -88, 100, 100, 12, 8, "#FF9F1C", 4))],
        [inst("M5_MiniCup", x=-48, y=80, scale=0.5),
         inst("M5_MiniBone", x=48, y=80, scale=0.5, keys=card_keys)],
        [shape([circle(0, 0, 30, "#2EB84B", "#FFFFFF", 5), line([-14, 0, -4, 12, 16, -12], "#FFFFFF", 8)],
               y=-38, frames=[64, 90], keys=pop_keys(64, 1.3, 1.0, 0.2, 5, 4))],
        [shape(hand(), x=70, y=124, keys=hand_keys)],
    ], frames=90, **TRANSPARENT)


def how_to_frame(content):
    sc = content["screens"]
    steps = sc["how_to_steps"]
    cols = [212, 512, 812]
    panels, numbers, captions = [], [], []
    for i, x in enumerate(cols):
        panels.append(rrect(x - 140, 150, 280, 330, 30, "#FFFFFF", "#FF9F1C", 5, fill_alpha=0.92))
        numbers += [circle(x - 112, 178, 24, THINK, "#FFFFFF", 4)]
        captions.append(text(steps[i], x - 130, 410, 260, 64, size=24, color="#4527A0"))
        captions.append(text(str(i + 1), x - 136, 160, 48, 36, size=28, color="#FFFFFF"))
    dog = SCENES[content["prompt"][0]["scene"]]
    symbol("M5_MiniPrompt", [[shape([rrect(-PROMPT_W / 2, -PROMPT_H / 2, PROMPT_W, PROMPT_H / 2 + 50, 30,
                                           "#FFFFFF", THINK, 6)] + dog()),
                              question_mark(74, -46, None)]])
    return [
        [background()],
        [shape(panels + numbers)],
        [text(sc["how_to_title"], 190, 34, 640, 60, size=46, color="#1D4ED8")],
        [inst("M5_MiniPrompt", x=cols[0] + 4, y=300, scale=0.62),
         inst("M5_HowToDemo", x=cols[1], y=280),
         inst("M5_CheckBtn", x=cols[2], y=290, mouseEnabled=False),
         shape(hand(), x=cols[2] + 62, y=342, rotation=-14)],
        captions,
        [inst("M5_HowToSound", "howToSound", 100, 690)],
        # Over the quiz's hidden next button, clear of check and again: a quick second tap
        # on start must not judge an empty box.
        [inst("M5_StartBtn", "startBtn", 840, 664)],
    ]


def game_symbol(content):
    how, quiz = how_to_frame(content), quiz_frame()
    layers = []
    for frame, ls in ((1, how), (2, quiz)):
        for layer in ls:
            layers.append([dict(it, frames=frame) for it in layer])
    return symbol("M5_Game", layers, frames=2, labels={"game": 2})


LEADIN_FRAMES, READY_FRAMES = 90, 105


def lead_in(content):
    sc = content["screens"]
    hops = hop_keys(8, 48, 10, 30, 1180, 560)
    return symbol("M5_LeadIn", [
        [background()],
        [text(sc["title"], 112, 40, 800, 90, size=72, color="#7E57C2",
              keys=[{"frame": 1, "y": -120}, {"frame": 12, "y": 64}, {"frame": 16, "y": 40}]),
         text(sc["subtitle"], 112, 150, 800, 44, size=28, color="#1B2A41", bold=False, frames=[20, LEADIN_FRAMES])],
        [inst("M5_RabbitRest", x=1180, y=440, frames=[1, 48], keys=[{"frame": 1, "x": 1180, "y": 440}] +
              [dict(k, y=440 + k["y"]) for k in hops]),
         inst("M5_RabbitCheer", x=560, y=440, frames=[49, LEADIN_FRAMES],
              keys=[{"frame": 49, "y": 440}, {"frame": 54, "y": 420}, {"frame": 59, "y": 440}])],
        [inst(symbol("M5_HelloBubble", [[
            shape([rrect(-270, -250, 180, 64, 30, "#FFFFFF", "#7E57C2", 5),
                   poly([-140, -190, -116, -190, -96, -160], "#FFFFFF", "#7E57C2", 4),
                   rect(-140, -194, 24, 8, "#FFFFFF")]),
            text(sc["hello"], -270, -244, 180, 52, size=34, color="#7E57C2")]]),
            x=560, y=440, frames=[52, LEADIN_FRAMES], keys=pop_keys(52, 1.15, 1.0, 0.5, 4, 3))],
    ], frames=LEADIN_FRAMES, sounds=[{"sound": "R826005intro", "frames": [1, LEADIN_FRAMES]}])


def ready_anim(content):
    sc = content["screens"]
    carrots = []
    for k in range(5):
        f = 8 + 8 * k
        carrots.append(inst("M5_CarrotIcon", x=272 + 120 * k, y=250, frames=[f, READY_FRAMES], scale=1.6,
                            keys=pop_keys(f, 2.1, 1.6, 0.3, 4, 4)))
    return symbol("M5_Ready", [
        [background()],
        [shape([rrect(190, 180, 644, 140, 50, "#FFFFFF", "#FF9F1C", 6, fill_alpha=0.9)])],
        carrots,
        [inst(symbol("M5_ReadyWord", [[text(sc["ready"], -300, -55, 600, 110, size=84, color="#FF7043")]]),
              x=512, y=425, frames=[52, 78], keys=pop_keys(52, 1.2, 1.0, 0.4, 5, 4)),
         inst(symbol("M5_GoWord", [[text(sc["go"], -300, -65, 600, 130, size=110, color="#2EB84B")]]),
              x=512, y=425, frames=[79, READY_FRAMES], keys=pop_keys(79, 1.3, 1.0, 0.3, 5, 5))],
        [inst("M5_RabbitCheer", x=880, y=600, scale=0.7,
              keys=[{"frame": f, "y": 600 - (24 if k % 2 else 0)} for k, f in enumerate(range(1, READY_FRAMES, 8))])],
    ], frames=READY_FRAMES, sounds=[{"sound": "R826005ready", "frames": [1, READY_FRAMES]}])


def start_page(content):
    sc = content["screens"]
    return [
        [background()],
        [text(sc["title"], 112, 100, 800, 90, size=72, color="#7E57C2", frames=1),
         text(sc["subtitle"], 112, 200, 800, 44, size=28, color="#1B2A41", bold=False, frames=1),
         inst("M5_RabbitRest", x=512, y=430, frames=1, scale=0.9),
         inst("M5_StartBtn", "start_btn", 512, 640, frames=1)],
    ]


# ------------------------------------------------------------------------- output

CONTENT_SCREENS = {}


def ogg_seconds(name):
    """The length of a committed sound, or None when it has not been generated yet."""
    path = os.path.join(SOUNDS_DIR, name + ".ogg")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    rate = struct.unpack_from("<I", data, data.find(b"\x01vorbis") + 12)[0]
    granule = struct.unpack_from("<q", data, data.rfind(b"OggS") + 6)[0]
    return granule / rate


def check_content(content):
    pictures = [p["drawing"] for p in content["picture"]]
    for p in pictures:
        if p not in PICTURES:
            sys.exit("module5.content.toml: no drawing named %r (known: %s)" % (p, " ".join(sorted(PICTURES))))
    for k, pr in enumerate(content["prompt"], 1):
        if pr["scene"] not in SCENES:
            sys.exit("module5.content.toml: no scene named %r" % pr["scene"])
        if k > len(pictures) or pr["answer"] != pictures[k - 1]:
            sys.exit("module5.content.toml: prompt %d must be answered by picture %d (the quiz takes "
                     "picture k as prompt k's answer)" % (k, k))


def check_timeline_sounds(symbols):
    """A clip's sound stops when the clip leaves its frames: each must fit in its span."""
    for name, c in sorted(symbols.items()):
        for span in c.get("sounds", []):
            first, last = span["frames"]
            room = (last - first + 1) / FPS
            length = ogg_seconds(span["sound"])
            if length is not None and length > room + 0.01:
                sys.exit("%s lasts %.2f s, but %s plays it for only %.2f s (frames %d to %d)"
                         % (span["sound"], length, name, room, first, last))


def build():
    content = ak.content(CONTENT)
    check_content(content)
    CONTENT_SCREENS.update(content["screens"])
    judge()
    pictures_symbol(content)
    prompt_symbol(content)
    area_symbol()
    how_to_sound()
    how_to_demo(content)
    game_symbol(content)
    lead_in(content)
    ready_anim(content)
    symbol("M5_Main", [[inst("M5_LeadIn", "LeadIn_mc", frames=1),
                        inst("M5_Ready", "Ready_mc", frames=2),
                        inst("M5_Game", "Game_mc", frames=3)]], frames=3, labels={"s1": 2, "s2": 3})
    symbol("M5_Root", start_page(content) + [[inst("M5_Main", "Main_mc", frames=5)]], frames=5,
           labels={"game1": 2})
    check_timeline_sounds(SYMBOLS)
    return ak.artwork("M5_Root", dict(SYMBOLS), ak.sound_files(content))


if __name__ == "__main__":
    ak.generate({"modules/module5/art/module5.json": build}, __doc__)
