#!/usr/bin/env python3
"""Generates the host's artwork: host/art/host.json (the map, panels, treasure, dialogs) and
host/opening/opening.json (the opening title).

Standard library only. The generated JSON is committed; rerun after changing this script:

    python3 tools/hostart/gen_host_art.py [--root DIR]

Everything the host code relies on is fixed here: instance names, frame counts, and the
mascot's path with its frame table (RUN_FRAMES), written into the two path clips as the
frame labels level1 to levelN that the host reads (each puts the mascot on its button).
How many levels there are comes from the level table, host/levels.hpp.
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit  # noqa: E402
from artkit import (REPO_ROOT, W, H, artwork, circle, clip, dpath, ellipse, generate, inst,  # noqa: E402
                    line, parts, poly, rect, rrect, shape, star_points, text)

# The host's words, read and heard: host/host.content.toml (its sounds are in host/sounds/,
# spoken by tools/assets/gen_audio.py).
CONTENT = artkit.content(os.path.join(REPO_ROOT, "host", "host.content.toml"))


def level_modules(header=os.path.join(REPO_ROOT, "host", "levels.hpp")):
    """The level table's modules, level 1 first, as host/levels.hpp lists them."""
    with open(header, encoding="utf-8") as f:
        table = re.search(r"kLevelModules\b[^{]*\{([^}]*)\}", f.read())
    if not table:
        raise SystemExit("%s: no kLevelModules table" % header)
    return re.findall(r'"([^"]+)"', table.group(1))


LEVEL_COUNT = len(level_modules())

# Each level's place on the map, level 1 first: its button on the path, the frame of
# RunningMan_mc there, and the button's colour and dark shade. The frames are the mascot's
# frame table, the one copy: both path clips carry it as frame labels level1 to levelN,
# which the host reads. A new level in host/levels.hpp needs a row here.
LEVEL_ART = [
    ((110, 655), 1, "#FF5A5F", "#B83236"),
    ((330, 612), 33, "#FF9F1C", "#C86F00"),
    ((612, 658), 85, "#F4B400", "#B07F00"),
    ((880, 470), 159, "#2DBE7E", "#1B7F52"),
    ((660, 402), 190, "#1FB5C9", "#11808F"),
    ((430, 420), 222, "#3A86FF", "#1D55B5"),
    ((222, 262), 264, "#9B5DE5", "#6432A3"),
]
if len(LEVEL_ART) != LEVEL_COUNT:
    raise SystemExit("host/levels.hpp has %d levels, the map art %d: give each level a row in LEVEL_ART"
                     % (LEVEL_COUNT, len(LEVEL_ART)))
LEVELS = [button for button, _, _, _ in LEVEL_ART]
RUN_FRAMES = [frame for _, frame, _, _ in LEVEL_ART]
LEVEL_COLORS = [color for _, _, color, _ in LEVEL_ART]
LEVEL_DARK = [dark for _, _, _, dark in LEVEL_ART]
PATH_FRAMES = RUN_FRAMES[-1]  # the path ends on the last level


def back_frame(f):
    """RunningManBack_mc runs the path the other way: its frame at a point of the path."""
    return PATH_FRAMES + 1 - f
# Extra points that shape the path between levels: (after level index, point).
PATH_BENDS = {2: [(858, 650)]}

BUTTON_FRAMES = 18
PANEL_FRAMES = 12


def label(t, cx, cy, w, size, color="#FFFFFF", bold=True, align="center", lines=1, **kw):
    """A text box of `lines` lines centred on (cx, cy) (left or right aligned: its edge at cx)."""
    h = size * 1.4 * lines
    x = cx - w / 2 if align == "center" else (cx - w if align == "right" else cx)
    return text(t, x, cy - h / 2, w, h, size, color, bold, align, font="Sans", **kw)


def scaled_keys(it, cx, cy, frame_scales):
    """Keys that scale an item about the point (cx, cy) of its parent."""
    ox, oy = it.get("x", 0) - cx, it.get("y", 0) - cy
    return [{"frame": f, "x": cx + ox * s, "y": cy + oy * s, "scaleX": s, "scaleY": s}
            for f, s in frame_scales]


def ease_out(t):
    return 1 - (1 - t) ** 3


def pop_scale(f, start, peak=1.15, dur=(4, 8)):
    """Scale of a pop that starts at frame `start`: 0.3 -> peak -> 1."""
    a, b = dur
    if f <= start:
        return 0.3
    if f <= start + a:
        return 0.3 + (peak - 0.3) * (f - start) / a
    if f <= start + b:
        return peak + (1 - peak) * (f - start - a) / (b - a)
    return 1.0


# --- the mascot ----------------------------------------------------------------------------

TAM_BODY = "#FF9F43"
TAM_LINE = "#B85E12"


def tam_paths(arms=True):
    """The round mascot, feet at (0, 0)."""
    p = [
        ellipse(-13, -4, 10, 5.5, fill="#E07B22", stroke=TAM_LINE, width=2),
        ellipse(13, -4, 10, 5.5, fill="#E07B22", stroke=TAM_LINE, width=2),
    ]
    if arms:
        p += [ellipse(-33, -32, 6.5, 10, fill=TAM_BODY, stroke=TAM_LINE, width=2.5),
              ellipse(33, -32, 6.5, 10, fill=TAM_BODY, stroke=TAM_LINE, width=2.5)]
    p += [
        circle(0, -36, 32, fill=TAM_BODY, stroke=TAM_LINE, width=3),
        ellipse(0, -26, 18, 13, fill="#FFD8A8"),
        circle(-11, -46, 9.5, fill="#FFFFFF", stroke="#5A2D0C", width=2),
        circle(11, -46, 9.5, fill="#FFFFFF", stroke="#5A2D0C", width=2),
        circle(-9.5, -45, 4.8, fill="#222222"),
        circle(12.5, -45, 4.8, fill="#222222"),
        circle(-8, -47, 1.6, fill="#FFFFFF"),
        circle(14, -47, 1.6, fill="#FFFFFF"),
        ellipse(-21, -33, 5.5, 3, fill="#FF6F91", fill_alpha=0.7),
        ellipse(21, -33, 5.5, 3, fill="#FF6F91", fill_alpha=0.7),
        dpath("M -8 -31 Q 0 -22 8 -31", stroke="#5A2D0C", width=3),
        line([(0, -67), (2, -78)], stroke="#3E8E41", width=3),
        dpath("M 2 -78 Q 12 -90 22 -80 Q 12 -72 2 -78 Z", fill="#5CC45C", stroke="#3E8E41", width=1.5),
        dpath("M 1 -77 Q -8 -88 -16 -80 Q -7 -73 1 -77 Z", fill="#7ED957", stroke="#3E8E41", width=1.5),
    ]
    return p


def tam_symbols(prefix, feet=-40):
    """`<prefix>Body` (still) and `<prefix>` (12 frames: stands on frame 1, hops when playing).
    The walker's origin is the point it stands at (a level button's centre); its feet are
    `feet` above it, on the button's top edge, so the button's number stays in view."""
    body = clip(1, [[shape(tam_paths())]])
    hop = [
        {"frame": 1, "y": 0, "scaleX": 1, "scaleY": 1},
        {"frame": 3, "y": 0, "scaleX": 1.12, "scaleY": 0.86},
        {"frame": 5, "y": -16, "scaleX": 0.94, "scaleY": 1.08},
        {"frame": 7, "y": -24, "scaleX": 1, "scaleY": 1},
        {"frame": 9, "y": -12, "scaleX": 0.97, "scaleY": 1.04},
        {"frame": 11, "y": 0, "scaleX": 1.1, "scaleY": 0.9},
        {"frame": 12, "y": 0, "scaleX": 1, "scaleY": 1},
    ]
    shadow = [{"frame": k["frame"], "x": 0, "y": feet, "scaleX": 1 + k["y"] / 60,
               "scaleY": 1 + k["y"] / 60, "alpha": 1 + k["y"] / 40} for k in hop]
    for k in hop:
        k["x"], k["y"] = 0, k["y"] + feet
    walker = clip(12, [
        [shape([ellipse(0, 0, 25, 6, fill="#000000", fill_alpha=0.22)], frames=[1, 12], keys=shadow)],
        [inst(prefix + "Body", frames=[1, 12], keys=hop)],
    ])
    return {prefix + "Body": body, prefix: walker}


