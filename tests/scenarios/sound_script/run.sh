#!/usr/bin/env bash
# A script plays music and an effect, and the harness renders the game's sound into a
# wave file: sox confirms the levels and the timing (silence before the music, the music
# from the frame that starts it at the volume the command gives, the effect's burst at
# its frame, silence after the stop), and the same run twice gives the same file. The
# demo's title plays its music, and a sound file that cannot be written fails the run.
. "$(dirname "$0")/../common.sh" "$@"
harness="$build/orvanta-harness"

# The demo holds what start-up needs (settings, effect files, shared pictures).
game="$work/game"
cp -r "$here/../../../demo" "$game"
# Music: 440 Hz at 0.6 of full scale, two seconds (it loops); played at volume 50, so
# 0.3 in the mix. The effect: 0.2 s of 3 kHz at 0.5.
sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 2 sine 440 vol 0.6 || exit 1
oggenc -Q -o "$game/music.ogg" "$work/music.wav" || exit 1
sox -n -r 44100 -c 2 -b 16 "$game/burst.wav" synth 0.2 sine 3000 vol 0.5 || exit 1
# The title's start ends any wait of the script's first step, so the script yields once
# at once (a wait of 0 ms) and its timed waits count from the first frame on.
cat > "$game/0first.evt" <<'EVT'
ScWait(0)
ScWait(500)
@[PlayBGM file="music.ogg" volume=50]
ScWait(1000)
@[PlaySE file="burst.wav" buf=2]
ScWait(1000)
@[StopBGM]
EVT

frame_ms=20
frames=150
run() {
  "$harness" --game "$game" --frames $frames --frame-ms $frame_ms --null-gpu --audio-out "$1" --state "$2" 2> "$3"
}
# Asked to use ALSA, the sound library would complain on standard error about the
# missing sound card of a test machine: the harness must not open a real device at all.
ALSOFT_DRIVERS=alsa run "$work/a.wav" "$work/a.json" "$work/a.txt"
rc=$?
[ $rc -eq 0 ] || { fail "exit $rc"; cat "$work/a.txt"; }
grep -q 'ALSA' "$work/a.txt" && fail "the run opened a real audio device: $(grep ALSA "$work/a.txt" | head -1)"

key() { python3 -c 'import json,sys
v=json.load(open(sys.argv[1]))
for k in sys.argv[2].split("."): v=v[k]
print(json.dumps(v))' "$1" "$2"; }

# One frame is 882 samples at 44.1 kHz.
spf=$((44100 * frame_ms / 1000))
[ "$(soxi -s "$work/a.wav")" = $((frames * spf)) ] || fail "length $(soxi -s "$work/a.wav") samples, not $((frames * spf))"
[ "$(soxi -r "$work/a.wav")" = 44100 ] && [ "$(soxi -c "$work/a.wav")" = 2 ] && [ "$(soxi -b "$work/a.wav")" = 16 ] ||
  fail "format $(soxi -r "$work/a.wav") Hz $(soxi -c "$work/a.wav") ch $(soxi -b "$work/a.wav") bit"

# A sox statistic of frames [first, first + count) of the output, after an optional
# filter over the whole output (so that the cut edges make no clicks of their own):
# "sinc -1500" keeps the music, "sinc 1500" the burst.
stat() {  # first count key [filter...]
  local first=$1 count=$2 key=$3
  shift 3
  sox "$work/a.wav" -n "$@" trim $((first * spf))s $((count * spf))s stat 2>&1 | awk -v k="$key" 'index($0, k) == 1 { print $NF }'
}
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }
# expect WHAT FIRST COUNT KEY LO HI [FILTER...]
expect() {
  local what=$1 first=$2 count=$3 key=$4 lo=$5 hi=$6
  shift 6
  local v
  v=$(stat "$first" "$count" "$key" "$@")
  between "${v:-nan}" "$lo" "$hi" || fail "$what (frames $first..$((first + count - 1))): $key $v, not in $lo..$hi"
}

# The frames the script's lines take effect at. The first frame steps with 0 ms (no time
# has passed yet), each later one with 20; a wait that runs out lets the lines after it
# run in the same frame, and what a frame starts sounds from that frame's start on.
music_at=25   # 500 ms
burst_at=75   # 1000 ms later
stop_at=125   # 1000 ms later
burst_frames=$((200 / frame_ms))

