#!/usr/bin/env python3
"""Runs one whole-game scenario: tests/scenarios/NAME/scenario.json.

usage: run_scenario.py SCENARIO_FOLDER BUILD_FOLDER

A scenario names the game folder it plays (made from nothing, or the demo with files
added or replaced), a list of entries done in order, each either a harness run (its
options, input journal, expected exit status and standard error) or a step on the files
between runs (write, remove, corrupt, copy, make a link or a FIFO, run a tool), and the
named checks on what the runs leave (state dumps, screenshots, rendered sound, files).
Every check runs even after one has failed, so that one run of the scenario reports all
that is wrong. Exit status 0 when everything held, 1 otherwise.

Texts in the file may hold placeholders: {build}, {here} (the scenario's folder), {demo},
{work} (a scratch folder removed afterwards), {game} (the game folder, {work}/game),
{shots} (the folder kept for screenshots, when the scenario asks for one) and every
name of the scenario's "define" table.

A new kind of check is one function taking (scenario, its description) and returning a list of
failure texts, listed in CHECKS; a new kind of step likewise in STEPS.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib


class Scenario:
    def __init__(self, here, build, work):
        self.here = here
        self.build = build
        self.work = work
        self.names = {
            "build": build,
            "here": here,
            "demo": os.path.normpath(os.path.join(here, "..", "..", "..", "demo")),
            "work": work,
            "game": os.path.join(work, "game"),
        }
        self.failures = []
        self.runs = {}  # name -> {"exit": code, "stderr": text}

    def fill(self, value):
        """Placeholders replaced in a text, or in every text of a list or table."""
        if isinstance(value, str):
            for k, v in self.names.items():
                value = value.replace("{" + k + "}", v)
            return value
        if isinstance(value, list):
            return [self.fill(v) for v in value]
        if isinstance(value, dict):
            return {k: self.fill(v) for k, v in value.items()}
        return value

    def fail(self, text):
        print("FAIL: " + text)
        self.failures.append(text)

    def dump(self, name):
        """A run's state dump: NAME is a run's name or a --state-at name."""
        path = name if os.path.isabs(name) else os.path.join(self.work, name + ".json")
        with open(path, encoding="utf-8") as f:
            return json.load(f)


# ---- game folders ----------------------------------------------------------------

def copy_demo(sc, to, whole=False):
    """A copy of the demo; unless whole, without save data or hidden files (a run writes
    its save data and its instance lock into the game folder), and never with the movies
    the build makes (scripts/run-demo puts them beside the demo): a scenario that plays
    them copies them in from the build ("copies")."""
    src = sc.names["demo"]
    if os.path.exists(to):
        shutil.rmtree(to)
    movies = lambda d, names: [n for n in names if d == src and n.endswith(".mpg")]
    if whole:
        shutil.copytree(src, to, symlinks=True, ignore=movies)
        return
    ignore = lambda d, names: [n for n in names if n.startswith(".") or (d == src and n == "savedata")] + movies(d, names)
    shutil.copytree(src, to, symlinks=True, ignore=ignore)


def write_text(path, desc):
    """desc is a text, or a list of lines each ending in a newline."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    text = "".join(line + "\n" for line in desc) if isinstance(desc, list) else desc
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def make_game(sc, desc, to):
    """A game folder: "demo": "clean" (the demo without save data), "whole" or absent
    (an empty folder); "demo_files": names copied from the demo; "copies": names with the
    file each is copied from (the build's demo movies, say); "files": names with their
    text; "commands": programs that make more of it."""
    demo = desc.get("demo")
    if demo in ("clean", "whole"):
        copy_demo(sc, to, whole=demo == "whole")
    else:
        if os.path.exists(to):
            shutil.rmtree(to)
        os.makedirs(to)
    for name in desc.get("demo_files", []):
        shutil.copy(os.path.join(sc.names["demo"], name), os.path.join(to, name))
    for name, src in desc.get("copies", {}).items():
        shutil.copy(sc.fill(src), os.path.join(to, name))
    for name, text in desc.get("files", {}).items():
        write_text(os.path.join(to, name), sc.fill(text))
    for argv in desc.get("commands", []):
        command(sc, {"argv": argv})


# ---- steps -----------------------------------------------------------------------

