#!/usr/bin/env bash
# The demo's short story, played as a player would through the harness: the title types
# its welcome and waits; a click starts the adventure, whose first script opens the town
# background, the message window and the name window and types the first page; clicks
# turn the pages (one click while a page is typing completes it first); holding Ctrl
# reads through the rest; the story's end returns to the title, which now runs the debug
# menu; a click there plays the story again. Runs of different lengths stop at each step
# and their state dumps and screenshots must show it. The screenshots stay in
# BUILD/scenario-demo_story/ to be looked at.
. "$(dirname "$0")/../common.sh" "$@"
shots="$build/scenario-demo_story"
rm -rf "$shots" && mkdir -p "$shots"

cat > "$work/journal.txt" <<'J'
# title: the welcome has typed; this click starts the story
200 click 640 600
# page 1 -> page 2, page 2 -> page 3
320 click 640 600
420 click 640 600
# page 3 is still typing: the first click completes it, the second turns the page
424 click 640 600
445 click 640 600
# Ctrl held: the rest of the story reads itself
500 key Ctrl
530 keyup Ctrl
# the debug menu on the title: the story again
720 click 640 600
J

run() {  # frames name [harness options]
  local frames=$1 name=$2
  shift 2
  copy_demo "$work/game"
  "$build/orvanta-harness" --game "$work/game" --frames "$frames" --frame-ms 17 --input "$work/journal.txt" \
    --state "$work/$name.json" "$@" 2> "$work/$name.err" || { fail "$name: exit $?"; cat "$work/$name.err"; }
}

# One step's dump against what it must show. Window texts are what has typed so far:
# "text" must match whole, "typing" must be a non-empty beginning of it.
check() {  # name expected-json
  python3 - "$work/$1.json" "$2" "$1" <<'PY' || fails=$((fails + 1))
import json, sys
got = json.load(open(sys.argv[1]))
want = json.loads(sys.argv[2])
name = sys.argv[3]
bad = []
if got.get("scene") != want["scene"]:
    bad.append("scene %r, expected %r" % (got.get("scene"), want["scene"]))
ev = got.get("event") or {}
if ev.get("file") != want["file"]:
    bad.append("event file %r, expected %r" % (ev.get("file"), want["file"]))
ss = got.get("scene_state") or {}
for k, v in want.get("scene_state", {}).items():
    if ss.get(k) != v:
        bad.append("scene_state %s %r, expected %r" % (k, ss.get(k), v))
wins = {(w["type"], w["page"]): w for w in got.get("windows", [])}
for w in want.get("windows", []):
    have = wins.get((w["type"], w["page"]))
    if have is None:
        bad.append("no window %s %d" % (w["type"], w["page"]))
        continue
    if have["shown"] is not True:
        bad.append("window %s %d hidden" % (w["type"], w["page"]))
    if "text" in w and have["text"] != w["text"]:
        bad.append("window %s %d text %r, expected %r" % (w["type"], w["page"], have["text"], w["text"]))
    if "typing" in w and not (0 < len(have["text"]) < len(w["typing"]) and w["typing"].startswith(have["text"])):
        bad.append("window %s %d text %r, expected a beginning of %r" % (w["type"], w["page"], have["text"], w["typing"]))
hist = got.get("history", [])
if "history" in want:
    n = want["history"]
    if len(hist) != n:
        bad.append("%d history entries, expected %d" % (len(hist), n))
for i, text, voice in want.get("entries", []):
    if i >= len(hist) or hist[i]["text"] != text or hist[i]["voice"] != voice:
        bad.append("history %d %r, expected %r / %r" % (i, hist[i] if i < len(hist) else None, text, voice))
vars_ = {(v["store"], v["name"]): v for v in got.get("vars", [])}
for v in want.get("vars", []):
    if vars_.get((v["store"], v["name"])) != v:
        bad.append("%s %s: %r, expected %r" % (v["store"], v["name"], vars_.get((v["store"], v["name"])), v))
for b in bad:
    print("FAIL: %s: %s" % (name, b))
sys.exit(1 if bad else 0)
PY
}

# The screenshot shows the step: colours sampled at points of the picture (design
# pixels of 1280 x 720), each within a tolerance.
look() {  # name [x y r g b]...
  python3 - "$shots/$1.png" "$@" <<'PY' || fails=$((fails + 1))
import struct, sys, zlib
path, name, pts = sys.argv[1], sys.argv[2], sys.argv[3:]
data = open(path, "rb").read()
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
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
bad = 0
for i in range(0, len(pts), 5):
    x, y, r, g, b = map(int, pts[i:i + 5])
    px = tuple(rows[y][x * bpp:x * bpp + 3])
    if max(abs(px[0] - r), abs(px[1] - g), abs(px[2] - b)) > 40:
        print("FAIL: %s: pixel (%d, %d) is %r, expected about %r" % (name, x, y, px, (r, g, b)))
        bad = 1
sys.exit(bad)
PY
}

