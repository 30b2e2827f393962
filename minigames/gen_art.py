#!/usr/bin/env python3
"""Writes the artwork of the two mini-game modules: minigames/catch/art/catch.json (level 6,
the monkeys' jungle) and minigames/stars/art/stars.json (level 7, the night of the stars).

Both files have the same shell: a main timeline with the controller on its last frame; the
controller's start page (movie and skip button), title page (title, start and how-to
buttons, how-to panel), game page (the game clip) and end page (end clip, main and replay
buttons), and the music button over all of them. What differs is the table THEMES below
(names and colours), the words of each module's content table (catch/catch.content.toml,
stars/stars.content.toml) and the pictures each theme draws.

Standard library and tools/artkit; run from anywhere: python3 minigames/gen_art.py
[--root DIR]. The output is committed, so the build never runs this.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Controller frames and labels (the C++ controller relies on them).
F_SETUP, F_START, F_TITLE, F_GAME, F_END = 1, 7, 20, 40, 60
CONTROLLER_FRAMES = 60
MOVIE_FRAMES = 210  # the start movie: 7 s
HOWTO_FRAMES = 13   # rests on 1, opens 2..12, rests on 13
GAME_X = 512        # the game clip's origin on the stage: the games place things around x 0
LOGO_X, LOGO_W = 202, 620  # the title page's logo: x 202..822

# ----------------------------------------------------------------------------- helpers

sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from artkit import (W, H, artwork, circle, clip, content, dpath, ellipse, generate, inst,  # noqa: E402
                    line, parts, poly, rect, rrect, shape, sound_files, star_points, text)


def curve(x0, y0, cx, cy, x1, y1, steps=12):
    """A quadratic curve as a polyline's points."""
    pts = []
    for k in range(steps + 1):
        u = k / steps
        pts += [(1 - u) ** 2 * x0 + 2 * (1 - u) * u * cx + u * u * x1,
                (1 - u) ** 2 * y0 + 2 * (1 - u) * u * cy + u * u * y1]
    return pts


def keys(*ks):
    """Motion keys: (frame, {values})."""
    out = []
    for f, v in ks:
        k = {"frame": f}
        k.update(v)
        out.append(k)
    return out


class Art:
    """The symbols of one package."""

    def __init__(self):
        self.symbols = {}

    def symbol(self, name, layers, frames=1, labels=None, sounds=None, **flags):
        self.symbols[name] = clip(frames, layers, labels, sounds, **flags)
        return name


TRANSPARENT = {"mouseEnabled": False, "mouseChildren": False}
INK = "#2E2118"

# ----------------------------------------------------------------------------- themes
# Everything that tells the two modules apart. The C++ side has the matching rows
# (minigames/catch_game/catch_module.cpp, minigames/star_game/star_module.cpp); the names
# here are the ones its code looks up.

THEMES = {
    "catch": {
        "code": "R826006",
        "out": "catch/art/catch.json",
        "content": "catch/catch.content.toml",
        "start_button": "startBtn",
        "how_button": "howToBtn",
        "labels": {},
        "end_class": "Timeline_64",
        "game_y": 380,
        "end_frames": 60,
        "report": 56,
        "sky": ("#BFF0D9", "#7FD6A4"),
        "ground": "#4E9A3A",
        "accent": "#FF9F1C",
        "panel": "#FFF6E0",
        "panel_edge": "#C9822B",
        "score_color": "#F08C00",
        "title_color": "#7A3E00",
        "title_shadow": "#FFE08A",
    },
    "stars": {
        "code": "R826007",
        "out": "stars/art/stars.json",
        "content": "stars/stars.content.toml",
        "start_button": "startBtnR826007",
        "how_button": "howToBtnR826007",
        "labels": {"R826007game": F_GAME},
        "end_class": "Timeline_29",
        "game_y": 330,  # the game clip's origin: the star game's places lie around the shore
        "end_frames": 55,
        "report": 51,
        "sky": ("#1B1F4B", "#3B3F8F"),
        "ground": "#2C2A5A",
        "accent": "#FFD23F",
        "panel": "#EEF1FF",
        "panel_edge": "#5965C9",
        "score_color": "#5965C9",
        "title_color": "#FFE45C",
        "title_shadow": "#5A2D91",
    },
}

# Composed by minigames/gen_audio.py: each module's music, and the effects both share.
SOUNDS_SHARED = ["s_end", "s_get", "s_bad", "s_out", "s_click", "s_right", "s_flash"]


def with_words(th):
    """The theme with the words of its content table."""
    ct = content(os.path.join(HERE, th["content"]))
    return ct, dict(th, title=ct["title"]["name"], subtitle=ct["title"]["subtitle"],
                    howto_title=ct["howto"]["heading"], howto_steps=ct["howto"]["steps"],
                    game_hint=ct["game"]["hint"], end_words=ct["end"]["words"],
                    end_score=ct["end"]["score"])


def module_sounds(ct, code):
    table = {s: "sounds/%s.ogg" % s for s in [code + "_bgm"] + SOUNDS_SHARED}
    table.update(sound_files(ct))
    return table

# ----------------------------------------------------------------------------- characters


def monkey(face="happy", s=1.0, fur="#8B5A2B", belly="#E8C39E"):
    """A monkey's head and body around (0, 0), about 120 px tall at s = 1."""
    k = lambda v: round(v * s, 2)
    p = [
        ellipse(0, k(48), k(34), k(40), fur, INK, 3),
        ellipse(0, k(54), k(20), k(26), belly),
        circle(k(-44), k(-8), k(16), fur, INK, 3), circle(k(44), k(-8), k(16), fur, INK, 3),
        circle(k(-44), k(-8), k(8), belly), circle(k(44), k(-8), k(8), belly),
        circle(0, 0, k(40), fur, INK, 3),
        ellipse(0, k(10), k(28), k(24), belly),
        ellipse(k(-12), k(-12), k(10), k(12), belly),
        ellipse(k(12), k(-12), k(10), k(12), belly),
    ]
    if face in ("left", "right"):
        dx = -4 if face == "left" else 4
        p += [circle(k(-12), k(-10), k(7), "#FFFFFF", INK, 2), circle(k(12), k(-10), k(7), "#FFFFFF", INK, 2),
              circle(k(-12 + dx), k(-10), k(3.5), INK), circle(k(12 + dx), k(-10), k(3.5), INK),
              line([k(-6), k(16), k(6), k(16)], INK, max(2, 3 * s))]
    elif face == "laugh":
        p += [line(curve(k(-19), k(-8), k(-12), k(-18), k(-5), k(-8), 6), INK, max(2, 3 * s)),
              line(curve(k(5), k(-8), k(12), k(-18), k(19), k(-8), 6), INK, max(2, 3 * s)),
              poly(curve(k(-15), k(10), 0, k(36), k(15), k(10), 8), "#8E1B1B", INK, 2),
              ellipse(0, k(22), k(6), k(4), "#FF8FA3")]
    elif face == "ready":
        p += [circle(k(-12), k(-10), k(7), "#FFFFFF", INK, 2), circle(k(12), k(-10), k(7), "#FFFFFF", INK, 2),
              circle(k(-12), k(-10), k(3), INK), circle(k(12), k(-10), k(3), INK),
              ellipse(0, k(18), k(8), k(9), INK)]
    else:
        p += [circle(k(-12), k(-10), k(5), INK), circle(k(12), k(-10), k(5), INK),
              circle(k(-10), k(-12), k(1.6), "#FFFFFF"), circle(k(14), k(-12), k(1.6), "#FFFFFF"),
              line(curve(k(-12), k(12), 0, k(26), k(12), k(12), 8), INK, max(2, 3 * s))]
    p += [circle(k(-5), k(4), k(2), INK), circle(k(5), k(4), k(2), INK)]
    return p