# --- the path ------------------------------------------------------------------------------

def waypoints():
    pts, level_idx = [], []
    for i, p in enumerate(LEVELS):
        level_idx.append(len(pts))
        pts.append(p)
        pts.extend(PATH_BENDS.get(i, []))
    return pts, level_idx


def bezier_segments(pts):
    """Catmull-Rom through the points, as cubic Bezier segments (p0, c1, c2, p1)."""
    ext = [(2 * pts[0][0] - pts[1][0], 2 * pts[0][1] - pts[1][1])] + pts + \
          [(2 * pts[-1][0] - pts[-2][0], 2 * pts[-1][1] - pts[-2][1])]
    segs = []
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        segs.append((p1, c1, c2, p2))
    return segs


def bez(seg, t):
    p0, c1, c2, p1 = seg
    u = 1 - t
    return (u ** 3 * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t ** 3 * p1[0],
            u ** 3 * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t ** 3 * p1[1])


def path_position():
    """Gives pos(f): the point of the path at frame f of RunningMan_mc (1..264)."""
    pts, level_idx = waypoints()
    segs = bezier_segments(pts)
    stretches = []
    for s in range(len(LEVELS) - 1):
        samples = [segs[level_idx[s]][0]]
        for k in range(level_idx[s], level_idx[s + 1]):
            samples += [bez(segs[k], j / 200) for j in range(1, 201)]
        cum = [0.0]
        for a, b in zip(samples, samples[1:]):
            cum.append(cum[-1] + math.dist(a, b))
        stretches.append((samples, cum))

    def pos(f):
        for s in range(len(LEVELS) - 1):
            fa, fb = RUN_FRAMES[s], RUN_FRAMES[s + 1]
            if fa <= f <= fb:
                if f == fa:
                    return LEVELS[s]
                if f == fb:
                    return LEVELS[s + 1]
                samples, cum = stretches[s]
                target = cum[-1] * (f - fa) / (fb - fa)
                j = next(i for i, c in enumerate(cum) if c >= target)
                a, b = samples[j - 1], samples[j]
                span = cum[j] - cum[j - 1] or 1
                t = (target - cum[j - 1]) / span
                return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        raise ValueError(f)

    d = "M %.1f %.1f" % pts[0]
    for _, c1, c2, p1 in segs:
        d += " C %.1f %.1f %.1f %.1f %.1f %.1f" % (c1 + c2 + p1)
    return pos, d


def path_keys(pos, back):
    frames = sorted(set(list(range(1, PATH_FRAMES + 1, 3)) + RUN_FRAMES + [PATH_FRAMES]))
    keys = []
    for f in frames:
        x, y = pos(f)
        keys.append({"frame": back_frame(f) if back else f, "x": x, "y": y})
    keys.sort(key=lambda k: k["frame"])
    return keys


# --- map scenery ---------------------------------------------------------------------------

def scenery(path_d):
    sky = [rect(0, 0, W, 340, fill="#CDEFFF")]
    bands = ["#9ED9FF", "#A9DDFF", "#B4E3FF", "#BFE8FF", "#C8ECFF"]
    for i, c in enumerate(bands):
        sky.append(rect(0, i * 48, W, 48, fill=c))
    hills = [
        ellipse(820, 330, 380, 115, fill="#A8DB7A"),
        ellipse(520, 350, 260, 85, fill="#B6E38A"),
        ellipse(230, 345, 320, 135, fill="#9ED36C"),
    ]
    meadow = [
        dpath("M 0 330 Q 160 290 330 318 Q 520 350 700 306 Q 880 268 1024 300 L 1024 768 L 0 768 Z",
              fill="#86CC5A"),
        dpath("M 0 470 Q 250 430 520 470 Q 780 510 1024 460 L 1024 768 L 0 768 Z", fill="#7BC453"),
        dpath("M 0 610 Q 300 570 560 600 Q 800 630 1024 590 L 1024 768 L 0 768 Z", fill="#72BC4B"),
    ]
    grass = []
    for gx, gy in [(40, 520), (170, 560), (470, 520), (780, 620), (960, 560), (520, 360),
                   (980, 400), (90, 400), (760, 350), (300, 360)]:
        grass.append(dpath("M %d %d Q %d %d %d %d M %d %d Q %d %d %d %d M %d %d Q %d %d %d %d" % (
            gx, gy, gx - 6, gy - 10, gx - 9, gy - 18, gx + 4, gy, gx + 4, gy - 12, gx + 6, gy - 22,
            gx + 8, gy, gx + 14, gy - 9, gx + 18, gy - 15), stroke="#4E9A35", width=3))
    path = [
        dpath(path_d, stroke="#C9A05A", width=66),
        dpath(path_d, stroke="#F3D9A4", width=54),
    ]
    return sky, hills, meadow, grass, path


def flower(cx, cy, c):
    petals = [circle(cx + 6 * math.cos(a), cy + 6 * math.sin(a), 5, fill=c)
              for a in [i * math.pi * 2 / 5 for i in range(5)]]
    return petals + [circle(cx, cy, 4, fill="#FFE066")]