def command(sc, desc):
    """Runs a program: "argv", optional "cwd", "stdout" (a file that keeps its output)
    and "exit" (the status it must end with, 0 unless told)."""
    argv = sc.fill(desc["argv"])
    out = open(sc.fill(desc["stdout"]), "wb") if "stdout" in desc else subprocess.DEVNULL
    try:
        r = subprocess.run(argv, cwd=sc.fill(desc.get("cwd", sc.work)), stdout=out, stderr=subprocess.PIPE)
    finally:
        if out is not subprocess.DEVNULL:
            out.close()
    want = desc.get("exit", 0)
    if r.returncode != want:
        sc.fail("%s: exit %d, expected %d\n%s" % (" ".join(argv), r.returncode, want,
                                                 r.stderr.decode("utf-8", "replace")))
        return False
    return True


def step_game(sc, desc):
    make_game(sc, desc, sc.fill(desc.get("to", "{game}")))


def step_write(sc, desc):
    write_text(sc.fill(desc["path"]), sc.fill(desc["text"]))


def step_remove(sc, desc):
    path = sc.fill(desc["path"])
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    else:
        os.remove(path)


def step_copy(sc, desc):
    src, to = sc.fill(desc["from"]), sc.fill(desc["to"])
    if os.path.isdir(src):
        if os.path.exists(to):
            shutil.rmtree(to)
        shutil.copytree(src, to, symlinks=True)
    else:
        shutil.copy(src, to)


def step_mkdir(sc, desc):
    os.makedirs(sc.fill(desc["path"]), exist_ok=True)


def step_corrupt(sc, desc):
    """Overwrites bytes of a file: "at" (offset, negative from the end), "bytes" (hex) or
    "truncate" (the length to cut the file to)."""
    path = sc.fill(desc["path"])
    with open(path, "r+b") as f:
        if "truncate" in desc:
            f.truncate(desc["truncate"])
            return
        size = os.path.getsize(path)
        at = desc.get("at", 0)
        f.seek(at if at >= 0 else size + at)
        f.write(bytes.fromhex(desc["bytes"]))


def step_symlink(sc, desc):
    os.symlink(sc.fill(desc["target"]), sc.fill(desc["link"]))


def step_fifo(sc, desc):
    os.mkfifo(sc.fill(desc["path"]))


STEPS = {
    "game": step_game,
    "write": step_write,
    "remove": step_remove,
    "copy": step_copy,
    "mkdir": step_mkdir,
    "corrupt": step_corrupt,
    "symlink": step_symlink,
    "fifo": step_fifo,
    "command": command,
}


# ---- harness runs ----------------------------------------------------------------