welcome="オルヴァンタへようこそ。カウントは３回でした。<n>クリックすると物語が始まります。<n>"
page1="ようこそ、オルヴァンタの町へ。<n>私はミナ。この町の案内係です。<n>"
page2="夕焼けがきれいだね。ここではいつもこうなの？<n>"
page3="ええ。日が沈むと、窓の明かりがひとつずつ灯るんです。<n>"
page4="この町に来たのは、これで１回目だよ。<n>"
menu="デバッグメニュー：物語は１回読まれました。<n>クリックするともう一度始まります。<n>"
voice="<voice buf='0' file='se_click.wav'>"
# The message window's navy panel, the name window, the sky at the top, a lit window of
# the town and the black of an empty screen.
panel="300 640 16 34 72"
sky="640 10 30 34 76"
black="640 10 0 0 0"

run 199 title --shot "198:$shots/1_title.png"
check title '{"scene": 1, "file": "0first.evt", "scene_state": {"event_state": 3},
  "windows": [{"type": "MES", "page": 0, "text": "'"$welcome"'"}], "history": 0}'
look 1_title $panel $black

run 300 page1 --shot "299:$shots/2_page1.png"
check page1 '{"scene": 0, "file": "2dfirst.evt", "scene_state": {"event_state": 3},
  "windows": [{"type": "MES", "page": 0, "text": "'"$page1"'"}, {"type": "MES", "page": 1, "text": "ミナ"},
              {"type": "PLN", "page": 0}],
  "history": 1, "entries": [[0, "ミナ<n>'"$page1"'<n>", ""]],
  "vars": [{"store": "event", "name": "E_visits", "num": 1}, {"store": "temp", "name": "T_status", "text": "hidden"}]}'
look 2_page1 $panel $sky

run 400 page2 --shot "399:$shots/3_page2.png"
check page2 '{"scene": 0, "file": "2dfirst.evt",
  "windows": [{"type": "MES", "page": 0, "text": "'"$page2"'"}, {"type": "MES", "page": 1, "text": "レン"}],
  "history": 2}'
look 3_page2 $panel $sky

# Just after page 3 began, it is still typing; one click later it shows whole and the
# script still waits on it, its voice kept in the history beside it.
run 422 page3_typing --shot "421:$shots/4_page3_typing.png"
check page3_typing '{"scene": 0, "file": "2dfirst.evt", "scene_state": {"event_state": 2},
  "windows": [{"type": "MES", "page": 0, "typing": "'"$page3"'"}]}'
run 430 page3_whole --shot "429:$shots/5_page3_whole.png"
check page3_whole '{"scene": 0, "file": "2dfirst.evt", "scene_state": {"event_state": 3},
  "windows": [{"type": "MES", "page": 0, "text": "'"$page3"'"}],
  "history": 3, "entries": [[2, "ミナ<n>'"$page3"'<n>", "'"$voice"'"]]}'
run 499 page4 --shot "498:$shots/6_page4.png"
check page4 '{"scene": 0, "file": "2dfirst.evt", "windows": [{"type": "MES", "page": 0, "text": "'"$page4"'"}],
  "history": 4}'

# Ctrl held: while it is down the script reads on, and it reaches the story's end.
run 515 skipping --null-gpu
check skipping '{"scene": 0, "file": "2dfirst.evt", "scene_state": {"skip_lock": 1}}'
run 531 story_end --shot "530:$shots/7_story_end.png"
check story_end '{"scene": 0, "file": "2dfirst.evt", "scene_state": {"skip_lock": 0}, "history": 6}'

# Back on the title: its second start runs the debug menu.
run 700 menu --shot "699:$shots/8_menu.png"
check menu '{"scene": 1, "file": "debugMenu.evt", "scene_state": {"event_state": 3},
  "windows": [{"type": "MES", "page": 0, "text": "'"$menu"'"}], "history": 7}'
look 8_menu $panel $black

# The click plays the story again: its second visit.
run 860 again --shot "859:$shots/9_again.png"
check again '{"scene": 0, "file": "2dfirst.evt", "windows": [{"type": "MES", "page": 1, "text": "ミナ"}],
  "vars": [{"store": "event", "name": "E_visits", "num": 2}]}'
look 9_again $panel $sky

[ $fails -eq 0 ] && echo "demo_story: all passed"
exit $((fails > 0))
