"""artkit: the drawing kit every artwork generator imports.

A generator builds a package's artwork (docs/artwork.md) out of these helpers and writes
it with `generate`, the one stable JSON writer, so a regenerated file differs from the
committed one exactly where the picture changed. Standard library only.

    import os, sys
    sys.path.insert(0, os.path.join(ROOT, "tools"))
    import artkit as ak

Every helper has one signature; coordinates are stage pixels, angles degrees, colours
"#RRGGBB". Style arguments are the same for every path:

    fill, stroke, width        positional after the geometry (width defaults to
                               STROKE_WIDTH when there is a stroke)
    fill_alpha=, stroke_alpha=, even_odd=   keywords

Paths (one dict each; a shape item takes a list of them):

    rect(x, y, w, h, ...)              top-left corner and size
    rrect(x, y, w, h, r, ...)          the same with round corners of radius r
    circle(cx, cy, r, ...)             centre and radius
    ellipse(cx, cy, rx, ry, ...)       centre and radii
    poly(points, ...)                  closed polygon
    line(points, stroke, width, ...)   open polyline (never filled)
    dpath(d, ...)                      "M x y L x y Q cx cy x y C ... Z", absolute
    parts(geoms, ...)                  several geometries as one path (even_odd cuts holes)

    points: [(x, y), ...] or a flat [x1, y1, x2, y2, ...]
    star_points(cx, cy, r_out, r_in, n=5, rotation=-90) -> [(x, y), ...]

Items (one entry of a layer; `props` are the item fields: x, y, scale, scaleX, scaleY,
rotation, alpha, visible, buttonMode, mouseEnabled, mouseChildren):

    shape(paths, frames=None, name=None, keys=None, **props)
    inst(symbol, name=None, x=None, y=None, frames=None, keys=None, **props)
    text(t, x, y, w, h, size, color="#000000", bold=True, align="center", font=None,
         frames=None, name=None, keys=None, **props)      (x, y: top-left of the box)

    frames: one frame number or [first, last] (default: all frames of the clip)
    keys:   motion-tween keys [{"frame": f, "x": .., "y": .., "scaleX": .., ...}, ...];
            a key on or before the item's first frame becomes the item's own values,
            keys past its last frame are dropped (see `artwork`).

Clips and the file:

    clip(frames=1, layers=(), labels=None, sounds=None, **flags)   flags: buttonMode, ...
    artwork(root, symbols, sounds=None) -> the package's artwork dict
    generate(outputs, doc)        command line of a generator: writes each
                                  {relative path: function giving the artwork dict}
                                  under --root (default: the repository)
    dumps(data) / write_json(path, data)    the stable form

Content tables: the pictures, words, prompts, narration and right answers of a module, in
one TOML file named <name>.content.toml beside its code; the art generator and
tools/assets/gen_audio.py both read it, and its sounds live in the sounds/ folder beside it.

    content(path) -> the table          content_files() -> every table in the repository
    choice(table) -> [(k, option, sound name)]   options of a question in frame order:
                     the `answer` is option 1, the others follow; option k's sound is
                     `option_sounds` + k
    sounds(table) -> every sound the table names (a table with `sound` and `says`
                     and/or `effect`, a choice's options, a narration with `scenes` or
                     `lines`), as the audio generator makes them
    sound_files(table) -> the artwork's sounds table, {name: "sounds/<name>.ogg"}

The stable form: keys sorted; containers that hold only numbers, strings or lists of them
(a path, a key, a frame span) on one line, except the file's sounds and bitmaps tables;
everything else one entry per line; numbers
rounded to 3 decimals, whole numbers written without a fraction; numbers inside `d`
strings written the same way. A generator whose file name matches gen_*art*.py is run by
the regeneration check (tools/artkit/check_generated.py) with --root pointing to a
temporary folder; it must write there and nowhere else.
"""

import argparse
import json
import math
import os
import re
import tomllib

