#!/usr/bin/env python3
"""Writes the artwork of the two story packages: story1.json (level 1, "Pip and the Lost
Star") and story2.json (level 2, "The Little Seed"). The words and the narration's timing
come from story1.content.toml and story2.content.toml. The output is committed; run this
from anywhere after changing either. Same input, same files.

Stage 1024 x 768. The host's level badge sits top left and its page panel top right, so the
captions stay between the two (clear of the panel when it is open) and the control bar at
the bottom."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from artkit import (FPS, artwork, circle, clip, content, dpath, ellipse, generate, inst, line,  # noqa: E402
                    poly, rect, rrect, shape, sound_files, star_points, text)

# The words, the narration and its timing: story1.content.toml and story2.content.toml.
STORY_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def smile(cx, cy, w, depth, color="#5A2D0C", width=3):
    return dpath(f"M {cx - w} {cy} Q {cx} {cy + depth} {cx + w} {cy}", stroke=color, width=width)


def scene_spans(scenes, frames):
    """[first, last] frames of each scene: from its start to the next one's."""
    starts = [sc["start"] for sc in scenes]
    return [(a, b - 1) for a, b in zip(starts, starts[1:] + [frames + 1])]


# --------------------------------------------------------------------------- keys
def clean_keys(keys):
    out, seen = [], set()
    for k in sorted(keys, key=lambda k: k["frame"]):
        if k["frame"] in seen:
            continue
        seen.add(k["frame"])
        out.append({a: (round(v, 3) if isinstance(v, float) else v) for a, v in k.items()})
    return out


