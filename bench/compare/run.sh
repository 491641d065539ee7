#!/usr/bin/env bash
# bench/compare/run.sh [MB]: the content comparison of the duplicate prompt (CompareContent) on two
# identical files of MB megabytes (default 200, as two videos), which it must read whole, against
# reading them once with `cat a b > /dev/null`. Warm: both files in the page cache. Cold: the
# cache dropped before each timing, which takes root (skipped otherwise). Three runs each.
set -euo pipefail
cd "$(dirname "$0")/../.."
mb=${1:-200}
build=build-run  # the release preset

cmake --preset release >/dev/null
if cmake --build "$build" --target compare_bench -j2 2>&1 | grep -E "error:|Error [0-9]"; then exit 1; fi
bench=$build/bench/compare/compare_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/orimo-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "$((mb * 1024 * 1024))" /dev/urandom >"$work/a"
cp "$work/a" "$work/b"
sync
echo "two files of $mb MB on $(stat -f -c %T "$work"), load $(cut -d' ' -f1-3 /proc/loadavg)"

ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
cold() { sync && echo 3 >/proc/sys/vm/drop_caches; }
printf '%-6s %-28s %s\n' cache what "ms (3 runs)"
row() {  # CACHE WHAT COMMAND...
  local cache=$1 what=$2 times=()
  shift 2
  for _ in 1 2 3; do
    [ "$cache" = cold ] && cold
    times+=("$(ms "$@")")
  done
  printf '%-6s %-28s %s\n' "$cache" "$what" "${times[*]}"
}
cat "$work/a" "$work/b" >/dev/null
row warm "cat a b > /dev/null" cat "$work/a" "$work/b"
row warm "CompareContent(a, b)" "$bench" "$work/a" "$work/b"
if [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  row cold "cat a b > /dev/null" cat "$work/a" "$work/b"
  row cold "CompareContent(a, b)" "$bench" "$work/a" "$work/b"
else
  echo "cold: skipped (dropping the page cache takes root)"
fi
"$bench" "$work/a" "$work/b" | grep -q '^same ' || { echo "the comparison did not find the files the same" >&2; exit 1; }
