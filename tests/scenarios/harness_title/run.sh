#!/usr/bin/env bash
# The harness on a small game folder made here: the title scene runs headless for a
# number of frames, writes its screenshots and state dump, and the exit status tells a
# finished run from a failed start and from a mistyped command line.
. "$(dirname "$0")/../common.sh" "$@"
harness="$build/orvanta-harness"

game="$work/game"
mkdir -p "$game"
python3 "$here/make_pictures.py" "$game" || exit 1
cat > "$game/globalData.lua" <<'LUA'
g_Lua_ScreenWidth = 1280
g_Lua_ScreenHeight = 720
g_Lua_UseShader = 1
LUA
echo 'g_DatesTable = { 1, 4, 1, 0 }' > "$game/datesTable.lua"
# The demo's effect files: a shader-capable device compiles them at start-up.
demo="$here/../../../demo"
for fx in baseLightShader ShadowMap 2DShader; do cp "$demo/$fx.fx" "$game/"; done
printf '0 move 100 100\n3 click 200 150\n5 key Enter\n' > "$work/journal.txt"

# JSON value of a key path, e.g. key frames or key frame_wall_ms.median
key() { python3 -c 'import json,sys
v=json.load(open(sys.argv[1]))
for k in sys.argv[2].split("."): v=v[k]
print(v)' "$1" "$2"; }

for gpu in --null-gpu ""; do
  label=${gpu:-gl}
  out="$work/$label"
  mkdir -p "$out"
  "$harness" --game "$game" --frames 40 --frame-ms 20 --input "$work/journal.txt" \
    --shot 0:"$out/first.png" --shot 39:"$out/last.png" --state "$out/state.json" $gpu 2> "$out/err.txt"
  rc=$?
  [ $rc -eq 0 ] || { fail "$label: exit $rc"; cat "$out/err.txt"; continue; }
  [ "$(key "$out/state.json" scene)" = 1 ] || fail "$label: scene"
  [ "$(key "$out/state.json" frames)" = 40 ] || fail "$label: frames"
  [ "$(key "$out/state.json" total_ms)" = 800 ] || fail "$label: total_ms $(key "$out/state.json" total_ms)"
  python3 -c 'import json,sys; w=json.load(open(sys.argv[1]))["frame_wall_ms"]; sys.exit(0 if 0 <= w["median"] <= w["max"] else 1)' \
    "$out/state.json" || fail "$label: frame_wall_ms"
  for png in first last; do
    head -c 8 "$out/$png.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "$label: $png.png is no PNG"
  done
done

# The same run twice gives the same picture and the same game time.
"$harness" --game "$game" --frames 10 --null-gpu --state "$work/a.json" --shot 9:"$work/a.png" 2>/dev/null
"$harness" --game "$game" --frames 10 --null-gpu --state "$work/b.json" --shot 9:"$work/b.png" 2>/dev/null
cmp -s "$work/a.png" "$work/b.png" || fail "repeat: pictures differ"
[ "$(key "$work/a.json" total_ms)" = "$(key "$work/b.json" total_ms)" ] || fail "repeat: game time differs"

# Another size of the size question.
"$harness" --game "$game" --frames 3 --screen 1024x640 --null-gpu --shot 2:"$work/small.png" 2>/dev/null \
  || fail "--screen 1024x640 did not run"
python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); sys.exit(0 if struct.unpack(">II", d[16:24]) == (1024, 640) else 1)' \
  "$work/small.png" || fail "--screen 1024x640: shot size"

# A game that cannot start: exit 1, and its message on standard error.
broken="$work/broken"
cp -r "$game" "$broken"
rm "$broken/ShadowMap.fx"
"$harness" --game "$broken" --frames 5 --null-gpu --state "$work/broken.json" 2> "$work/broken.txt"
rc=$?
[ $rc -eq 1 ] || fail "missing effect: exit $rc"
grep -q 'シェーダーファイル読み込み失敗' "$work/broken.txt" || fail "missing effect: no message"
[ "$(key "$work/broken.json" frames)" = 0 ] || fail "missing effect: frames"

# Usage errors: exit 2.
while IFS= read -r args; do
  eval "\"$harness\" $args" > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "usage '$args': exit $rc"
done <<EOF2
--frames 3
--game "$game"
--game "$game" --frames many
--game "$game" --frames 3 --screen 640x480
--game "$game" --frames 3 --shot nocolon.png
--game "$game" --frames 3 --input "$work/none.txt"
--game "$game" --frames 3 --bogus
EOF2
printf '1 jump 3 4\n' > "$work/bad_journal.txt"
"$harness" --game "$game" --frames 3 --input "$work/bad_journal.txt" --null-gpu > /dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || fail "malformed journal: exit $rc"

[ $fails -eq 0 ] && echo "harness_title: all passed"
exit $((fails > 0))
