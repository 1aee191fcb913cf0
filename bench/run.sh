#!/usr/bin/env bash
# End-to-end benchmark of Cartrix: builds it in Release, generates the logs,
# runs Cartrix and the reference commands alternately on a warm page cache and
# prints medians, ratios and peak memory beside the performance goals.
# Not a test: nothing here passes or fails a build. See bench/README.md.
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: bench/run.sh [--quick] [--runs N] [--dir DIR] [--only LIST] [--wine] [--cpus LIST]
                    [--yardsticks DIR]
  --quick       small sizes and 3 runs, to try the script out
  --runs N      timed runs of every command per case (default 5, or BENCH_RUNS; the
                goals part takes at least 7)
  --dir DIR     scratch folder for the tools, logs and runs (default /tmp/cxbench,
                or BENCH_DIR)
  --only LIST   comma-separated subset of: sparse,dense,zones,goals
  --wine        time cartrix.exe under Wine beside the Linux build on the sparse and
                dense logs (cross-built in build-bench-windows unless BENCH_CARTRIX_EXE)
  --cpus LIST   run every timed command pinned to these processors (taskset -c LIST),
                or BENCH_CPUS; with --wine the Wine server the script starts is pinned
                to them too (it serves the timed cartrix.exe's requests)
  --yardsticks DIR  the folder of the shared yardsticks genlog.py and loc.awk that
                the goals part measures against (default ../shared/bench beside the
                checkout, or BENCH_YARDSTICKS)
Sizes (environment, blank-separated; K, M, G mean powers of 1024):
  BENCH_SPARSE        sparse log sizes in bytes       (default "100M 1G")
  BENCH_DENSE         dense walk location lines       (default "1000000 100000")
  BENCH_ZONE_COMMITS  zone changes per zones log      (default "1000 10000")
  BENCH_ZONE_FILES    zone files in the maps folder   (default "10 1000")
  BENCH_SEED          generator seed                  (default 1)
  BENCH_CARTRIX       time this Cartrix binary instead of building one
  BENCH_CARTRIX_EXE   with --wine, time this cartrix.exe instead of building one
  BENCH_GOAL_SPARSE   the goals' sparse yardstick log in bytes (default 1G; the goals
                      also take one a tenth of it, to see that memory stays flat)
  BENCH_GOAL_DENSE    the goals' dense yardstick log in location lines (default 1000000)
EOF
}

# shellcheck source=bench/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS=${BENCH_RUNS:-5}
BENCH_DIR=${BENCH_DIR:-/tmp/cxbench}
SEED=${BENCH_SEED:-1}
SPARSE_SIZES=${BENCH_SPARSE:-"100M 1G"}
DENSE_LINES=${BENCH_DENSE:-"1000000 100000"}
ZONE_COMMITS=${BENCH_ZONE_COMMITS:-"1000 10000"}
ZONE_FILES=${BENCH_ZONE_FILES:-"10 1000"}
GOAL_SPARSE=${BENCH_GOAL_SPARSE:-1G}
GOAL_DENSE=${BENCH_GOAL_DENSE:-1000000}
CPUS=${BENCH_CPUS:-}
YARDSTICKS=${BENCH_YARDSTICKS:-}
ONLY="sparse,dense,zones,goals"
WINE=0
QUICK=0
ONLY_GIVEN=0

while [ $# -gt 0 ]; do
  case "$1" in
    --quick)
      QUICK=1
      RUNS=3
      SPARSE_SIZES=${BENCH_SPARSE:-"4M 40M"}
      DENSE_LINES=${BENCH_DENSE:-"100000 10000"}
      ZONE_COMMITS=${BENCH_ZONE_COMMITS:-"100 1000"}
      ZONE_FILES=${BENCH_ZONE_FILES:-"10 100"}
      GOAL_SPARSE=${BENCH_GOAL_SPARSE:-40M}
      GOAL_DENSE=${BENCH_GOAL_DENSE:-100000}
      ;;
    --runs) [ $# -ge 2 ] || die "--runs needs a number"; RUNS=$2; shift ;;
    --dir) [ $# -ge 2 ] || die "--dir needs a folder"; BENCH_DIR=$2; shift ;;
    --only) [ $# -ge 2 ] || die "--only needs a list"; ONLY=$2; ONLY_GIVEN=1; shift ;;
    --wine) WINE=1 ;;
    --cpus) [ $# -ge 2 ] || die "--cpus needs a list of processors"; CPUS=$2; shift ;;
    --yardsticks) [ $# -ge 2 ] || die "--yardsticks needs a folder"; YARDSTICKS=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
  shift
done
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || die "the number of runs must be a positive whole number, not '$RUNS'"
want() { [[ ",$ONLY," == *",$1,"* ]]; }
for part in ${ONLY//,/ }; do
  case "$part" in sparse|dense|zones|goals) ;; *) die "--only: unknown part '$part'" ;; esac