def sampled(first, last, step, fn):
    """Keys every `step` frames from `first` to `last` (both included), values from fn(f)."""
    fs = list(range(first, last + 1, step))
    if fs[-1] != last:
        fs.append(last)
    return clean_keys([dict(frame=f, **fn(f)) for f in fs])


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def sway(first, last, period, amp, base=0.0, prop="rotation", phase=0.0):
    """A gentle back-and-forth: keys at each half swing."""
    half = max(2, period // 2)
    keys = []
    f, i = first, 0
    while f <= last:
        s = 1 if (i + (1 if phase else 0)) % 2 == 0 else -1
        keys.append({"frame": f, prop: base + s * amp})
        f += half
        i += 1
    keys.append({"frame": last, prop: base})
    return clean_keys(keys)


def twinkle(first, last, period, lo=0.35, hi=1.0, offset=0):
    keys = [{"frame": first, "alpha": hi}]
    f, i = first + offset % max(1, period), 0
    while f <= last:
        keys.append({"frame": f, "alpha": lo if i % 2 == 0 else hi})
        f += period
        i += 1
    return clean_keys(keys)


def hops(first, last, x0, x1, ground, height, hop_frames, rest=0):
    """A hopping walk from x0 to x1: each hop rises `height` px and lands; `rest` frames of
    standing between hops. Keys at take-off, a quarter, the top, three quarters, landing."""
    n = max(1, (last - first) // (hop_frames + rest))
    keys = []
    for h in range(n):
        f0 = first + h * (hop_frames + rest)
        for q, dy in ((0, 0), (0.25, 0.75), (0.5, 1.0), (0.75, 0.75), (1.0, 0)):
            f = f0 + round(q * hop_frames)
            x = lerp(x0, x1, (h + q) / n)
            keys.append({"frame": f, "x": x, "y": ground - height * dy})
        if rest:
            keys.append({"frame": f0 + hop_frames + rest, "x": lerp(x0, x1, (h + 1) / n), "y": ground})
    keys.append({"frame": last, "x": x1, "y": ground})
    return clean_keys(keys)


def fade_in(first, frames=12, base=None):
    k = [{"frame": first, "alpha": 0.0}, {"frame": first + frames, "alpha": 1.0}]
    if base:
        for kk in k:
            kk.update(base)
    return k


# --------------------------------------------------------------------------- shared pictures
# The caption card's place: right of the host's level badge (its star reaches x 154) and
# left of its page panel, which opens from x 748 (tests/story checks that they stay apart).
CAPTION_X, CAPTION_W = 450, 564


def caption_symbol(line_text, size=26):
    """A caption card between the host's badge and its panel, centred on CAPTION_X; as tall
    as its wrapped text needs."""
    w = CAPTION_W
    per_line = (w - 40) / (0.62 * size)
    lines, cur = 1, 0
    for word in line_text.split():
        if cur and cur + 1 + len(word) > per_line:
            lines, cur = lines + 1, len(word)
        else:
            cur += (1 if cur else 0) + len(word)
    h = round(lines * size * 1.3 + 26)
    return clip(layers=[[shape([rrect(-w / 2 + 3, 6, w, h, 22, "#000000", fill_alpha=0.18),
                               rrect(-w / 2, 0, w, h, 22, "#FFFFFF", fill_alpha=0.92,
                                     stroke="#FFB74D", width=4)])],
                       [text(line_text, -w / 2 + 20, 10, w - 40, h - 16, size, "#3A2A1A")]])


def caption_keys(spans, cap_at, i, fade=20):
    """A caption's span and keys: it fades in when its line is spoken; the last one fades out
    before the story's last frame, where the host's chest comes, so none stays under it."""
    a, b = spans[i]
    keys = fade_in(cap_at[i], 10)
    if i < len(spans) - 1:
        return [cap_at[i], b], keys
    return [cap_at[i], b - 1], keys + [{"frame": b - 1 - fade, "alpha": 1.0}, {"frame": b - 1, "alpha": 0.0}]


def start_button():
    return clip(buttonMode=True, mouseChildren=False, layers=[[
        shape([rrect(-150, -50, 300, 100, 50, "#000000", fill_alpha=0.2, ),
               rrect(-150, -56, 300, 100, 50, "#43A047", stroke="#FFFFFF", width=6),
               poly([-100, -30, -100, 18, -62, -6], "#FFFFFF")]),
        text("Start", -60, -34, 180, 60, 40, "#FFFFFF")]])


def cloud(scale=1.0, color="#FFFFFF", a=1.0):
    s = scale
    return [circle(-50 * s, 0, 38 * s, color, fill_alpha=a), circle(0, -22 * s, 50 * s, color, fill_alpha=a),
            circle(52 * s, -2 * s, 40 * s, color, fill_alpha=a),
            rrect(-88 * s, -4 * s, 180 * s, 44 * s, 22 * s, color, fill_alpha=a)]


def sun_paths(r=60, face=True):
    ps = []
    for i in range(12):
        a = math.radians(i * 30)
        ps.append(line([math.cos(a) * (r + 12), math.sin(a) * (r + 12),
                        math.cos(a) * (r + 38), math.sin(a) * (r + 38)], "#FFB300", 9))
    ps += [circle(0, 0, r, "#FFD54F", stroke="#FFB300", width=5)]
    if face:
        ps += [circle(-20, -12, 7, "#5A2D0C"), circle(20, -12, 7, "#5A2D0C"),
               ellipse(-31, 9, 9, 5, "#FF8A80", fill_alpha=0.7), ellipse(31, 9, 9, 5, "#FF8A80", fill_alpha=0.7),
               smile(0, 12, 22, 18, width=5)]
    return ps


def glow_paths(r, color="#FFF59D"):
    return [circle(0, 0, r, color, fill_alpha=0.10), circle(0, 0, r * 0.75, color, fill_alpha=0.16),
            circle(0, 0, r * 0.52, color, fill_alpha=0.24)]


# =========================================================================== module 1
S1 = content(os.path.join(STORY_DIR, "story1.content.toml"))
S1_FRAMES = S1["story"]["frames"]
S1_SCENES = S1["story"]["scenes"]


def bunny(sleepy=False):
    outline = dict(stroke="#B08AA8", width=3)
    ps = [
        ellipse(-20, -160, 12, 46, "#FFFFFF", **outline), ellipse(-20, -161, 6, 35, "#FFC1D6"),
        ellipse(20, -160, 12, 46, "#FFFFFF", **outline), ellipse(20, -161, 6, 35, "#FFC1D6"),
        ellipse(0, -46, 40, 42, "#FFFFFF", **outline),
        ellipse(0, -42, 24, 28, "#FFF0F6"),
        ellipse(-42, -57, 12, 17, "#FFFFFF", **outline), ellipse(42, -57, 12, 17, "#FFFFFF", **outline),
        ellipse(-21, -7, 17, 9, "#FFFFFF", **outline), ellipse(21, -7, 17, 9, "#FFFFFF", **outline),
        circle(0, -120, 40, "#FFFFFF", **outline),
        ellipse(-24, -107, 8, 5, "#FF8FB1", fill_alpha=0.7), ellipse(24, -107, 8, 5, "#FF8FB1", fill_alpha=0.7),
    ]
    if sleepy:
        ps += [dpath("M -22 -126 Q -14 -119 -6 -126", stroke="#3A2A3A", width=3),
               dpath("M 6 -126 Q 14 -119 22 -126", stroke="#3A2A3A", width=3)]
    else:
        ps += [circle(-14, -128, 7, "#2A1A2A"), circle(14, -128, 7, "#2A1A2A"),
               circle(-12, -131, 2.5, "#FFFFFF"), circle(16, -131, 2.5, "#FFFFFF")]
    ps += [poly([-6, -112, 6, -112, 0, -105], "#FF6F91"),
           dpath("M -8 -101 Q 0 -94 8 -101", stroke="#3A2A3A", width=2.5)]
    return clip(layers=[[shape(ps)]])


def star_face(r=42):
    return clip(layers=[[shape(glow_paths(r * 2.3)),
                        shape([poly(star_points(0, 0, r, r * 0.46), "#FFE14D", stroke="#F2A900", width=4),
                               circle(-9, -4, 4, "#5A2D0C"), circle(9, -4, 4, "#5A2D0C"),
                               smile(0, 6, 8, 7, width=2.5),
                               ellipse(-15, 4.5, 4, 2.5, "#FF8A80", fill_alpha=0.7),
                               ellipse(15, 4.5, 4, 2.5, "#FF8A80", fill_alpha=0.7)])]])


def twinkle_star(r=9, color="#FFFDE7"):
    return clip(layers=[[shape([poly(star_points(0, 0, r, r * 0.35, n=4), color)])]])


def owl():
    ps = [
        poly([-44, -150, -30, -118, -52, -120], "#6D4C41"), poly([44, -150, 30, -118, 52, -120], "#6D4C41"),
        ellipse(0, -75, 52, 75, "#8D6E63", stroke="#5D4037", width=4),
        ellipse(0, -48, 32, 42, "#D7CCC8"),
        ellipse(-51, -62, 15, 38, "#6D4C41"), ellipse(51, -62, 15, 38, "#6D4C41"),
        circle(-22, -112, 22, "#FFFFFF", stroke="#FFB300", width=5),
        circle(22, -112, 22, "#FFFFFF", stroke="#FFB300", width=5),
        circle(-20, -110, 10, "#2A1A10"), circle(24, -110, 10, "#2A1A10"),
        circle(-17, -114, 3.5, "#FFFFFF"), circle(27, -114, 3.5, "#FFFFFF"),
        poly([-8, -94, 8, -94, 0, -78], "#FF9800", stroke="#E65100", width=2),
        ellipse(-19, -1, 11, 5, "#FF9800"), ellipse(19, -1, 11, 5, "#FF9800"),
    ]
    for i, (x, y) in enumerate(((-12, -60), (4, -60), (-4, -46), (-16, -44), (12, -44))):
        ps.append(dpath(f"M {x} {y} Q {x + 5} {y + 6} {x + 10} {y}", stroke="#A1887F", width=2))
    return clip(layers=[[shape(ps)]])


def pine(color="#1E4D3A", trunk="#3E2723"):
    return clip(layers=[[shape([rect(-12, -30, 24, 34, trunk),
                               poly([-70, -30, 70, -30, 0, -130], color),
                               poly([-58, -90, 58, -90, 0, -180], color),
                               poly([-44, -145, 44, -145, 0, -225], color)])]])


def big_tree():
    ps = [dpath("M -55 0 Q -40 -60 -38 -200 L 38 -200 Q 40 -60 55 0 Z", "#6D4C41", stroke="#4E342E", width=4),
          dpath("M -55 0 Q -80 6 -100 2", stroke="#4E342E", width=10),
          dpath("M 55 0 Q 80 6 104 4", stroke="#4E342E", width=10)]
    for cx, cy, r in ((-150, -250, 110), (150, -250, 110), (-80, -340, 120), (80, -340, 120),
                      (0, -400, 120), (0, -270, 130)):
        ps.append(circle(cx, cy, r, "#2E7D32", stroke="#1B5E20", width=5))
    for cx, cy, r in ((-120, -300, 50), (60, -380, 46), (110, -260, 40)):
        ps.append(circle(cx, cy, r, "#43A047", fill_alpha=0.7))
    return clip(layers=[[shape(ps)]])


def flower(petal, center="#FFEB3B"):
    ps = [line([0, 0, 0, -70], "#2E7D32", 6),
          dpath("M 0 -26 Q 20 -40 30 -24 Q 16 -14 0 -26 Z", "#43A047"),
          dpath("M 0 -40 Q -20 -54 -30 -38 Q -16 -28 0 -40 Z", "#43A047")]
    for i in range(6):
        a = math.radians(i * 60)
        ps.append(circle(math.cos(a) * 15, -80 + math.sin(a) * 15, 11, petal))
    ps.append(circle(0, -80, 10, center, stroke="#F9A825", width=2))
    return clip(layers=[[shape(ps)]])


def kite():
    ps = [dpath("M 0 30 Q -40 90 -10 140 Q 20 190 -20 240", stroke="#FFFFFF", width=3),
          poly([-10, 100, 4, 92, 4, 108], "#FF5252"), poly([-4, 176, 10, 168, 10, 184], "#FFEB3B"),
          poly([0, -70, 50, 0, 0, 30, -50, 0], "#FF5252", stroke="#FFFFFF", width=4),
          poly([0, -70, 50, 0, 0, 0], "#FFCA28"), poly([0, 30, -50, 0, 0, 0], "#FFCA28"),
          line([0, -70, 0, 30], "#FFFFFF", 3), line([-50, 0, 50, 0], "#FFFFFF", 3)]
    return clip(layers=[[shape(ps)]])


def moon():
    return clip(layers=[[shape(glow_paths(110, "#FFF9C4") + [
        circle(0, 0, 52, "#FFF6C2", stroke="#F0E68C", width=3),
        circle(-16, -14, 10, "#EFE3A0"), circle(18, 10, 14, "#EFE3A0"), circle(-8, 22, 6, "#EFE3A0")])]])


def firefly():
    return clip(layers=[[shape([circle(0, 0, 16, "#E6EE9C", fill_alpha=0.25), circle(0, 0, 5, "#F4FF81")])]])


def bubble(t, w=300, h=110, tail_left=True):
    tx = -w / 2 + 40 if tail_left else w / 2 - 40
    return clip(layers=[[shape([rrect(-w / 2, -h, w, h, 24, "#FFFFFF", stroke="#5D4037", width=4),
                               poly([tx - 14, -4, tx + 14, -4, tx - (20 if tail_left else -20), 30], "#FFFFFF",
                                    stroke="#5D4037", width=4),
                               rect(tx - 12, -10, 24, 10, "#FFFFFF")])],
                       [text(t, -w / 2 + 15, -h + 14, w - 30, h - 20, 26, "#5D4037")]])


def scene_bg(i):
    """The still background of scene i (0-based)."""
    ps = []
    if i == 0:  # meadow by day
        ps += [rect(0, 0, 1024, 768, "#8ED6FF"), rect(0, 380, 1024, 388, "#BDE7FF"),
               dpath("M 0 470 Q 260 390 520 460 Q 780 530 1024 440 L 1024 768 L 0 768 Z", "#7CCB5B"),
               dpath("M 0 560 Q 300 500 600 560 Q 860 610 1024 560 L 1024 768 L 0 768 Z", "#5DB245")]
        for x, y in ((120, 600), (300, 650), (700, 640), (880, 600), (500, 700), (60, 700), (960, 700)):
            ps += [dpath(f"M {x - 12} {y} Q {x - 6} {y - 18} {x} {y}", stroke="#3E8E41", width=3),
                   dpath(f"M {x} {y} Q {x + 6} {y - 22} {x + 12} {y}", stroke="#3E8E41", width=3)]
    elif i == 1:  # night sky over the forest
        ps += [rect(0, 0, 1024, 768, "#141E46"), rect(0, 300, 1024, 468, "#1C2A5C", fill_alpha=0.8),
               dpath("M 0 600 Q 512 540 1024 600 L 1024 768 L 0 768 Z", "#0F2A22")]
    elif i == 2:  # in the dark forest
        ps += [rect(0, 0, 1024, 768, "#16264A"), rect(0, 250, 1024, 518, "#1A3350", fill_alpha=0.7),
               dpath("M 0 560 Q 512 520 1024 560 L 1024 768 L 0 768 Z", "#1F3D2B"),
               dpath("M 0 640 Q 512 610 1024 640 L 1024 768 L 0 768 Z", "#264D34")]
    elif i == 3:  # the owl's tree
        ps += [rect(0, 0, 1024, 768, "#18234D"),
               dpath("M 0 580 Q 512 540 1024 580 L 1024 768 L 0 768 Z", "#22452F"),
               rect(40, 120, 70, 520, "#4E342E"), rect(30, 300, 360, 26, "#5D4037"),
               circle(80, 120, 150, "#1E4D3A"), circle(220, 90, 110, "#1E4D3A")]
    elif i == 4:  # under the big tree
        ps += [rect(0, 0, 1024, 768, "#1A2550"),
               dpath("M 0 590 Q 512 550 1024 590 L 1024 768 L 0 768 Z", "#2A5237")]
    else:  # flying home
        ps += [rect(0, 0, 1024, 768, "#1F2F6B"), rect(0, 420, 1024, 348, "#2D3F85", fill_alpha=0.7),
               dpath("M 0 650 Q 300 600 560 650 Q 820 700 1024 640 L 1024 768 L 0 768 Z", "#2C5A3A")]
    return clip(layers=[[shape(ps)]])


def story1_art():
    S = {}
    s = S
    s["S1_Bunny"] = bunny()
    s["S1_BunnySleep"] = bunny(sleepy=True)
    s["S1_Star"] = star_face()
    s["S1_Twinkle"] = twinkle_star()
    s["S1_Owl"] = owl()
    s["S1_Pine"] = pine()
    s["S1_PineFar"] = pine("#14352A", "#1E1A18")
    s["S1_BigTree"] = big_tree()
    s["S1_FlowerPink"] = flower("#FF80AB")
    s["S1_FlowerYellow"] = flower("#FFD54F", "#FF8F00")
    s["S1_FlowerPurple"] = flower("#B388FF")
    s["S1_Kite"] = kite()
    s["S1_Moon"] = moon()
    s["S1_Firefly"] = firefly()
    s["S1_Cloud"] = clip(layers=[[shape(cloud())]])
    s["S1_Sun"] = clip(layers=[[shape(sun_paths())]])
    s["S1_Glow"] = clip(layers=[[shape(glow_paths(120))]])
    s["S1_OwlSays"] = bubble(S1["owl_says"], 330, 120)
    s["S1_Trail"] = clip(layers=[[shape([poly([0, -6, 180, -1, 180, 1, 0, 6], "#FFF59D", fill_alpha=0.5),
                                        poly([0, -3, 120, 0, 0, 3], "#FFFFFF", fill_alpha=0.8)])]])
    for i, scene in enumerate(S1_SCENES):
        s[f"S1_Scene{i + 1}"] = scene_bg(i)
        s[f"S1_Cap{i + 1}"] = caption_symbol(scene["text"])

    spans = scene_spans(S1_SCENES, S1_FRAMES)
    cap_at = [1 + round(sc["line_at"] * FPS) for sc in S1_SCENES]

    bg, back, mid, front, caps = [], [], [], [], []
    for i, (a, b) in enumerate(spans):
        bg.append(inst(f"S1_Scene{i + 1}", frames=[a, b]))
        span, keys = caption_keys(spans, cap_at, i)
        caps.append(inst(f"S1_Cap{i + 1}", frames=span, x=CAPTION_X, y=14, keys=keys))

    # 1: the meadow. Clouds drift, flowers sway, Pip hops in and waves hello with a bounce.
    a, b = spans[0]
    back += [inst("S1_Sun", frames=[a, b], x=850, y=250, keys=sway(a, b, 90, 4)),
             inst("S1_Cloud", frames=[a, b], x=260, y=210, keys=[{"frame": a, "x": 230}, {"frame": b, "x": 430}]),
             inst("S1_Cloud", frames=[a, b], x=620, y=300, scale=0.7,
                  keys=[{"frame": a, "x": 600, "scaleX": 0.7, "scaleY": 0.7}, {"frame": b, "x": 470}])]
    for k, (sy_, x, y, sc) in enumerate((("S1_FlowerPink", 110, 640, 1.1), ("S1_FlowerYellow", 230, 700, 1.2),
                                         ("S1_FlowerPurple", 820, 660, 1.1), ("S1_FlowerPink", 930, 720, 1.3),
                                         ("S1_FlowerYellow", 660, 730, 1.0), ("S1_FlowerPurple", 380, 600, 0.9),
                                         ("S1_FlowerPink", 560, 600, 0.8), ("S1_FlowerYellow", 980, 600, 0.9))):
        mid.append(inst(sy_, frames=[a, b], x=x, y=y, scale=sc,
                        keys=[dict(kk, scaleX=sc, scaleY=sc) for kk in sway(a, b, 60 + 8 * k, 6, phase=k % 2)]))
    front.append(inst("S1_Bunny", frames=[a, b], x=-80, y=620,
                      keys=hops(a, a + 180, -80, 470, 620, 60, 24, 6) +
                      clean_keys([{"frame": f, "y": 620 - (14 if j % 2 else 0)}
                                  for j, f in enumerate(range(a + 200, b - 10, 20))] + [{"frame": b, "y": 620}])))

    # 2: night falls; the star twinkles, falls with a trail and lands in the forest.
    a, b = spans[1]
    back.append(inst("S1_Moon", frames=[a, b], x=250, y=170, keys=[{"frame": a, "y": 190}, {"frame": b, "y": 160}]))
    for k, (x, y) in enumerate(((420, 90), (560, 170), (700, 80), (880, 230), (120, 300), (330, 320),
                                (620, 300), (940, 380), (780, 360), (480, 240))):
        back.append(inst("S1_Twinkle", frames=[a, b], x=x, y=y, scale=0.8 + 0.1 * (k % 3),
                         keys=twinkle(a, b, 18 + 4 * (k % 4), offset=k * 5)))
    for k, x in enumerate(range(-20, 1080, 90)):
        mid.append(inst("S1_PineFar", frames=[a, b], x=x, y=650 + (k % 3) * 18, scale=0.8 + 0.15 * (k % 2)))
    fall0, fall1 = a + 150, a + 330
    front += [inst("S1_Star", frames=[a, b], x=850, y=150, scale=0.8,
                   keys=[{"frame": a, "x": 850, "y": 150, "scaleX": 0.8, "scaleY": 0.8, "rotation": 0},
                         {"frame": a + 60, "rotation": -8}, {"frame": a + 120, "rotation": 8},
                         {"frame": fall0, "x": 850, "y": 150, "rotation": 0},
                         {"frame": fall1, "x": 420, "y": 560, "rotation": 360, "scaleX": 0.5, "scaleY": 0.5},
                         {"frame": fall1 + 30, "alpha": 1.0}, {"frame": fall1 + 60, "alpha": 0.6},
                         {"frame": fall1 + 90, "alpha": 1.0}, {"frame": fall1 + 120, "alpha": 0.6},
                         {"frame": b, "x": 420, "y": 560, "alpha": 1.0}]),
              inst("S1_Trail", frames=[fall0, fall1], x=850, y=150, rotation=-43.6,
                   keys=[{"frame": fall0, "x": 850, "y": 150, "alpha": 0.0},
                         {"frame": fall0 + 20, "alpha": 1.0},
                         {"frame": fall1, "x": 420, "y": 560, "alpha": 0.0}])]

    # 3: Pip hops into the forest, past trees, with fireflies.
    a, b = spans[2]
    for k, x in enumerate(range(-40, 1100, 150)):
        back.append(inst("S1_PineFar", frames=[a, b], x=x, y=560, scale=1.2))
    for k, (x, y) in enumerate(((150, 420), (380, 330), (620, 440), (820, 300), (930, 470), (260, 520))):
        mid.append(inst("S1_Firefly", frames=[a, b], x=x, y=y,
                        keys=sampled(a, b, 30, lambda f, x=x, y=y, k=k: {
                            "x": x + 30 * math.sin((f - a) / 40 + k), "y": y + 20 * math.cos((f - a) / 30 + k),
                            "alpha": 0.5 + 0.5 * abs(math.sin((f - a) / 25 + k))})))
    front.append(inst("S1_Bunny", frames=[a, b], x=-60, y=680, scale=0.9,
                      keys=[dict(kk, scaleX=0.9, scaleY=0.9) for kk in hops(a, b - 40, -60, 860, 680, 70, 26, 8)]))
    for k, x in enumerate((120, 520, 900)):
        front.append(inst("S1_Pine", frames=[a, b], x=x, y=768, scale=1.5))

    # 4: the owl on its branch speaks; a glow pulses far away; Pip listens.
    a, b = spans[3]
    back.append(inst("S1_Glow", frames=[a, b], x=860, y=560, keys=sampled(a, b, 20, lambda f: {
        "scaleX": 1 + 0.25 * math.sin((f - a) / 10), "scaleY": 1 + 0.25 * math.sin((f - a) / 10)})))
    back.append(inst("S1_PineFar", frames=[a, b], x=760, y=640, scale=1.1))
    back.append(inst("S1_PineFar", frames=[a, b], x=980, y=660, scale=1.3))
    mid.append(inst("S1_Owl", frames=[a, b], x=260, y=302, keys=sampled(a, b, 30, lambda f: {
        "rotation": 5 * math.sin((f - a) / 15)})))
    mid.append(inst("S1_OwlSays", frames=[a + 20, b], x=560, y=290, keys=fade_in(a + 20, 10)))
    front.append(inst("S1_Bunny", frames=[a, b], x=480, y=690, scale=0.9,
                      keys=[{"frame": a, "x": 480, "scaleX": 0.9, "scaleY": 0.9},
                            {"frame": a + 300, "x": 480}, {"frame": b, "x": 640}]))

    # 5: under the big tree the star glows; Pip hops to it and hugs it (they bounce).
    a, b = spans[4]
    for k, (x, y) in enumerate(((140, 120), (380, 60), (700, 90), (900, 180), (560, 160))):
        back.append(inst("S1_Twinkle", frames=[a, b], x=x, y=y, keys=twinkle(a, b, 22 + 3 * k, offset=k * 4)))
    back.append(inst("S1_BigTree", frames=[a, b], x=520, y=640))
    mid.append(inst("S1_Star", frames=[a, b], x=600, y=600, scale=0.75, keys=sampled(a, b, 15, lambda f: {
        "scaleX": 0.75 + 0.08 * math.sin((f - a) / 8), "scaleY": 0.75 + 0.08 * math.sin((f - a) / 8),
        "y": 600 - (12 * abs(math.sin((f - a - 400) / 10)) if f > a + 400 else 0)})))
    front.append(inst("S1_Bunny", frames=[a, b], x=-60, y=690, scale=0.9,
                      keys=[dict(kk, scaleX=0.9, scaleY=0.9) for kk in hops(a, a + 360, -60, 460, 690, 55, 24, 6)] +
                      sampled(a + 400, b, 15, lambda f: {"y": 690 - 12 * abs(math.sin((f - a - 400) / 10))})))

    # 6: the kite carries the star home past the moon; the owl flies along; the star shines
    # in the sky again; Pip sleeps.
    a, b = spans[5]
    back.append(inst("S1_Moon", frames=[a, b], x=180, y=160))
    for k, (x, y) in enumerate(((380, 80), (520, 200), (640, 110), (860, 280), (300, 300), (760, 420))):
        back.append(inst("S1_Twinkle", frames=[a, b], x=x, y=y, keys=twinkle(a, b, 20 + 4 * k, offset=k * 3)))
    fly1 = a + 420
    mid += [inst("S1_Kite", frames=[a, fly1 + 150], x=200, y=620, keys=sampled(a, fly1, 20, lambda f: {
                "x": lerp(200, 800, ease((f - a) / (fly1 - a))), "y": lerp(620, 300, ease((f - a) / (fly1 - a))),
                "rotation": 8 * math.sin((f - a) / 12)}) + [{"frame": fly1 + 150, "x": 1200, "y": 180, "rotation": 20}]),
            inst("S1_Star", frames=[a, b], x=200, y=560, scale=0.6, keys=sampled(a, fly1, 20, lambda f: {
                "x": lerp(200, 800, ease((f - a) / (fly1 - a))), "y": lerp(560, 240, ease((f - a) / (fly1 - a))),
                "scaleX": 0.6, "scaleY": 0.6}) + [
                {"frame": fly1 + 40, "x": 800, "y": 250, "scaleX": 1.2, "scaleY": 1.2}] +
                sampled(fly1 + 60, b, 15, lambda f: {
                    "scaleX": 1.2 + 0.1 * math.sin((f - fly1) / 7), "scaleY": 1.2 + 0.1 * math.sin((f - fly1) / 7)})),
            inst("S1_Owl", frames=[a, fly1 + 60], x=80, y=680, scale=0.5, keys=sampled(a, fly1 + 60, 15, lambda f: {
                "x": lerp(80, 1120, (f - a) / (fly1 + 60 - a)), "y": 560 - 260 * ((f - a) / (fly1 + 60 - a)) +
                18 * math.sin((f - a) / 5), "scaleX": 0.5, "scaleY": 0.5}))]
    front += [inst("S1_Bunny", frames=[a, fly1], x=260, y=720, scale=0.8,
                   keys=[{"frame": a, "scaleX": 0.8, "scaleY": 0.8}, {"frame": a + 100, "x": 300},
                         {"frame": fly1, "x": 420}]),
              inst("S1_BunnySleep", frames=[fly1 + 1, b], x=480, y=720, scale=0.8,
                   keys=[{"frame": fly1 + 1, "alpha": 0.0, "scaleX": 0.8, "scaleY": 0.8},
                         {"frame": fly1 + 15, "alpha": 1.0}] +
                   sampled(fly1 + 30, b, 30, lambda f: {"scaleY": 0.8 + 0.02 * math.sin((f - fly1) / 10)}))]

    s["S1_Story"] = clip(S1_FRAMES, [bg, back, mid, front, caps],
                        sounds=[{"sound": S1["story"]["sound"], "frames": [1, S1_FRAMES]}])

    # The player: the big play button, and the control bar with its knob and track.
    # While the story waits for it, the button invites a tap: it breathes, a ring swells
    # out of it twice a cycle, and little stars twinkle around it in turn.
    n_big = 60

    def ring(first):
        return shape([circle(0, 0, 120, "#FFFFFF", fill_alpha=0.35)], [first, first + 29],
                     keys=[{"frame": first, "scaleX": 0.85, "scaleY": 0.85, "alpha": 1.0},
                           {"frame": first + 29, "scaleX": 1.2, "scaleY": 1.2, "alpha": 0.0}])

    sparkles = []
    for k, (x, y) in enumerate(((-150, -70), (140, -100), (160, 70), (-130, 110))):
        o = 1 + k * 15
        sparkles.append(shape([poly(star_points(0, 0, 16, 6, 4, 0), "#FFF59D", stroke="#FFFFFF", width=2)],
                              [1, n_big], x=x, y=y,
                              keys=clean_keys([{"frame": 1, "alpha": 0.0, "scaleX": 0.3, "scaleY": 0.3},
                                               {"frame": o, "alpha": 0.0, "scaleX": 0.3, "scaleY": 0.3},
                                               {"frame": o + 7, "alpha": 1.0, "scaleX": 1.1, "scaleY": 1.1, "rotation": 45},
                                               {"frame": o + 14, "alpha": 0.0, "scaleX": 0.3, "scaleY": 0.3, "rotation": 90},
                                               {"frame": n_big, "alpha": 0.0, "scaleX": 0.3, "scaleY": 0.3}])))
    breathe = [{"frame": 1, "scaleX": 1.0, "scaleY": 1.0}, {"frame": 15, "scaleX": 1.08, "scaleY": 1.08},
               {"frame": 30, "scaleX": 1.0, "scaleY": 1.0}, {"frame": 45, "scaleX": 1.08, "scaleY": 1.08},
               {"frame": n_big, "scaleX": 1.0, "scaleY": 1.0}]
    s["S1_BigPlay"] = clip(n_big, buttonMode=True, mouseChildren=False, layers=[
        [ring(1), ring(31)],
        sparkles,
        [shape([circle(0, 8, 96, "#000000", fill_alpha=0.25),
                circle(0, 0, 96, "#43A047", stroke="#FFFFFF", width=9),
                circle(0, 0, 78, "#66BB6A", fill_alpha=0.6),
                poly([-26, -44, -26, 44, 48, 0], "#FFFFFF")], [1, n_big], keys=breathe)]])
    s["S1_BarPlay"] = clip(buttonMode=True, mouseChildren=False, layers=[[shape([
        circle(0, 0, 38, "#43A047", stroke="#FFFFFF", width=4),
        poly([-11, -18, -11, 18, 19, 0], "#FFFFFF")])]])
    s["S1_BarStop"] = clip(buttonMode=True, mouseChildren=False, layers=[[shape([
        circle(0, 0, 38, "#FB8C00", stroke="#FFFFFF", width=4),
        rrect(-15, -17, 11, 34, 3, "#FFFFFF"), rrect(4, -17, 11, 34, 3, "#FFFFFF")])]])
    s["S1_Knob"] = clip(buttonMode=True, mouseChildren=False, layers=[[shape([
        circle(0, 3, 28, "#000000", fill_alpha=0.3),
        circle(0, 0, 28, "#FFFFFF", stroke="#FF7043", width=6),
        circle(0, 0, 10, "#FF7043")])]])
    s["S1_Unplayed"] = clip(layers=[[shape([rect(0, -9, 600, 18, "#C5CAD6")])]])
    s["S1_Bar"] = clip(layers=[
        [shape([rrect(-168, -48, 800, 104, 52, "#000000", fill_alpha=0.25),
                rrect(-172, -54, 800, 104, 52, "#2B3A67", stroke="#FFFFFF", width=5),
                rect(0, -9, 600, 18, "#FFC93C")])],
        [inst("S1_Unplayed", name="Color_mc", x=0, y=0)],
        [inst("S1_Knob", name="point", x=0, y=0)],
        [inst("S1_BarStop", name="barstop", x=-110, y=0, visible=False),
         inst("S1_BarPlay", name="barplay", x=-110, y=0, visible=False)]])
    s["S1_Player"] = clip(layers=[[inst("S1_Story", name="mv")],
                                 [inst("S1_BigPlay", name="barplay2", x=512, y=410)],
                                 [inst("S1_Bar", name="bar", x=284, y=690)]])

    # Lead-in 1: the "Story time!" title card.
    s["S1_TitleText"] = clip(layers=[[text(S1["title_card"], -346, -60, 700, 130, 96, "#6A3D00"),
                                     text(S1["title_card"], -350, -66, 700, 130, 96, "#FFE14D")]])
    s["S1_Book"] = clip(layers=[[shape([
        dpath("M -150 0 Q -75 -30 0 0 L 0 120 Q -75 90 -150 120 Z", "#FFFFFF", stroke="#8D6E63", width=5),
        dpath("M 150 0 Q 75 -30 0 0 L 0 120 Q 75 90 150 120 Z", "#FFF8E1", stroke="#8D6E63", width=5),
        line([-120, 20, -30, 10], "#BCAAA4", 4), line([-120, 45, -30, 35], "#BCAAA4", 4),
        line([30, 10, 120, 20], "#BCAAA4", 4), line([30, 35, 120, 45], "#BCAAA4", 4)])]])
    lead1 = [[shape([rect(0, 0, 1024, 768, "#5B3FA8"), circle(512, 384, 420, "#6C4FC0"),
                     circle(512, 384, 280, "#7E62D0")])],
             [inst("S1_Twinkle", x=x, y=y, scale=1.6, keys=twinkle(1, 90, 10 + 2 * k, offset=k * 3))
              for k, (x, y) in enumerate(((160, 160), (860, 150), (120, 560), (900, 600), (300, 90),
                                          (720, 80), (512, 680), (260, 420), (780, 430)))],
             [inst("S1_Book", x=512, y=470, keys=[{"frame": 1, "y": 800}, {"frame": 20, "y": 470}])],
             [inst("S1_TitleText", x=512, y=300,
                   keys=[{"frame": 1, "scaleX": 0.2, "scaleY": 0.2, "alpha": 0.0},
                         {"frame": 14, "scaleX": 1.12, "scaleY": 1.12, "alpha": 1.0},
                         {"frame": 20, "scaleX": 1.0, "scaleY": 1.0},
                         {"frame": 45, "rotation": -3}, {"frame": 70, "rotation": 3}, {"frame": 90, "rotation": 0}])]]
    s["S1_LeadIn1"] = clip(90, lead1)

    # Lead-in 2: the mascot waves and introduces the story.
    s["S1_MascotArm"] = clip(layers=[[shape([rrect(-9, -58, 18, 62, 9, "#FF9F43", stroke="#B85E12", width=3),
                                            circle(0, -60, 14, "#FFD8A8", stroke="#B85E12", width=3)])]])
    # The body with its resting left arm; the right arm is the waving one, drawn over the
    # shoulder and moving with the body, so the hand never comes apart from it.
    s["S1_Mascot"] = clip(layers=[[shape([
        ellipse(-39, -11.5, 30, 16.5, "#E07B22", stroke="#B85E12", width=4),
        ellipse(39, -11.5, 30, 16.5, "#E07B22", stroke="#B85E12", width=4),
        ellipse(-98.5, -96, 19.5, 30, "#FF9F43", stroke="#B85E12", width=5),
        circle(0, -108, 96, "#FF9F43", stroke="#B85E12", width=6),
        ellipse(0, -78, 54, 39, "#FFD8A8"),
        circle(-33, -138, 28, "#FFFFFF", stroke="#5A2D0C", width=4),
        circle(33, -138, 28, "#FFFFFF", stroke="#5A2D0C", width=4),
        circle(-28, -135, 14, "#222222"), circle(38, -135, 14, "#222222"),
        circle(-24, -141, 5, "#FFFFFF"), circle(42, -141, 5, "#FFFFFF"),
        ellipse(-63.5, -99, 16.5, 9, "#FF6F91", fill_alpha=0.7), ellipse(63.5, -99, 16.5, 9, "#FF6F91", fill_alpha=0.7),
        dpath("M -24 -93 Q 0 -60 24 -93", stroke="#5A2D0C", width=6),
        line([0, -201, 6, -234], "#3E8E41", 7),
        dpath("M 6 -234 Q 36 -270 66 -240 Q 36 -216 6 -234 Z", "#5CC45C", stroke="#3E8E41", width=3),
        dpath("M 3 -231 Q -24 -264 -48 -240 Q -21 -219 3 -231 Z", "#7ED957", stroke="#3E8E41", width=3)])]])
    leadin = S1["leadin"]
    n2 = leadin["frames"]
    lead2_lines = [(ln["frames"][0], ln["frames"][1], ln["text"]) for ln in leadin["lines"]]
    story_named = lead2_lines[2][0]  # the book comes in with "It is called ..."
    for k, (_, _, t) in enumerate(lead2_lines):
        s[f"S1_TamSays{k + 1}"] = bubble(t, 400, 130)
    wave_keys = [{"frame": 1, "rotation": 20}]
    for f in range(12, n2, 12):
        wave_keys.append({"frame": f, "rotation": 60 if (f // 12) % 2 else 20})
    s["S1_MascotWaving"] = clip(n2, [[inst("S1_Mascot", frames=[1, n2])],
                                     [inst("S1_MascotArm", x=84, y=-104, frames=[1, n2], keys=wave_keys)]])
    lead2 = [[shape([rect(0, 0, 1024, 768, "#BDE7FF"),
                     dpath("M 0 560 Q 512 500 1024 560 L 1024 768 L 0 768 Z", "#7CCB5B")])],
             [inst("S1_Cloud", x=200, y=150, keys=[{"frame": 1, "x": 180}, {"frame": n2, "x": 420}]),
              inst("S1_Cloud", x=760, y=110, scale=0.8,
                   keys=[{"frame": 1, "x": 800, "scaleX": 0.8, "scaleY": 0.8}, {"frame": n2, "x": 620}])],
             [inst("S1_MascotWaving", x=300, y=600, keys=sampled(1, n2, 15, lambda f: {
                  "y": 600 - 10 * abs(math.sin(f / 9))}))],
             [inst(f"S1_TamSays{k + 1}", frames=[a, b], x=640, y=330, keys=fade_in(a, 8))
              for k, (a, b, _) in enumerate(lead2_lines)],
             [inst("S1_Book", frames=[story_named, n2], x=740, y=520, scale=0.9, keys=fade_in(story_named, 15, {"scaleX": 0.9, "scaleY": 0.9})),
              inst("S1_Bunny", frames=[story_named, n2], x=690, y=610, scale=0.45,
                   keys=fade_in(story_named, 15, {"scaleX": 0.45, "scaleY": 0.45})),
              inst("S1_Star", frames=[story_named, n2], x=800, y=520, scale=0.45,
                   keys=fade_in(story_named, 15, {"scaleX": 0.45, "scaleY": 0.45}))]]
    s["S1_LeadIn2"] = clip(n2, lead2, sounds=[{"sound": leadin["sound"], "frames": [1, n2]}])

    s["S1_Main"] = clip(3, labels={"s1": 2, "story": 3}, layers=[[
        inst("S1_LeadIn1", frames=1, name="leadin1_mc"), inst("S1_LeadIn2", frames=2, name="leadin2_mc"),
        inst("S1_Player", frames=3, name="Movie_mc")]])

    s["S1_StartButton"] = start_button()
    s["S1_Root"] = clip(5, labels={"game1": 2}, layers=[
        [shape([rect(0, 0, 1024, 768, "#8ED6FF"),
                dpath("M 0 560 Q 512 480 1024 560 L 1024 768 L 0 768 Z", "#7CCB5B")])],
        [text(S1["title"], 112, 170, 800, 90, 60, "#3A2A1A", frames=1),
         inst("S1_Bunny", frames=1, x=330, y=520, scale=0.8), inst("S1_Star", frames=1, x=700, y=380)],
        [inst("S1_StartButton", frames=1, name="start_btn", x=512, y=610),
         inst("S1_Main", frames=5, name="Main_mc")]])
    return artwork("S1_Root", S, sound_files(S1))


# =========================================================================== module 2
S2 = content(os.path.join(STORY_DIR, "story2.content.toml"))
S2_FRAMES = S2["story"]["frames"]
S2_SCENES = S2["story"]["scenes"]
GROUND = 470  # where the soil begins


def seed(awake=False):
    ps = [dpath("M 0 -42 Q 36 -10 26 14 Q 14 34 0 34 Q -14 34 -26 14 Q -36 -10 0 -42 Z", "#A0522D",
                stroke="#5D2E0C", width=4),
          dpath("M -6 -30 Q -16 -8 -12 14", stroke="#C97B4A", width=4),
          ellipse(-16, 13.5, 6, 3.5, "#FF8A80", fill_alpha=0.7), ellipse(16, 13.5, 6, 3.5, "#FF8A80", fill_alpha=0.7)]
    if awake:
        ps += [circle(-10, 0, 6, "#2A1A10"), circle(10, 0, 6, "#2A1A10"),
               circle(-8, -2, 2, "#FFFFFF"), circle(12, -2, 2, "#FFFFFF"), smile(0, 12, 8, 8, width=3)]
    else:
        ps += [dpath("M -16 0 Q -10 6 -4 0", stroke="#2A1A10", width=3),
               dpath("M 4 0 Q 10 6 16 0", stroke="#2A1A10", width=3),
               dpath("M -4 16 Q 0 19 4 16", stroke="#2A1A10", width=2.5)]
    return clip(layers=[[shape(ps)]])


def soil_bg(sky="#9FD8FF", sky2="#CFEFFF"):
    ps = [rect(0, 0, 1024, GROUND, sky), rect(0, 280, 1024, GROUND - 280, sky2),
          rect(0, GROUND, 1024, 768 - GROUND, "#8D5A3B"), rect(0, GROUND, 1024, 26, "#5DB245"),
          dpath(f"M 0 {GROUND} Q 256 {GROUND - 18} 512 {GROUND} Q 768 {GROUND + 18} 1024 {GROUND} L 1024 {GROUND + 26} "
                f"L 0 {GROUND + 26} Z", "#5DB245"),
          rect(0, 620, 1024, 148, "#7A4A2E")]
    for x, y, r in ((90, 540, 12), (240, 690, 16), (420, 560, 9), (700, 700, 14), (860, 560, 11),
                    (960, 680, 10), (140, 730, 8), (600, 600, 7)):
        ps.append(ellipse(x, y, r, 0.7 * r, "#A1887F", stroke="#6D4C41", width=2))
    ps += [dpath("M 300 520 Q 320 560 290 600", stroke="#5D4037", width=3),
           dpath("M 760 540 Q 740 580 770 620", stroke="#5D4037", width=3)]
    return ps


def sunflower():
    ps = [dpath("M 0 0 Q -14 -160 0 -330", stroke="#2E7D32", width=16),
          dpath("M -4 -120 Q -80 -170 -120 -120 Q -70 -90 -4 -120 Z", "#43A047", stroke="#2E7D32", width=3),
          dpath("M 2 -200 Q 80 -250 120 -200 Q 70 -170 2 -200 Z", "#43A047", stroke="#2E7D32", width=3)]
    for i in range(16):
        a = math.radians(i * 22.5)
        cx, cy = math.cos(a) * 70, -400 + math.sin(a) * 70
        ps.append(ellipse(cx, cy, 22, 22, "#FFD600", stroke="#F9A825", width=3))
    ps += [circle(0, -400, 62, "#8D5524", stroke="#5D3A1A", width=4),
           circle(-20, -414, 8, "#2A1A10"), circle(20, -414, 8, "#2A1A10"),
           circle(-17, -417, 3, "#FFFFFF"), circle(23, -417, 3, "#FFFFFF"),
           ellipse(-35, -393, 9, 5, "#FF8A80", fill_alpha=0.8), ellipse(35, -393, 9, 5, "#FF8A80", fill_alpha=0.8),
           smile(0, -392, 24, 22, "#2A1A10", 5)]
    return clip(layers=[[shape(ps)]])


def story2_art():
    s = {}
    s["S2_Seed"] = seed()
    s["S2_SeedAwake"] = seed(awake=True)
    s["S2_Soil"] = clip(layers=[[shape(soil_bg())]])
    s["S2_SoilGrey"] = clip(layers=[[shape(soil_bg("#90A4AE", "#B0BEC5"))]])
    s["S2_Sun"] = clip(layers=[[shape(sun_paths(64))]])
    s["S2_Cloud"] = clip(layers=[[shape(cloud(1.3, "#ECEFF1"))]])
    s["S2_RainCloud"] = clip(layers=[[shape(cloud(1.5, "#78909C"))]])
    s["S2_Drop"] = clip(layers=[[shape([dpath("M 0 -14 Q 9 2 6 6 Q 0 12 -6 6 Q -9 2 0 -14 Z", "#4FC3F7",
                                             stroke="#0288D1", width=2)])]])
    s["S2_Zzz"] = clip(layers=[[text("z", -20, -20, 40, 40, 30, "#FFFFFF")]])
    s["S2_Stem"] = clip(layers=[[shape([dpath("M 0 0 Q 8 -60 0 -120", stroke="#43A047", width=10)])]])
    s["S2_Leaf"] = clip(layers=[[shape([dpath("M 0 0 Q 30 -34 64 -10 Q 30 12 0 0 Z", "#66BB6A",
                                             stroke="#2E7D32", width=3)])]])
    s["S2_Sunflower"] = sunflower()
    s["S2_TheEnd"] = clip(layers=[[shape([rrect(-160, -50, 320, 100, 50, "#FF7043", stroke="#FFFFFF", width=6)]),
                                  text(S2["the_end"], -150, -34, 300, 70, 48, "#FFFFFF")]])
    s["S2_Bird"] = clip(layers=[[shape([dpath("M -24 0 Q -12 -14 0 0 Q 12 -14 24 0", stroke="#37474F", width=4)])]])
    for i, scene in enumerate(S2_SCENES):
        s[f"S2_Cap{i + 1}"] = caption_symbol(scene["text"], 28)

    spans = scene_spans(S2_SCENES, S2_FRAMES)
    cap_at = [1 + round(sc["line_at"] * FPS) for sc in S2_SCENES]
    bg, back, mid, front, caps = [], [], [], [], []
    seed_x, seed_y = 512, 610
    for i, (a, b) in enumerate(spans):
        span, keys = caption_keys(spans, cap_at, i)
        caps.append(inst(f"S2_Cap{i + 1}", frames=span, x=CAPTION_X, y=14, keys=keys))

    # 1: the seed sleeps and breathes; little z's rise from it.
    a, b = spans[0]
    bg.append(inst("S2_Soil", frames=[a, b]))
    back += [inst("S2_Cloud", frames=[a, b], x=250, y=170, keys=[{"frame": a, "x": 220}, {"frame": b, "x": 330}]),
             inst("S2_Cloud", frames=[a, b], x=760, y=240, scale=0.7,
                  keys=[{"frame": a, "x": 780, "scaleX": 0.7, "scaleY": 0.7}, {"frame": b, "x": 700}])]
    mid.append(inst("S2_Seed", frames=[a, b], x=seed_x, y=seed_y, scale=1.6, keys=sampled(a, b, 20, lambda f: {
        "scaleX": 1.6 + 0.06 * math.sin((f - a) / 10), "scaleY": 1.6 - 0.06 * math.sin((f - a) / 10)})))
    for k in range(3):
        z0 = a + 20 + k * 30
        keys = []
        for c in range(z0, b - 60, 90):
            keys += [{"frame": c, "x": seed_x + 40, "y": seed_y - 40, "alpha": 0.0, "scaleX": 0.6, "scaleY": 0.6},
                     {"frame": c + 20, "alpha": 1.0},
                     {"frame": c + 80, "x": seed_x + 90, "y": seed_y - 130, "alpha": 0.0, "scaleX": 1.3, "scaleY": 1.3},
                     {"frame": c + 81, "x": seed_x + 40, "y": seed_y - 40}]
        front.append(inst("S2_Zzz", frames=[z0, b], x=seed_x + 40, y=seed_y - 40, keys=clean_keys(keys)))

    # 2: a rain cloud rains, then drifts away and the sun comes out.
    a, b = spans[1]
    mid_f = a + 210
    bg += [inst("S2_SoilGrey", frames=[a, mid_f]), inst("S2_Soil", frames=[mid_f + 1, b])]
    back += [inst("S2_Sun", frames=[a, b], x=870, y=-120, keys=[{"frame": a, "y": -120}, {"frame": mid_f, "y": -120},
                                                         {"frame": mid_f + 60, "y": 230}] +
                  sampled(mid_f + 60, b, 20, lambda f: {"rotation": 6 * math.sin((f - mid_f) / 12)})),
             inst("S2_RainCloud", frames=[a, b], x=430, y=220,
                  keys=[{"frame": a, "x": 430}, {"frame": mid_f, "x": 470}, {"frame": mid_f + 80, "x": -260}])]
    for k, x in enumerate(range(300, 640, 42)):
        d0 = a + (k * 7) % 30
        keys = []
        for c in range(d0, mid_f - 24, 26):
            keys += [{"frame": c, "x": x + 20, "y": 250, "alpha": 1.0}, {"frame": c + 24, "x": x, "y": GROUND + 10},
                     {"frame": c + 25, "x": x + 20, "y": 250}]
        mid.append(inst("S2_Drop", frames=[d0, mid_f], x=x + 20, y=250, keys=clean_keys(keys)))
    mid.append(inst("S2_Seed", frames=[a, b], x=seed_x, y=seed_y, scale=1.6))

    # 3: the seed wakes, the sprout grows and opens two leaves.
    a, b = spans[2]
    grow0, grow1 = a + 60, a + 260
    bg.append(inst("S2_Soil", frames=[a, b]))
    back.append(inst("S2_Sun", frames=[a, b], x=870, y=230, keys=sampled(a, b, 20, lambda f: {"rotation": 6 * math.sin((f - a) / 12)})))
    back.append(inst("S2_Stem", frames=[grow0, b], x=seed_x, y=seed_y - 50, scaleX=1.3, scaleY=0.02,
                     keys=[{"frame": grow0, "scaleX": 1.3, "scaleY": 0.02}, {"frame": grow1, "scaleY": 2.2}] +
                     sampled(grow1 + 20, b, 30, lambda f: {"rotation": 3 * math.sin((f - grow1) / 15)})))
    mid += [inst("S2_SeedAwake", frames=[a, b], x=seed_x, y=seed_y, scale=1.6,
                 keys=[{"frame": a, "rotation": 0, "scaleX": 1.6, "scaleY": 1.6}, {"frame": a + 15, "rotation": -10},
                       {"frame": a + 30, "rotation": 10}, {"frame": a + 45, "rotation": 0}]),
            inst("S2_Leaf", frames=[grow1, b], x=seed_x + 4, y=seed_y - 290, scale=0.02,
                 keys=[{"frame": grow1, "scaleX": 0.02, "scaleY": 0.02}, {"frame": grow1 + 40, "scaleX": 1.7, "scaleY": 1.7}]),
            inst("S2_Leaf", frames=[grow1, b], x=seed_x - 4, y=seed_y - 290, scale=0.02,
                 keys=[{"frame": grow1, "scaleX": -0.02, "scaleY": 0.02}, {"frame": grow1 + 40, "scaleX": -1.7, "scaleY": 1.7}])]

    # 4: the sunflower sways and smiles at the sun; "The end!" near the close.
    a, b = spans[3]
    bg.append(inst("S2_Soil", frames=[a, b]))
    back += [inst("S2_Sun", frames=[a, b], x=870, y=230, keys=sampled(a, b, 20, lambda f: {"rotation": 8 * math.sin((f - a) / 12)})),
             inst("S2_Bird", frames=[a, b], x=-40, y=220, keys=sampled(a, b, 10, lambda f: {
                 "x": -40 + (f - a) * 1.4, "y": 220 + 12 * math.sin((f - a) / 6), "scaleY": 1 - 0.5 * abs(math.sin((f - a) / 4))}))]
    mid += [inst("S2_Sunflower", frames=[a, b], x=seed_x, y=seed_y - 20, scale=0.2,
                 keys=[{"frame": a, "scaleX": 0.2, "scaleY": 0.2}, {"frame": a + 120, "scaleX": 0.8, "scaleY": 0.8}] +
                 sampled(a + 140, b, 20, lambda f: {"rotation": 4 * math.sin((f - a) / 18)}))]
    # Left of where the host's chest opens over the last frame.
    front.append(inst("S2_TheEnd", frames=[1500, b], x=212, y=330, keys=[{"frame": 1500, "scaleX": 0.1, "scaleY": 0.1, "alpha": 0.0},
                                                                  {"frame": 1512, "scaleX": 1.1, "scaleY": 1.1, "alpha": 1.0},
                                                                  {"frame": 1520, "scaleX": 1.0, "scaleY": 1.0}]))

    s["S2_Story"] = clip(S2_FRAMES, [bg, back, mid, front, caps], sounds=[{"sound": S2["story"]["sound"], "frames": [1, S2_FRAMES]}])
    s["S2_Main"] = clip(layers=[[inst("S2_Story", name="mv")]])
    s["S2_StartButton"] = start_button()
    s["S2_Root"] = clip(5, labels={"game1": 2}, layers=[
        [shape(soil_bg())],
        [text(S2["title"], 112, 150, 800, 90, 64, "#3A2A1A", frames=1),
         inst("S2_SeedAwake", frames=1, x=512, y=610, scale=1.6)],
        [inst("S2_StartButton", frames=1, name="start_btn", x=512, y=360),
         inst("S2_Main", frames=5, name="Story_mc")]])
    return artwork("S2_Root", s, sound_files(S2))


if __name__ == "__main__":
    generate({os.path.join("modules", "story", "art", "story1.json"): story1_art,
              os.path.join("modules", "story", "art", "story2.json"): story2_art}, __doc__)