def tail(length, s=1.0, fur="#8B5A2B"):
    """A long curly tail going up from (0, 0) to (0, -length)."""
    pts = []
    for i in range(21):
        u = i / 20
        pts += [math.sin(u * math.pi * 3) * 10 * s, -u * length]
    return [line(pts, INK, 11 * s), line(pts, fur, 7 * s)]


def boy(s=1.0, walking=False):
    """A boy in a red cap, feet at (0, 0), about 150 px tall."""
    k = lambda v: round(v * s, 2)
    legs = ([line([k(-8), k(-40), k(-20), 0], "#2F4B8F", k(12)), line([k(8), k(-40), k(22), 0], "#2F4B8F", k(12))]
            if walking else
            [line([k(-8), k(-40), k(-10), 0], "#2F4B8F", k(12)), line([k(8), k(-40), k(10), 0], "#2F4B8F", k(12))])
    return legs + [
        ellipse(k(-14 if walking else -12), k(2), k(12), k(6), INK),
        ellipse(k(24 if walking else 12), k(2), k(12), k(6), INK),
        rrect(k(-24), k(-92), k(48), k(58), k(16), "#E63946", INK, 3),
        line([k(-22), k(-84), k(-40), k(-50)], "#F4C29A", k(10)),
        line([k(22), k(-84), k(40), k(-52)], "#F4C29A", k(10)),
        circle(0, k(-118), k(28), "#F4C29A", INK, 3),
        poly([k(-30), k(-124), k(-26), k(-146), 0, k(-154), k(26), k(-146), k(30), k(-124)], "#D62828", INK, 3),
        rect(k(-30), k(-128), k(60), k(8), "#D62828"),
        poly([k(-30), k(-128), k(-52), k(-124), k(-30), k(-120)], "#D62828", INK, 2),
        circle(k(-10), k(-116), k(3.5), INK), circle(k(10), k(-116), k(3.5), INK),
        line(curve(k(-9), k(-104), 0, k(-96), k(9), k(-104), 6), INK, max(2, 3 * s)),
        circle(k(-18), k(-106), k(4), "#F6A28C"), circle(k(18), k(-106), k(4), "#F6A28C"),
    ]


def banana_bunch():
    """Three bananas on a stem, hanging from (0, -44)."""
    p = [line([0, -44, 0, -22], "#5E3A1A", 6)]
    for dx in (-18, 0, 18):
        lean = dx / 18.0
        tip_x, tip_y = dx + 20 * lean, 34
        p.append(poly(curve(dx - 9, -24, dx - 12 + 26 * lean, 10, tip_x, tip_y, 10)
                      + curve(tip_x, tip_y, dx + 10 + 18 * lean, 6, dx + 9, -24, 10),
                      "#FFD93B", "#B8860B", 3))
        p.append(circle(tip_x, tip_y, 3, "#5E3A1A"))
    return p


def star_shape(r=30, fill="#FFD23F", edge="#E09F00"):
    return [poly(star_points(0, 0, r, r * 0.45), fill, edge, 3),
            circle(-r * 0.18, -r * 0.1, r * 0.08, INK), circle(r * 0.18, -r * 0.1, r * 0.08, INK),
            line(curve(-r * 0.16, r * 0.12, 0, r * 0.26, r * 0.16, r * 0.12, 6), INK, 2)]


def tree(x, base_y, h, s=1.0):
    return [
        poly([x - 18 * s, base_y, x - 10 * s, base_y - h, x + 10 * s, base_y - h, x + 18 * s, base_y], "#8B5A2B", "#5E3A1A", 3),
        circle(x - 60 * s, base_y - h + 10 * s, 55 * s, "#2F9E44", "#1F6E30", 4),
        circle(x + 60 * s, base_y - h + 10 * s, 55 * s, "#2F9E44", "#1F6E30", 4),
        circle(x, base_y - h - 30 * s, 70 * s, "#37B24D", "#1F6E30", 4),
    ]


def vine(x, y0, y1):
    pts = curve(x, y0, x + 30, (y0 + y1) / 2, x, y1, 14)
    leaves = [ellipse(x + 8 + (i % 2) * 10, y0 + (y1 - y0) * (i + 1) / 6, 9, 5, "#40C057") for i in range(5)]
    return [line(pts, "#2B8A3E", 5)] + leaves


def moon(cx, cy, r):
    return [circle(cx, cy, r + 18, "#FFF3B0", fill_alpha=0.25), circle(cx, cy, r, "#FFF3B0", "#E8D27A", 3),
            circle(cx - r * 0.3, cy - r * 0.2, r * 0.15, "#EADB94"), circle(cx + r * 0.25, cy + r * 0.3, r * 0.2, "#EADB94")]

# ----------------------------------------------------------------------------- scenes


def jungle_background():
    p = [rect(0, 0, W, H, "#BFF0D9"), rect(0, 0, W, 300, "#D8F8E8")]
    p += [circle(150, 120, 60, "#FFF7C2", fill_alpha=0.8)]
    for x, h, s in ((80, 420, 1.0), (300, 470, 1.15), (560, 430, 1.0), (800, 480, 1.2), (990, 420, 0.95)):
        p += tree(x, 640, h, s)
    for x in (200, 440, 690, 920):
        p += vine(x, 0, 220)
    p += [rect(0, 600, W, 168, "#4E9A3A"), rect(0, 600, W, 12, "#3B7A2A")]
    for i in range(22):
        x = i * 48 + 10
        p.append(poly([x, 612, x + 10, 590, x + 20, 612], "#63B34A"))
    return p


NIGHT_MOON = (920, 230, 50)


def night_background(with_moon=True):
    p = [rect(0, 0, W, H, "#1B1F4B"), rect(0, 380, W, 388, "#252A66")]
    if with_moon:
        p += moon(*NIGHT_MOON)
    for i, (x, y, r) in enumerate(((80, 80, 3), (200, 150, 2), (320, 60, 3), (430, 190, 2), (560, 90, 3),
                                   (650, 230, 2), (720, 50, 2), (980, 260, 3), (120, 300, 2), (380, 320, 2),
                                   (600, 330, 3), (900, 340, 2), (40, 220, 2), (500, 40, 2))):
        p.append(circle(x, y, r, "#FFFFFF", fill_alpha=0.85))
    p += [dpath("M 0 620 Q 200 560 420 610 Q 640 660 820 600 Q 930 570 1024 600 L 1024 768 L 0 768 Z", "#2C2A5A"),
          rect(0, 660, W, 108, "#231F4A")]
    for x in (140, 470, 780):
        p += [poly([x - 40, 640, x, 520, x + 40, 640], "#1A1840"), poly([x - 30, 600, x, 500, x + 30, 600], "#1E1C48")]
    return p


