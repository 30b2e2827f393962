#!/usr/bin/env python3
"""Writes module 3's artwork (art/module3.json): the start page, the scene navigator with
its four scenes, the pictures, highlight clips, buttons, marks and the reaction owl. The
questions, pictures, right answers and sounds come from module3.content.toml.

Standard library only; run from anywhere: python3 modules/module3/gen_art.py
The output is committed, so the build never runs this.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from artkit import (W, H, artwork, choice, circle, clip, content, dpath, ellipse, generate,  # noqa: E402
                    inst, line, poly, rect, rrect, shape, sound_files, star_points, text)

# The questions, pictures, prompts and right answers: module3.content.toml.
CONTENT = content(os.path.join(os.path.dirname(os.path.abspath(__file__)), "module3.content.toml"))
MATCH, LISTEN = CONTENT["scene"][0], CONTENT["scene"][1:]

SYMBOLS = {}


def symbol(name, layers, frames=1, labels=None, **flags):
    SYMBOLS[name] = clip(frames, layers, labels, **flags)
    return name


# ---------------------------------------------------------------------------- pictures
# Each picture is drawn around (0, 0) within about ±68 px, on a card of 170 x 170.

INK = "#3B2F2F"


def pic_sun():
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        rays.append(line([round(48 * math.cos(a), 1), round(48 * math.sin(a), 1),
                          round(66 * math.cos(a), 1), round(66 * math.sin(a), 1)],
                         "#F29D00", 8))
    return rays + [
        circle(0, 0, 40, "#FFD21F", "#F29D00", 5),
        circle(-13, -8, 5, INK), circle(13, -8, 5, INK),
        circle(-22, 8, 6, "#FF9F7A"), circle(22, 8, 6, "#FF9F7A"),
        dpath("M -16 10 Q 0 26 16 10", None, INK, 4),
    ]


def pic_tree():
    return [
        rect(-13, 5, 26, 60, "#8B5A2B", "#5E3A1A", 3),
        circle(-32, -2, 30, "#3DAE4A", "#2A7F35", 4),
        circle(32, -2, 30, "#3DAE4A", "#2A7F35", 4),
        circle(0, -30, 40, "#45C154", "#2A7F35", 4),
        circle(-20, -30, 7, "#E53935"), circle(18, -12, 7, "#E53935"), circle(-30, 5, 6, "#E53935"),
        circle(30, 2, 6, "#E53935"),
    ]


def pic_fish():
    return [
        poly([38, 0, 66, -30, 66, 30], "#FF7A1A", "#C85A00", 4),
        ellipse(-6, 0, 48, 32, "#FF8C2E", "#C85A00", 4),
        poly([-10, -30, 10, -48, 20, -28], "#FF7A1A", "#C85A00", 3),
        dpath("M 8 -24 Q 20 0 8 24", None, "#C85A00", 3),
        circle(-30, -8, 9, "#FFFFFF", INK, 2), circle(-31, -8, 4, INK),
        dpath("M -52 8 Q -44 14 -38 8", None, INK, 3),
        circle(-60, -40, 6, None, "#4FA3E0", 3), circle(-50, -58, 4, None, "#4FA3E0", 3),
    ]


def pic_star():
    return [
        poly(star_points(0, 4, 68, 28), "#FFD700", "#E5A100", 5),
        circle(-11, 0, 5, INK), circle(11, 0, 5, INK),
        dpath("M -10 14 Q 0 22 10 14", None, INK, 3),
    ]


def pic_house():
    return [
        rect(26, -58, 16, 30, "#A0522D", "#6B3A1F", 3),
        rect(-48, -12, 96, 72, "#F4C27A", "#B9853E", 4),
        poly([-64, -8, 0, -64, 64, -8], "#D9453A", "#9E2B22", 4),
        rect(-14, 22, 28, 38, "#8B5A2B", "#5E3A1A", 3),
        circle(8, 42, 3, "#FFD21F"),
        rect(-40, 2, 20, 20, "#9ED8FF", "#3A7BB8", 3),
        rect(20, 2, 20, 20, "#9ED8FF", "#3A7BB8", 3),
    ]


def pic_cow():
    return [
        poly([-34, -44, -46, -66, -24, -50], "#F4E9C8", "#8C7A50", 3),
        poly([34, -44, 46, -66, 24, -50], "#F4E9C8", "#8C7A50", 3),
        ellipse(-52, -26, 20, 11, "#F7B5C4", INK, 3),
        ellipse(52, -26, 20, 11, "#F7B5C4", INK, 3),
        ellipse(0, -8, 44, 56, "#FFFFFF", INK, 4),
        ellipse(-20, -26, 16, 20, "#2B2B2B"),
        ellipse(26, -40, 12, 10, "#2B2B2B"),
        circle(-18, -22, 6, "#FFFFFF"), circle(-18, -22, 4, INK),
        circle(18, -22, 5, INK),
        ellipse(0, 28, 36, 22, "#F7B5C4", INK, 3),
        ellipse(-12, 28, 5, 7, "#B5566E"), ellipse(12, 28, 5, 7, "#B5566E"),
    ]


def pic_dog():
    return [
        ellipse(-44, -2, 16, 36, "#7A4A22", "#4E2E14", 3),
        ellipse(44, -2, 16, 36, "#7A4A22", "#4E2E14", 3),
        circle(0, -6, 46, "#C68642", "#7A4A22", 4),
        ellipse(0, 20, 28, 22, "#F1D3A6", "#7A4A22", 3),
        ellipse(0, 8, 12, 9, "#2B2B2B"),
        circle(-17, -18, 6, INK), circle(17, -18, 6, INK),
        circle(-15, -20, 2, "#FFFFFF"), circle(19, -20, 2, "#FFFFFF"),
        dpath("M 0 17 L 0 26 M -10 28 Q 0 36 10 28", None, INK, 3),
        ellipse(4, 40, 8, 10, "#F06A8A", "#B0445F", 2),
    ]


def pic_cat():
    return [
        poly([-44, -18, -38, -64, -10, -40], "#9A9A9A", "#5E5E5E", 4),
        poly([44, -18, 38, -64, 10, -40], "#9A9A9A", "#5E5E5E", 4),
        poly([-36, -26, -34, -52, -18, -38], "#F7B5C4"),
        poly([36, -26, 34, -52, 18, -38], "#F7B5C4"),
        circle(0, 0, 46, "#A8A8A8", "#5E5E5E", 4),
        ellipse(-17, -8, 9, 12, "#8BD450", INK, 2), ellipse(17, -8, 9, 12, "#8BD450", INK, 2),
        ellipse(-17, -8, 3, 9, INK), ellipse(17, -8, 3, 9, INK),
        poly([-7, 10, 7, 10, 0, 18], "#F06A8A"),
        dpath("M 0 18 Q -8 28 -14 22 M 0 18 Q 8 28 14 22", None, INK, 3),
        line([-20, 16, -62, 8], INK, 2), line([-20, 22, -62, 26], INK, 2),
        line([20, 16, 62, 8], INK, 2), line([20, 22, 62, 26], INK, 2),
    ]


def pic_duck():
    return [
        dpath("M -70 52 Q -52 40 -35 52 Q -18 64 0 52 Q 18 40 35 52 Q 52 64 70 52 L 70 70 L -70 70 Z",
          "#7FC8F8", "#3A8FD0", 3),
        ellipse(-4, 22, 52, 30, "#FFD93B", "#D9A400", 4),
        dpath("M -46 10 Q -70 -6 -52 20 Z", "#FFD93B", "#D9A400", 3),
        circle(28, -22, 28, "#FFD93B", "#D9A400", 4),
        poly([50, -22, 72, -14, 50, -8], "#FF8C1A", "#C85A00", 3),
        circle(34, -30, 5, INK), circle(35, -32, 2, "#FFFFFF"),
        dpath("M -20 18 Q 0 36 20 16", None, "#D9A400", 4),
    ]


def pic_bell():
    return [
        dpath("M -30 -52 Q -16 -64 0 -58 Q 16 -64 30 -52", None, "#D9453A", 8),
        circle(0, -56, 8, "#D9A400", "#A67C00", 3),
        dpath("M -48 38 C -48 -6 -38 -50 0 -50 C 38 -50 48 -6 48 38 Z", "#F5C542", "#B8860B", 5),
        dpath("M -26 -20 Q -32 10 -30 30", None, "#FFF2B0", 6),
        rrect(-58, 34, 116, 14, 7, "#E0A800", "#B8860B", 4),
        circle(0, 58, 11, "#B8860B", "#7A5A00", 3),
    ]


def pic_drum():
    zig = []
    for i in range(5):
        x0 = -50 + i * 20
        zig += [x0, -18, x0 + 10, 30]
    zig += [50, -18]
    return [
        line([-58, -70, -6, -30], "#8B5A2B", 8), line([58, -70, 6, -30], "#8B5A2B", 8),
        circle(-58, -70, 8, "#F4E9C8", "#8B5A2B", 3), circle(58, -70, 8, "#F4E9C8", "#8B5A2B", 3),
        dpath("M -60 -22 L -60 40 Q 0 66 60 40 L 60 -22 Z", "#D8343A", "#8E1B20", 4),
        line(zig, "#FFD21F", 4),
        ellipse(0, -22, 60, 18, "#F3E6D0", "#8E1B20", 4),
        dpath("M -60 36 Q 0 62 60 36", None, "#FFD21F", 6),
    ]


def pic_trumpet():
    return [
        rrect(-66, -8, 20, 16, 4, "#C99700", "#8A6500", 3),
        rect(-50, -6, 70, 12, "#F2B400", "#A67C00", 3),
        dpath("M 18 -6 L 44 -26 Q 56 -34 64 -36 L 64 36 Q 56 34 44 26 L 18 6 Z",
          "#F2B400", "#A67C00", 4),
        ellipse(64, 0, 8, 36, "#FFD54F", "#A67C00", 3),
        dpath("M -40 6 Q -40 34 -10 34 L 14 34 Q 26 34 26 20 L 26 6", None, "#A67C00", 6),
        rect(-32, -26, 8, 20, "#D9A400", "#8A6500", 2), rect(-16, -26, 8, 20, "#D9A400", "#8A6500", 2),
        rect(0, -26, 8, 20, "#D9A400", "#8A6500", 2),
        circle(-28, -30, 6, "#FFFFFF", "#8A6500", 2), circle(-12, -30, 6, "#FFFFFF", "#8A6500", 2),
        circle(4, -30, 6, "#FFFFFF", "#8A6500", 2),
    ]


def cloud(fill, stroke, dy=0):
    # Outlines first, then the same blobs filled over them: one outline around the union.
    def blobs(fill, stroke, width):
        return [circle(-34, -14 + dy, 26, fill, stroke, width), circle(0, -30 + dy, 34, fill, stroke, width),
                circle(34, -12 + dy, 26, fill, stroke, width),
                rrect(-60, -14 + dy, 120, 36, 18, fill, stroke, width)]
    return blobs(None, stroke, 8) + blobs(fill, None, None)


def drop(x, y):
    return dpath("M %d %d Q %d %d %d %d Q %d %d %d %d Z" % (x, y - 18, x + 12, y + 3, x, y + 10,
                                                   x - 12, y + 3, x, y - 18),
             "#3A8FE8", "#1F5FA8", 2)


def pic_rain():
    return cloud("#B8C6D6", "#6B7E93", -8) + [drop(-40, 36), drop(-4, 50), drop(32, 36),
                                                drop(-26, 62), drop(14, 64), drop(48, 58)]


def pic_wind():
    return [
        dpath("M -64 -28 L 20 -28 Q 44 -28 44 -46 Q 44 -62 28 -62 Q 14 -62 16 -48", None, "#5BA3D9", 8),
        dpath("M -64 0 L 40 0 Q 64 0 64 18 Q 64 36 46 36 Q 30 36 32 22", None, "#7FC3EC", 8),
        dpath("M -52 30 L 4 30 Q 24 30 24 46 Q 24 60 10 60", None, "#5BA3D9", 7),
        dpath("M -30 -58 Q -10 -76 4 -56 Q -16 -40 -30 -58 Z", "#6CC04A", "#3E8A2A", 3),
    ]


def pic_thunder():
    return cloud("#5D6778", "#2F3642") + [
        poly([4, 0, -22, 40, -2, 40, -14, 72, 26, 26, 6, 26, 18, 0], "#FFD21F", "#C89B00", 3),
    ]


CARD = [rrect(-85, -85, 170, 170, 26, "#FFFDF5", "#E0A030", 6)]


def picture_symbol(name, drawers, card_fill="#FFFDF5", card_stroke="#E0A030", dy=0):
    """A picture card; `dy` draws it that far below the symbol's origin (the point where
    the code puts a mark on the tapped picture)."""
    card = [rrect(-85, -85, 170, 170, 26, card_fill, card_stroke, 6)]
    layers = [[shape(card, y=dy)], [shape(fn(), frames=i + 1, y=dy) for i, fn in enumerate(drawers)]]
    return symbol(name, layers, frames=len(drawers), mouseChildren=False, buttonMode=True)


PICTURES = {"sun": pic_sun, "tree": pic_tree, "fish": pic_fish, "star": pic_star, "house": pic_house,
            "cow": pic_cow, "dog": pic_dog, "cat": pic_cat, "duck": pic_duck,
            "bell": pic_bell, "drum": pic_drum, "trumpet": pic_trumpet,
            "rain": pic_rain, "wind": pic_wind, "thunder": pic_thunder}

# Frame k shows the matching scene's picture k.
picture_symbol("M3_Pic", [PICTURES[p] for p in MATCH["pictures"]])
# Listening scenes 2 to 4: frame k shows option k; the answer is option 1, the one the
# code takes as right.
LISTEN_LOOK = [("s2_35", "M3_S2Pic", "#4CAF50", "#E8F8E0", "#BFE3B4"),
               ("s3_38", "M3_S3Pic", "#E0A030", "#FFF6D6", "#F3D9A4"),
               ("s4_41", "M3_S4Pic", "#5B7BD5", "#E6ECFF", "#C4CFEF")]
# The code puts the right or wrong mark on the tapped picture's origin: for the listening
# pictures that is just above the card's top edge, so the mark sits on the card's rim and
# leaves the picture in view.
LISTEN_PIC_Y, LISTEN_PIC_SCALE = 330, 1.1
LISTEN_MARK_DY = 85 + 18  # from the origin down to the card's centre, in the card's units
for (_, pic_name, card_stroke, _, _), scene in zip(LISTEN_LOOK, LISTEN):
    picture_symbol(pic_name, [PICTURES[opt["picture"]] for _, opt, _ in choice(scene)], "#FFFFFF", card_stroke,
                   dy=LISTEN_MARK_DY)

# ---------------------------------------------------------------------------- speaker


def speaker_paths():
    return [
        circle(0, 0, 44, "#3B82F6", "#1D4ED8", 5),
        poly([-24, -10, -12, -10, 4, -24, 4, 24, -12, 10, -24, 10], "#FFFFFF"),
        dpath("M 12 -12 Q 20 0 12 12", None, "#FFFFFF", 5),
        dpath("M 20 -22 Q 34 0 20 22", None, "#FFFFFF", 5),
    ]


def speaker_symbol(name, frames):
    # Frame k belongs to option k; every frame shows the same speaker.
    return symbol(name, [[shape(speaker_paths())]], frames=frames, mouseChildren=False,
                  buttonMode=True)


for n in sorted({len(scene["options"]) for scene in LISTEN}, reverse=True):
    speaker_symbol("M3_Speaker%d" % n, n)

# ---------------------------------------------------------------------------- buttons


def label_button(name, label, fill, stroke, w=200, h=76, size=30, icon=None, under=None):
    # A button that is a word carries a picture too (`icon`, drawn left of the word).
    tx, tw = (-w / 2, w) if not icon else (-w / 2 + 58, w - 66)
    face = [shape([rrect(-w / 2, -h / 2 + 6, w, h, 22, stroke)]),
            shape([rrect(-w / 2, -h / 2, w, h, 22, fill, stroke, 4)]),
            text(label, tx, -size * 0.72, tw, size * 1.5, size=size, color="#FFFFFF")]
    if icon:
        face.append(shape(icon(-w / 2 + 36), name="icon"))
    symbol(name, ([under] if under else []) + [face], buttonMode=True, mouseChildren=False)


def eraser_icon(cx):
    # A pink eraser rubbing out a wavy line.
    return [dpath("M {a} 14 Q {b} 4 {c} 14 Q {d} 24 {e} 14".format(
                a=cx - 22, b=cx - 14, c=cx - 6, d=cx + 2, e=cx + 10), None, "#FFFFFF", 4),
            poly([cx - 10, 4, cx + 8, -22, cx + 24, -10, cx + 6, 16], "#F8BBD0", "#FFFFFF", 3),
            poly([cx - 10, 4, cx - 2, -8, cx + 14, 4, cx + 6, 16], "#FFFFFF")]


label_button("M3_CheckBtn", "check ✓", "#2EB84B", "#1E7F33")
label_button("M3_EraseBtn", "erase", "#F25C54", "#B3342E", icon=eraser_icon)
# A new puzzle, not the next page: a round-arrows "again" look in purple, unlike the
# orange page arrows.


def new_puzzle_button(name, fill, stroke, w=290, h=76, size=30):
    cx = -w / 2 + 40
    r, k = 16, 16 * 0.5523  # three quarters of a circle, clockwise from the top, and its arrowhead
    icon = [dpath("M {a} {t} C {b} {t} {e} {u} {e} 0 C {e} {k} {b} {r} {a} {r} C {c} {r} {w} {k} {w} 0".format(
                a=cx, b=cx + k, c=cx - k, e=cx + r, w=cx - r, t=-r, u=-k, k=k, r=r), None, "#FFFFFF", 6),
            poly([cx - r - 9, 3, cx - r + 9, 3, cx - r, -10], "#FFFFFF")]
    symbol(name, [[shape([rrect(-w / 2, -h / 2 + 6, w, h, h / 2, stroke)]),
                   shape([rrect(-w / 2, -h / 2, w, h, h / 2, fill, stroke, 4)] + icon),
                   text("new puzzle", -w / 2 + 62, -size * 0.72, w - 72, size * 1.5, size=size, color="#FFFFFF")]],
           buttonMode=True, mouseChildren=False)


new_puzzle_button("M3_NextBtn", "#8E5BD9", "#5E35B1")
label_button("M3_PrevArrow", "◀", "#FF9F1C", "#C76E00", w=110, h=80, size=40)
# After a right answer that leads nowhere by itself, the navigator lights `pulse_mc`: a
# ring that swells out of the next arrow, again and again, to say "go on".
symbol("M3_Pulse", [[shape([rrect(-55, -40, 110, 80, 22, "#FFD21F", "#FFB300", 12, fill_alpha=0.45)],
                           keys=[{"frame": 1, "scaleX": 1, "scaleY": 1, "alpha": 1},
                                 {"frame": 20, "scaleX": 1.45, "scaleY": 1.6, "alpha": 0},
                                 {"frame": 30, "scaleX": 1.45, "scaleY": 1.6, "alpha": 0}])]], frames=30)
label_button("M3_NextArrow", "▶", "#FF9F1C", "#C76E00", w=110, h=80, size=40,
             under=[inst("M3_Pulse", "pulse_mc", 0, 0, visible=False, mouseEnabled=False)])
label_button("M3_StartBtn", "start ▶", "#2EB84B", "#1E7F33", w=260, h=90, size=40)

# ------------------------------------------------------------------- dots, highlights

symbol("M3_Dot", [[shape([circle(0, 0, 10, "#1E88E5", "#FFFFFF", 3)])]])

COLS3 = [300, 512, 724]
TOP_Y, BOT_Y = 250, 530

symbol("M3_Highlight", [[shape([rrect(x - 104, -104, 208, 208, 34, "#FFE066", "#FFB800", 6,
                                      fill_alpha=0.9)], frames=i + 2)
                         for i, x in enumerate(COLS3)]], frames=4)

# ------------------------------------------------------------------------------ marks

# The marks are badges small enough to sit in the gap between scene 1's rows (the code puts
# them at the stage's centre there) and on a listening card's rim, never over a picture.
MARK = 0.62  # of the drawing below: a badge 44 px round

symbol("OO_15", [[shape([circle(0, 0, 72, "#2EB84B", "#FFFFFF", 10),
                         line([-34, 2, -10, 28, 38, -26], "#FFFFFF", 20)],
                        frames=[1, 25], scale=0.3 * MARK,
                        keys=[{"frame": 5, "scaleX": 1.15 * MARK, "scaleY": 1.15 * MARK},
                              {"frame": 8, "scaleX": MARK, "scaleY": MARK},
                              {"frame": 20, "alpha": 1},
                              {"frame": 25, "alpha": 0.2}])]], frames=25)

symbol("M3_Cross", [[shape([circle(0, 0, 72, "#E53935", "#FFFFFF", 10),
                            line([-28, -28, 28, 28], "#FFFFFF", 20),
                            line([28, -28, -28, 28], "#FFFFFF", 20)],
                           frames=[1, 25], scale=0.3 * MARK,
                           keys=[{"frame": 5, "scaleX": 1.15 * MARK, "scaleY": 1.15 * MARK},
                                 {"frame": 8, "scaleX": MARK, "scaleY": MARK, "rotation": 0},
                                 {"frame": 11, "rotation": -10}, {"frame": 14, "rotation": 10},
                                 {"frame": 17, "rotation": 0},
                                 {"frame": 20, "alpha": 1},
                                 {"frame": 25, "alpha": 0.2}])]], frames=25)

# --------------------------------------------------------------------------- the owl

OWL_BROWN, OWL_DARK, OWL_BELLY = "#A0673A", "#6B4423", "#EED7B5"


def owl(pose):
    wings_down = [ellipse(-50, 10, 14, 34, OWL_DARK, OWL_DARK, 2),
                  ellipse(50, 10, 14, 34, OWL_DARK, OWL_DARK, 2)]
    wings_up = [dpath("M -44 0 Q -86 -30 -72 -70 Q -58 -40 -36 -20 Z", OWL_DARK, OWL_DARK, 2),
                dpath("M 44 0 Q 86 -30 72 -70 Q 58 -40 36 -20 Z", OWL_DARK, OWL_DARK, 2)]
    body = [
        poly([-40, -44, -34, -70, -18, -50], OWL_DARK),
        poly([40, -44, 34, -70, 18, -50], OWL_DARK),
        ellipse(0, 0, 48, 58, OWL_BROWN, OWL_DARK, 4),
        ellipse(0, 18, 30, 34, OWL_BELLY),
        dpath("M -14 14 Q -8 20 -2 14 M 2 24 Q 8 30 14 24 M -12 34 Q -6 40 0 34", None, "#C9A57A", 3),
        poly([-20, 56, -12, 48, -4, 56], "#FF9F1C"), poly([4, 56, 12, 48, 20, 56], "#FF9F1C"),
    ]
    if pose == "happy":
        eyes = [circle(-19, -24, 19, "#FFFFFF", OWL_DARK, 3), circle(19, -24, 19, "#FFFFFF", OWL_DARK, 3),
                dpath("M -29 -22 Q -19 -36 -9 -22", None, INK, 5),
                dpath("M 9 -22 Q 19 -36 29 -22", None, INK, 5)]
    elif pose == "sad":
        eyes = [circle(-19, -24, 19, "#FFFFFF", OWL_DARK, 3), circle(19, -24, 19, "#FFFFFF", OWL_DARK, 3),
                circle(-17, -18, 8, INK), circle(17, -18, 8, INK),
                # Inner ends raised: a worried look, not a cross one.
                line([-34, -40, -10, -50], OWL_DARK, 5), line([34, -40, 10, -50], OWL_DARK, 5)]
    else:
        eyes = [circle(-19, -24, 19, "#FFFFFF", OWL_DARK, 3), circle(19, -24, 19, "#FFFFFF", OWL_DARK, 3),
                circle(-17, -24, 9, INK), circle(17, -24, 9, INK),
                circle(-14, -27, 3, "#FFFFFF"), circle(20, -27, 3, "#FFFFFF")]
    cheeks = [circle(-32, -4, 7, "#F7A1B5"), circle(32, -4, 7, "#F7A1B5")] if pose != "sad" else []
    if pose == "sad":
        beak = [poly([-8, -8, 8, -8, 0, 6], "#FF9F1C", "#C76E00", 2)]
    else:
        beak = [poly([-9, -10, 9, -10, 0, 4], "#FF9F1C", "#C76E00", 2),
                dpath("M -10 6 Q 0 14 10 6", None, "#C76E00", 3)]
    wings = wings_up if pose == "happy" else wings_down
    return wings + body + eyes + cheeks + beak


symbol("M3_Owl", [[shape(owl("rest"))]])
symbol("M3_OwlCheer", [[shape(owl("happy"))]])
symbol("M3_OwlSad", [[shape(owl("sad"))]])


def bubble(label, color):
    # Below the owl: it sits in the top corner of the stage.
    return [shape([poly([-10, 66, 10, 66, 0, 52], "#FFFFFF", color, 3),
                   rrect(-62, 64, 124, 40, 18, "#FFFFFF", color, 4),
                   rect(-9, 62, 18, 6, "#FFFFFF")]),
            text(label, -62, 68, 124, 34, size=24, color=color)]


REACTION_X, REACTION_Y, REACTION_SCALE = 818, 76, 0.85
SHOW_X = round((W / 2 - REACTION_X) / REACTION_SCALE)
SHOW_Y = round((H / 2 - REACTION_Y) / REACTION_SCALE)


def reaction():
    # Labels: "YES" 2..77, "NO" 78..155, "show" 156..161 (frame 161 ends the module).
    # Keys follow the first frame of their span; the item's own values are the first key.
    jump = [{"frame": f, "y": (-12 if (f - 2) % 12 == 6 else 0)} for f in range(8, 78, 6)]
    shake = [{"frame": f, "rotation": (14 if (f - 78) % 8 == 4 else -14) if f < 126 else 0}
             for f in range(82, 130, 4)]
    # The finale dances in the middle of the stage, wherever the clip stands.
    cx, cy = SHOW_X, SHOW_Y
    dance = [{"frame": 157, "rotation": 14, "y": cy - 30}, {"frame": 158, "rotation": -14, "y": cy},
             {"frame": 159, "rotation": 14, "y": cy - 30, "scaleX": 2.5, "scaleY": 2.5},
             {"frame": 160, "rotation": -14, "y": cy}, {"frame": 161, "rotation": 0}]
    confetti = []
    for i in range(10):
        a = math.radians(i * 36)
        confetti.append(poly(star_points(round(90 * math.cos(a), 1), round(90 * math.sin(a), 1), 12, 5),
                             ["#FFD21F", "#F25C54", "#3B82F6", "#2EB84B"][i % 4]))
    layers = [
        [inst("M3_Owl", frames=1),
         inst("M3_OwlCheer", frames=[2, 77], keys=jump),
         inst("M3_OwlSad", frames=[78, 155], rotation=-14, keys=shake),
         inst("M3_OwlCheer", x=SHOW_X, y=SHOW_Y, frames=[156, 161], scale=2.2, rotation=-14,
              keys=dance)],
        [dict(item, frames=[2, 77]) for item in bubble(CONTENT["feedback"]["right_bubble"], "#2EB84B")] +
        [dict(item, frames=[78, 155]) for item in bubble(CONTENT["feedback"]["wrong_bubble"], "#E53935")] +
        [shape(confetti, x=SHOW_X, y=SHOW_Y, frames=[156, 161], scale=2.2,
               keys=[{"frame": 161, "rotation": 60, "scaleX": 3, "scaleY": 3}])],
    ]
    return symbol("Timeline_44", layers, frames=161, labels={"YES": 2, "NO": 78, "show": 156})


reaction()

# ---------------------------------------------------------------------------- scenes


def background(top, bottom, deco=None):
    paths = [rect(0, 0, W, H, top), rect(0, 600, W, 168, bottom)]
    return shape(paths + (deco or []))


# The host keeps the top-left corner (level badge) and the right edge (page panel tab);
# the title, the page dots and the owl share the rest of the top strip.
TITLE_X, TITLE_W = 170, 570


def title(t, color="#1B2A41"):
    return [shape([rrect(TITLE_X, 28, TITLE_W, 72, 36, "#FFFFFF", "#FFFFFF", 2, fill_alpha=0.8)]),
            text(t, TITLE_X, 44, TITLE_W, 44, size=29, color=color)]


def scene1():
    items = []
    for i, x in enumerate(COLS3, 1):
        items.append(inst("M3_Dot", "ADot%d_mc" % i, x, 350))
        items.append(inst("M3_Dot", "BDot%d_mc" % i, x, 430))
    pics = []
    for i, x in enumerate(COLS3, 1):
        pics.append(inst("M3_Pic", "r%d" % i, x, TOP_Y))
    for i, x in enumerate(COLS3, 1):
        pics.append(inst("M3_Pic", "b%d" % i, x, BOT_Y))
    layers = [
        [background("#DDF1FF", "#BFE3B4")] + title(MATCH["question"]),
        [inst("M3_Highlight", "c1_mc", 0, TOP_Y), inst("M3_Highlight", "c2_mc", 0, BOT_Y)],
        items,
        pics,
        # Apart: the new puzzle comes with a right check, check and erase with its own tap,
        # and a quick second tap must find nothing new under it; erase also clears the prev
        # arrow of the scene before (70, 705).
        [inst("M3_EraseBtn", "Again_btn", 232, 705),
         inst("M3_CheckBtn", "yesno_btn", 452, 705),
         inst("M3_NextBtn", "next_bt", 716, 705, visible=False)],
    ]
    return symbol("s1_9", layers)


def listen_scene(name, pic_symbol, speaker_symbol, n, question, top, bottom, party=False):
    cols = [170, 398, 626, 854] if n == 4 else [262, 512, 762]
    pics, spk = [], []
    for i, x in enumerate(cols, 1):
        pics.append(inst(pic_symbol, "itm%d_mc" % i, x, round(LISTEN_PIC_Y - LISTEN_MARK_DY * LISTEN_PIC_SCALE),
                         scale=LISTEN_PIC_SCALE))
        spk.append(inst(speaker_symbol, "snd%d_mc" % i, x, 520))
    layers = [
        [background(top, bottom)] + title(question),
        pics,
        spk,
    ]
    if party:
        layers.append([inst("M3_Party", "party_mc", 0, 0, visible=False, mouseEnabled=False,
                            mouseChildren=False)])
    return symbol(name, layers)


PARTY_FRAMES = 174  # the 5.8 s from scene 4's right answer to the owl's show


def party():
    # Confetti and stars rain over the scene from the right answer until the show.
    colors = ["#FFD21F", "#F25C54", "#3B82F6", "#2EB84B", "#FF9F1C", "#B56CE0"]
    pieces = []
    for i in range(44):
        first = 2 + (i * 37) % 70
        last = first + 100
        x = 40 + (i * 131) % 944
        drift = 60 if i % 2 else -60
        paths = ([poly(star_points(0, 0, 16, 7), colors[i % 6])] if i % 3 == 0
                 else [rrect(-9, -5, 18, 10, 3, colors[i % 6])])
        pieces.append(shape(paths, frames=[first, last], x=x, y=-30,
                            keys=[{"frame": first, "x": x, "y": -30, "rotation": 0},
                                  {"frame": last, "x": x + drift, "y": 800, "rotation": 540}]))
    return symbol("M3_Party", [pieces], frames=PARTY_FRAMES)


party()


scene1()
for (name, pic_name, _, top, bottom), scene in zip(LISTEN_LOOK, LISTEN):
    n = len(scene["options"])
    listen_scene(name, pic_name, "M3_Speaker%d" % n, n, scene["question"], top, bottom, party=name == "s4_41")


def page_dots(frame):
    paths = []
    for i in range(4):
        cx = TITLE_X + TITLE_W / 2 - 45 + i * 30
        paths.append(circle(cx, 120, 9, "#FF9F1C" if i + 1 == frame else "#FFFFFF", "#C76E00", 3))
    return shape(paths, frames=frame)


TRANSPARENT = {"mouseEnabled": False, "mouseChildren": False}

symbol("movie02_8", [
    [inst("s1_9", "Game_mc", frames=1), inst("s2_35", "Game_mc", frames=2),
     inst("s3_38", "Game_mc", frames=3), inst("s4_41", "Game_mc", frames=4)],
    [page_dots(f) for f in range(1, 5)],
    [inst("M3_PrevArrow", "prev", 70, 705), inst("M3_NextArrow", "nex", 954, 705)],
    [inst("Timeline_44", "reaction", REACTION_X, REACTION_Y, scale=REACTION_SCALE, **TRANSPARENT)],
    [inst("OO_15", "OO_mc", 512, 384, visible=False, **TRANSPARENT),
     inst("M3_Cross", "XX_mc", 512, 384, visible=False, **TRANSPARENT)],
], frames=4)

symbol("M3_Main", [[inst("movie02_8", "GameGroup_mc")]])

# ------------------------------------------------------------------- main timeline


def start_page():
    deco = []
    for i, (pic, x) in enumerate(zip(CONTENT["start"]["pictures"], [206, 410, 614, 818])):
        deco.append(inst("M3_StartPic%d" % (i + 1), None, x, 410))
        symbol("M3_StartPic%d" % (i + 1), [[shape(CARD + PICTURES[pic]())]])
    return deco


symbol("M3_Root", [
    [background("#DDF1FF", "#BFE3B4")],
    [text(CONTENT["start"]["title"], 112, 110, 800, 80, size=64, color="#1D4ED8", frames=1),
     text(CONTENT["start"]["subtitle"], 112, 200, 800, 40, size=26,
          color="#1B2A41", bold=False, frames=1)] +
    [dict(it, frames=1) for it in start_page()] +
    [inst("M3_StartBtn", "start_btn", 512, 590, frames=1)],
    [inst("M3_Main", "Main_mc", frames=5)],
], frames=5, labels={"game1": 2})

if __name__ == "__main__":
    generate({os.path.join("modules", "module3", "art", "module3.json"):
              lambda: artwork("M3_Root", SYMBOLS, sound_files(CONTENT))}, __doc__)