def map_symbols(pos, path_d):
    syms = {}
    syms["MapTree"] = clip(1, [[shape(
        [rect(-8, -10, 16, 40, fill="#8D5A2B", stroke="#5E3A17", width=2),
        circle(0, -40, 34, fill="#3FA34D", stroke="#2B7A37", width=3),
        circle(-24, -22, 22, fill="#4CB85A", stroke="#2B7A37", width=3),
        circle(24, -22, 22, fill="#4CB85A", stroke="#2B7A37", width=3),
        circle(-10, -52, 8, fill="#6FD27B"),
        circle(12, -30, 5, fill="#E53935"), circle(-18, -30, 5, fill="#E53935"),
        circle(4, -58, 5, fill="#E53935")])]])
    syms["MapCloud"] = clip(1, [[shape(
        [ellipse(0, 0, 65, 25, fill="#FFFFFF"), circle(-30, -14, 26, fill="#FFFFFF"),
        circle(14, -22, 32, fill="#FFFFFF"), circle(44, -6, 20, fill="#FFFFFF")])]])
    # The sky: clouds drifting to and fro.
    drift = []
    for cx, cy, s, dx in [(420, 70, 1.0, 40), (760, 150, 0.8, -30), (140, 200, 0.6, 25)]:
        drift.append(inst("MapCloud", x=cx, y=cy, scale=s, frames=[1, 600], keys=[
            {"frame": 1, "x": cx, "y": cy, "scaleX": s, "scaleY": s},
            {"frame": 300, "x": cx + dx, "y": cy, "scaleX": s, "scaleY": s},
            {"frame": 600, "x": cx, "y": cy, "scaleX": s, "scaleY": s}]))
    syms["MapSky"] = clip(600, [drift])
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        b, c = a - 0.12, a + 0.12
        rays.append(poly([(58 * math.cos(b), 58 * math.sin(b)), (92 * math.cos(a), 92 * math.sin(a)),
                          (58 * math.cos(c), 58 * math.sin(c))], fill="#FFD54F"))
    syms["SunRays"] = clip(240, [[shape(rays, frames=[1, 240], keys=[
        {"frame": 1, "rotation": 0}, {"frame": 240, "rotation": 359 * 239 / 240}])]])
    syms["MapSun"] = clip(1, [
        [inst("SunRays")],
        [shape([circle(0, 0, 52, fill="#FFE45C", stroke="#FFB300", width=4),
               circle(-17, -8, 5, fill="#7A4B00"), circle(17, -8, 5, fill="#7A4B00"),
               ellipse(-28, 10, 7, 4, fill="#FF8A65", fill_alpha=0.7),
               ellipse(28, 10, 7, 4, fill="#FF8A65", fill_alpha=0.7),
               dpath("M -16 12 Q 0 28 16 12", stroke="#7A4B00", width=4)])]])
    # A small castle at the end of the path.
    syms["MapCastle"] = clip(1, [[shape(
        [rect(-50, -60, 100, 70, fill="#E9D8C3", stroke="#8C7A66", width=3),
        rect(-70, -95, 34, 105, fill="#F3E5D5", stroke="#8C7A66", width=3),
        rect(36, -95, 34, 105, fill="#F3E5D5", stroke="#8C7A66", width=3),
        poly([(-76, -95), (-53, -135), (-30, -95)], fill="#E85D75", stroke="#A33A4F", width=3),
        poly([(30, -95), (53, -135), (76, -95)], fill="#E85D75", stroke="#A33A4F", width=3),
        rrect(-16, -30, 32, 40, 14, fill="#8D5A2B"),
        rect(-58, -75, 10, 14, fill="#6FA8DC"), rect(48, -75, 10, 14, fill="#6FA8DC"),
        line([(-53, -135), (-53, -160)], stroke="#5E3A17", width=3),
        poly([(-53, -160), (-30, -152), (-53, -144)], fill="#FFD23F")])]])

    # Wave_mc: the river along the bottom; its crests roll left and loop.
    def crests(y0, amp, period, color, width):
        d = "M %d %d" % (-2 * period, y0)
        x = -2 * period
        while x < W + 2 * period:
            d += " Q %d %d %d %d" % (x + period / 4, y0 - amp, x + period / 2, y0)
            d += " Q %d %d %d %d" % (x + 3 * period / 4, y0 + amp, x + period, y0)
            x += period
        return dpath(d, stroke=color, width=width)

    wave_frames = 60
    syms["Wave"] = clip(wave_frames, [
        [shape([dpath("M 0 712 Q 128 700 256 712 Q 384 724 512 712 Q 640 700 768 712 Q 896 724 "
                     "1024 712 L 1024 768 L 0 768 Z", fill="#4FB3E8"),
               rect(0, 740, W, 28, fill="#3C9AD6")])],
        [shape([crests(724, 5, 96, "#FFFFFF", 3)], frames=[1, wave_frames], alpha=0.85, keys=[
            {"frame": 1, "x": 0}, {"frame": wave_frames, "x": -96 * (wave_frames - 1) / wave_frames}])],
        [shape([crests(750, 4, 128, "#BDE6FF", 3)], frames=[1, wave_frames], keys=[
            {"frame": 1, "x": -128 * (wave_frames - 1) / wave_frames}, {"frame": wave_frames, "x": 0}])],
        [shape([circle(200, 735, 3, fill="#FFFFFF"), circle(610, 752, 3, fill="#FFFFFF"),
               circle(880, 732, 3, fill="#FFFFFF")], frames=[1, wave_frames], keys=[
            {"frame": 1, "alpha": 0}, {"frame": 30, "alpha": 1}, {"frame": wave_frames, "alpha": 0}])],
    ])
    return syms


# --- level buttons -------------------------------------------------------------------------

def padlock(cx, cy, s, body="#7A7A7A", shackle="#6A6A6A"):
    return [
        dpath("M %s %s L %s %s Q %s %s %s %s Q %s %s %s %s L %s %s" % ((
            cx - 11 * s, cy - 4 * s, cx - 11 * s, cy - 14 * s, cx - 11 * s, cy - 27 * s, cx, cy - 27 * s,
            cx + 11 * s, cy - 27 * s, cx + 11 * s, cy - 14 * s, cx + 11 * s, cy - 4 * s)),
            stroke=shackle, width=6 * s),
        rrect(cx - 18 * s, cy - 6 * s, 36 * s, 28 * s, 6 * s, fill=body, stroke="#4A4A4A", width=2 * s),
        circle(cx, cy + 5 * s, 4.5 * s, fill="#333333"),
        rect(cx - 1.8 * s, cy + 6 * s, 3.6 * s, 9 * s, fill="#333333"),
    ]


def level_button(k):
    c, dark = LEVEL_COLORS[k - 1], LEVEL_DARK[k - 1]
    n = BUTTON_FRAMES
    shadow = shape([ellipse(0, 40, 46, 11, fill="#000000", fill_alpha=0.2)], frames=[1, n])
    locked = shape([circle(0, 0, 46, fill="#A9A9A9", stroke="#7B7B7B", width=5),
                   circle(0, 0, 37, stroke="#C9C9C9", width=3),
                   *padlock(0, 0, 1.0)], frames=1)
    locked_num = label(str(k), 0, 31, 40, 16, color="#EEEEEE", frames=1)
    disc_keys = [{"frame": f, "scaleX": pop_scale(f, 2, 1.2, (5, 9)), "scaleY": pop_scale(f, 2, 1.2, (5, 9))}
                 for f in (2, 4, 7, 9, 11)]
    disc = shape([circle(0, 0, 46, fill=c, stroke="#FFFFFF", width=5),
                 circle(0, 0, 37, stroke=dark, width=3, stroke_alpha=0.5),
                 ellipse(-14, -22, 15, 7, fill="#FFFFFF", fill_alpha=0.45)],
                 frames=[2, n], keys=disc_keys)
    num = label(str(k), 0, -1, 60, 42, color="#FFFFFF", frames=[6, n])
    num["keys"] = scaled_keys(num, 0, -1, [(f, pop_scale(f, 6, 1.35, (3, 6))) for f in (6, 9, 12)])
    # The padlock flies up and fades as the colour pops in.
    lock_fly = shape(padlock(0, 0, 1.0), frames=[2, 9], keys=[
        {"frame": 2, "y": 0, "alpha": 1, "rotation": 0},
        {"frame": 5, "y": -40, "alpha": 0.8, "rotation": -15},
        {"frame": 9, "y": -80, "alpha": 0, "rotation": -30}])
    burst = []
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        burst.append(shape([poly(star_points(0, 0, 9, 4), fill="#FFE45C", stroke="#FFB300", width=1.5)],
                           frames=[4, 15], keys=[
            {"frame": 4, "x": 30 * math.cos(a), "y": 30 * math.sin(a), "alpha": 1, "scaleX": 0.6, "scaleY": 0.6},
            {"frame": 10, "x": 66 * math.cos(a), "y": 66 * math.sin(a), "alpha": 1, "scaleX": 1.2, "scaleY": 1.2},
            {"frame": 15, "x": 78 * math.cos(a), "y": 78 * math.sin(a), "alpha": 0, "scaleX": 0.8, "scaleY": 0.8}]))
    badge_star = shape([poly(star_points(30, -32, 13, 6), fill="#FFE45C", stroke="#FFFFFF", width=2)],
                       frames=[14, n], keys=[{"frame": 14, "alpha": 0}, {"frame": n, "alpha": 1}])
    return clip(n, [[shadow], [locked, locked_num], [disc], [num], [badge_star], [lock_fly], burst],
               mouseChildren=False)


