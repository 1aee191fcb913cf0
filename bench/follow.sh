#!/usr/bin/env bash
# Benchmark of an idle `cartrix --follow`: the processor time it takes while
# the log does not grow, as a share of one core, beside its goal (well under
# 1%). Not a test: nothing here passes or fails a build. See bench/README.md.
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'USAGE'
usage: bench/follow.sh [--seconds N] [--dir DIR]
  --seconds N  how long the idle run is measured (default 30, or BENCH_FOLLOW_SECONDS)
  --dir DIR    scratch folder (default build-bench/follow-bench, or BENCH_DIR)
  BENCH_CARTRIX  measure this Cartrix binary instead of building one
USAGE
}
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SECONDS_IDLE=${BENCH_FOLLOW_SECONDS:-30}
BENCH_DIR=${BENCH_DIR:-$ROOT/build-bench/follow-bench}
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) [ $# -ge 2 ] || die "--seconds needs a number"; SECONDS_IDLE=$2; shift ;;
    --dir) [ $# -ge 2 ] || die "--dir needs a folder"; BENCH_DIR=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
  shift
done
[[ "$SECONDS_IDLE" =~ ^[1-9][0-9]*$ ]] || die "the seconds must be a positive whole number"
[ -r /proc/self/stat ] || die "needs /proc (Linux)"

if [ -n "${BENCH_CARTRIX:-}" ]; then
  CARTRIX=$(cd "$(dirname "$BENCH_CARTRIX")" && pwd)/$(basename "$BENCH_CARTRIX")
else
  say "building Cartrix (Release) in build-bench"
  cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCARTRIX_TESTS=OFF >/dev/null && cmake --build "$ROOT/build-bench" --target cartrix >/dev/null \
    || die "the build failed"
  CARTRIX=$ROOT/build-bench/cartrix
fi

# A maps folder and a short log in it that never grows (8.3 names all the way).
rm -rf "$BENCH_DIR"
mkdir -p "$BENCH_DIR/MAPS"
prefix="(1354411987)[Sun Dec 02 12:33:07 2012] "
printf '%sYou have entered Antonica.\r\n%sYou say, "BEGIN PATH"\r\n' "$prefix" "$prefix" \
  >"$BENCH_DIR/MAPS/IDLE.LOG"
for i in 1 2 3; do
  printf '%sYour location is %d.00, 5.00, 6.00.  Your orientation is 1.00, 0.00, 0.00\r\n' \
    "$prefix" "$i" >>"$BENCH_DIR/MAPS/IDLE.LOG"
done

cd "$BENCH_DIR/MAPS"
"$CARTRIX" --follow idle.log >"$BENCH_DIR/out.txt" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true' EXIT
# Past its start: the live status is there.
for _ in $(seq 100); do
  [ -f CARTRIX.JSN ] && break
  sleep 0.1
done
[ -f CARTRIX.JSN ] || die "the follow run wrote no live status"
sleep 1

# The time on a processor (the first field of /proc/PID/schedstat, in
# nanoseconds) and the voluntary context switches, before and after the idle
# time.
cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
[ -r "/proc/$pid/schedstat" ] || die "needs /proc/PID/schedstat"
before=$(cpu_ns)
woken_before=$(switches)
start=$EPOCHREALTIME
sleep "$SECONDS_IDLE"
after=$(cpu_ns)
woken_after=$(switches)
end=$EPOCHREALTIME
kill -INT "$pid"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || die "the follow run ended with status $status"

awk -v ns="$((after - before))" -v s="$start" -v e="$end" -v w="$((woken_after - woken_before))" '
  BEGIN {
    wall = e - s
    share = 100 * ns / 1e9 / wall
    printf "idle follow: %.3f%% of a core (%.2f ms of processor time in %.1f s), %.1f wake-ups a second; goal: well under 1%% -- %s\n",
      share, ns / 1e6, wall, w / wall, share < 1 ? "ok" : "MISSED"
  }'
