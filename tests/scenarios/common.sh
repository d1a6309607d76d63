# What every scenario starts with, sourced first thing: . "$(dirname "$0")/../common.sh" "$@"
# Sets build (the build folder given as the first argument), here (the scenario's own
# folder), demo (the demo game), work (a scratch folder removed on exit) and the failure
# count with fail.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
demo=$(cd "$here/../../../demo" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# A fresh copy of the demo in DIR, without save data: a run writes into its game folder.
copy_demo() {  # DIR
  rm -rf "$1" && mkdir -p "$1"
  (cd "$demo" && tar --exclude=./savedata --exclude='./.*' -cf - .) | (cd "$1" && tar -xf -)
}