def harness_run(sc, desc):
    """One run of the harness. "run" names it; its state dump is {work}/NAME.json unless
    "state" is false. "game" (default {game}, null for none), "frames", "frame_ms",
    "input", "null_gpu", "audio_out", "shots" ({frame: file}), "states_at" ({frame:
    name}, dumps read back by that name), "args" (more options as given), "env", "fresh"
    (the game folder made anew first), "exit" (default 0), "stderr" (patterns each some
    line must match), "stderr_lacks" (patterns no line may match), "verify_rest" (default:
    on for a run expected to end 0): every frame the engine keeps at rest is drawn anyway
    and compared with the kept picture, so a frame left undrawn by mistake fails the run."""
    name = desc["run"]
    if desc.get("fresh"):
        make_game(sc, sc.game, sc.names["game"])
    argv = [os.path.join(sc.build, "orvanta-harness")]
    game = desc.get("game", "{game}")
    if game is not None:
        argv += ["--game", game]
    for key, option in (("frames", "--frames"), ("frame_ms", "--frame-ms"), ("screen", "--screen"),
                        ("input", "--input"), ("audio_out", "--audio-out")):
        if key in desc:
            argv += [option, str(desc[key])]
    for frame, path in desc.get("shots", {}).items():
        argv += ["--shot", "%s:%s" % (frame, path)]
    for frame, dump in desc.get("states_at", {}).items():
        argv += ["--state-at", "%s:{work}/%s.json" % (frame, dump)]
    if desc.get("state", True):
        argv += ["--state", "{work}/%s.json" % name]
    if desc.get("null_gpu"):
        argv.append("--null-gpu")
    if desc.get("verify_rest", desc.get("exit", 0) == 0):
        argv.append("--verify-rest")
    argv += desc.get("args", [])
    argv = sc.fill(argv)
    env = dict(os.environ)
    env.update(sc.fill(desc.get("env", {})))
    r = subprocess.run(argv, cwd=sc.work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = r.stderr.decode("utf-8", "replace")
    sc.runs[name] = {"exit": r.returncode, "stderr": err}
    want = desc.get("exit", 0)
    bad = []
    if r.returncode != want:
        bad.append("exit %d, expected %d" % (r.returncode, want))
    lines = err.splitlines()
    for pattern in sc.fill(desc.get("stderr", [])):
        if not any(re.search(pattern, line) for line in lines):
            bad.append("no line of standard error matches %r" % pattern)
    for pattern in sc.fill(desc.get("stderr_lacks", [])):
        hits = [line for line in lines if re.search(pattern, line)]
        if hits:
            bad.append("standard error has %r" % hits[0])
    for b in bad:
        sc.fail("%s: %s" % (name, b))
    if bad:
        sys.stdout.write(err)


# ---- matching JSON ---------------------------------------------------------------

def same_value(got, want):
    # true and 1 are different values in a dump.
    if isinstance(got, bool) or isinstance(want, bool):
        return type(got) is type(want) and got == want
    return got == want


def match(got, want, path="", where=None):
    """Failure texts of got against the pattern want. A table matches when each of its
    keys matches (more keys may be there); a list matches element by element and must
    be as long; anything else must be equal. Tables whose keys begin with "$" test
    instead: $contains (each pattern matches some element), $lacks (none matches any
    element), $set (the same elements in any order), $len, $at ({index: pattern}),
    $at_key ({"key": sibling key holding the index, "match": pattern}),
    $prefix_of (a non-empty beginning of the text, or all of it), $proper_prefix_of (a
    non-empty beginning, not all of it), $starts_with (a text that begins with the given
    one), $min, $max, $le_key (at most the sibling
    key's value)."""
    bad = []
    at = path or "dump"
    if isinstance(want, dict) and want and all(k.startswith("$") for k in want):
        for op, arg in want.items():
            bad += OPERATORS[op](got, arg, at, where)
        return bad
    if isinstance(want, dict):
        if not isinstance(got, dict):
            return ["%s: %r, expected a table" % (at, got)]
        for k, v in want.items():
            if k not in got:
                bad.append("%s.%s missing" % (at, k))
            else:
                bad += match(got[k], v, "%s.%s" % (path, k) if path else k, got)
        return bad
    if isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return ["%s: %r, expected %r" % (at, got, want)]
        for i, (g, w) in enumerate(zip(got, want)):
            bad += match(g, w, "%s[%d]" % (at, i), got)
        return bad
    return [] if same_value(got, want) else ["%s: %r, expected %r" % (at, got, want)]


def op_contains(got, patterns, at, where):
    if not isinstance(got, list):
        return ["%s: %r, expected a list" % (at, got)]
    return ["%s: nothing matches %r" % (at, p) for p in patterns if not any(not match(g, p) for g in got)]


def op_lacks(got, patterns, at, where):
    if not isinstance(got, list):
        return ["%s: %r, expected a list" % (at, got)]
    return ["%s: %r should not be there" % (at, g) for p in patterns for g in got if not match(g, p)]


def op_set(got, patterns, at, where):
    if not isinstance(got, list):
        return ["%s: %r, expected a list" % (at, got)]
    bad = op_contains(got, patterns, at, where)
    extra = [g for g in got if not any(not match(g, p) for p in patterns)]
    if extra:
        bad.append("%s: unexpected %r" % (at, extra))
    return bad


def op_len(got, n, at, where):
    return [] if isinstance(got, list) and len(got) == n else ["%s: %r, expected %d entries" % (at, got, n)]


def op_at(got, table, at, where):
    bad = []
    for i, p in table.items():
        i = int(i)
        if not isinstance(got, list) or i >= len(got):
            bad.append("%s[%d] missing" % (at, i))
        else:
            bad += match(got[i], p, "%s[%d]" % (at, i), got)
    return bad


def op_at_key(got, desc, at, where):
    """{"key": K, "match": P}: the element at the index the sibling key K holds."""
    i = (where or {}).get(desc["key"])
    if not isinstance(got, list) or not isinstance(i, int) or not 0 <= i < len(got):
        return ["%s: no element at %s (%r)" % (at, desc["key"], i)]
    return match(got[i], desc["match"], "%s[%s]" % (at, desc["key"]), got)


def op_prefix_of(got, text, at, where):
    ok = isinstance(got, str) and 0 < len(got) and text.startswith(got)
    return [] if ok else ["%s: %r, expected a beginning of %r" % (at, got, text)]


def op_proper_prefix_of(got, text, at, where):
    ok = isinstance(got, str) and 0 < len(got) < len(text) and text.startswith(got)
    return [] if ok else ["%s: %r, expected a part of the beginning of %r" % (at, got, text)]


def op_starts_with(got, text, at, where):
    ok = isinstance(got, str) and got.startswith(text)
    return [] if ok else ["%s: %r, expected to begin with %r" % (at, got, text)]


def op_min(got, lo, at, where):
    return [] if isinstance(got, (int, float)) and got >= lo else ["%s: %r, expected at least %r" % (at, got, lo)]


def op_max(got, hi, at, where):
    return [] if isinstance(got, (int, float)) and got <= hi else ["%s: %r, expected at most %r" % (at, got, hi)]


def op_le_key(got, key, at, where):
    other = (where or {}).get(key)
    ok = isinstance(got, (int, float)) and isinstance(other, (int, float)) and got <= other
    return [] if ok else ["%s: %r, expected at most %s (%r)" % (at, got, key, other)]


OPERATORS = {
    "$contains": op_contains,
    "$lacks": op_lacks,
    "$set": op_set,
    "$len": op_len,
    "$at": op_at,
    "$at_key": op_at_key,
    "$prefix_of": op_prefix_of,
    "$proper_prefix_of": op_proper_prefix_of,
    "$starts_with": op_starts_with,
    "$min": op_min,
    "$max": op_max,
    "$le_key": op_le_key,
}


def key_path(d, path):
    for k in path.split("."):
        d = d[int(k)] if isinstance(d, list) else d[k]
    return d


# ---- pictures --------------------------------------------------------------------

def read_png(path):
    """(width, height, rows of RGB or RGBA bytes) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG")
    pos, idat, w, h, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


# ---- sound -----------------------------------------------------------------------

def sox_stat(path, first, count, key, filters):
    """A sox statistic of samples [first, first + count) after the filters, which run
    over the whole file first (so that the cut edges make no clicks of their own)."""
    r = subprocess.run(["sox", path, "-n"] + filters + ["trim", "%ds" % first, "%ds" % count, "stat"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith(key):
            return float(line.split()[-1])
    return None


# ---- checks ----------------------------------------------------------------------

def check_state(sc, desc):
    """"dump" (a run or --state-at name) matches the pattern "match"."""
    return ["%s: %s" % (desc["dump"], b) for b in match(sc.dump(desc["dump"]), sc.fill(desc["match"]))]


def check_same_dumps(sc, desc):
    """Dumps "a" and "b" are equal, but for the keys in "ignore", or only in "keys"."""
    a, b = sc.dump(desc["a"]), sc.dump(desc["b"])
    if "keys" in desc:
        a = {k: key_path(a, k) for k in desc["keys"]}
        b = {k: key_path(b, k) for k in desc["keys"]}
    for k in desc.get("ignore", []):
        a.pop(k, None)
        b.pop(k, None)
    differ = a != b
    if differ == desc.get("differ", False):
        return []
    keys = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
    return ["dumps %s and %s %s (%s)" % (desc["a"], desc["b"], "are the same" if not differ else "differ",
                                          ", ".join(keys) or "no key")]


def check_differing_dumps(sc, desc):
    return check_same_dumps(sc, dict(desc, differ=True))


def check_same_files(sc, desc):
    """Files "a" and "b" hold the same bytes (or, with "differ", do not)."""
    a, b = sc.fill(desc["a"]), sc.fill(desc["b"])
    same = os.path.exists(a) and os.path.exists(b) and open(a, "rb").read() == open(b, "rb").read()
    if same != desc.get("differ", False):
        return []
    return ["%s: %s and %s %s" % (desc.get("why", "files"), a, b, "are the same" if same else "differ")]


def check_png(sc, desc):
    """"file" is a PNG, of "size" [w, h] when given."""
    path = sc.fill(desc["file"])
    try:
        head = open(path, "rb").read(24)
    except OSError as e:
        return ["%s: %s" % (path, e)]
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return ["%s is no PNG" % path]
    size = list(struct.unpack(">II", head[16:24]))
    if "size" in desc and size != desc["size"]:
        return ["%s is %dx%d, expected %dx%d" % (path, size[0], size[1], desc["size"][0], desc["size"][1])]
    return []


def check_pixels(sc, desc):
    """Colours at points of a screenshot: "points" [[x, y, r, g, b], ...], each within
    "tolerance" (40 unless told) in every channel."""
    path = sc.fill(desc["file"])
    tol = desc.get("tolerance", 40)
    try:
        w, h, bpp, rows = read_png(path)
    except (OSError, ValueError) as e:
        return ["%s: %s" % (path, e)]
    bad = []
    for x, y, r, g, b in desc["points"]:
        px = tuple(rows[y][x * bpp:x * bpp + 3])
        if max(abs(px[0] - r), abs(px[1] - g), abs(px[2] - b)) > tol:
            bad.append("%s: pixel (%d, %d) is %r, expected about %r" % (os.path.basename(path), x, y, px, (r, g, b)))
    return bad


def check_same_regions(sc, desc):
    """Screenshots "a" and "b" agree inside each rectangle of "regions" [[x, y, w, h], ...]:
    every channel of every pixel within "tolerance" (8 unless told)."""
    pa, pb = sc.fill(desc["a"]), sc.fill(desc["b"])
    try:
        wa, ha, bppa, ra = read_png(pa)
        wb, hb, bppb, rb = read_png(pb)
    except (OSError, ValueError) as e:
        return ["%s: %s" % (desc.get("why", "regions"), e)]
    if (wa, ha) != (wb, hb):
        return ["%s and %s differ in size" % (os.path.basename(pa), os.path.basename(pb))]
    tol = desc.get("tolerance", 8)
    bad = []
    for x0, y0, w, h in desc["regions"]:
        differing = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                a = ra[y][x * bppa:x * bppa + 3]
                b = rb[y][x * bppb:x * bppb + 3]
                if max(abs(a[i] - b[i]) for i in range(3)) > tol:
                    differing += 1
        if differing:
            bad.append("%s and %s: %d pixels differ in (%d, %d, %d, %d)" % (
                os.path.basename(pa), os.path.basename(pb), differing, x0, y0, w, h))
    return bad


def check_wav_format(sc, desc):
    """A wave file's "rate", "channels", "bits" and length in sample "frames"."""
    path = sc.fill(desc["file"])
    with wave.open(path) as w:
        got = {"rate": w.getframerate(), "channels": w.getnchannels(), "bits": 8 * w.getsampwidth(),
               "frames": w.getnframes()}
    return ["%s: %s %r, expected %r" % (path, k, got[k], desc[k]) for k in got if k in desc and got[k] != desc[k]]


def check_wav_level(sc, desc):
    """A sox statistic ("stat", e.g. "Maximum amplitude") of "count" game frames from
    "first" on, each "samples_per_frame" long, after the sox effects of "filter", lies
    within "range" [lo, hi]."""
    spf = desc["samples_per_frame"]
    first, count = desc["first"], desc["count"]
    v = sox_stat(sc.fill(desc["file"]), first * spf, count * spf, desc["stat"], desc.get("filter", []))
    lo, hi = desc["range"]
    if v is not None and lo <= v <= hi:
        return []
    return ["%s (frames %d..%d): %s %r, not in %r..%r" % (desc["what"], first, first + count - 1, desc["stat"], v, lo, hi)]


def check_wav_level_at_dump_frames(sc, desc):
    """Sounds where the dumps say they were asked for. The elements of the list "key" in
    each dump of "dumps" that match "where" give game frames ("frame" of each); the sox
    statistic "stat" ("RMS" or "Maximum" amplitude of the first channel, after the sox
    effects of "filter") of "count" game frames of "frame_ms" from each such frame on is
    at least "at_least". Every window of as many frames from "quiet_from" to "quiet_to"
    that starts "quiet_after" frames or more after the last such frame and ends before
    the next stays below "quiet_max". There are at least "min_count" such frames."""
    frames = sorted({e["frame"] for d in desc["dumps"] for e in (sc.dump(d).get(desc["key"]) or [])
                     if not match(e, desc.get("where", {}))})
    if len(frames) < desc.get("min_count", 1):
        return ["%s: %d frames in the dumps, expected at least %d" % (desc["what"], len(frames), desc.get("min_count", 1))]
    path = sc.fill(desc["file"])
    with wave.open(path) as w:
        rate = w.getframerate()
    band = os.path.join(sc.work, "band.raw")
    subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", band, "remix", "1"] +
                   desc.get("filter", []), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = open(band, "rb").read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])

    def level(frame):
        a = int(frame * desc["frame_ms"] * rate / 1000)
        b = int((frame + desc["count"]) * desc["frame_ms"] * rate / 1000)
        part = samples[a:b]
        if not part:
            return None
        if desc["stat"].startswith("Maximum"):
            return max(abs(x) for x in part) / 32768.0
        return (sum(x * x for x in part) / len(part)) ** 0.5 / 32768.0

    bad = []
    for f in frames:
        v = level(f)
        if v is None or v < desc["at_least"]:
            bad.append("%s: frame %d: %s %r, below %r" % (desc["what"], f, desc["stat"], v, desc["at_least"]))
    if "quiet_max" in desc:
        f = desc["quiet_from"]
        while f + desc["count"] <= desc["quiet_to"]:
            near = any(h <= f < h + desc["quiet_after"] or f <= h < f + desc["count"] for h in frames)
            v = None if near else level(f)
            if v is not None and v >= desc["quiet_max"]:
                bad.append("%s: frames %d..%d far from any: %s %r, not below %r" % (
                    desc["what"], f, f + desc["count"] - 1, desc["stat"], v, desc["quiet_max"]))
            f += desc["count"]
    return bad