done

# Bash 5 gives the wall clock in microseconds without starting a process.
[ -n "${EPOCHREALTIME:-}" ] || die "bash 5 or newer is needed (EPOCHREALTIME), this is $BASH_VERSION"

# ---------------------------------------------------------------- sizes
to_number() {  # "100M" -> 104857600
  local text=$1 factor=1
  case "$text" in
    *[kK]) factor=1024; text=${text%?} ;;
    *[mM]) factor=1048576; text=${text%?} ;;
    *[gG]) factor=1073741824; text=${text%?} ;;
  esac
  [[ "$text" =~ ^[0-9]+$ ]] || die "not a size: '$1'"
  echo $((text * factor))
}
human_bytes() {
  awk -v b="$1" 'BEGIN {
    if (b >= 1073741824) printf "%.4g GiB", b / 1073741824
    else if (b >= 1048576) printf "%.4g MiB", b / 1048576
    else printf "%.4g KiB", b / 1024 }'
}
calc() { awk "BEGIN { printf \"%s\", $1 }"; }

sparse_bytes=() dense_lines=() zone_commits=() zone_files=()
for s in $SPARSE_SIZES; do sparse_bytes+=("$(to_number "$s")"); done
for s in $DENSE_LINES; do dense_lines+=("$(to_number "$s")"); done
for s in $ZONE_COMMITS; do zone_commits+=("$(to_number "$s")"); done
for s in $ZONE_FILES; do
  f=$(to_number "$s")
  if [ "$f" -lt 2 ] || [ "$f" -gt 10000 ]; then die "a maps folder holds 2 to 10000 files, not $f"; fi
  zone_files+=("$f")
done

