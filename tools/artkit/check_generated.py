#!/usr/bin/env python3
"""Checks that the committed artwork is what its generators write.

Runs every artwork generator (a file named gen_*art*.py under tools/, host/, modules/ or
minigames/) with --root pointing to a temporary folder and compares each file it writes
with the committed one; checks that every artwork JSON file under host/, modules/ and
minigames/ is in the stable form; and checks that every sound a content table names is
there (sounds are not regenerated: speech output varies between speaker versions).

    python3 tools/artkit/check_generated.py      exit status 1 and a list of what differs

Standard library only; it runs as a test (ctest -R artwork).
"""

import difflib
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit  # noqa: E402

TOPS = ("tools", "host", "modules", "minigames")


def walk(root, tops, keep):
    found = []
    for top in tops:
        for d, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(x for x in dirs if x != "__pycache__")
            found += [os.path.join(d, f) for f in sorted(files) if keep(f)]
    return found


def generators(root):
    return walk(root, TOPS, lambda f: f.startswith("gen_") and "art" in f[4:] and f.endswith(".py"))


def short_diff(committed, regenerated, rel):
    lines = list(difflib.unified_diff(committed.splitlines(), regenerated.splitlines(),
                                      "committed/" + rel, "regenerated/" + rel, lineterm="", n=1))
    more = len(lines) - 24
    return "\n".join(lines[:24] + (["... %d more lines" % more] if more > 0 else []))


def check_regenerated(root, problems):
    files = 0
    with tempfile.TemporaryDirectory(prefix="artcheck_") as tmp:
        for i, gen in enumerate(generators(root)):
            out = os.path.join(tmp, str(i))
            rel_gen = os.path.relpath(gen, root)
            run = subprocess.run([sys.executable, gen, "--root", out], capture_output=True, text=True)
            if run.returncode != 0:
                problems.append("%s failed:\n%s" % (rel_gen, run.stderr.strip()))
                continue
            written = walk(out, [""], lambda f: True) if os.path.isdir(out) else []
            if not written:
                problems.append("%s wrote nothing under --root" % rel_gen)
            for path in written:
                rel = os.path.relpath(path, out)
                files += 1
                mine = os.path.join(root, rel)
                with open(path, encoding="utf-8") as f:
                    regenerated = f.read()
                if not os.path.exists(mine):
                    problems.append("%s writes %s, which is not committed" % (rel_gen, rel))
                    continue
                with open(mine, encoding="utf-8") as f:
                    committed = f.read()
                if committed != regenerated:
                    problems.append("%s differs from what %s writes; run it and commit the result:\n%s"
                                    % (rel, rel_gen, short_diff(committed, regenerated, rel)))
    return files


def artwork_files(root):
    found = []
    for path in walk(root, TOPS[1:], lambda f: f.endswith(".json")):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            data = json.loads(text)
        except ValueError as e:
            found.append((path, text, None, str(e)))
            continue
        if isinstance(data, dict) and "symbols" in data:
            found.append((path, text, data, None))
    return found


def check_stable_form(root, problems):
    arts = artwork_files(root)
    for path, text, data, err in arts:
        rel = os.path.relpath(path, root)
        if err:
            problems.append("%s is not JSON: %s" % (rel, err))
        elif artkit.dumps(data) != text:
            problems.append("%s is not in the stable form (write it with artkit.write_json):\n%s"
                            % (rel, short_diff(text, artkit.dumps(data), rel)))
    return arts


def is_sound(path):
    with open(path, "rb") as f:
        head = f.read(4)
    return head == b"OggS" or head[:3] == b"ID3" or head[:2] in (b"\xff\xfb", b"\xff\xf3", b"\xff\xf2")


def check_sounds(root, arts, problems):
    count = 0
    for rel in artkit.content_files(root):
        folder = os.path.join(root, os.path.dirname(rel), "sounds")
        try:
            specs = artkit.sounds(artkit.content(os.path.join(root, rel)))
        except (ValueError, KeyError) as e:
            problems.append("%s: %s" % (rel, e))
            continue
        for spec in specs:
            count += 1
            path = os.path.join(folder, spec["sound"] + ".ogg")
            if not os.path.isfile(path) or not is_sound(path):
                problems.append("%s names the sound %s, but %s is missing or not a sound file; run "
                                "tools/assets/gen_audio.py" % (rel, spec["sound"], os.path.relpath(path, root)))
    # The artwork's own sounds table: resource names relative to the package's folder
    # (the artwork's folder, or its parent for an art/ folder).
    for path, _, data, _ in arts:
        if not data:
            continue
        here = os.path.dirname(path)
        for name, res in sorted(data.get("sounds", {}).items()):
            if not any(os.path.isfile(os.path.join(d, res)) for d in (here, os.path.dirname(here))):
                problems.append("%s: sound %s (%s) is missing" % (os.path.relpath(path, root), name, res))
    return count


def main():
    root = artkit.REPO_ROOT
    problems = []
    files = check_regenerated(root, problems)
    arts = check_stable_form(root, problems)
    sounds = check_sounds(root, arts, problems)
    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    print("%d generated files, %d artwork files, %d content sounds checked; %d problems"
          % (files, len(arts), sounds, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