def background(theme, with_moon=True):
    return jungle_background() if theme == "catch" else night_background(with_moon)

# ----------------------------------------------------------------------------- buttons


def big_button(art, name, label, fill, edge, icon, glyph=None):
    art.symbol(name, [[
        shape([rrect(-130, -38, 260, 86, 30, edge)]),
        shape([rrect(-130, -46, 260, 86, 30, fill, edge, 4)]),
        shape(icon),
        text(label, -60, -26, 180, 48, size=36, color="#FFFFFF"),
    ] + ([glyph] if glyph else [])], buttonMode=True, mouseChildren=False)
    return name


def play_icon(cx, cy):
    return [circle(cx, cy, 24, "#FFFFFF"), poly([cx - 8, cy - 13, cx - 8, cy + 13, cx + 14, cy], "#2EB84B")]


def music_button(art, code):
    speaker = [poly([-18, -8, -8, -8, 4, -20, 4, 20, -8, 8, -18, 8], "#FFFFFF", INK, 2)]
    on = speaker + [line(curve(10, -12, 20, 0, 10, 12, 6), "#FFFFFF", 4),
                    line(curve(16, -18, 30, 0, 16, 18, 6), "#FFFFFF", 4)]
    off = speaker + [line([10, -12, 26, 12], "#FF4D4D", 5), line([26, -12, 10, 12], "#FF4D4D", 5)]
    return art.symbol(code + "_VoiceBtn", [[
        shape([circle(0, 4, 34, "#0B5D1E")], frames=1),
        shape([circle(0, 0, 34, "#2EB84B", "#0B5D1E", 4)], frames=1),
        shape(on, frames=1),
        shape([circle(0, 4, 34, "#4A4A4A")], frames=2),
        shape([circle(0, 0, 34, "#9AA0A6", "#4A4A4A", 4)], frames=2),
        shape(off, frames=2),
    ]], frames=2, buttonMode=True, mouseChildren=False)

# ----------------------------------------------------------------------------- start movie


def start_movie(art, key, th):
    code = th["code"]
    n = MOVIE_FRAMES
    layers = [[shape([rect(0, 0, W, H, "#000000")], frames=1)],
              [shape(background(key), frames=[2, n])]]
    if key == "catch":
        cast = []
        for i, (x, drop_at) in enumerate(((250, 30), (520, 55), (790, 80))):
            art.symbol("%s_MovieMonkey%d" % (code, i), [[shape(tail(300)), shape(monkey("happy" if i != 1 else "ready"))]])
            cast.append(inst("%s_MovieMonkey%d" % (code, i), None, x, -200, frames=[2, n],
                             keys=keys((2, {"y": -200}), (drop_at, {"y": -200}), (drop_at + 12, {"y": 330}),
                                       (drop_at + 20, {"y": 250}), (drop_at + 28, {"y": 300}), (drop_at + 36, {"y": 280}))))
        art.symbol(code + "_MovieBoy", [[shape(boy(1.1, walking=True), frames=[1, 6]), shape(boy(1.1), frames=[7, 12])]], frames=12)
        cast.append(inst(code + "_MovieBoy", None, 1150, 640, frames=[2, n],
                         keys=keys((2, {"x": 1150}), (60, {"x": 1150}), (130, {"x": 860}))))
        layers.append(cast)
    else:
        twinkles = []
        art.symbol(code + "_MovieStar", [[shape(star_shape(26))]])
        for i, (x, y, at) in enumerate(((180, 200, 10), (330, 120, 25), (480, 250, 40), (640, 150, 55),
                                        (760, 280, 70), (270, 330, 85), (560, 360, 100))):
            twinkles.append(inst(code + "_MovieStar", None, x, y, frames=[2, n], alpha=0,
                                 keys=keys((2, {"alpha": 0, "scaleX": 0.4, "scaleY": 0.4}), (at, {"alpha": 0, "scaleX": 0.4, "scaleY": 0.4}),
                                           (at + 12, {"alpha": 1, "scaleX": 1, "scaleY": 1}))))
        art.symbol(code + "_MovieMonkey", [[shape(monkey())]])
        art.symbol(code + "_MovieShadow", [[shape([ellipse(0, 0, 60, 16, "#000000", fill_alpha=0.45)])]])
        hop = keys((2, {"y": 560}), (60, {"y": 560}), (72, {"y": 420}), (84, {"y": 560}), (100, {"y": 560}))
        dive = keys((2, {"y": 640}), (84, {"y": 640}), (96, {"y": 720}), (110, {"y": 640}))
        layers.append(twinkles)
        layers.append([inst(code + "_MovieShadow", None, 512, 640, frames=[2, n], keys=dive),
                       inst(code + "_MovieMonkey", None, 512, 560, frames=[2, n], keys=hop)])
    art.symbol(code + "_MovieTitle", [[
        text(th["title"], -396, -54, 800, 110, size=92, color=th["title_shadow"]),
        text(th["title"], -400, -60, 800, 110, size=92, color=th["title_color"]),
    ]])
    # Below the host's page panel, which may be open over the top right.
    layers.append([inst(code + "_MovieTitle", None, 512, 190, frames=[2, n], alpha=0,
                        keys=keys((2, {"alpha": 0, "scaleX": 0.2, "scaleY": 0.2}), (140, {"alpha": 0, "scaleX": 0.2, "scaleY": 0.2}),
                                  (160, {"alpha": 1, "scaleX": 1.1, "scaleY": 1.1}), (170, {"scaleX": 1, "scaleY": 1})))])
    return art.symbol(code + "_StartMovie", layers, frames=n,
                      sounds=[{"sound": code + "_movie", "frames": [2, n]}])


def skip_button(art, code):
    return art.symbol(code + "_btn_SKIP_18", [[
        shape([rrect(-80, -26, 160, 56, 28, "#000000", fill_alpha=0.45)]),
        shape([rrect(-80, -30, 160, 56, 28, "#FFFFFF", "#333333", 3, fill_alpha=0.92)]),
        text("Skip", -70, -21, 110, 40, size=28, color="#333333"),
        shape([poly([44, -14, 44, 14, 62, 0], "#333333"), poly([58, -14, 58, 14, 76, 0], "#333333")]),
    ]], buttonMode=True, mouseChildren=False)

# ----------------------------------------------------------------------------- title page