W, H = 1024, 768
FPS = 30
STROKE_WIDTH = 3
DECIMALS = 3

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


# --- numbers ---------------------------------------------------------------------------

def num(v):
    """A number in its stable form: rounded to DECIMALS, whole values as int."""
    if isinstance(v, bool) or isinstance(v, int):
        return v
    if not math.isfinite(v):
        raise ValueError("not a finite number: %r" % v)
    r = round(v, DECIMALS)
    if r == int(r):
        return int(r)
    return r


_NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def _d_string(d):
    """A path string with its numbers in the stable form and single spaces."""
    out = []
    for tok in re.findall(r"[A-Za-z]|" + _NUMBER.pattern, d):
        out.append(tok.upper() if tok.isalpha() else _fmt(num(float(tok))))
    return " ".join(out)


def _fmt(v):
    return json.dumps(v)


# --- paths -----------------------------------------------------------------------------

def _flat(points):
    flat = []
    for p in points:
        if isinstance(p, (tuple, list)):
            flat.extend(p)
        else:
            flat.append(p)
    if len(flat) % 2:
        raise ValueError("points need x, y pairs")
    return flat


def _styled(geom, fill, stroke, width, fill_alpha=None, stroke_alpha=None, even_odd=False):
    p = dict(geom)
    if fill:
        p["fill"] = fill
    if fill_alpha is not None:
        p["fillAlpha"] = fill_alpha
    if stroke:
        p["stroke"] = stroke
        p["strokeWidth"] = STROKE_WIDTH if width is None else width
    if stroke_alpha is not None:
        p["strokeAlpha"] = stroke_alpha
    if even_odd:
        p["evenOdd"] = True
    return p


def rect(x, y, w, h, fill=None, stroke=None, width=None, **style):
    return _styled({"rect": [x, y, w, h]}, fill, stroke, width, **style)


def rrect(x, y, w, h, r, fill=None, stroke=None, width=None, **style):
    return _styled({"roundRect": [x, y, w, h, r]}, fill, stroke, width, **style)


def circle(cx, cy, r, fill=None, stroke=None, width=None, **style):
    return _styled({"circle": [cx, cy, r]}, fill, stroke, width, **style)


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, width=None, **style):
    return _styled({"ellipse": [cx - rx, cy - ry, 2 * rx, 2 * ry]}, fill, stroke, width, **style)


def poly(points, fill=None, stroke=None, width=None, **style):
    return _styled({"poly": _flat(points)}, fill, stroke, width, **style)


def line(points, stroke, width=None, **style):
    return _styled({"line": _flat(points)}, None, stroke, width, **style)


def dpath(d, fill=None, stroke=None, width=None, **style):
    return _styled({"d": _d_string(d)}, fill, stroke, width, **style)


def parts(geoms, fill=None, stroke=None, width=None, **style):
    bare = []
    for g in geoms:
        bare.append({k: v for k, v in g.items()
                     if k not in ("fill", "fillAlpha", "stroke", "strokeWidth", "strokeAlpha", "evenOdd")})
    return _styled({"parts": bare}, fill, stroke, width, **style)


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rotation + i * 180 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# --- items -----------------------------------------------------------------------------

def _place(item, frames, name, keys, props):
    if frames is not None:
        item["frames"] = list(frames) if isinstance(frames, (tuple, list)) else frames
    if name:
        item["name"] = name
    for k, v in props.items():
        if v is not None:
            item[k] = v
    if keys:
        item["keys"] = [dict(k) for k in keys]
    return item


def shape(paths, frames=None, name=None, keys=None, **props):
    return _place({"shape": list(paths)}, frames, name, keys, props)


def inst(symbol, name=None, x=None, y=None, frames=None, keys=None, **props):
    return _place({"symbol": symbol}, frames, name, keys, dict(props, x=x, y=y))