# ---------------------------------------------------------------- tools
install_missing() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v ninja >/dev/null || need+=(ninja-build)
  command -v g++ >/dev/null || need+=(g++)
  command -v mawk >/dev/null || need+=(mawk)
  if want goals; then command -v python3 >/dev/null || need+=(python3); fi
  if [ -n "$CPUS" ]; then command -v taskset >/dev/null || need+=(util-linux); fi
  if [ ${#need[@]} -eq 0 ]; then return 0; fi
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    die "missing packages: ${need[*]}; install them (apt-get install ${need[*]}) and run again"
  fi
  say "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null >/dev/null || die "apt-get update failed"
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null >/dev/null \
    || die "apt-get install ${need[*]} failed"
}
install_missing
HAVE_RG=0
if command -v rg >/dev/null; then HAVE_RG=1; fi

mkdir -p "$BENCH_DIR" || die "cannot create $BENCH_DIR"
BENCH_DIR=$(cd "$BENCH_DIR" && pwd)
BIN="$BENCH_DIR/bin"
RUN_DIR="$BENCH_DIR/run"
SCRATCH="$BENCH_DIR/scratch"
mkdir -p "$BIN" "$SCRATCH"
trap 'rm -rf "$RUN_DIR"' EXIT

if [ -n "${BENCH_CARTRIX:-}" ]; then
  CARTRIX=$(cd "$(dirname "$BENCH_CARTRIX")" && pwd)/$(basename "$BENCH_CARTRIX")
else
  say "building Cartrix (Release) in build-bench"
  build_log="$SCRATCH/build.log"
  if ! { cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCARTRIX_TESTS=OFF && cmake --build "$ROOT/build-bench" --target cartrix; } \
         >"$build_log" 2>&1; then
    tail -n 30 "$build_log" >&2
    die "building Cartrix failed (whole output in $build_log)"
  fi
  CARTRIX="$ROOT/build-bench/cartrix"
fi
[ -x "$CARTRIX" ] || die "no Cartrix binary at $CARTRIX"

PIN=()
if [ -n "$CPUS" ]; then PIN=(taskset -c "$CPUS"); fi

# cartrix.exe under Wine: a prefix of the benchmark's own, made once, and one
# Wine server kept running, so that a run costs no Wine start-up beyond the
# process's own.
if [ "$WINE" -eq 1 ]; then
  command -v wine >/dev/null || die "--wine needs wine and wine64 (apt-get install wine wine64)"
  if [ -n "${BENCH_CARTRIX_EXE:-}" ]; then
    CARTRIX_EXE=$(cd "$(dirname "$BENCH_CARTRIX_EXE")" && pwd)/$(basename "$BENCH_CARTRIX_EXE")
  else
    say "building cartrix.exe (Release) in build-bench-windows"
    if ! { cmake -S "$ROOT" -B "$ROOT/build-bench-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCARTRIX_TESTS=OFF &&
           cmake --build "$ROOT/build-bench-windows" --target cartrix; } \
           >"$SCRATCH/build-windows.log" 2>&1; then
      tail -n 30 "$SCRATCH/build-windows.log" >&2
      die "building cartrix.exe failed (whole output in $SCRATCH/build-windows.log)"
    fi
    CARTRIX_EXE="$ROOT/build-bench-windows/cartrix.exe"
  fi
  [ -f "$CARTRIX_EXE" ] || die "no cartrix.exe at $CARTRIX_EXE"
  export WINEPREFIX="$BENCH_DIR/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "making a Wine prefix in $WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
  fi
  # With --cpus the server is pinned with the timed commands: it does the
  # file work of every request cartrix.exe makes, so it is part of the run,
  # and a server woken on an idle processor elsewhere adds that wake to each
  # request. A server that runs already serves as well (as it was started).
  # Wine's own services start with the first program and stay with the
  # server: started here, untimed, they are in no timed run.
  "${PIN[@]}" wineserver -p >/dev/null 2>&1 || true
  "${PIN[@]}" setarch x86_64 -R wine "$CARTRIX_EXE" --version >/dev/null 2>&1 </dev/null || true
  trap 'rm -rf "$RUN_DIR"; wineserver -k || true' EXIT
fi
wine_run() {  # wine_run CASE RUN: cartrix.exe on the same log, when --wine is given
  if [ "$WINE" -eq 1 ]; then
    fresh_dir "$3"
    timed "$1" cartrix.exe "$2" "0" setarch x86_64 -R wine "$CARTRIX_EXE" BENCH.LOG
  fi
}

GENERATOR="$BIN/generate_log"
if [ ! -x "$GENERATOR" ] || [ "$ROOT/bench/generate_log.cc" -nt "$GENERATOR" ]; then
  say "building the log generator"
  g++ -O2 -std=c++20 -Wall -Wextra -o "$GENERATOR" "$ROOT/bench/generate_log.cc" \
    || die "building bench/generate_log.cc failed"
fi
REFERENCE="$ROOT/bench/reference.awk"

# The shared yardsticks of the goals: the log generator and the dense walk's
# script, used as they are.
if want goals; then
  YARDSTICKS=${YARDSTICKS:-$ROOT/../shared/bench}
  if [ ! -f "$YARDSTICKS/genlog.py" ] || [ ! -f "$YARDSTICKS/loc.awk" ]; then
    # Asked for by name, the part cannot go without them; by default it is left out.
    [ "$ONLY_GIVEN" -eq 0 ] ||
      die "the goals need genlog.py and loc.awk in $YARDSTICKS (--yardsticks DIR)"
    say "no genlog.py and loc.awk in $YARDSTICKS: the goals part is left out (--yardsticks DIR)"
    ONLY=${ONLY/,goals/}
  else
    YARDSTICKS=$(cd "$YARDSTICKS" && pwd)
  fi
fi

# The timer of every run (bench/time_run.cc): wall time and the child's own
# processor time, user and system apart, in microseconds, and its peak
# resident set size.
TIMER="$BIN/time_run"
if [ ! -x "$TIMER" ] || [ "$ROOT/bench/time_run.cc" -nt "$TIMER" ]; then
  g++ -O2 -std=c++20 -Wall -Wextra -o "$TIMER" "$ROOT/bench/time_run.cc" \
    || die "building bench/time_run.cc failed"
fi

# Rough room the logs and one run's output take, checked against the disk.
need_kib=0
if want sparse; then
  for b in "${sparse_bytes[@]}"; do need_kib=$((need_kib + b / 1024 + 1024)); done
fi
if want dense; then
  for n in "${dense_lines[@]}"; do need_kib=$((need_kib + n * 300 / 1024 + 1024)); done
fi
if want zones; then
  for z in "${zone_commits[@]}"; do need_kib=$((need_kib + z * 5 * ${#zone_files[@]})); done
fi
free_kib=$(df -Pk "$BENCH_DIR" | awk 'NR == 2 { print $4 }')
[ "$free_kib" -gt "$need_kib" ] \
  || die "about $((need_kib / 1024)) MiB are needed in $BENCH_DIR, $((free_kib / 1024)) MiB are free"

# ---------------------------------------------------------------- logs
# Generated logs are kept between runs, under the generator's fingerprint.
DATA="$BENCH_DIR/data/$(sha1sum "$ROOT/bench/generate_log.cc" | cut -c1-12)-s$SEED"
mkdir -p "$DATA"
generate() {  # generate FILE ARGS... : makes FILE unless it is there already
  local file=$1
  shift
  if [ -s "$file" ]; then return 0; fi
  say "generating $(basename "$file")"
  local start=$EPOCHREALTIME
  "$GENERATOR" --seed "$SEED" -o "$file.part" "$@" || die "the generator failed on: $*"
  mv "$file.part" "$file"
  local usec=$(( ${EPOCHREALTIME/./} - ${start/./} ))
  say "  $(human_bytes "$(stat -c %s "$file")") in $(calc "sprintf(\"%.2f\", $usec / 1e6)") s"
}
warm() {  # reads a file twice so that every timed run finds it in the page cache
  cat "$1" >/dev/null
  cat "$1" >/dev/null
}

# ---------------------------------------------------------------- runs
RESULTS="$BENCH_DIR/results.tsv"
printf 'case\tcommand\trun\tmicroseconds\tmax_rss_kib\tuser_us\tsystem_us\n' >"$RESULTS"
NOTES="$SCRATCH/notes.txt"
: >"$NOTES"
note() { echo "$*" >>"$NOTES"; }

# fresh_dir LOG: an empty run folder holding LOG as BENCH.LOG (a plain 8.3
# name, so any build of the tool reaches it the same way).
fresh_dir() {
  rm -rf "$RUN_DIR"
  mkdir -p "$RUN_DIR"
  ln "$1" "$RUN_DIR/BENCH.LOG" 2>/dev/null || ln -s "$1" "$RUN_DIR/BENCH.LOG"
}

# timed CASE COMMAND RUN OK_STATUSES PROGRAM ARGS...: runs the program in the
# run folder under the timer (every command alike, so the wrapper's cost is
# the same for all; pinned with --cpus) with its standard output in
# stdout.txt, and records the wall time, the peak resident set size and the
# processor time.
timed() {
  local case=$1 command=$2 run=$3 ok=$4
  shift 4
  local wall user system rss status
  cd "$RUN_DIR"
  read -r wall user system rss status < <("$TIMER" stdout.txt stderr.txt "${PIN[@]}" "$@")
  cd "$ROOT"
  if [[ " $ok " != *" ${status:-none} "* ]]; then
    sed -n '1,20p' "$RUN_DIR/stderr.txt" >&2
    die "$command on $case ended with status ${status:-unknown} (command: $*)"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$case" "$command" "$run" "$wall" "$rss" "$user" \
    "$system" >>"$RESULTS"
}

# Zone files in the run folder (everything but the log, the staging file and
# the captured output), with their total size.
zone_files_in_run() {
  find "$RUN_DIR" -maxdepth 1 -type f ! -name BENCH.LOG ! -iname cartrixq.tmp \
    ! -name stdout.txt ! -name stderr.txt -printf '%s %f\n'
}
check_cartrix_output() {  # check_cartrix_output CASE: Cartrix works silently
  if [ -s "$RUN_DIR/stdout.txt" ]; then
    note "$1: Cartrix printed: $(head -c 200 "$RUN_DIR/stdout.txt" | head -n 1)"
  fi
}

cartrix_run() {  # cartrix_run CASE COMMAND RUN
  timed "$1" "$2" "$3" "0" "$CARTRIX" BENCH.LOG
}

sparse_case() {
  local bytes=$1 log="$DATA/sparse-$1.log" case="sparse:$1" run
  local label
  label="sparse $(human_bytes "$1")"
  generate "$log" sparse "$bytes"
  warm "$log"
  say "$label: $RUNS runs"
  for ((run = 1; run <= RUNS; run++)); do
    fresh_dir "$log"
    cartrix_run "$case" cartrix "$run"
    if [ "$run" -eq 1 ]; then
      check_cartrix_output "$label"
      [ -n "$(zone_files_in_run)" ] || note "$label: Cartrix wrote no zone file; times are not meaningful"
    fi
    wine_run "$case" "$run" "$log"
    fresh_dir "$log"
    timed "$case" wc "$run" "0" wc -l BENCH.LOG
    fresh_dir "$log"
    timed "$case" grep "$run" "0 1" grep -F -c -e '] You say,' -e '] Your location is ' \
      -e '] You have entered ' BENCH.LOG
    if [ "$HAVE_RG" -eq 1 ]; then
      fresh_dir "$log"
      timed "$case" rg "$run" "0 1" rg --no-config -F -c -e '] You say,' \
        -e '] Your location is ' -e '] You have entered ' BENCH.LOG
    fi
    fresh_dir "$log"
    timed "$case" mawk "$run" "0" mawk -f "$REFERENCE" BENCH.LOG
  done
}

dense_case() {
  local lines=$1 log="$DATA/dense-$1.log" case="dense:$1" run zone label="dense $1 lines"
  local mine="$SCRATCH/dense-$1-cartrix.txt" theirs="$SCRATCH/dense-$1-mawk.txt"
  generate "$log" dense "$lines"
  warm "$log"
  rm -f "$mine" "$theirs"
  say "$label: $RUNS runs"
  for ((run = 1; run <= RUNS; run++)); do
    fresh_dir "$log"
    cartrix_run "$case" cartrix "$run"
    if [ "$run" -eq 1 ]; then
      check_cartrix_output "$label"
      zone=$(find "$RUN_DIR" -maxdepth 1 -type f -iname 'qeynos harbor.txt' | head -n 1)
      if [ -n "$zone" ]; then mv "$zone" "$mine"; fi
    fi
    wine_run "$case" "$run" "$log"
    fresh_dir "$log"
    timed "$case" mawk "$run" "0" mawk -f "$REFERENCE" BENCH.LOG
    if [ "$run" -eq 1 ]; then mv "$RUN_DIR/stdout.txt" "$theirs"; fi
    fresh_dir "$log"
    timed "$case" wc "$run" "0" wc -l BENCH.LOG
  done
  # The walk lies in one zone and one drawing: the zone file must be exactly
  # the records the reference prints.
  if [ ! -f "$mine" ]; then
    note "$label: Cartrix wrote no 'Qeynos Harbor.txt'; times are not meaningful"
    echo "no zone file" >"$SCRATCH/dense-$1-same"
  elif cmp -s "$mine" "$theirs"; then
    echo "yes" >"$SCRATCH/dense-$1-same"
  else
    note "$label: Cartrix's zone file differs from the reference: $(cmp "$mine" "$theirs" 2>&1 | head -n 1)"
    echo "NO" >"$SCRATCH/dense-$1-same"
  fi
}

zones_case() {
  local commits=$1 files=$2 case="zones:$1:$2" run before after
  local label="zones $1 commits over $2 files"
  local log="$DATA/zones-$1-$2.log" base="$DATA/zones-$1-$2-baseline.log" maps="$DATA/maps-$2"
  generate "$log" zones "$commits" "$files"
  generate "$base" --no-zone-lines zones "$commits" "$files"
  if [ ! -d "$maps" ]; then
    "$GENERATOR" maps "$files" "$maps.part" || die "the generator could not lay out $maps"
    mv "$maps.part" "$maps"
  fi
  warm "$log"
  warm "$base"
  before=$(find "$maps" -type f -printf '%s\n' | awk '{ n++; s += $1 } END { print n, s }')
  say "$label: $RUNS runs"
  for ((run = 1; run <= RUNS; run++)); do
    fresh_dir "$log"
    cp -a "$maps/." "$RUN_DIR/"
    cartrix_run "$case" cartrix "$run"
    if [ "$run" -eq 1 ]; then
      check_cartrix_output "$label"
      after=$(zone_files_in_run | awk '{ n++; s += $1 } END { print n + 0, s + 0 }')
      if [ "${after% *}" -gt "${before% *}" ]; then
        note "$label: Cartrix made $(( ${after% *} - ${before% *} )) new zone files instead of appending to the $files there"
      fi
      [ "${after#* }" -gt "${before#* }" ] || note "$label: no zone file grew; times are not meaningful"
    fi
    fresh_dir "$base"
    cp -a "$maps/." "$RUN_DIR/"
    cartrix_run "$case" baseline "$run"
  done
}

# The goals: the shared yardsticks' logs, each Cartrix run paired with the
# yardstick's run right after it, so that both see the same load.
GOAL_RUNS=$RUNS
if [ "$GOAL_RUNS" -lt 7 ] && [ "$QUICK" -eq 0 ]; then GOAL_RUNS=7; fi
goal_bytes=$(to_number "$GOAL_SPARSE")
goal_small=$((goal_bytes / 10))
ygenerate() {  # ygenerate FILE KIND SIZE: a log of the shared generator, kept between runs
  local file=$1
  if [ -s "$file" ]; then return 0; fi
  say "generating $(basename "$file") with the shared generator"
  python3 "$YARDSTICKS/genlog.py" "$2" "$3" "$file.part" || die "genlog.py failed on: $2 $3"
  mv "$file.part" "$file"
}
goals_case() {
  local goals run
  goals="$BENCH_DIR/data/goals-$(sha1sum "$YARDSTICKS/genlog.py" | cut -c1-12)"
  mkdir -p "$goals"
  local big="$goals/sparse-$goal_bytes.log" small="$goals/sparse-$goal_small.log"
  local dense="$goals/dense-$GOAL_DENSE.log"
  ygenerate "$big" sparse "$goal_bytes"
  ygenerate "$small" sparse "$goal_small"
  ygenerate "$dense" dense "$GOAL_DENSE"
  warm "$big"
  warm "$dense"
  say "goals: $GOAL_RUNS paired runs"
  for ((run = 1; run <= GOAL_RUNS; run++)); do
    fresh_dir "$big"
    cartrix_run goal:sparse cartrix "$run"
    if [ "$run" -eq 1 ]; then check_cartrix_output "goal sparse log"; fi
    fresh_dir "$big"
    timed goal:sparse wc "$run" "0" wc -l BENCH.LOG
    wine_run goal:sparse "$run" "$big"
    fresh_dir "$small"
    cartrix_run goal:small cartrix "$run"
    fresh_dir "$dense"
    cartrix_run goal:dense cartrix "$run"
    if [ "$run" -eq 1 ]; then check_cartrix_output "goal dense log"; fi
    fresh_dir "$dense"
    timed goal:dense loc.awk "$run" "0" mawk -f "$YARDSTICKS/loc.awk" BENCH.LOG
    wine_run goal:dense "$run" "$dense"
    if [ "$WINE" -eq 1 ]; then
      fresh_dir "$dense"
      timed goal:version cartrix.exe "$run" "0" setarch x86_64 -R wine "$CARTRIX_EXE" --version
    fi
  done
}

HOSTINFO="$(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
if want sparse; then for b in "${sparse_bytes[@]}"; do sparse_case "$b"; done; fi
if want dense; then for n in "${dense_lines[@]}"; do dense_case "$n"; done; fi
if want zones; then
  for z in "${zone_commits[@]}"; do for f in "${zone_files[@]}"; do zones_case "$z" "$f"; done; done
fi
if want goals; then goals_case; fi

# ---------------------------------------------------------------- table
median() {  # median CASE COMMAND -> microseconds, or "nan" when never run
  awk -F'\t' -v c="$1" -v k="$2" '$1 == c && $2 == k { print $4 }' "$RESULTS" | sort -n |
    awk '{ a[NR] = $1 } END {
      if (NR == 0) print "nan"
      else if (NR % 2) print a[(NR + 1) / 2]
      else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
max_rss() {  # max_rss CASE COMMAND -> KiB
  awk -F'\t' -v c="$1" -v k="$2" '$1 == c && $2 == k && $5 > m { m = $5 } END { print m + 0 }' \
    "$RESULTS"
}
seconds() {
  if [ "$1" = nan ]; then printf -- '-'; else calc "sprintf(\"%.3f s\", $1 / 1e6)"; fi
}
ratio() {  # ratio A B -> "1.23" or "n/a"
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || a + 0 < 0 || b + 0 <= 0) print "n/a";
                                   else printf "%.2f", a / b }'
}
as_factor() { if [ "$1" = n/a ]; then echo n/a; else echo "x$1"; fi; }
verdict() {  # verdict VALUE LIMIT -> "ok" when VALUE <= LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "n/a") print "?"; else print (v + 0 <= l + 0 ? "ok" : "MISSED") }'
}
mib() { calc "sprintf(\"%.1f MiB\", $1 / 1024)"; }

echo
echo "Cartrix end-to-end benchmark: $HOSTINFO"
echo "medians of $RUNS runs, page cache warm, seed $SEED; raw times in $RESULTS"

if want sparse; then
  echo
  echo "Sparse log (everyday mix, about 2% location lines)"
  row='  %-9s %9s %9s %9s %9s %9s   %-13s %7s %7s   %s\n'
  # shellcheck disable=SC2059
  printf "$row" size cartrix 'wc -l' 'grep -F' rg mawk 'cartrix/wc' grep/wc rg/wc 'max RSS'
  # shellcheck disable=SC2059
  printf "$row" '' '' '' '' '' '' '(goal <= 1.5)' '' '' '(goal <= 8 MiB)'
  for b in "${sparse_bytes[@]}"; do
    c="sparse:$b"
    t_c=$(median "$c" cartrix) t_w=$(median "$c" wc) t_g=$(median "$c" grep)
    t_r=$(median "$c" rg) t_m=$(median "$c" mawk)
    r=$(ratio "$t_c" "$t_w")
    rss=$(max_rss "$c" cartrix)
    # shellcheck disable=SC2059
    printf "$row" "$(human_bytes "$b")" "$(seconds "$t_c")" "$(seconds "$t_w")" \
      "$(seconds "$t_g")" "$(seconds "$t_r")" "$(seconds "$t_m")" "$r $(verdict "$r" 1.5)" \
      "$(ratio "$t_g" "$t_w")" "$(ratio "$t_r" "$t_w")" \
      "$(mib "$rss") $(verdict "$(calc "$rss / 1024")" 8)"
  done
  if [ ${#sparse_bytes[@]} -ge 2 ]; then
    small=${sparse_bytes[0]} large=${sparse_bytes[0]}
    for b in "${sparse_bytes[@]}"; do
      if [ "$b" -lt "$small" ]; then small=$b; fi
      if [ "$b" -gt "$large" ]; then large=$b; fi
    done
    growth=$(ratio "$(median "sparse:$large" cartrix)" "$(median "sparse:$small" cartrix)")
    size_growth=$(calc "sprintf(\"%.2f\", $large / $small)")
    limit=$(calc "sprintf(\"%.2f\", 1.05 * $large / $small)")
    echo "  cost growth $(human_bytes "$small") -> $(human_bytes "$large"): size x$size_growth," \
      "time $(as_factor "$growth") (goal <= x$limit, 1.05 x the size growth) $(verdict "$growth" "$limit")"
  fi
fi

if want dense; then
  echo
  echo "Dense walk (location lines inside one BEGIN OUTLINE drawing, one zone)"
  row='  %-9s %9s %9s %9s   %-15s %-15s %s\n'
  # shellcheck disable=SC2059
  printf "$row" lines cartrix mawk 'wc -l' cartrix/mawk 'max RSS' 'same bytes'
  # shellcheck disable=SC2059
  printf "$row" '' '' '' '' '(goal <= 0.25)' '(goal <= 8 MiB)' 'as mawk'
  for n in "${dense_lines[@]}"; do
    c="dense:$n"
    t_c=$(median "$c" cartrix) t_m=$(median "$c" mawk) t_w=$(median "$c" wc)
    r=$(ratio "$t_c" "$t_m")
    rss=$(max_rss "$c" cartrix)
    # shellcheck disable=SC2059
    printf "$row" "$n" "$(seconds "$t_c")" "$(seconds "$t_m")" "$(seconds "$t_w")" \
      "$r $(verdict "$r" 0.25)" "$(mib "$rss") $(verdict "$(calc "$rss / 1024")" 8)" \
      "$(cat "$SCRATCH/dense-$n-same" 2>/dev/null || echo '?')"
  done
fi

if want zones; then
  echo
  echo "Zones (each zone change commits pending records into a pre-filled maps folder)"
  echo "  per commit = (median time of the log - median time of the same log without zone lines) / commits"
  printf '  %-8s %-6s %10s %10s %12s %14s %s\n' commits files cartrix baseline 'per commit' \
    'total/commits' 'max RSS'
  declare -A per_commit=()
  for z in "${zone_commits[@]}"; do
    for f in "${zone_files[@]}"; do
      c="zones:$z:$f"
      t_c=$(median "$c" cartrix) t_b=$(median "$c" baseline)
      per_commit[$z:$f]=$(awk -v a="$t_c" -v b="$t_b" -v n="$z" 'BEGIN { printf "%.2f", (a - b) / n }')
      printf '  %-8s %-6s %10s %10s %12s %14s %s\n' "$z" "$f" "$(seconds "$t_c")" "$(seconds "$t_b")" \
        "${per_commit[$z:$f]} us" "$(calc "sprintf(\"%.2f us\", $t_c / $z)")" \
        "$(mib "$(max_rss "$c" cartrix)")"
    done
  done
  if [ ${#zone_commits[@]} -ge 2 ]; then
    z1=${zone_commits[0]} z2=${zone_commits[-1]}
    for f in "${zone_files[@]}"; do
      r=$(ratio "${per_commit[$z2:$f]}" "${per_commit[$z1:$f]}")
      echo "  per-commit cost $z1 -> $z2 commits, $f files: $(as_factor "$r") (goal: flat, taken as <= x1.10) $(verdict "$r" 1.10)"
    done
  fi
  if [ ${#zone_files[@]} -ge 2 ]; then
    f1=${zone_files[0]} f2=${zone_files[-1]}
    for z in "${zone_commits[@]}"; do
      r=$(ratio "${per_commit[$z:$f2]}" "${per_commit[$z:$f1]}")
      echo "  per-commit cost $f1 -> $f2 files, $z commits: $(as_factor "$r") (goal <= x3) $(verdict "$r" 3)"
    done
  fi
fi

if [ "$WINE" -eq 1 ]; then
  echo
  echo "cartrix.exe under Wine beside the Linux build (a ratio, not a goal)"
  printf '  %-18s %10s %12s %s\n' case cartrix cartrix.exe exe/linux
  cases=()
  if want sparse; then for b in "${sparse_bytes[@]}"; do cases+=("sparse:$b"); done; fi
  if want dense; then for n in "${dense_lines[@]}"; do cases+=("dense:$n"); done; fi
  for c in "${cases[@]}"; do
    t_c=$(median "$c" cartrix) t_e=$(median "$c" cartrix.exe)
    printf '  %-18s %10s %12s %s\n' "$c" "$(seconds "$t_c")" "$(seconds "$t_e")" \
      "$(as_factor "$(ratio "$t_e" "$t_c")")"
  done
fi

# paired CASE A B [cpu|wine]: the median over the runs of A's time over B's in
# the same run: wall times, or user + system times with cpu, or with wine
# (A - the run's "cartrix.exe --version") / B.
paired() {
  awk -F'\t' -v c="$1" -v a="$2" -v b="$3" -v how="${4:-wall}" '
    $1 == c && $2 == a { A[$3] = how == "cpu" ? $6 + $7 : $4 }
    $1 == c && $2 == b { B[$3] = how == "cpu" ? $6 + $7 : $4 }
    $1 == "goal:version" && $2 == "cartrix.exe" { V[$3] = $4 }
    END {
      n = 0
      for (r in A) if ((r in B) && B[r] > 0 && (how != "wine" || (r in V)))
        x[++n] = (A[r] - (how == "wine" ? V[r] : 0)) / B[r]
      if (n == 0) { print "n/a"; exit }
      for (i = 2; i <= n; i++) { v = x[i]; for (j = i - 1; j >= 1 && x[j] > v; j--) x[j + 1] = x[j]; x[j + 1] = v }
      printf "%.2f", n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2 }' "$RESULTS"
}
median_cpu() {  # median_cpu CASE COMMAND -> microseconds of user + system time
  awk -F'\t' -v c="$1" -v k="$2" '$1 == c && $2 == k { print $6 + $7 }' "$RESULTS" | sort -n |
    awk '{ a[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print a[(NR + 1) / 2];
                              else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}

if want goals; then
  echo
  echo "Goals against the shared yardsticks ($YARDSTICKS): medians of $GOAL_RUNS paired runs${CPUS:+, pinned to processors $CPUS}"
  row='  %-58s %9s %9s   %-6s %s\n'
  # shellcheck disable=SC2059
  printf "$row" '' cartrix yardstick ratio goal
  big_label="sparse $(human_bytes "$goal_bytes")"
  r=$(paired goal:sparse cartrix wc)
  # shellcheck disable=SC2059
  printf "$row" "$big_label, wall time against wc -l" "$(seconds "$(median goal:sparse cartrix)")" \
    "$(seconds "$(median goal:sparse wc)")" "$r" "<= 1.0 $(verdict "$r" 1.0)"
  r=$(paired goal:sparse cartrix wc cpu)
  # shellcheck disable=SC2059
  printf "$row" "$big_label, CPU time (user + system) against wc -l" \
    "$(seconds "$(median_cpu goal:sparse cartrix)")" "$(seconds "$(median_cpu goal:sparse wc)")" \
    "$r" "<= 2.0 $(verdict "$r" 2.0)"
  r=$(paired goal:dense cartrix loc.awk)
  # shellcheck disable=SC2059
  printf "$row" "dense $GOAL_DENSE, wall time against loc.awk under mawk" \
    "$(seconds "$(median goal:dense cartrix)")" "$(seconds "$(median goal:dense loc.awk)")" "$r" \
    "<= 0.25 $(verdict "$r" 0.25)"
  if [ "$WINE" -eq 1 ]; then
    for c in sparse dense; do
      r=$(paired "goal:$c" cartrix.exe cartrix wine)
      label="$big_label"
      if [ "$c" = dense ]; then label="dense $GOAL_DENSE"; fi
      # shellcheck disable=SC2059
      printf "$row" "cartrix.exe under Wine less its --version, $label" \
        "$(seconds "$(median "goal:$c" cartrix.exe)")" "$(seconds "$(median "goal:$c" cartrix)")" \
        "$r" "<= 2.0 $(verdict "$r" 2.0)"
    done
    echo "  (the yardstick there is the Linux build; \"wine cartrix.exe --version\" took $(seconds "$(median goal:version cartrix.exe)"))"
  fi
  rss_big=$(max_rss goal:sparse cartrix) rss_small=$(max_rss goal:small cartrix)
  rss_dense=$(max_rss goal:dense cartrix)
  rss_most=$(printf '%s\n' "$rss_big" "$rss_small" "$rss_dense" | sort -n | tail -n 1)
  flat=$(awk -v a="$rss_big" -v b="$rss_small" 'BEGIN { print (a - b <= 512 ? "flat" : "GROWS") }')
  echo "  peak memory: $(mib "$rss_big") on $big_label, $(mib "$rss_small") on a tenth of it," \
    "$(mib "$rss_dense") on dense $GOAL_DENSE (goal <= 8 MiB, flat):" \
    "$(verdict "$(calc "$rss_most / 1024")" 8), $flat"
fi

[ "$HAVE_RG" -eq 1 ] || { echo; echo "ripgrep is not installed: its column stays empty."; }
if [ -s "$NOTES" ]; then
  echo
  echo "Notes:"
  sed 's/^/  /' "$NOTES"
fi
