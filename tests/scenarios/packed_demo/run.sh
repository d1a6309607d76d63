#!/usr/bin/env bash
# The demo packed into one archive plays exactly as its loose files do: the same start,
# the same frames, the same picture. This is the path a shipped game takes.
. "$(dirname "$0")/../common.sh" "$@"

mkdir -p "$work/loose" "$work/packed"
# The loose copy leaves out what a run writes (save data, the instance lock).
copy_demo "$work/loose"
"$build/orvanta-pkg" pack "$work/loose" "$work/packed/data.pkg" || { echo "FAIL: pack"; exit 1; }
[ -z "$(ls "$work/packed" | grep -v '^data.pkg$')" ] || fail "packed folder holds more than the archive"

# Every name the game can reach in the packed folder comes from the archive.
(cd "$work/packed" && "$build/orvanta-pkg" list) > "$work/list.txt" || fail "list"
grep -q $'^globalData.lua\tpkg 0\t' "$work/list.txt" || fail "globalData.lua is not packaged"
if grep -v '^data.pkg' "$work/list.txt" | grep -q $'\tloose\t'; then fail "loose names in the packed folder"; fi

for kind in loose packed; do
  "$build/orvanta-harness" --game "$work/$kind" --frames 60 \
    --shot 59:"$work/$kind.png" --state "$work/$kind.json" 2> "$work/$kind.err" || {
    fail "$kind run: exit $?"; cat "$work/$kind.err"; }
done
cmp -s "$work/loose.png" "$work/packed.png" || fail "the packed demo draws another picture"
python3 - "$work/loose.json" "$work/packed.json" <<'PY' || fail "the packed demo ends in another state"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
for d in (a, b):
    d.pop("frame_wall_ms", None)
sys.exit(0 if a == b else 1)
PY

[ $fails -eq 0 ] && echo "packed demo: ok"
exit $((fails > 0))