# Peaks tell the frames apart (the music alone peaks at 0.3, with the burst at 0.8);
# the filtered levels tell the two sounds apart.
expect "silence before the music" 0 "$music_at" "Maximum amplitude" 0 0
expect "the music's first frame" "$music_at" 1 "Maximum amplitude" 0.28 0.32
expect "music at volume 50" $((music_at + 1)) $((burst_at - music_at - 1)) "RMS     amplitude" 0.20 0.225
# (sox counts the crossings of the interleaved channels; one channel gives the pitch.)
expect "the music's pitch" $((music_at + 1)) $((burst_at - music_at - 1)) "Rough   frequency" 430 450 remix 1
expect "no burst before its frame" $((burst_at - 1)) 1 "Maximum amplitude" 0.28 0.32
expect "the burst's first frame" "$burst_at" 1 "Maximum amplitude" 0.75 0.82
expect "the burst's level" "$burst_at" "$burst_frames" "RMS     amplitude" 0.33 0.37 sinc 1500
expect "the music under the burst" "$burst_at" "$burst_frames" "RMS     amplitude" 0.20 0.225 sinc -1500
expect "the burst has ended" $((burst_at + burst_frames)) 1 "Maximum amplitude" 0.28 0.32
expect "music until the stop" $((stop_at - 1)) 1 "Maximum amplitude" 0.28 0.32
expect "silence after the stop" "$stop_at" $((frames - stop_at)) "Maximum amplitude" 0 0

# The dump: the music has stopped, nothing sounds at the end, every frame was rendered.
[ "$(key "$work/a.json" sound.bgm_playing)" = false ] || fail "dump: music still playing"
[ "$(key "$work/a.json" sound.se_playing)" = "[]" ] || fail "dump: effects $(key "$work/a.json" sound.se_playing)"
[ "$(key "$work/a.json" sound.rendered_frames)" = $((frames * spf)) ] || fail "dump: rendered $(key "$work/a.json" sound.rendered_frames)"

# Stopped while the music plays, the dump names the piece and its volume.
"$harness" --game "$game" --frames $((music_at + 5)) --frame-ms $frame_ms --null-gpu --state "$work/mid.json" 2>/dev/null ||
  fail "short run without --audio-out"
[ "$(key "$work/mid.json" sound.bgm_playing)" = true ] || fail "mid dump: no music"
[ "$(key "$work/mid.json" sound.bgm_name)" = '"music.ogg"' ] || fail "mid dump: name $(key "$work/mid.json" sound.bgm_name)"
python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))["sound"]; sys.exit(0 if d["bgm_volumes"][d["bgm_slot"]] == 50 and d["bgm_sounding"][d["bgm_slot"]] else 1)' \
  "$work/mid.json" || fail "mid dump: the current slot does not sound at 50"


# The same run twice gives the same sound.
run "$work/b.wav" "$work/b.json" "$work/b.txt" || fail "second run"
cmp -s "$work/a.wav" "$work/b.wav" || fail "repeat: the sound differs"

# The demo's title plays its music from the first moment on: the output begins with the
# piece itself, sample for sample as an independent decoder gives it.
demo="$work/demo"
mkdir -p "$demo"
(cd "$here/../../../demo" && tar --exclude=./savedata --exclude='./.*' -cf - .) | (cd "$demo" && tar -xf -)
"$harness" --game "$demo" --frames 60 --frame-ms 17 --null-gpu --audio-out "$work/demo.wav" --state "$work/demo.json" \
  2> "$work/demo.txt" || { fail "demo: exit $?"; cat "$work/demo.txt"; }
[ "$(key "$work/demo.json" sound.bgm_name)" = '"bgm_title.ogg"' ] || fail "demo: music $(key "$work/demo.json" sound.bgm_name)"
[ "$(key "$work/demo.json" sound.bgm_playing)" = true ] || fail "demo: no music playing"
oggdec -Q -R -b 16 -e 0 -s 1 -o "$work/title.raw" "$demo/bgm_title.ogg" || fail "demo: oggdec"
python3 - "$work/demo.wav" "$work/title.raw" <<'PY' || fail "demo: the output does not begin with the title music"
import sys, wave
w = wave.open(sys.argv[1])
got = w.readframes(w.getnframes())
want = open(sys.argv[2], "rb").read()
n = min(len(got), len(want))
sys.exit(0 if n >= 44100 * 4 and got[:n] == want[:n] else 1)
PY

# A sound file that cannot be made, or whose writes fail on the way, fails the run with
# a message; a missing file name is a usage error.
for out in "$work/missing/x.wav" /dev/full; do
  "$harness" --game "$game" --frames 30 --null-gpu --audio-out "$out" > /dev/null 2> "$work/bad.txt"
  rc=$?
  [ $rc -eq 1 ] || fail "--audio-out $out: exit $rc"
  grep -q "orvanta-harness: .*$(basename "$out")" "$work/bad.txt" || fail "--audio-out $out: no message"
done
"$harness" --game "$game" --frames 3 --null-gpu --audio-out > /dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || fail "--audio-out without a file: exit $rc"

[ $fails -eq 0 ] && echo "sound_script: all passed"
exit $((fails > 0))