# --- panels --------------------------------------------------------------------------------

def round_button(fill, r=36):
    return [circle(0, 3, r, fill="#000000", fill_alpha=0.2), circle(0, 0, r, fill=fill, stroke="#FFFFFF", width=4)]


def house_icon(s=1.0):
    return [poly([(-20 * s, -2 * s), (0, -20 * s), (20 * s, -2 * s)], fill="#FFFFFF"),
            rect(-14 * s, -4 * s, 28 * s, 22 * s, fill="#FFFFFF"),
            rrect(-5 * s, 4 * s, 10 * s, 14 * s, 3 * s, fill="#2E7D32"),
            rect(9 * s, -20 * s, 6 * s, 10 * s, fill="#FFFFFF")]


def note_icon(color="#FFFFFF"):
    return [ellipse(-10, 12, 8, 6, fill=color), ellipse(12, 8, 8, 6, fill=color),
            rect(-4, -16, 4, 28, fill=color), rect(18, -20, 4, 28, fill=color),
            poly([(-4, -16), (22, -22), (22, -14), (-4, -8)], fill=color)]


def panel_symbols():
    syms = {}
    arrow_l = [poly([(8, -14), (-8, 0), (8, 14)], fill="#FFFFFF", stroke="#FFFFFF", width=3)]
    arrow_r = [poly([(-8, -14), (8, 0), (-8, 14)], fill="#FFFFFF", stroke="#FFFFFF", width=3)]
    syms["PanelArrow"] = clip(3, [[
        shape(arrow_l, frames=1),
        shape(arrow_r, frames=2),
        shape([circle(0, 0, 20, fill="#FFE45C", stroke="#FFFFFF", width=3),
              poly([(6, -10), (-6, 0), (6, 10)], fill="#C86F00")], frames=3)]])
    syms["HomeButton"] = clip(1, [[shape([*round_button("#4CAF50"), *house_icon()])]],
                             buttonMode=True, mouseChildren=False)
    syms["ScrollButton"] = clip(1, [[shape([*round_button("#42A5F5"),
                                         poly([(-12, -6), (0, -20), (12, -6)], fill="#FFFFFF"),
                                         rect(-12, -2, 24, 4, fill="#FFFFFF"),
                                         poly([(-12, 6), (0, 20), (12, 6)], fill="#FFFFFF")])]],
                               buttonMode=True, mouseChildren=False)
    syms["MusicSwitch"] = clip(2, [[
        shape([*round_button("#AB47BC"), *note_icon()], frames=1),
        shape([*round_button("#9E9E9E"), *note_icon("#EEEEEE"),
              line([(-22, -22), (22, 22)], stroke="#E53935", width=7)], frames=2)]],
        buttonMode=True, mouseChildren=False)

    def panel(width, buttons, color):
        tab = 70
        return clip(1, [
            [shape([rrect(4, 6, width, 96, 26, fill="#000000", fill_alpha=0.18),
                   rrect(0, 0, width, 96, 26, fill="#FFF6E5", stroke=color, width=5),
                   rrect(0, 0, tab, 96, 26, fill=color),
                   rect(tab - 20, 0, 20, 96, fill=color),
                   line([(tab, 3), (tab, 93)], stroke="#FFFFFF", width=3)])],
            [inst("PanelArrow", name="Arrow_mc", x=tab / 2, y=48)],
            [inst(sym_name, name=n, x=x, y=48) for sym_name, n, x in buttons],
        ])

    syms["MainPanel"] = panel(240, [("MusicSwitch", "MusicControl_mc", 125)], "#FF8C42")
    syms["PagePanel"] = panel(320, [("HomeButton", "Home_mc", 125), ("ScrollButton", "ScorllBar_mc", 215)],
                              "#3A86FF")

    def slide(panel_sym, open_x):
        closed_x = -70
        keys = [{"frame": f, "x": closed_x + (open_x - closed_x) * ease_out((f - 1) / (PANEL_FRAMES - 1)),
                 "y": 0} for f in range(1, PANEL_FRAMES + 1)]
        return clip(PANEL_FRAMES, [[inst(panel_sym, name="Panel_mc", x=closed_x, y=0,
                                        frames=[1, PANEL_FRAMES], keys=keys)]])

    syms["MainUI"] = slide("MainPanel", -206)
    syms["PageUI"] = slide("PagePanel", -276)
    return syms


# --- treasure ------------------------------------------------------------------------------

def treasures():
    gold, gold_d = "#FFD23F", "#C99700"
    t = []
    # 1 crown
    t.append([poly([(-80, 40), (-90, -40), (-45, 0), (0, -60), (45, 0), (90, -40), (80, 40)],
                   fill=gold, stroke=gold_d, width=5),
              rrect(-84, 32, 168, 26, 8, fill="#F4B400", stroke=gold_d, width=4),
              circle(0, 45, 9, fill="#E53935"), circle(-45, 45, 7, fill="#1E88E5"),
              circle(45, 45, 7, fill="#43A047"), circle(0, -60, 9, fill="#E53935"),
              circle(-90, -40, 8, fill="#1E88E5"), circle(90, -40, 8, fill="#43A047")])
    # 2 gem
    t.append([poly([(-80, -20), (-45, -60), (45, -60), (80, -20), (0, 75)], fill="#4DD0E1",
                   stroke="#00838F", width=5),
              poly([(-80, -20), (80, -20), (0, 75)], fill="#26C6DA"),
              poly([(-45, -60), (-20, -20), (20, -20), (45, -60)], fill="#B2EBF2"),
              poly([(-20, -20), (0, 75), (20, -20)], fill="#80DEEA"),
              line([(-80, -20), (80, -20)], stroke="#00838F", width=3),
              poly(star_points(-40, -40, 10, 3, 4, 0), fill="#FFFFFF")])
    # 3 star with a smile
    t.append([poly(star_points(0, 5, 85, 38), fill="#FFE14D", stroke="#F57F17", width=6),
              circle(-15, -5, 7, fill="#5A2D0C"), circle(15, -5, 7, fill="#5A2D0C"),
              dpath("M -15 15 Q 0 30 15 15", stroke="#5A2D0C", width=4),
              ellipse(-28, 10, 6, 3.5, fill="#FF8A65", fill_alpha=0.7), ellipse(28, 10, 6, 3.5, fill="#FF8A65", fill_alpha=0.7)])
    # 4 pile of coins
    coins = []
    for cx, cy in [(-50, 40), (0, 45), (50, 40), (-25, 10), (25, 10), (0, -22)]:
        coins += [ellipse(cx, cy, 31, 15, fill="#F4B400", stroke=gold_d, width=3),
                  ellipse(cx, cy - 4, 27, 12, fill=gold, stroke=gold_d, width=2),
                  ellipse(cx, cy - 4, 11, 4.5, stroke=gold_d, width=2)]
    coins.append(circle(0, -60, 30, fill=gold, stroke=gold_d, width=4))
    coins.append(circle(0, -60, 20, stroke=gold_d, width=3))
    coins.append(poly(star_points(0, -60, 12, 5), fill=gold_d))
    t.append(coins)
    # 5 shell
    shell = [dpath("M 0 60 L -85 -5 Q -60 -75 0 -78 Q 60 -75 85 -5 Z", fill="#FFB4C8",
                   stroke="#D6336C", width=5)]
    for i in range(1, 7):
        a = math.radians(200 + i * 20)
        shell.append(line([(0, 58), (80 * math.cos(a), -5 + 72 * math.sin(a))], stroke="#D6336C", width=3))
    shell += [rrect(-20, 52, 40, 22, 8, fill="#F783AC", stroke="#D6336C", width=4),
              circle(40, -40, 8, fill="#FFFFFF", fill_alpha=0.8)]
    t.append(shell)
    # 6 rainbow
    rb = []
    for i, c in enumerate(["#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5", "#8E24AA"]):
        r = 90 - i * 11
        top = 40 - 1.33 * r
        rb.append(dpath("M %d 40 C %d %.1f %d %.1f %d 40" % (-r, -r, top, r, top, r), stroke=c, width=11))
    rb += [ellipse(-88, 45, 30, 16, fill="#FFFFFF"), circle(-100, 34, 16, fill="#FFFFFF"),
           ellipse(88, 45, 30, 16, fill="#FFFFFF"), circle(100, 34, 16, fill="#FFFFFF")]
    t.append(rb)
    # 7 trophy
    t.append([dpath("M -50 -70 L 50 -70 Q 50 10 0 20 Q -50 10 -50 -70 Z", fill=gold, stroke=gold_d, width=5),
              dpath("M -50 -55 Q -90 -55 -80 -20 Q -70 0 -40 -5", stroke=gold_d, width=8),
              dpath("M 50 -55 Q 90 -55 80 -20 Q 70 0 40 -5", stroke=gold_d, width=8),
              rect(-10, 18, 20, 30, fill="#F4B400", stroke=gold_d, width=3),
              rrect(-40, 46, 80, 22, 6, fill="#8D5A2B", stroke="#5E3A17", width=3),
              poly(star_points(0, -35, 22, 9), fill="#FFFFFF", fill_alpha=0.85)])
    return t