def title_art(art, key, th):
    code = th["code"]
    if key == "catch":
        art.symbol(code + "_TitleSwing", [[inst(code + "_TitleMonkey", None, 0, 0,
                                                keys=keys((1, {"rotation": -12}), (30, {"rotation": 12}), (60, {"rotation": -12})))]],
                   frames=60)
        # hangs from its tail's top, (0, 0), about which it swings
        art.symbol(code + "_TitleMonkey", [[shape(tail(200), y=200), shape(monkey(), y=240)]])
        art.symbol(code + "_TitleBoy", [[shape(boy(1.3))]])
        # each swings 12 degrees either way about the top of its tail: both stay clear of the logo
        return [inst(code + "_TitleSwing", "titleDeco0", LOGO_X - 132, 40, **TRANSPARENT),
                inst(code + "_TitleSwing", "titleDeco1", LOGO_X + LOGO_W + 140, -60, **TRANSPARENT),
                inst(code + "_TitleBoy", "titleDeco2", 860, 600, **TRANSPARENT)]
    art.symbol(code + "_TitleTwinkle", [[inst(code + "_MovieStar", None, 0, 0,
                                              keys=keys((1, {"scaleX": 0.8, "scaleY": 0.8, "rotation": 0}),
                                                        (20, {"scaleX": 1.1, "scaleY": 1.1, "rotation": 15}),
                                                        (40, {"scaleX": 0.8, "scaleY": 0.8, "rotation": 0})))]], frames=40)
    art.symbol(code + "_TitleJump", [[inst(code + "_MovieMonkey", None, 0, 0,
                                           keys=keys((1, {"y": 0}), (15, {"y": -90}), (30, {"y": 0}), (45, {"y": 0})))]], frames=45)
    # the sky's moon drawn apart on this page (its background leaves it out), to be seen clear
    art.symbol(code + "_TitleMoon", [[shape(moon(*NIGHT_MOON))]])
    deco = [inst(code + "_TitleMoon", None, 0, 0)]
    deco += [inst(code + "_TitleTwinkle", None, x, y) for x, y in ((160, 348), (380, 348), (644, 348), (864, 348))]
    deco += [inst(code + "_MovieShadow", None, 512, 650), inst(code + "_TitleJump", None, 512, 560)]
    return [dict(d, name="titleDeco%d" % i, **TRANSPARENT) for i, d in enumerate(deco)]


def howto_demo(art, key, th):
    """The how-to panel's animated example, with the spoken instructions."""
    code = th["code"]
    n = 180
    if key == "catch":
        art.symbol(code + "_DemoBoy", [[shape(boy(0.55, walking=True), frames=[1, 5]), shape(boy(0.55), frames=[6, 10])]], frames=10)
        art.symbol(code + "_DemoMonkey", [[shape(monkey(s=0.5))]])
        # Each tail hangs from a branch along the box's top edge to its monkey's head and
        # stretches with the drop, so nothing runs out of the box over the heading.
        top = -90
        branch = top + 8
        pts = []
        for i in range(21):
            pts += [math.sin(i / 20 * math.pi * 5) * 3, i / 20 * 100]
        art.symbol(code + "_DemoTail", [[shape([line(pts, INK, 6), line(pts, "#8B5A2B", 3.5)])]])

        def drop(x, at):
            ys = ((1, -60), (at, -60), (at + 12, 10), (at + 30, -40), (at + 50, -60))
            hang = branch
            return [inst(code + "_DemoTail", None, x, hang, keys=keys(*((f, {"scaleY": (y - 14 - hang) / 100}) for f, y in ys))),
                    inst(code + "_DemoMonkey", "demoMonkey%d" % (x > 0), x, -60, keys=keys(*((f, {"y": y}) for f, y in ys)))]
        walk = ((1, 140), (90, -10), (170, -140), (180, 140))
        layers = [
            [shape([rrect(-170, top, 340, 180, 16, "#D8F8E8", "#7FD6A4", 3), rect(-170, 50, 340, 40, "#4E9A3A")])],
            [shape([line([-160, branch, 160, branch], "#5E3A1A", 7), line([-160, branch - 1, 160, branch - 1], "#8B5A2B", 4)])],
            drop(-60, 50) + drop(70, 110),
            [inst(code + "_DemoBoy", "demoBoy", 140, 60, keys=keys(*((f, {"x": x}) for f, x in walk)))],
            # the finger on the ground where the boy walks to, clear of his face
            [shape([circle(0, 0, 20, "#FFFFFF", INK, 3, fill_alpha=0.8), circle(0, 0, 8, th["accent"])],
                   x=-10, y=70, frames=[1, 170], name="demoFinger", keys=keys((1, {"x": -10}), (90, {"x": -10}), (91, {"x": -140}), (170, {"x": -140})))],
        ]
    else:
        art.symbol(code + "_DemoMonkey", [[shape(monkey(s=0.5))]])
        art.symbol(code + "_DemoStar", [[shape(star_shape(14))]])
        art.symbol(code + "_DemoBar", [[shape([rrect(-10, -40, 20, 80, 8, "#FFFFFF", INK, 2)]),
                                        inst(code + "_DemoBarFill", None, 0, 36, keys=keys((1, {"scaleY": 0.05}), (50, {"scaleY": 1}), (60, {"scaleY": 1})))]],
                   frames=60)
        art.symbol(code + "_DemoBarFill", [[shape([rect(-7, -72, 14, 72, "#FF6B6B")])]])
        layers = [
            [shape([rrect(-170, -90, 340, 180, 16, "#252A66", "#5965C9", 3), rect(-170, 40, 340, 50, "#2C2A5A")])],
            [inst(code + "_DemoStar", None, -80, 65), inst(code + "_DemoStar", None, 40, 75), inst(code + "_DemoStar", None, 110, 60)],
            [shape([ellipse(0, 0, 34, 9, "#000000", fill_alpha=0.6)], x=0, y=40,
                   keys=keys((1, {"y": 40}), (110, {"y": 40}), (125, {"y": 80}), (140, {"y": 40})))],
            [inst(code + "_DemoMonkey", "demoMonkey0", 0, 10, keys=keys((1, {"y": 10}), (80, {"y": 10}), (95, {"y": -60}), (110, {"y": 10})))],
            [inst(code + "_DemoBar", None, 60, -30, frames=[1, 80])],
            # the finger on the monkey's belly, clear of its face
            [shape([circle(0, 0, 20, "#FFFFFF", INK, 3, fill_alpha=0.8), circle(0, 0, 8, th["accent"])], x=0, y=52, frames=[20, 80], name="demoFinger")],
        ]
    return art.symbol(code + "_HowToDemo", layers, frames=n,
                      sounds=[{"sound": code + "_howto", "frames": [1, n]}])


def howto_panel(art, key, th):
    code = th["code"]
    demo = howto_demo(art, key, th)
    steps = []
    for i, s in enumerate(th["howto_steps"]):
        y = 40 + i * 62
        steps += [shape([circle(-300, y + 20, 22, th["accent"], INK, 3)]),
                  text(str(i + 1), -322, y + 3, 44, 36, size=28, color=INK),
                  text(s, -266, y + 4, 610, 40, size=23, color=INK, align="left", bold=False)]
    art.symbol(code + "_HowToCard", [[
        shape([rrect(-350, -236, 700, 480, 34, "#000000", fill_alpha=0.3)]),
        shape([rrect(-350, -244, 700, 480, 34, th["panel"], th["panel_edge"], 6)]),
        text(th["howto_title"], -330, -232, 660, 50, size=38, color=th["panel_edge"]),
    ] + steps])
    art.symbol(code + "_CloseBtn", [[
        shape([circle(0, 4, 30, "#8E1B1B")]),
        shape([circle(0, 0, 30, "#E63946", "#8E1B1B", 4), line([-11, -11, 11, 11], "#FFFFFF", 7), line([11, -11, -11, 11], "#FFFFFF", 7)]),
    ]], buttonMode=True, mouseChildren=False)
    grow = keys((2, {"scaleX": 0.3, "scaleY": 0.3, "alpha": 0}), (12, {"scaleX": 1, "scaleY": 1, "alpha": 1}))

    def grow_at(x, y):
        return keys((2, {"x": x * 0.3, "y": y * 0.3, "scaleX": 0.3, "scaleY": 0.3, "alpha": 0}),
                    (12, {"x": x, "y": y, "scaleX": 1, "scaleY": 1, "alpha": 1}))
    return art.symbol(code + "_Timeline_23", [
        # dims the page but leaves the start and how-to buttons below it reachable
        [shape([rect(-W / 2, -H / 2, W, 640, "#000000", fill_alpha=0.45)], frames=[2, HOWTO_FRAMES], mouseEnabled=False)],
        [inst(code + "_HowToCard", None, 0, 0, frames=[2, HOWTO_FRAMES], keys=grow, **TRANSPARENT)],
        [inst(demo, "demo_mc", 0, -90, frames=[2, HOWTO_FRAMES], keys=grow_at(0, -90), **TRANSPARENT)],
        [inst(code + "_CloseBtn", "closePanelBtn", 322, -216, frames=[2, HOWTO_FRAMES], keys=grow_at(322, -216))],
    ], frames=HOWTO_FRAMES)

