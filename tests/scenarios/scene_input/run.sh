#!/usr/bin/env bash
# The player's keys and clicks through the harness's input journal into the scene's
# per-frame step: Enter ends a click wait, Ctrl held over several frames skips one wait
# a frame, Space hides the message window so that a click does nothing until a right
# click shows it again, and F6, F7 and F5 click their buttons. Runs of different
# lengths stop at each stage; the state dump shows how far the script got.
. "$(dirname "$0")/../common.sh" "$@"

game="$work/game"
mkdir -p "$game"
for f in globalData.lua datesTable.lua eventProg.lua scriptSettings.lua win_h.png white.bmp \
  baseLightShader.fx ShadowMap.fx 2DShader.fx; do
  cp "$demo/$f" "$game/"
done
# Buttons 0, 1 and 4 jump to a label of their own; every wait counts in T_step.
{
  echo '*start'
  echo '@[SetWindow type="MES" page="0" file="win_h.png" width="1100" height="200" pos_x="0" pos_y="230"]'
  echo '@[SetTextArea type="MES" page="0" left="40" top="36" right="1060" bottom="180"]'
  echo '@[SetFont type="MES" page="0" size="32"]'
  echo '@[OpenWindow type="MES" page="0"]'
  for p in 0 1 4; do
    echo "@[SetWindow type=\"BTN\" page=\"$p\" file=\"win_h.png\" width=\"100\" height=\"40\" pos_x=\"$((p * 120 - 500))\" pos_y=\"-300\"]"
    echo "@[OpenWindow type=\"BTN\" page=\"$p\"]"
    echo "@[ClickableJump type=\"BTN\" page=\"$p\" file=\"0first.evt\" label=\"*button$p\"]"
  done
  # The title's start clears the wait its first lines reach before the first frame.
  echo '@[WaitClick]'
  for n in 1 2 3 4 5 6; do
    echo "ScSetFlag(\"T_step\", $n)"
    echo '@[WaitClick]'
  done
  echo 'ScSetFlag("T_step", 7)'
  for p in 0 1 4; do
    echo "*button$p"
    echo "ScSetFlag(\"T_button\", $p)"
    echo '@[WaitClick]'
    echo 'ScSetFlag("T_step", 0)'
  done
} > "$game/0first.evt"

# Frames: Enter at 3; Ctrl held over 6, 7 and 8; Space at 12 (let go at 13), a click at
# 15 that must do nothing, a right click at 18, a click at 21; F6 at 24, F7 at 27, F5 at
# 30; the wheel at 33 changes nothing.
cat > "$work/journal.txt" <<'EOF'
0 move 640 100
3 key Enter
4 keyup Enter
6 key Ctrl
9 keyup Ctrl
12 key Space
13 keyup Space
15 click 640 100
18 rclick 640 100
21 click 640 100
24 key F6
25 keyup F6
27 key F7
28 keyup F7
30 key F5
31 keyup F5
33 wheel -2
EOF

run() {  # frames name
  "$build/orvanta-harness" --game "$game" --frames "$1" --frame-ms 17 --input "$work/journal.txt" \
    --state "$work/$2.json" --null-gpu 2> "$work/$2.err" || { fail "$2: exit $?"; cat "$work/$2.err"; }
}

# What a stage expects: the variables named, and whether the message window is shown.
check() {  # name expected-json
  python3 - "$work/$1.json" "$2" "$1" <<'PY' || fails=$((fails + 1))
import json, sys
got = json.load(open(sys.argv[1]))
want = json.loads(sys.argv[2])
name = sys.argv[3]
bad = []
vars_ = {v["name"]: v.get("num") for v in got.get("vars", []) if v["store"] == "temp"}
for k, v in want["vars"].items():
    if vars_.get(k) != v:
        bad.append("%s = %r, expected %r" % (k, vars_.get(k), v))
mes = [w for w in got.get("windows", []) if w["type"] == "MES" and w["page"] == 0]
if not mes or mes[0]["shown"] != want["shown"]:
    bad.append("message window %r, expected shown %r" % (mes, want["shown"]))
for b in bad:
    print("FAIL: %s: %s" % (name, b))
sys.exit(1 if bad else 0)
PY
}

run 3 start
check start '{"vars": {"T_step": 1}, "shown": true}'
run 5 enter
check enter '{"vars": {"T_step": 2}, "shown": true}'
run 11 ctrl
check ctrl '{"vars": {"T_step": 5}, "shown": true}'
run 17 hidden
check hidden '{"vars": {"T_step": 5}, "shown": false}'
run 20 shown_again
check shown_again '{"vars": {"T_step": 5}, "shown": true}'
run 23 clicked
check clicked '{"vars": {"T_step": 6}, "shown": true}'
run 26 f6
check f6 '{"vars": {"T_step": 6, "T_button": 0}, "shown": true}'
run 29 f7
check f7 '{"vars": {"T_step": 6, "T_button": 1}, "shown": true}'
run 36 f5
check f5 '{"vars": {"T_step": 6, "T_button": 4}, "shown": true}'

[ $fails -eq 0 ] && echo "scene_input: all passed"
exit $((fails > 0))
