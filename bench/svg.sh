#!/usr/bin/env bash
# Benchmark of cartrix-svg: draws the zone file of a dense walk, as an SVG
# picture and as game map images (--eq2: DDS, PNG, SVG and map styles), and
# sets both times beside the time cartrix takes to make that file from its
# log, with the peak memory of all three. Not a test: nothing here passes or fails a build. See
# bench/README.md.
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'USAGE'
usage: bench/svg.sh [--runs N] [--dir DIR] [--lines N]
  --runs N   timed runs of both programs (default 5, or BENCH_RUNS)
  --dir DIR  scratch folder (default build-bench/svg-bench, or BENCH_DIR)
  --lines N  location lines of the dense walk, so segments of its map
             (default 1000000, or BENCH_SVG_LINES)
USAGE
}
# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS=${BENCH_RUNS:-5}
BENCH_DIR=${BENCH_DIR:-$ROOT/build-bench/svg-bench}
LINES=${BENCH_SVG_LINES:-1000000}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) [ $# -ge 2 ] || die "--runs needs a number"; RUNS=$2; shift ;;
    --dir) [ $# -ge 2 ] || die "--dir needs a folder"; BENCH_DIR=$2; shift ;;
    --lines) [ $# -ge 2 ] || die "--lines needs a number"; LINES=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
  shift
done
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || die "the number of runs must be a positive whole number"
[[ "$LINES" =~ ^[1-9][0-9]*$ ]] || die "the number of lines must be a positive whole number"
[ -n "${EPOCHREALTIME:-}" ] || die "bash 5 or newer is needed (EPOCHREALTIME)"
[ -x /usr/bin/time ] || die "GNU time is needed (apt-get install time)"

mkdir -p "$BENCH_DIR" || die "cannot create $BENCH_DIR"
WORK=$(cd "$BENCH_DIR" && pwd)
RUN_DIR="$WORK/run"
trap 'rm -rf "$RUN_DIR"' EXIT

say "building cartrix and cartrix-svg (Release) in build-bench"
cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARTRIX_TESTS=OFF \
  >"$WORK/build.log" 2>&1 && cmake --build "$ROOT/build-bench" --target cartrix cartrix-svg \
  >>"$WORK/build.log" 2>&1 || { tail -n 30 "$WORK/build.log" >&2; die "the build failed"; }
CARTRIX="$ROOT/build-bench/cartrix"
SVG="$ROOT/build-bench/svg/cartrix-svg"
g++ -O2 -std=c++20 -o "$WORK/generate_log" "$ROOT/bench/generate_log.cc" || die "generator build"

LOG="$WORK/dense-$LINES.log"
MAP="$WORK/dense-$LINES.txt"
if [ ! -s "$LOG" ]; then
  say "generating the dense walk of $LINES location lines"
  "$WORK/generate_log" -o "$LOG.part" dense "$LINES" && mv "$LOG.part" "$LOG"
fi

# fresh FILE NAME: an empty run folder holding FILE hard-linked as NAME.
fresh() {
  rm -rf "$RUN_DIR"
  mkdir -p "$RUN_DIR"
  ln "$1" "$RUN_DIR/$2" 2>/dev/null || cp "$1" "$RUN_DIR/$2"
}
# timed ARGS...: runs ARGS in the run folder; prints "microseconds max-RSS-KiB".
timed() {
  local start=$EPOCHREALTIME
  (cd "$RUN_DIR" && /usr/bin/time -f %M -o "$WORK/rss" "$@" >/dev/null 2>"$WORK/stderr") \
    || die "$1 failed: $(cat "$WORK/stderr")"
  local end=$EPOCHREALTIME
  echo "$(( ${end/./} - ${start/./} )) $(cat "$WORK/rss")"
}

if [ ! -s "$MAP" ]; then
  fresh "$LOG" BENCH.LOG
  timed "$CARTRIX" BENCH.LOG >/dev/null
  mv "$RUN_DIR/Qeynos Harbor.txt" "$MAP"
fi
cat "$LOG" "$MAP" >/dev/null  # into the page cache

cartrix_times=() svg_times=() eq2_times=() cartrix_rss=0 svg_rss=0 eq2_rss=0
for ((run = 1; run <= RUNS; run++)); do
  fresh "$LOG" BENCH.LOG
  read -r t m < <(timed "$CARTRIX" BENCH.LOG)
  cartrix_times+=("$t")
  [ "$m" -gt "$cartrix_rss" ] && cartrix_rss=$m
  fresh "$MAP" MAP.TXT
  read -r t m < <(timed "$SVG" MAP.TXT)
  svg_times+=("$t")
  [ "$m" -gt "$svg_rss" ] && svg_rss=$m
  if [ "$run" -eq 1 ]; then
    segments=$(grep -c '^L' "$MAP")
    polylines=$(grep -c '<polyline' "$RUN_DIR/MAP.svg")
    bytes=$(stat -c %s "$RUN_DIR/MAP.svg")
  fi
  fresh "$MAP" MAP.TXT
  read -r t m < <(timed "$SVG" --eq2=bench MAP.TXT)
  eq2_times+=("$t")
  [ "$m" -gt "$eq2_rss" ] && eq2_rss=$m
  if [ "$run" -eq 1 ]; then
    dds_bytes=$(stat -c %s "$RUN_DIR/map_bench_0.dds")
  fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
t_c=$(median "${cartrix_times[@]}")
t_s=$(median "${svg_times[@]}")
t_e=$(median "${eq2_times[@]}")

echo "cartrix-svg benchmark: $(nproc) cores, medians of $RUNS runs, page cache warm"
echo "  map: $segments segments ($(stat -c %s "$MAP") bytes), picture: $polylines polylines, $bytes bytes"
echo "  game map: 436 x 506 in a 512 x 512 DXT1 DDS of $dds_bytes bytes, with its PNG, SVG and styles"
awk -v c="$t_c" -v s="$t_s" -v e="$t_e" -v rc="$cartrix_rss" -v rs="$svg_rss" -v re="$eq2_rss" 'BEGIN {
  r = s / c
  printf "  cartrix (log to map)     %7.3f s   max RSS %5.1f MiB\n", c / 1e6, rc / 1024
  printf "  cartrix-svg (map to svg) %7.3f s   max RSS %5.1f MiB (goal < 16 MiB) %s\n", s / 1e6,
         rs / 1024, rs < 16 * 1024 ? "ok" : "MISSED"
  printf "  cartrix-svg / cartrix    %7.2f     (goal <= 1) %s\n", r, r <= 1 ? "ok" : "MISSED"
  printf "  cartrix-svg --eq2 (map to DDS, PNG, SVG, XML) %7.3f s   max RSS %5.1f MiB\n", e / 1e6,
         re / 1024
  printf "  cartrix-svg --eq2 / cartrix %7.2f\n", e / c
}'