def text(t, x, y, w, h, size, color="#000000", bold=True, align="center", font=None,
         frames=None, name=None, keys=None, **props):
    item = {"text": t, "width": w, "height": h, "size": size, "textColor": color,
            "bold": bold, "align": align}
    if font:
        item["font"] = font
    return _place(item, frames, name, keys, dict(props, x=x, y=y))


# --- clips and the file ------------------------------------------------------------------

def clip(frames=1, layers=(), labels=None, sounds=None, **flags):
    c = {"frames": frames, "layers": [list(layer) for layer in layers if layer]}
    if labels:
        c["labels"] = dict(labels)
    if sounds:
        c["sounds"] = list(sounds)
    for k, v in flags.items():
        if v is not None:
            c[k] = v
    return c


def _span(item, total):
    fr = item.get("frames")
    if fr is None:
        return 1, total
    if isinstance(fr, int):
        return fr, fr
    return fr[0], fr[1]


def fit_keys(item, total):
    """Keys strictly inside the item's span, in frame order: keys on or before its first
    frame become the item's own values, keys after its last are dropped; of two keys on
    one frame the first counts."""
    keys = item.pop("keys", None)
    if not keys:
        return item
    first, last = _span(item, total)
    inside, seen = [], set()
    for k in sorted(keys, key=lambda k: k["frame"]):
        f = int(k["frame"])
        if f in seen:
            continue
        seen.add(f)
        if f <= first:
            if ("scaleX" in k or "scaleY" in k) and "scale" in item:
                sc = item.pop("scale")
                item.setdefault("scaleX", sc)
                item.setdefault("scaleY", sc)
            item.update({a: v for a, v in k.items() if a != "frame"})
        elif f <= last:
            inside.append(dict(k, frame=f))
    if inside:
        item["keys"] = inside
    return item


def artwork(root, symbols, sounds=None):
    """The package's artwork: every item's keys fitted into its span."""
    for c in symbols.values():
        for layer in c["layers"]:
            for item in layer:
                fit_keys(item, c.get("frames", 1))
    art = {"root": root, "symbols": symbols}
    if sounds:
        art["sounds"] = dict(sounds)
    return art


def _leaf(v):
    """True for a container of scalars and lists of scalars: written on one line."""
    vals = v.values() if isinstance(v, dict) else v
    for e in vals:
        if isinstance(e, dict):
            return False
        if isinstance(e, list) and any(isinstance(x, (dict, list)) for x in e):
            return False
    return True


def _scalar(v, key=None):
    if isinstance(v, str):
        return json.dumps(_d_string(v) if key == "d" else v, ensure_ascii=False)
    if v is None or isinstance(v, bool):
        return json.dumps(v)
    if isinstance(v, (int, float)):
        return _fmt(num(v))
    raise TypeError("cannot write %r" % (v,))


def _inline(v, key=None):
    if isinstance(v, dict):
        return "{" + ", ".join("%s: %s" % (json.dumps(k, ensure_ascii=False), _inline(v[k], k))
                               for k in sorted(v)) + "}"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(_inline(e) for e in v) + "]"
    return _scalar(v, key)


# Tables of names at the top of the file: one entry per line.
_TABLES = ("sounds", "bitmaps")


def _write(v, indent, out, key=None):
    table = indent == 1 and key in _TABLES
    if not isinstance(v, (dict, list, tuple)) or not v or (_leaf(v) and not table):
        out.append(_inline(v, key))
        return
    pad = " " * (indent + 1)
    if isinstance(v, dict):
        out.append("{\n")
        for i, k in enumerate(sorted(v)):
            out.append(pad + json.dumps(k, ensure_ascii=False) + ": ")
            _write(v[k], indent + 1, out, k)
            out.append(",\n" if i + 1 < len(v) else "\n")
        out.append(" " * indent + "}")
    else:
        out.append("[\n")
        for i, e in enumerate(v):
            out.append(pad)
            _write(e, indent + 1, out)
            out.append(",\n" if i + 1 < len(v) else "\n")
        out.append(" " * indent + "]")