def check_wav_prefix(sc, desc):
    """The samples of a wave file begin with the raw bytes of "raw" (as far as both go,
    and at least "min_bytes")."""
    with wave.open(sc.fill(desc["file"])) as w:
        got = w.readframes(w.getnframes())
    want = open(sc.fill(desc["raw"]), "rb").read()
    n = min(len(got), len(want))
    if n >= desc.get("min_bytes", 1) and got[:n] == want[:n]:
        return []
    return [desc.get("why", "%s does not begin with %s" % (desc["file"], desc["raw"]))]


def check_lines(sc, desc):
    """Lines of a text file: each pattern of "has" matches some line, none of "lacks"
    matches any."""
    path = sc.fill(desc["file"])
    lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    bad = ["%s: no line matches %r" % (path, p) for p in desc.get("has", []) if not any(re.search(p, l) for l in lines)]
    for p in desc.get("lacks", []):
        bad += ["%s: %r should not be there" % (path, l) for l in lines if re.search(p, l)]
    return bad


def check_folder_holds(sc, desc):
    """A folder holds exactly the names of "only"."""
    path = sc.fill(desc["dir"])
    names = sorted(os.listdir(path))
    return [] if names == sorted(desc["only"]) else ["%s holds %r, expected %r" % (path, names, desc["only"])]