# ----------------------------------------------------------------------------- game clip


# The catch game (module 6). The game clip's origin is at stage (GAME_X, 380): the boy's feet
# rest on y 260, the monkeys hang from the branch at y -350 with their feet at y 20..50, just
# above the line y 100 below which their tails pull hard. Each monkey's origin is its feet,
# which is what catches; the boy's hit rectangle "mc_hit" covers him from just above his cap.
CATCH_BRANCH_Y = -350
CATCH_BOY_Y = 260
# The row of monkeys: the game plays with as many as there are here.
CATCH_MONKEYS = (  # x, rest y (its feet), fur, belly, last frame of its catch animation
    (-330, 40, "#8B5A2B", "#E8C39E", 33),
    (-110, 20, "#A0522D", "#F2D2B0", 26),
    (110, 50, "#6D4C41", "#E0BFA0", 28),
    (330, 30, "#B5651D", "#F5DEB3", 27),
)
MONKEY_FEET = 88  # the monkey() drawing's lowest point below its head's centre
CATCH_HIT = (-35, -170, 70, 150)  # the boy's hit rectangle around his feet


def hanging_tail(length, fur):
    """A curly tail from (0, 0) down to (0, length): code stretches it in height."""
    pts = []
    for i in range(41):
        u = i / 40
        pts += [math.sin(u * math.pi * 7) * 9, u * length]
    return [line(pts, INK, 11), line(pts, fur, 7)]


def catch_actors(art, code):
    """The boy and the row of monkeys; returns their placements in the game clip."""
    walk = art.symbol(code + "_BoyWalk", [[shape(boy(1.0, walking=True), frames=[1, 5]),
                                           shape(boy(1.0), frames=[6, 10])]], frames=10)
    hx, hy, hw, hh = CATCH_HIT
    art.symbol(code + "_Boy", [
        [shape(boy(1.0), frames=1),
         inst(walk, None, 0, 0, frames=2, **TRANSPARENT),
         shape(boy_caught(False), frames=3),
         shape(boy_caught(True), frames=4)],
        # the hit rectangle: invisible, on every frame, so it stays one object
        [shape([rect(0, 0, hw, hh, "#FF0000", fill_alpha=0)], name="mc_hit", x=hx, y=hy, mouseEnabled=False)],
    ], frames=4, labels={"wait": 1, "move": 2, "lose": 3, "end": 4})
    placed = [inst(code + "_Boy", "mc_boy_", 595, CATCH_BOY_Y, **TRANSPARENT)]
    for i, (x, rest, fur, belly, last) in enumerate(CATCH_MONKEYS):
        item = monkey_item(art, code, i, fur, belly, last)
        top = CATCH_BRANCH_Y - rest  # the branch, in the monkey's own coordinates
        head = -MONKEY_FEET - 30     # the tail ends behind the head
        art.symbol("%s_Monkey%d" % (code, i), [
            [shape(hanging_tail(head - top, fur), name="mc_tail", y=top, mouseEnabled=False)],
            [inst(item, "mc_item", 0, 0, **TRANSPARENT)],
        ])
        placed.append(inst("%s_Monkey%d" % (code, i), "mc_item_%d" % i, x, rest, **TRANSPARENT))
    return placed


def boy_caught(after):
    """The caught boy: surprised with his arms up ("lose"), then sad ("end")."""
    p = boy(1.0)
    face = [circle(0, -118, 26, "#F4C29A")]  # covers the smile and the eyes
    if not after:
        face += [circle(-10, -120, 5, "#FFFFFF", INK, 2), circle(10, -120, 5, "#FFFFFF", INK, 2),
                 circle(-10, -120, 2, INK), circle(10, -120, 2, INK), ellipse(0, -101, 6, 8, INK)]
        arms = [line([-22, -84, -46, -128], "#F4C29A", 10), line([22, -84, 46, -128], "#F4C29A", 10)]
        stars = [poly(star_points(x, y, 10, 4), "#FFD23F", "#E09F00", 2) for x, y in ((-48, -150), (50, -160), (0, -184))]
        return p + face + arms + stars
    face += [line([-15, -122, -5, -118], INK, 3), line([15, -122, 5, -118], INK, 3),
             line(curve(-9, -100, 0, -108, 9, -100, 6), INK, 3),
             ellipse(-13, -108, 3, 5, "#4DABF7")]
    return p + face


