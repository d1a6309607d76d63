#!/usr/bin/env bash
# The demo's first script on the title: it sets variables in all three stores, loops,
# compares and jumps, calls a label of another file, waits there, returns and waits
# again. Runs of different lengths stop it at each stage; the state dump must show the
# script's position, its call stack and every variable as the script leaves them.
. "$(dirname "$0")/../common.sh" "$@"

# A fresh copy for every run: a run writes its save data into the game folder.
run() {  # frames name [harness options]
  local frames=$1 name=$2
  shift 2
  copy_demo "$work/game"
  "$build/orvanta-harness" --game "$work/game" --frames "$frames" --frame-ms 17 --state "$work/$name.json" "$@" \
    2> "$work/$name.err" || { fail "$name: exit $?"; cat "$work/$name.err"; }
}

# Checks a dump against what a stage expects: the position, the call stack, and the
# variables (all of them when "all" is set, else only those named).
check() {  # name expected-json
  python3 - "$work/$1.json" "$2" "$1" <<'PY' || fails=$((fails + 1))
import json, sys
got = json.load(open(sys.argv[1]))
want = json.loads(sys.argv[2])
name = sys.argv[3]
bad = []
if got.get("scene") != 1:
    bad.append("scene %r" % got.get("scene"))
if got.get("event") != want["event"]:
    bad.append("event %r, expected %r" % (got.get("event"), want["event"]))
if got.get("call_stack") != want["call_stack"]:
    bad.append("call_stack %r, expected %r" % (got.get("call_stack"), want["call_stack"]))
vars_ = {(v["store"], v["name"]): v for v in got.get("vars", [])}
for v in want["vars"]:
    have = vars_.get((v["store"], v["name"]))
    if have != v:
        bad.append("%s %s: %r, expected %r" % (v["store"], v["name"], have, v))
for store, vname in want.get("absent", []):
    if (store, vname) in vars_:
        bad.append("%s %s should not exist yet" % (store, vname))
if want.get("all") and len(vars_) != len(want["vars"]):
    extra = sorted(set(vars_) - {(v["store"], v["name"]) for v in want["vars"]})
    bad.append("unexpected variables %r" % extra)
for b in bad:
    print("FAIL: %s: %s" % (name, b))
sys.exit(1 if bad else 0)
PY
}

common='{"store": "temp", "name": "T_count", "num": 3},
        {"store": "temp", "name": "T_result", "text": "counted"},
        {"store": "event", "name": "E_demo_name", "text": "オルヴァンタ"},
        {"store": "system", "name": "S_demo_runs", "num": 1},
        {"store": "temp", "name": "T_doubled", "num": 6},
        {"store": "temp", "name": "T_macro", "text": "called"}'

# Inside the call: the macro file waits, the caller's file and return line are stacked.
run 6 in_call --null-gpu
check in_call '{"event": {"file": "eventMacro.evt", "line": 7, "label": "*macro_double"},
  "call_stack": [{"file": "0first.evt", "return_line": 24}],
  "vars": ['"$common"'], "absent": [["event", "E_demo_step"]]}'

# Back from the call, in the first and the second wait.
run 30 first_wait --null-gpu
check first_wait '{"event": {"file": "0first.evt", "line": 26, "label": "*waits"}, "call_stack": [],
  "vars": ['"$common"', {"store": "event", "name": "E_demo_step", "num": 1}]}'
run 60 second_wait --null-gpu
check second_wait '{"event": {"file": "0first.evt", "line": 28, "label": "*waits"}, "call_stack": [],
  "vars": ['"$common"', {"store": "event", "name": "E_demo_step", "num": 2}]}'

# The player's settings the first start of a run creates, at their first-start values.
settings='{"store": "system", "name": "S_IsSkipOnlyAlready", "text": "t"},
          {"store": "system", "name": "S_MessageSpeed", "num": 50},
          {"store": "system", "name": "S_MessageAutoSpeed", "num": 50},
          {"store": "system", "name": "S_IsSkipEffect", "text": "f"},
          {"store": "system", "name": "S_IsSkipVoice", "text": "f"},
          {"store": "system", "name": "S_IsShake", "text": "t"},
          {"store": "system", "name": "S_IsWindowScreen", "text": "t"},
          {"store": "system", "name": "S_Volume_BGM", "num": 100},
          {"store": "system", "name": "S_Volume_SE", "num": 100}'
for c in 0 1 2 3 4 5 6 7 8 9 10 11; do
  settings="$settings"', {"store": "system", "name": "S_Volume_Voice_'$c'", "num": 100}'
done

# After the waits: at rest, with every variable the script and the first start made and
# no other.
final='{"event": {"file": "0first.evt", "line": 39, "label": "*rest"}, "call_stack": [], "all": true,
  "vars": ['"$common"', '"$settings"', {"store": "event", "name": "E_demo_step", "num": 3}]}'
run 100 at_rest --null-gpu
check at_rest "$final"
# The drawing device does not change what the script does.
run 100 at_rest_gl
check at_rest_gl "$final"
# At rest the message window is open and types the script's line, the count embedded in
# full-width digits: part of it after 100 frames, all of it two seconds later.
run 220 typed --null-gpu
for name in at_rest at_rest_gl typed; do
  python3 - "$work/$name.json" "$name" <<'PY' || fails=$((fails + 1))
import json, sys
got = json.load(open(sys.argv[1]))
name = sys.argv[2]
line = "オルヴァンタへようこそ。カウントは３回でした。<n>クリックすると物語が始まります。<n>"
wins = got.get("windows")
ok = isinstance(wins, list) and len(wins) == 1
if ok:
    w = wins[0]
    typed = w.get("text", "")
    ok = (w.get("type"), w.get("page"), w.get("shown")) == ("MES", 0, True) and \
        (typed == line if name == "typed" else 0 < len(typed) and line.startswith(typed))
if not ok:
    print("FAIL: %s: windows %r" % (name, wins))
    sys.exit(1)
PY
done

[ $fails -eq 0 ] && echo "demo_first_script: all passed"
exit $((fails > 0))