def dumps(data):
    """The stable text of a JSON value, ending in a newline."""
    out = []
    _write(data, 0, out)
    return "".join(out) + "\n"


def write_json(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(dumps(data))


# --- content tables ------------------------------------------------------------------------

CONTENT_SUFFIX = ".content.toml"


def content(path):
    """A module's content table (a TOML file named *.content.toml)."""
    with open(path, "rb") as f:
        return tomllib.load(f)


def content_files(root=REPO_ROOT):
    """Every content table of the repository, relative to root, sorted."""
    found = []
    for top in ("host", "modules", "minigames"):
        for d, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            found += [os.path.relpath(os.path.join(d, f), root) for f in files if f.endswith(CONTENT_SUFFIX)]
    return sorted(found)


def choice(table):
    """The options of a choice (a table with `options`, `answer` and `option_sounds`) in
    frame order: the answer is option 1, the others follow as listed. Gives
    [(k, option, sound name)]."""
    opts = table["options"]
    right = [o for o in opts if o["picture"] == table["answer"]]
    if len(right) != 1:
        raise ValueError("answer %r must name exactly one option" % table["answer"])
    ordered = right + [o for o in opts if o is not right[0]]
    return [(k, o, table["option_sounds"] + str(k)) for k, o in enumerate(ordered, 1)]


def _narration_seconds(frames):
    return round(frames / FPS, 1)


def sounds(table):
    """Every sound a content table names, as specs for the audio generator:
    {"sound": name, "says": text} and/or "effect": name (and "fit": the seconds a clip
    that plays it allows), or for narration
    {"sound": name, "seconds": length, "lines": [(start s, text), ...]}.
    A narration is a table with `sound`, `frames` and either `scenes` (each line spoken
    `line_at` seconds in) or `lines` (all spoken together from `speak_at`)."""
    specs = []

    def walk(v):
        if isinstance(v, list):
            for e in v:
                walk(e)
            return
        if not isinstance(v, dict):
            return
        if "sound" in v:
            spec = {"sound": v["sound"]}
            if "scenes" in v:
                spec["seconds"] = _narration_seconds(v["frames"])
                spec["lines"] = [(sc["line_at"], sc["text"]) for sc in v["scenes"]]
            elif "lines" in v:
                spec["seconds"] = _narration_seconds(v["frames"])
                spec["lines"] = [(v["speak_at"], " ".join(ln["text"] for ln in v["lines"]))]
            else:
                spec.update({k: v[k] for k in ("says", "effect", "fit") if k in v})
            specs.append(spec)
        if "option_sounds" in v:
            for _, opt, name in choice(v):
                specs.append(dict({k: opt[k] for k in ("says", "effect") if k in opt}, sound=name))
        for k, e in v.items():
            if k not in ("options", "scenes", "lines"):
                walk(e)

    walk(table)
    names = [s["sound"] for s in specs]
    dup = sorted({n for n in names if names.count(n) > 1})
    if dup:
        raise ValueError("sounds named twice: " + ", ".join(dup))
    return specs


def sound_files(table):
    """The artwork's sounds table: every sound of a content table in sounds/<name>.ogg."""
    return {s["sound"]: "sounds/%s.ogg" % s["sound"] for s in sounds(table)}


def generate(outputs, doc):
    """The command line of an artwork generator: writes every {relative path: make()}
    under --root."""
    ap = argparse.ArgumentParser(description=(doc or "").strip().splitlines()[0])
    ap.add_argument("--root", default=REPO_ROOT,
                    help="tree to write into (default: this repository)")
    args = ap.parse_args()
    for rel, make in outputs.items():
        path = os.path.join(args.root, rel)
        write_json(path, make())
        print("wrote", os.path.relpath(path, args.root))