def sparkle_symbols():
    syms = {}
    items = []
    spots = [(-110, -40), (100, -60), (-70, -110), (80, -120), (0, -150), (-130, -100), (130, -20)]
    for i, (x, y) in enumerate(spots):
        o = (i * 5) % 24
        keys = []
        for f in (1, 7, 13, 19, 24):
            ph = ((f + o) % 24) / 24
            v = abs(math.sin(ph * math.pi))
            keys.append({"frame": f, "x": x, "y": y, "alpha": v, "scaleX": 0.5 + v * 0.7,
                         "scaleY": 0.5 + v * 0.7})
        items.append(shape([poly(star_points(0, 0, 12, 4, 4, 0), fill="#FFF59D")], frames=[1, 24], keys=keys))
    syms["Sparkles"] = clip(24, [items])
    return syms


CHEST_FRAMES = 50  # the lid opens over frames 2 to 14; the fanfare sounds on to the last
# Made by tools/assets/gen_audio.py into host/sounds/.
CHEST_SOUND = "HostChestOpen"


def chest_symbol():
    n = CHEST_FRAMES
    body = shape(
        [rrect(-120, -50, 240, 110, 14, fill="#A0522D", stroke="#5C2E12", width=5),
        rect(-120, -50, 240, 16, fill="#8B4513"),
        rect(-92, -50, 20, 110, fill="#F2C14E", stroke="#B8860B", width=2),
        rect(72, -50, 20, 110, fill="#F2C14E", stroke="#B8860B", width=2)],
        frames=[1, n])
    lock = shape([rrect(-18, -44, 36, 40, 6, fill="#F2C14E", stroke="#B8860B", width=3),
                 circle(0, -28, 5, fill="#5C2E12")], frames=1)
    lid_shape = [dpath("M -124 0 L -124 -30 Q 0 -80 124 -30 L 124 0 Z", fill="#B5651D",
                       stroke="#5C2E12", width=5),
                 rect(-92, -44, 20, 44, fill="#F2C14E", stroke="#B8860B", width=2),
                 rect(72, -44, 20, 44, fill="#F2C14E", stroke="#B8860B", width=2)]
    lid_closed = shape(lid_shape, frames=1, x=0, y=-50)
    inside = shape([ellipse(0, -50, 115, 20, fill="#3E1F0D")], frames=[2, n])
    glow = shape([ellipse(0, -60, 130, 60, fill="#FFF59D")], frames=[2, n],
                 keys=[{"frame": 2, "alpha": 0}, {"frame": 10, "alpha": 0.8}, {"frame": n, "alpha": 0.6}])
    lid_open = shape(lid_shape, frames=[2, n], x=0, y=-50, keys=[
        {"frame": 2, "y": -50, "rotation": 0, "scaleY": 1},
        {"frame": 6, "y": -80, "rotation": -8, "scaleY": 0.7},
        {"frame": 10, "y": -112, "rotation": -14, "scaleY": 0.55},
        {"frame": 14, "y": -106, "rotation": -12, "scaleY": 0.58}])
    sparkles = inst("Sparkles", frames=[8, n], x=0, y=-40)
    # A short fanfare as it opens: a timeline sound, so it goes with the opening itself.
    return clip(n, [[glow], [inside], [body], [lock], [lid_closed, lid_open], [sparkles]], mouseChildren=False,
                buttonMode=True, sounds=[{"sound": CHEST_SOUND, "frames": [2, n]}])