def monkey_item(art, code, i, fur, belly, last):
    """A monkey's faces and its catch animation, which ends on frame `last`."""
    up = -MONKEY_FEET
    bubble = [shape([rrect(34, -190, 124, 50, 20, "#FFFFFF", INK, 3), poly([50, -144, 62, -144, 40, -126], "#FFFFFF", INK, 3)],
                    frames=[8, last]),
              text("Got you!", 38, -184, 116, 38, size=22, color="#C92A2A", frames=[8, last])]
    warn = [shape([circle(48, -160, 20, "#E63946", "#8E1B1B", 3)], frames=2),
            text("!", 34, -182, 28, 40, size=32, color="#FFFFFF", frames=2)]
    n = last - 5
    dance = keys((5, {"scaleX": 1, "scaleY": 1, "rotation": 0}), (5 + n // 4, {"scaleX": 1.25, "scaleY": 1.2, "rotation": -10}),
                 (5 + n // 2, {"scaleX": 1.1, "scaleY": 1.1, "rotation": 10}), (5 + 3 * n // 4, {"scaleX": 1.2, "scaleY": 1.2, "rotation": -6}),
                 (last, {"scaleX": 1.1, "scaleY": 1.1, "rotation": 0}))
    middle = -MONKEY_FEET // 2  # the dance turns and scales it about its middle
    laughing = art.symbol("%s_MonkeyLaugh%d" % (code, i), [[shape(monkey("laugh", fur=fur, belly=belly), y=up - middle)]])
    pops = [shape([poly(star_points(0, 0, 12, 5), "#FFD23F", "#E09F00", 2)], x=x, y=y, frames=[at, last], alpha=0,
                  keys=keys((at, {"alpha": 0, "scaleX": 0.2, "scaleY": 0.2}), (at + 4, {"alpha": 1, "scaleX": 1.3, "scaleY": 1.3}),
                            (last, {"alpha": 1, "scaleX": 1, "scaleY": 1})))
            for x, y, at in ((-60, -150, 6), (64, -60, 8), (-56, -30, 10))]
    return art.symbol("%s_MonkeyItem%d" % (code, i), [
        [shape(monkey("happy", fur=fur, belly=belly), y=up, frames=1),
         shape(monkey("ready", fur=fur, belly=belly), y=up, frames=2),
         shape(monkey("left", fur=fur, belly=belly), y=up, frames=3),
         shape(monkey("right", fur=fur, belly=belly), y=up, frames=4),
         inst(laughing, None, 0, middle, frames=[5, last], keys=dance)],
        warn,
        pops,
        bubble,
    ], frames=last, labels={"ready": 2, "left": 3, "right": 4, "get": 5})


def catch_game_clip(art, th):
    code = th["code"]
    oy = th["game_y"]
    branch = [line(curve(-540, CATCH_BRANCH_Y - 14, 0, CATCH_BRANCH_Y + 22, 540, CATCH_BRANCH_Y - 10, 16), "#5E3A1A", 30),
              line(curve(-540, CATCH_BRANCH_Y - 18, 0, CATCH_BRANCH_Y + 16, 540, CATCH_BRANCH_Y - 14, 16), "#8B5A2B", 20)]
    branch += [ellipse(x, CATCH_BRANCH_Y - 22 + (i % 2) * 6, 22, 10, "#40C057", "#2B8A3E", 2)
               for i, x in enumerate(range(-480, 520, 90))]
    art.symbol(code + "_SpeedBtn", [[
        shape([circle(0, 0, 30, "#4DABF7", "#1C6FB8", 4), poly([-14, -12, -14, 12, 2, 0], "#FFFFFF"), poly([2, -12, 2, 12, 18, 0], "#FFFFFF")]),
    ]], buttonMode=True, mouseChildren=False)
    hud = [
        # between the tails of the middle monkeys, clear of the host's corners
        shape([rrect(-80, 60 - oy, 160, 100, 24, "#000000", fill_alpha=0.35)]),
        text("Score", -76, 64 - oy, 152, 30, size=22, color="#FFFFFF"),
        text("0", -76, 92 - oy, 152, 60, size=48, color="#FFFFFF", name="scoreDisplay"),
        shape([rrect(-390, 680 - oy, 780, 54, 24, "#000000", fill_alpha=0.3)]),
        text(th["game_hint"], -380, 686 - oy, 760, 40, size=26, color="#FFFFFF"),
        inst(code + "_SpeedBtn", "btn_speed", -440, 706 - oy),
    ]
    scene = [shape(jungle_background(), x=-GAME_X, y=-oy), shape(branch)]
    return art.symbol(code + "_Game", [scene, catch_actors(art, code), hud])


def game_clip(art, key, th):
    """The game clip: module 6's catch game, module 7's star game; the stand-in tap game
    (six targets to tap, the score and the clock) for a game still to come."""
    if key == "stars":
        return star_game_clip(art, th)
    code = th["code"]
    if key == "catch":
        return catch_game_clip(art, th)
    targets = []
    art.symbol(code + "_Target", [[shape(star_shape(34), keys=keys((1, {"scaleX": 0.9, "scaleY": 0.9}), (15, {"scaleX": 1.1, "scaleY": 1.1}), (30, {"scaleX": 0.9, "scaleY": 0.9})))]],
               frames=30, buttonMode=True, mouseChildren=False)
    spots = ((-380, 230), (-220, 330), (-60, 210), (100, 320), (240, 220), (360, 345))
    for i, (x, y) in enumerate(spots):
        targets.append(inst(code + "_Target", "target_%d" % i, x, y))
    hud = [
        shape([rrect(-330, 20, 210, 70, 22, "#000000", fill_alpha=0.35), rrect(230, 20, 150, 70, 22, "#000000", fill_alpha=0.35)]),
        text("Score", -320, 26, 100, 30, size=22, color="#FFFFFF"),
        text("0", -220, 28, 90, 56, size=42, color="#FFFFFF", name="scoreDisplay"),
        shape([circle(266, 55, 20, "#FFFFFF", INK, 3), line([266, 55, 266, 42], INK, 3), line([266, 55, 276, 60], INK, 3)]),
        text("30", 292, 28, 80, 56, size=40, color="#FFFFFF", name="timeTxt"),
        text(th["game_hint"], -300, 680, 600, 50, size=34, color="#FFFFFF"),
    ]
    scene = [shape(background(key), x=-GAME_X),
             inst(code + "_MovieShadow", None, 0, 650, **TRANSPARENT),
             inst(code + "_MovieMonkey", None, 0, 560, **TRANSPARENT)]
    return art.symbol(code + "_Game", [scene, targets, hud])

# ----------------------------------------------------------------------------- star game
# The star game's places are in the game clip, whose origin is the middle of the shore
# (stage 512, 330): the monkey stands on the shore at y 118, its shadow lies on the water
# below it and dives down into the lake, where the stars shine between y 185 and 335.

SHORE_Y = 120
POWER_FRAMES = 20
SHADOW_INK = "#07081F"


def game_monkey(pose, frames=None, keys=None):
    """The monkey with its feet at (0, 0), facing left (its tail on the right): one item."""
    arms = {"stand": [ellipse(-40, -44, 9, 20, "#8B5A2B", INK, 3), ellipse(40, -44, 9, 20, "#8B5A2B", INK, 3)],
            "run": [ellipse(-42, -52, 9, 20, "#8B5A2B", INK, 3), ellipse(38, -34, 9, 20, "#8B5A2B", INK, 3)],
            "jump": [ellipse(-50, -128, 9, 22, "#8B5A2B", INK, 3), ellipse(50, -128, 9, 22, "#8B5A2B", INK, 3)]}[pose]
    legs = [ellipse(-14, -8, 11, 9, "#6E4420", INK, 3), ellipse(14, -8, 11, 9, "#6E4420", INK, 3)]
    tl = [line(curve(24, -24, 78, -30, 60, -86, 10), INK, 9), line(curve(24, -24, 78, -30, 60, -86, 10), "#8B5A2B", 5)]
    body = monkey("ready" if pose == "jump" else "happy")
    return [shape(tl + legs + arms, frames=frames, keys=keys), shape(body, y=-96, frames=frames, keys=None if keys is None else
            [dict(k, y=k["y"] - 96) for k in keys])]


def shadow_shape(pose):
    """The monkey's shadow on the water: its silhouette upside down, feet at (0, 0). The game
    catches stars with exactly this shape."""
    a = dict(fill_alpha=0.8)
    if pose == "jump":  # diving: stretched, arms reaching down
        return [parts([ellipse(0, 30, 36, 30), circle(0, 76, 28), ellipse(-44, 70, 11, 28), ellipse(44, 70, 11, 28)],
                      SHADOW_INK, "#4C5AB0", 2, **a)]
    lean = 6 if pose == "run" else 0
    return [parts([ellipse(lean, 20, 38, 22), circle(lean * 2, 46, 22), ellipse(-38 + lean, 26, 9, 14),
                   ellipse(38 + lean, 26, 9, 14)], SHADOW_INK, "#4C5AB0", 2, **a)]


def lake_scene(gy):
    """The night: sky, moon and hills above the shore, the lake below with the sky in it."""
    top = -gy
    p = [rect(-GAME_X, top, W, SHORE_Y - top, "#1B1F4B"), rect(-GAME_X, top + 220, W, SHORE_Y - top - 220, "#262B6E")]
    p += moon(300, top + 150, 44)
    for x, y, r in ((-430, 40, 3), (-300, 110, 2), (-180, 30, 3), (-60, 130, 2), (60, 60, 3), (170, 20, 2),
                    (420, 90, 3), (-380, 190, 2), (120, 200, 2), (460, 210, 2)):
        p.append(circle(x, top + y, r, "#FFFFFF", fill_alpha=0.85))
    p += [dpath("M -512 %d Q -300 %d -120 %d Q 80 %d 260 %d Q 400 %d 512 %d L 512 %d L -512 %d Z"
                % (SHORE_Y - 40, SHORE_Y - 110, SHORE_Y - 50, SHORE_Y - 10, SHORE_Y - 70, SHORE_Y - 100, SHORE_Y - 50, SHORE_Y, SHORE_Y),
                "#2C2A5A")]
    for x in (-400, -230, 330, 440):
        p += [poly([x - 26, SHORE_Y - 30, x, SHORE_Y - 120, x + 26, SHORE_Y - 30], "#1A1840"),
              rect(x - 4, SHORE_Y - 32, 8, 28, "#1A1840")]
    p += [rect(-GAME_X, SHORE_Y - 8, W, 14, "#3D3A7A"),
          rect(-GAME_X, SHORE_Y + 6, W, H - gy - SHORE_Y - 6, "#121646"),
          rect(-GAME_X, SHORE_Y + 6, W, 60, "#1A2060")]
    for i, y in enumerate((170, 240, 320, 400)):
        p.append(line([-470 + i * 40, y, -300 + i * 40, y], "#3B4A9A", 3, stroke_alpha=0.6))
        p.append(line([150 - i * 30, y + 20, 320 - i * 30, y + 20], "#3B4A9A", 3, stroke_alpha=0.6))
    p += [ellipse(300, SHORE_Y + 70, 40, 10, "#FFF3B0", fill_alpha=0.25)]  # the moon in the water
    return p


def star_game_clip(art, th):
    """The star game's clip: the night lake, the monkey ("mc_monkey") and its shadow
    ("mc_shadow"), the power meter ("mc_power"), the score and the clock."""
    code = th["code"]
    gy = th["game_y"]
    labels = {"stand": 1, "run": 2, "jump": 3}
    art.symbol(code + "_MonkeyRun", [game_monkey("run", keys=keys((1, {"y": 0}), (4, {"y": -8}), (8, {"y": 0})))], frames=8)
    art.symbol(code + "_GameMonkey", [
        game_monkey("stand", frames=1) + [inst(code + "_MonkeyRun", None, 0, 0, frames=2)] + game_monkey("jump", frames=3),
    ], frames=3, labels=labels)
    art.symbol(code + "_GameShadow", [[shape(shadow_shape(p), frames=f) for p, f in labels.items()]],
               frames=3, labels=labels)
    # The meter: a bar that fills from the bottom, green to red, over its frames.
    bar = []
    for f in range(1, POWER_FRAMES + 1):
        h = 120 * f / POWER_FRAMES
        col = "#69DB7C" if f < POWER_FRAMES * 0.5 else ("#FFD43B" if f < POWER_FRAMES * 0.85 else "#FF6B6B")
        bar.append(shape([rect(14, -h - 6, 22, h, col)], frames=f))
    art.symbol(code + "_PowerBar", [
        [shape([rrect(8, -132, 34, 132, 12, "#FFFFFF", INK, 4)])],
        bar,
        [shape([line([8, -66, 18, -66], INK, 3), line([8, -36, 18, -36], INK, 3), line([8, -96, 18, -96], INK, 3)])],
    ], frames=POWER_FRAMES)
    hud = [
        shape([rrect(-330, 20 - gy, 210, 70, 22, "#000000", fill_alpha=0.35), rrect(230, 20 - gy, 150, 70, 22, "#000000", fill_alpha=0.35)]),
        shape(star_shape(20), x=-300, y=55 - gy),
        text("0", -270, 28 - gy, 130, 56, size=42, color="#FFFFFF", name="scoreDisplay", mouseEnabled=False),
        shape([circle(266, 55 - gy, 20, "#FFFFFF", INK, 3), line([266, 55 - gy, 266, 42 - gy], INK, 3), line([266, 55 - gy, 276, 60 - gy], INK, 3)]),
        text("60", 292, 28 - gy, 80, 56, size=40, color="#FFFFFF", name="timeTxt", mouseEnabled=False),
        text(th["game_hint"], -300, 400, 600, 34, size=26, color="#C5CCFF", mouseEnabled=False),
    ]
    return art.symbol(code + "_Game", [
        [shape(lake_scene(gy), mouseEnabled=False)],
        [inst(code + "_GameMonkey", "mc_monkey", 0, SHORE_Y - 2),
         inst(code + "_GameShadow", "mc_shadow", 0, SHORE_Y + 8, mouseEnabled=False, mouseChildren=False),
         inst(code + "_PowerBar", "mc_power", 60, SHORE_Y - 100, **TRANSPARENT)],
        hud,
    ])

# ----------------------------------------------------------------------------- end clip


def end_clip(art, key, th):
    code = th["code"]
    n = th["end_frames"]
    drop = keys((1, {"y": -560}), (14, {"y": 20}), (18, {"y": -10}), (22, {"y": 0}))
    board = [
        shape([rrect(-300, -200, 600, 400, 40, "#000000", fill_alpha=0.3)]),
        shape([rrect(-300, -210, 600, 400, 40, th["panel"], th["panel_edge"], 7)]),
        text(th["end_words"], -280, -190, 560, 70, size=56, color=th["panel_edge"]),
        text(th["end_score"], -280, -110, 560, 40, size=30, color=INK, bold=False),
    ]
    art.symbol(code + "_EndBoard", [board])
    if key == "catch":
        art.symbol(code + "_EndHero", [[shape(monkey()), shape(banana_bunch(), x=52, y=40, scale=0.6)]])
    else:
        art.symbol(code + "_EndHero", [[shape(monkey()), shape(star_shape(22), x=50, y=30)]])
    art.symbol(code + "_PopStar", [[shape(star_shape(26))]])
    pops = []
    for i, (x, y) in enumerate(((-230, 130), (0, 150), (230, 130))):
        at = 24 + i * 6
        pops.append(inst(code + "_PopStar", None, x, y, alpha=0,
                         keys=keys((1, {"alpha": 0, "scaleX": 0.1, "scaleY": 0.1}), (at, {"alpha": 0, "scaleX": 0.1, "scaleY": 0.1}),
                                   (at + 6, {"alpha": 1, "scaleX": 1.5, "scaleY": 1.5}), (at + 10, {"scaleX": 1.2, "scaleY": 1.2}))))
    confetti = []
    for i in range(14):
        x = -460 + i * 70
        color = ("#FF6B6B", "#FFD23F", "#4DABF7", "#69DB7C", "#DA77F2")[i % 5]
        confetti.append(shape([rect(-6, -10, 12, 20, color)], x=x, y=-420,
                              keys=keys((1, {"y": -420, "rotation": 0}), (30 + (i % 4) * 3, {"y": -420, "rotation": 0}),
                                        (n, {"y": 380 - (i % 3) * 60, "rotation": 360 + i * 20}))))
    return art.symbol(code + "_" + th["end_class"], [
        confetti,
        [inst(code + "_EndBoard", None, 0, 0, keys=drop, **TRANSPARENT)],
        [text("0", -200, -80, 400, 120, size=100, color=th["score_color"], name="txt_info",
              keys=drop, mouseEnabled=False)],
        pops,
        [inst(code + "_EndHero", None, 300, -170, alpha=0,
              keys=keys((1, {"alpha": 0, "y": -100}), (36, {"alpha": 0, "y": -100}), (44, {"alpha": 1, "y": -200}), (50, {"y": -170})),
              **TRANSPARENT)],
    ], frames=n)

# ----------------------------------------------------------------------------- module


def build(key, theme):
    ct, th = with_words(theme)
    art = Art()
    code = th["code"]
    bg = background(key)
    movie = start_movie(art, key, th)
    skip = skip_button(art, code)
    voice = music_button(art, code)
    start_btn = big_button(art, code + "_StartBtn", "Play", "#2EB84B", "#1E7F33", play_icon(-80, -3))
    how_btn = big_button(art, code + "_HowToBtn", "How to", "#4DABF7", "#1C6FB8",
                         [circle(-86, -3, 24, "#FFFFFF")], text("?", -106, -24, 40, 44, size=34, color="#1C6FB8"))
    main_btn = big_button(art, code + "_MainBtn", "Main", "#FF9F1C", "#C76E00",
                          [poly([-104, -3, -82, -24, -60, -3], "#FFFFFF"), rect(-98, -4, 32, 22, "#FFFFFF"), rect(-86, 6, 9, 12, "#C76E00")])
    replay_btn = big_button(art, code + "_ReplayBtn", "Again", "#2EB84B", "#1E7F33",
                            [circle(-82, -3, 20, None, "#FFFFFF", 6), poly([-70, -30, -58, -14, -76, -12], "#FFFFFF")])
    howto = howto_panel(art, key, th)
    game = game_clip(art, key, th)
    end = end_clip(art, key, th)
    title_deco = title_art(art, key, th)

    # Clear of the host's page panel when it is open over the top right, and of the title
    # page's decorations ("titleDeco*": the swinging monkeys, the moon in the sky).
    logo = art.symbol(code + "_TitleLogo", [[
        shape([rrect(LOGO_X, 106, LOGO_W, 190, 40, "#000000", fill_alpha=0.25)]),
        text(th["title"], LOGO_X + 6, 134, LOGO_W, 100, size=80, color=th["title_shadow"]),
        text(th["title"], LOGO_X, 128, LOGO_W, 100, size=80, color=th["title_color"]),
        text(th["subtitle"], LOGO_X, 234, LOGO_W, 44, size=24, color="#FFFFFF"),
    ]])
    title_logo = [inst(logo, "titleLogo", 0, 0, **TRANSPARENT)]
    # the page's own scene, veiled, so the score card stands out
    end_bg = bg + [rect(0, 0, W, H, th["sky"][1], fill_alpha=0.55)] + \
        [circle(120 + 200 * i, 720, 150, th["sky"][0], fill_alpha=0.5) for i in range(5)]

    controller = art.symbol(code + "_MV_4", [
        # backgrounds of the page frames
        [shape([rect(0, 0, W, H, "#000000")], frames=[F_SETUP, F_START - 1]),
         shape([rect(0, 0, W, H, "#000000")], frames=[F_START, F_TITLE - 1]),
         shape(background(key, with_moon=False), frames=[F_TITLE, F_GAME - 1]),
         shape(end_bg, frames=[F_END, F_END])],
        # start page
        # the skip button bottom left: the title page it opens puts no button there
        [inst(movie, "mc_start", 0, 0, frames=[F_START, F_TITLE - 1], **TRANSPARENT),
         inst(skip, "skipBtn", 96, 712, frames=[F_START, F_TITLE - 1])],
        # title page
        [dict(it, frames=[F_TITLE, F_GAME - 1]) for it in title_deco + title_logo] +
        [inst(start_btn, th["start_button"], 340, 684, frames=[F_TITLE, F_GAME - 1]),
         inst(how_btn, th["how_button"], 684, 684, frames=[F_TITLE, F_GAME - 1]),
         inst(howto, "howToMC", 512, 384, frames=[F_TITLE, F_GAME - 1], visible=False)],
        # game page
        [inst(game, "mc_game", GAME_X, th["game_y"], frames=[F_GAME, F_END - 1])],
        # end page
        [inst(end, "mc_end", 512, 330, frames=[F_END, F_END]),
         inst(main_btn, "btmBtn", 350, 660, frames=[F_END, F_END]),
         inst(replay_btn, "replayBtn", 674, 660, frames=[F_END, F_END])],
        # the music button over every page
        # bottom right: the host's level badge and page panel hold the top corners
        [inst(voice, "voiceBtn", 962, 704)],
    ], frames=CONTROLLER_FRAMES,
        labels=dict({"s1": F_SETUP, "start": F_START, "title": F_TITLE, "game": F_GAME, "end": F_END}, **th["labels"]))

    standalone_btn = big_button(art, code + "_AloneStartBtn", "Start", "#2EB84B", "#1E7F33", play_icon(-80, -3))
    art.symbol(code + "_Root", [
        [shape(bg, frames=1), shape([rect(0, 0, W, H, "#000000")], frames=[2, 5])],
        [dict(it, frames=1) for it in title_logo] + [inst(standalone_btn, "start_btn", 512, 520, frames=1)],
        [inst(controller, "Main_mc", 0, 0, frames=5)],
    ], frames=5, labels={"game1": 2})

    if key == "stars":
        # frame 1 twinkles by itself; frame 2 flies to the left, its trail behind it (the
        # game mirrors the ones that fly to the right)
        art.symbol(code + "_Twinkle", [[
            shape([circle(0, 0, 30, "#FFF3B0", fill_alpha=0.35)] + star_shape(24),
                  keys=keys((1, {"scaleX": 0.9, "scaleY": 0.9, "rotation": -6}), (10, {"scaleX": 1.1, "scaleY": 1.1, "rotation": 6}),
                            (20, {"scaleX": 0.9, "scaleY": 0.9, "rotation": -6})))]], frames=20)
        art.symbol(code + "_star", [[
            inst(code + "_Twinkle", None, 0, 0, frames=1),
            shape([poly([10, -12, 90, -4, 90, 4, 10, 12], "#FFF3B0", fill_alpha=0.5)] + star_shape(24, "#FFFFFF", "#FFD23F"), frames=2),
        ]], frames=2)

    return artwork(code + "_Root", art.symbols, module_sounds(ct, code))


if __name__ == "__main__":
    generate({os.path.join("minigames", th["out"]): (lambda k=k, th=th: build(k, th))
              for k, th in THEMES.items()}, __doc__)