CHECKS = {
    "state": check_state,
    "same_dumps": check_same_dumps,
    "differing_dumps": check_differing_dumps,
    "same_files": check_same_files,
    "png": check_png,
    "pixels": check_pixels,
    "same_regions": check_same_regions,
    "wav_format": check_wav_format,
    "wav_level": check_wav_level,
    "wav_prefix": check_wav_prefix,
    "wav_level_at_dump_frames": check_wav_level_at_dump_frames,
    "lines": check_lines,
    "folder_holds": check_folder_holds,
}


def run_check(sc, desc):
    try:
        bad = CHECKS[desc["check"]](sc, desc)
    except (OSError, ValueError, KeyError, IndexError, TypeError, wave.Error) as e:
        bad = ["%s: %s: %s" % (desc["check"], type(e).__name__, e)]
    for b in bad:
        sc.fail(b)


# ---- the scenario ----------------------------------------------------------------

def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    here = os.path.abspath(sys.argv[1])
    build = os.path.abspath(sys.argv[2])
    with open(os.path.join(here, "scenario.json"), encoding="utf-8") as f:
        data = json.load(f)
    work = tempfile.mkdtemp(prefix="orvanta-scenario-")
    try:
        sc = Scenario(here, build, work)
        if "shots" in data:
            shots = sc.fill(data["shots"])
            shutil.rmtree(shots, ignore_errors=True)
            os.makedirs(shots)
            sc.names["shots"] = shots
        # Defined texts may use the fixed placeholders but not each other.
        for k, v in data.get("define", {}).items():
            sc.names[k] = sc.fill(v)
        sc.game = data.get("game", {})
        make_game(sc, sc.game, sc.names["game"])
        for name, lines in data.get("journals", {}).items():
            write_text(os.path.join(work, name), sc.fill(lines))
        for entry in data["runs"]:
            if "run" in entry:
                harness_run(sc, entry)
            else:
                STEPS[entry["step"]](sc, entry)
            for desc in entry.get("checks", []):
                run_check(sc, desc)
        for desc in data.get("checks", []):
            run_check(sc, desc)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    name = os.path.basename(here)
    if sc.failures:
        print("%s: %d failed" % (name, len(sc.failures)))
        return 1
    print("%s: all passed" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