def invite_symbols():
    """What keeps the open chest inviting a tap while it waits: the treasure breathes and
    glints, and a hand taps the air beside the words."""
    syms = {}
    n = 48
    for k, paths in enumerate(treasures()):
        glint = shape([poly(star_points(0, 0, 18, 5, 4, 0), fill="#FFFFFF")], frames=[1, n], x=52, y=-48,
                      keys=[{"frame": 1, "alpha": 0, "scaleX": 0.2, "scaleY": 0.2},
                            {"frame": 30, "alpha": 0, "scaleX": 0.2, "scaleY": 0.2},
                            {"frame": 36, "alpha": 1, "scaleX": 1.1, "scaleY": 1.1, "rotation": 45},
                            {"frame": 42, "alpha": 0, "scaleX": 0.2, "scaleY": 0.2, "rotation": 90},
                            {"frame": n, "alpha": 0, "scaleX": 0.2, "scaleY": 0.2, "rotation": 90}])
        # A round target behind the drawing, so a tap between its parts counts as well.
        target = shape([circle(0, 0, 100, fill="#FFFFFF", fill_alpha=0)], frames=[1, n])
        syms["TreasureItem%d" % (k + 1)] = clip(n, [
            [target],
            [shape(paths, frames=[1, n], keys=[{"frame": 1, "scaleX": 1, "scaleY": 1},
                                                {"frame": n // 2, "scaleX": 1.07, "scaleY": 1.07},
                                                {"frame": n, "scaleX": 1, "scaleY": 1}])],
            [glint]], buttonMode=True, mouseChildren=False)
    finger = [rrect(-9, -40, 18, 46, 9, fill="#FFE0B2", stroke="#B85E12", width=3),
              rrect(-22, 0, 44, 40, 14, fill="#FFE0B2", stroke="#B85E12", width=3),
              line([(-8, 14), (8, 14)], stroke="#B85E12", width=2)]
    syms["TapHint"] = clip(30, [
        [shape([circle(0, -52, 18, stroke="#FFFFFF", width=4)], frames=[1, 30],
               keys=[{"frame": 1, "alpha": 0, "scaleX": 0.4, "scaleY": 0.4},
                     {"frame": 12, "alpha": 0, "scaleX": 0.4, "scaleY": 0.4},
                     {"frame": 14, "alpha": 1, "scaleX": 0.6, "scaleY": 0.6},
                     {"frame": 26, "alpha": 0, "scaleX": 1.6, "scaleY": 1.6},
                     {"frame": 30, "alpha": 0, "scaleX": 1.6, "scaleY": 1.6}])],
        [shape(finger, frames=[1, 30], keys=[{"frame": 1, "y": 0}, {"frame": 12, "y": -14},
                                              {"frame": 16, "y": 0}, {"frame": 30, "y": 0}])]])
    return syms


def treasure_symbols():
    # One treasure per level: the host deals them out as a shuffled order of the levels.
    n = len(treasures())
    if n != LEVEL_COUNT:
        raise SystemExit("host/levels.hpp has %d levels, the treasure art %d treasures" % (LEVEL_COUNT, n))
    syms = {}
    syms.update(sparkle_symbols())
    syms.update(invite_symbols())
    syms["Chest"] = chest_symbol()
    rays = []
    for i in range(16):
        a = math.radians(i * 22.5)
        b, c = a - 0.09, a + 0.09
        rays.append(poly([(0, 0), (300 * math.cos(b), 300 * math.sin(b)), (300 * math.cos(c), 300 * math.sin(c))],
                         fill="#FFE082", fill_alpha=0.3))
    syms["TreasureRays"] = clip(180, [[shape(rays, frames=[1, 180], keys=[
        {"frame": 1, "rotation": 0}, {"frame": 180, "rotation": 22.5 * 179 / 180}])]])
    # Everything between the lessons' captions at the top (down to stage y 150) and the buttons a
    # game's end page keeps at the bottom (from stage y 612), dimmed under the chest: the
    # words at the top, the treasure over the chest below them, the hand beside the chest.
    # The treasure covers the middle (0, 0), where a tap aimed at the whole clip lands.
    # Only the chest and the treasure collect it; the dimming takes taps and keeps them.
    layers = [
        [shape([rect(-W / 2, -H / 2, W, H, fill="#1B1035", fill_alpha=0.62)], frames=[1, n])],
        [inst("TreasureRays", x=0, y=-20, frames=[1, n])],
        [inst("TreasureItem%d" % (k + 1), name="Item_mc", frames=k + 1, x=0, y=-62, scale=1.05)
         for k in range(len(treasures()))],
        [inst("Chest", name="Box_mc", x=0, y=120, frames=[1, n])],
        # On a plate of its own: it stands over whatever the finished level shows there.
        [shape([rrect(-190, -225, 380, 56, 28, fill="#1B1035", fill_alpha=0.85, stroke="#FFE082", width=3)],
               frames=[1, n]),
         label(CONTENT["treasure"]["says"], 0, -197, 600, 34, frames=[1, n])],
        [inst("TapHint", x=190, y=150, rotation=-20, frames=[1, n])],
    ]
    syms["Treasure"] = clip(n, layers)
    return syms


# --- notices, badges, dialogs --------------------------------------------------------------

def pop_keys(cx, cy, dx, dy, base=1.0):
    keys = []
    for f, s in [(1, 0.6), (2, 0.6), (5, 1.08), (8, 0.97), (10, 1.0)]:
        keys.append({"frame": f, "x": cx + dx * s, "y": cy + dy * s, "scaleX": base * s, "scaleY": base * s})
    return keys


def notice_symbols():
    syms = {}
    n = 12
    cx, cy = W / 2, H / 2
    shake = []
    for f, rot in [(1, 0), (2, 0), (4, -14), (6, 14), (8, -11), (10, 11), (12, -7), (14, 7), (16, -3),
                   (18, 0), (24, 0)]:
        shake.append({"frame": f, "rotation": rot})
    syms["PassWrong"] = clip(24, [[shape([circle(0, -8, 52, fill="#FFE0E0", stroke="#FF8A80", width=4),
                                       *padlock(0, 0, 2.0, body="#F4B400", shackle="#9E9E9E")],
                                       frames=[1, 24], keys=shake)]])
    syms["HomeButtonBig"] = clip(1, [[shape([circle(0, 4, 56, fill="#000000", fill_alpha=0.2),
                                          circle(0, 0, 56, fill="#4CAF50", stroke="#FFFFFF", width=6),
                                          *house_icon(1.6)])]], buttonMode=True, mouseChildren=False)
    syms["PassPanel"] = clip(1, [[inst("HomeButtonBig", name="Home_mc", x=0, y=0)]])
    card = shape([rrect(-280, -200, 560, 400, 34, fill="#FFF8E7", stroke="#F4A261", width=8),
                 rrect(-262, -182, 524, 364, 26, stroke="#FFD8A8", width=3)],
                 frames=[1, n], keys=pop_keys(cx, cy, 0, 0))
    msg = label(CONTENT["notice"]["says"], 0, 0, 460, 32, color="#6B3E26", lines=2,
               frames=[1, n])
    msg["keys"] = [{"frame": k["frame"], "x": k["x"], "y": k["y"], "scaleX": k["scaleX"],
                    "scaleY": k["scaleY"]} for k in pop_keys(cx, cy, msg["x"], msg["y"] + 10)]
    syms["Password"] = clip(n, [
        [shape([rect(0, 0, W, H, fill="#000000", fill_alpha=0.35)], frames=[1, n],
               keys=[{"frame": 1, "alpha": 0}, {"frame": 2, "alpha": 0}, {"frame": 6, "alpha": 1}])],
        [card],
        [inst("PassWrong", name="PassWrong_mc", frames=[1, n], keys=pop_keys(cx, cy, 0, -112))],
        [msg],
        [inst("PassPanel", name="Panel_mc", frames=[1, n], keys=pop_keys(cx, cy, 0, 118))],
    ])

    badge = [[shape([circle(0, 4, 58, fill="#000000", fill_alpha=0.2),
                    poly(star_points(0, 0, 70, 56, 12, -90), fill="#FFCE3A", stroke="#E08E00", width=4),
                    circle(0, 0, 50, fill="#FFE082", stroke="#E08E00", width=3)], frames=[1, LEVEL_COUNT])],
             [label("Level", 0, -26, 90, 17, color="#8A5200", frames=[1, LEVEL_COUNT])],
             [label(str(k), 0, 10, 80, 46, color="#C2410C", frames=k) for k in range(1, LEVEL_COUNT + 1)]]
    syms["LevelBadge"] = clip(LEVEL_COUNT, badge)

    # The quit dialog: a friendly card over a dim background.
    def big_button(caption, fill, dark, icon):
        return clip(1, [[shape([rrect(-100, -46, 200, 100, 30, fill="#000000", fill_alpha=0.22),
                              rrect(-100, -50, 200, 100, 30, fill=fill, stroke="#FFFFFF", width=6),
                              *icon]),
                        label(caption, 20, 0, 120, 38, color="#FFFFFF")]],
                   buttonMode=True, mouseChildren=False)
    check = [line([(-70, 0), (-55, 16), (-30, -16)], stroke="#FFFFFF", width=8)]
    cross = [line([(-70, -16), (-38, 16)], stroke="#FFFFFF", width=8), line([(-38, -16), (-70, 16)], stroke="#FFFFFF", width=8)]
    syms["YesButton"] = big_button("Yes", "#43A047", "#2E7D32", check)
    syms["NoButton"] = big_button("No", "#EF6C57", "#B23B2A", cross)
    syms["CloseApp"] = clip(1, [
        [shape([rect(0, 0, W, H, fill="#000000", fill_alpha=0.5),
               rrect(cx - 300, cy - 200, 600, 400, 40, fill="#FFF8E7", stroke="#7E57C2", width=8)])],
        [inst("TamBody", x=cx, y=cy - 72, scale=1.1)],
        [label("Do you want to leave?", cx, cy - 30, 540, 40, color="#4A2C82")],
        [inst("YesButton", name="Yes_mc", x=cx - 135, y=cy + 95),
         inst("NoButton", name="No_mc", x=cx + 135, y=cy + 95)],
    ])
    syms["CloseAdButton"] = clip(1, [[shape([circle(0, 3, 34, fill="#000000", fill_alpha=0.25),
                                          circle(0, 0, 34, fill="#FFFFFF", stroke="#E53935", width=5),
                                          line([(-13, -13), (13, 13)], stroke="#E53935", width=7),
                                          line([(13, -13), (-13, 13)], stroke="#E53935", width=7)])]],
                                buttonMode=True, mouseChildren=False)
    syms["AD_Bg"] = clip(1, [[shape([rect(0, 0, W, H, fill="#000000", fill_alpha=0.7)])],
                            [inst("CloseAdButton", name="CloseAd_mc", x=W - 54, y=54)]])
    return syms


def win_symbols():
    syms = {}
    syms["StarTwinkle"] = clip(20, [[shape([poly(star_points(0, 0, 16, 7), fill="#FFE45C", stroke="#FFFFFF", width=2)],
                                          frames=[1, 20], keys=[
        {"frame": 1, "scaleX": 0.6, "scaleY": 0.6, "rotation": 0},
        {"frame": 10, "scaleX": 1.2, "scaleY": 1.2, "rotation": 36},
        {"frame": 20, "scaleX": 0.6, "scaleY": 0.6, "rotation": 72}])]])
    gold, gold_d = "#FFD23F", "#C99700"
    cup = clip(1, [[shape(
        [dpath("M -42 -60 L 42 -60 Q 42 8 0 16 Q -42 8 -42 -60 Z", fill=gold, stroke=gold_d, width=4),
        dpath("M -42 -48 Q -74 -48 -66 -18 Q -58 0 -34 -4", stroke=gold_d, width=7),
        dpath("M 42 -48 Q 74 -48 66 -18 Q 58 0 34 -4", stroke=gold_d, width=7),
        rect(-8, 14, 16, 22, fill="#F4B400", stroke=gold_d, width=3),
        rrect(-34, 34, 68, 18, 5, fill="#8D5A2B", stroke="#5E3A17", width=3),
        poly(star_points(0, -30, 18, 8), fill="#FFFFFF", fill_alpha=0.9)])]])
    syms["WinCup"] = cup
    syms["WinTrophy"] = clip(30, [[inst("WinCup", frames=[1, 30], keys=[
        {"frame": 1, "y": 0}, {"frame": 15, "y": -10}, {"frame": 30, "y": 0}])]])
    bx, by = 640, 215
    confetti = []
    colors = ["#FF5A5F", "#3A86FF", "#2DBE7E", "#FF9F1C", "#9B5DE5"]
    for i in range(10):
        x = bx - 160 + i * 35
        confetti.append(shape([rect(-5, -3, 10, 6, fill=colors[i % 5])], frames=2, x=x, y=by - 90 + (i * 37) % 50,
                              rotation=(i * 47) % 90))
    stars = [inst("StarTwinkle", frames=2, x=x, y=y, scale=s) for x, y, s in
             [(bx - 150, by - 50, 1.0), (bx + 150, by - 55, 1.1), (bx - 120, by + 30, 0.7),
              (bx + 125, by + 25, 0.8), (bx, by - 95, 0.9)]]
    syms["WinEnding"] = clip(2, [
        [shape([rrect(bx - 175, by - 100, 350, 205, 36, fill="#FFFFFF", fill_alpha=0.85, stroke="#FFB300", width=6)],
               frames=2)],
        confetti,
        [inst("WinTrophy", frames=2, x=bx, y=by - 18)],
        stars,
        [shape([rrect(bx - 150, by + 48, 300, 52, 26, fill="#FF7043", stroke="#FFFFFF", width=4)], frames=2)],
        [label("You did it!", bx, by + 74, 300, 34, frames=2)],
    ])
    return syms


# --- the host's main timeline --------------------------------------------------------------

def host_art():
    pos, path_d = path_position()
    syms = {}
    syms.update(tam_symbols("Tam"))
    syms.update(map_symbols(pos, path_d))
    for k in range(1, LEVEL_COUNT + 1):
        syms["LevelButton%d" % k] = level_button(k)
    syms.update(panel_symbols())
    syms.update(treasure_symbols())
    syms.update(notice_symbols())
    syms.update(win_symbols())

    fwd = path_keys(pos, back=False)
    back = path_keys(pos, back=True)
    # The host reads its frame tables from these labels: "level<k>" is where the mascot
    # stands on level k's button.
    syms["RunningMan"] = clip(PATH_FRAMES, [[inst("Tam", name="Tam_mc", x=fwd[0]["x"], y=fwd[0]["y"],
                                                 frames=[1, PATH_FRAMES], keys=fwd)]],
                              labels={"level%d" % k: f for k, f in enumerate(RUN_FRAMES, 1)})
    syms["RunningManBack"] = clip(PATH_FRAMES, [[inst("Tam", name="Tam_mc", x=back[0]["x"], y=back[0]["y"],
                                                     frames=[1, PATH_FRAMES], keys=back)]],
                                  labels={"level%d" % k: back_frame(f) for k, f in enumerate(RUN_FRAMES, 1)})
    syms["Cover"] = clip(1, [[shape([rect(0, 0, W, H, fill="#5B3F8C")])]])
    syms["Mask2"] = clip(1, [[shape([rect(0, 0, W, H, fill="#7A5BB0")])]])
    syms["StageMask"] = clip(1, [[shape([parts([{"rect": [-3 * W, -3 * H, 7 * W, 7 * H]},
                                               {"rect": [0, 0, W, H]}], fill="#000000", even_odd=True)])]])

    sky, hills, meadow, grass, path = scenery(path_d)
    stones = []
    for f in range(10, PATH_FRAMES - 6, 9):
        if all(abs(f - rf) > 7 for rf in RUN_FRAMES):
            x, y = pos(f)
            stones.append(ellipse(x + (6 if f % 2 else -6), y + 2, 7, 4, fill="#E2C28A"))
    flowers = []
    for (fx, fy), c in zip([(40, 590), (200, 700), (470, 560), (540, 380), (780, 640), (990, 520),
                            (320, 520), (120, 500), (980, 640), (700, 300), (40, 300), (870, 360)],
                           ["#FF6F91", "#FFD23F", "#FFFFFF", "#C77DFF", "#FF6F91", "#FFFFFF",
                            "#FFD23F", "#C77DFF", "#FF6F91", "#FFFFFF", "#FFD23F", "#FF6F91"]):
        flowers += flower(fx, fy, c)
    title = [shape([rrect(W / 2 - 150, 18, 300, 68, 34, fill="#FFFFFF", fill_alpha=0.8, stroke="#FF8C42", width=5)]),
             label("Tamorelo", W / 2, 52, 300, 40, color="#FF6B35")]
    off = {"mouseEnabled": False, "mouseChildren": False}
    main_layers = [
        [shape(sky)],
        [inst("MapSun", x=96, y=92), inst("MapSky")],
        [shape(hills), inst("MapCastle", x=330, y=230), shape(meadow), shape(grass)],
        [inst("MapTree", x=70, y=455), inst("MapTree", x=975, y=335, scale=0.9),
         inst("MapTree", x=740, y=560, scale=1.05), inst("MapTree", x=200, y=470, scale=0.85),
         inst("MapTree", x=530, y=300, scale=0.7), inst("MapTree", x=960, y=660, scale=0.8)],
        [shape(path), shape(stones), shape(flowers)],
        [inst("Wave", name="Wave_mc")],
        title,
        [inst("LevelButton%d" % k, name="level%d_mc" % k, x=x, y=y) for k, (x, y) in enumerate(LEVELS, 1)],
        [inst("RunningManBack", name="RunningManBack_mc", **off),
         inst("RunningMan", name="RunningMan_mc", **off)],
        [inst("WinEnding", name="WinEnding_mc", **off)],
        [inst("Treasure", name="Treasure_mc", x=W / 2, y=H / 2)],
        [inst("Password", name="Password_mc")],
        [inst("MainUI", name="MainUI_mc", x=W, y=24), inst("PageUI", name="PageUI_mc", x=W, y=24)],
        [inst("LevelBadge", name="levelNum_mc", x=84, y=80)],
        [inst("Cover", name="Cover_mc"), inst("Mask2", name="Mask2_mc")],
        [inst("StageMask", name="Mask_mc", **off)],
    ]
    syms["AppIndex"] = clip(1, main_layers)
    sounds = [CHEST_SOUND] + [s["sound"] for s in artkit.sounds(CONTENT)]
    return artwork("AppIndex", syms, {name: "sounds/%s.ogg" % name for name in sounds})


# --- the opening ---------------------------------------------------------------------------

OPENING_ANIM_FRAMES = 125
OPENING_MAIN_FRAMES = 126


def opening_art():
    syms = {}
    # The waving mascot: body without arms, one arm resting, one waving.
    # An arm hangs down from its shoulder (the symbol's origin); rotated, it swings.
    syms["OpeningArm"] = clip(1, [[shape([ellipse(0, 11, 6.5, 12, fill=TAM_BODY, stroke=TAM_LINE, width=2.5)])]])
    syms["OpeningWave"] = clip(16, [
        [inst("OpeningArm", x=-28, y=-40, rotation=25)],
        [inst("OpeningArm", x=28, y=-44, frames=[1, 16], keys=[
            {"frame": 1, "rotation": -120}, {"frame": 5, "rotation": -165}, {"frame": 9, "rotation": -120},
            {"frame": 13, "rotation": -165}, {"frame": 16, "rotation": -135}])],
        [shape(tam_paths(arms=False))],
    ])
    # Where the words stand: no star twinkles over them.
    words = [(220, 190, 804, 310), (320, 330, 704, 392)]

    def over_words(x, y, r):
        return any(x0 - r < x < x1 + r and y0 - r < y < y1 + r for x0, y0, x1, y1 in words)

    stars = []
    for i in range(22):
        x = (i * 197) % W
        y = 30 + (i * 131) % 430
        if over_words(x, y, 12):
            continue
        o = (i * 7) % 40
        keys = []
        for f in range(1, OPENING_ANIM_FRAMES + 1, 10):
            v = 0.25 + 0.75 * abs(math.sin((f + o) / 40 * math.pi))
            keys.append({"frame": f, "x": x, "y": y, "alpha": v, "scaleX": 0.6 + v * 0.5, "scaleY": 0.6 + v * 0.5})
        stars.append(shape([poly(star_points(0, 0, 7 + i % 4, 3, 4, 0), fill="#FFF8C6")],
                           frames=[1, OPENING_ANIM_FRAMES], keys=keys))
    bg = [shape([rect(0, 0, W, H, fill="#5B3F8C"),
                circle(W / 2, 330, 420, fill="#6C4FA3"),
                circle(W / 2, 330, 300, fill="#7B5DB5"),
                circle(W / 2, 330, 190, fill="#8A6CC4"),
                dpath("M 0 600 Q 260 540 512 580 Q 780 620 1024 560 L 1024 768 L 0 768 Z", fill="#7BC453"),
                dpath("M 0 660 Q 300 620 560 650 Q 820 680 1024 640 L 1024 768 L 0 768 Z", fill="#66B343")])]
    letters = "Tamorelo"
    colors = ["#FF5A5F", "#FF9F1C", "#FFD23F", "#2DBE7E", "#1FB5C9", "#3A86FF", "#9B5DE5", "#FF6F91"]
    letter_items = []
    # Letter centres from rough bold-sans advances, so the word reads evenly spaced.
    adv = {"T": 0.64, "a": 0.64, "m": 0.98, "o": 0.64, "r": 0.47, "e": 0.62, "l": 0.33}
    widths = [adv[ch] * 96 + 10 for ch in letters]
    centres, x = [], W / 2 - sum(widths) / 2
    for wd in widths:
        centres.append(x + wd / 2)
        x += wd
    for i, ch in enumerate(letters):
        name = "OpeningLetter%d" % i
        syms[name] = clip(1, [[label(ch, 2, 3, 110, 96, color="#3A2266"), label(ch, 0, 0, 110, 96, color=colors[i])]])
        start = 16 + i * 5
        keys = []
        for f in (start, start + 4, start + 8):
            s = pop_scale(f, start, 1.35, (4, 8))
            keys.append({"frame": f, "x": centres[i], "y": 250, "scaleX": s, "scaleY": s,
                         "alpha": 0 if f == start else 1})
        # A little bounce, letter after letter, once the title stands.
        b = 70 + i * 3
        keys += [{"frame": b, "y": 250}, {"frame": b + 5, "y": 232}, {"frame": b + 10, "y": 250}]
        for k in keys[3:]:
            k.update({"x": centres[i], "scaleX": 1, "scaleY": 1, "alpha": 1})
        letter_items.append(inst(name, x=centres[i], y=250, frames=[start, OPENING_ANIM_FRAMES], keys=keys))
    tam = inst("OpeningWave", x=W / 2, y=-60, frames=[1, OPENING_ANIM_FRAMES], scale=1.6, keys=[
        {"frame": 1, "x": W / 2, "y": 900, "scaleX": 1.6, "scaleY": 1.6},
        {"frame": 14, "x": W / 2, "y": 560, "scaleX": 1.6, "scaleY": 1.6},
        {"frame": 18, "x": W / 2, "y": 600, "scaleX": 1.75, "scaleY": 1.45},
        {"frame": 22, "x": W / 2, "y": 590, "scaleX": 1.6, "scaleY": 1.6}])
    burst = []
    for i in range(12):
        a = math.radians(i * 30)
        # Wide enough round the title that none lands on "Learn and play!" below it.
        cx, cy = W / 2 + 340 * math.cos(a), 250 + 170 * math.sin(a)
        burst.append(shape([poly(star_points(0, 0, 14, 5), fill="#FFE45C", stroke="#FFFFFF", width=2)],
                           frames=[60, OPENING_ANIM_FRAMES], keys=[
            {"frame": 60, "x": W / 2, "y": 260, "alpha": 0, "scaleX": 0.3, "scaleY": 0.3},
            {"frame": 72, "x": cx, "y": cy, "alpha": 1, "scaleX": 1.2, "scaleY": 1.2},
            {"frame": 100, "x": cx, "y": cy, "alpha": 0.9, "scaleX": 0.8, "scaleY": 0.8, "rotation": 90},
            {"frame": OPENING_ANIM_FRAMES, "x": cx, "y": cy, "alpha": 1, "scaleX": 1.1, "scaleY": 1.1,
             "rotation": 180}]))
    sub = label("Learn and play!", W / 2, 360, 500, 40, color="#FFFFFF", frames=[64, OPENING_ANIM_FRAMES])
    sub["keys"] = [{"frame": 64, "x": sub["x"], "y": sub["y"], "alpha": 0},
                   {"frame": 80, "x": sub["x"], "y": sub["y"], "alpha": 1}]
    syms["OpeningAnim"] = clip(OPENING_ANIM_FRAMES, [bg, stars, burst, [tam], letter_items, [sub]])
    syms["OpeningMain"] = clip(OPENING_MAIN_FRAMES, [[inst("OpeningAnim", name="Anim_mc",
                                                          frames=[1, OPENING_MAIN_FRAMES])]])
    return artwork("OpeningMain", syms)


if __name__ == "__main__":
    generate({os.path.join("host", "art", "host.json"): host_art,
              os.path.join("host", "opening", "opening.json"): opening_art}, __doc__)
