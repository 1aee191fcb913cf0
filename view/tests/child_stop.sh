#!/usr/bin/env bash
# A stop of cartrix-view --follow stops its cartrix child, and no child is
# left running; a connection that a browser still holds open ends with the
# viewer. Run from outside, so that it runs the same against the Linux
# build and against cartrix-view.exe under Wine:
#   child_stop.sh PROGRAM stops|ends
# PROGRAM starts cartrix-view (the binary, or a runner that starts the exe
# under Wine). "stops": the child ends as its follow mode ends on a stop
# (status 0, its line, the current zone filed). "ends": the system cannot pass
# the stop on to the child (Wine gives its programs no console to send
# Ctrl-Break through), so the viewer ends it at once, says so and ends with 1.
set -uo pipefail
program=${1:?usage: child_stop.sh PROGRAM stops|ends}
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
mode=${2:?usage: child_stop.sh PROGRAM stops|ends}
work=$(mktemp -d)
server=""
# A log name of this run alone, by which its child is found among processes;
# the viewer's own process (under Wine, named after the exe) is no child.
log="eq2log_$(basename "$work" | tr -c 'A-Za-z0-9\n' '_').txt"
children() {
  local cmdline
  for cmdline in /proc/[0-9]*/cmdline; do
    local args
    args=$(tr '\0' ' ' 2>/dev/null <"$cmdline") || continue
    case "$args" in
      *cartrix-view*) ;;
      *"--follow $log"*) echo "${cmdline//[^0-9]/} $args" ;;
    esac
  done
}
cleanup() {
  if [ -n "$server" ]; then kill -KILL "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  # A child that a failed stop left behind goes too.
  for pid in $(children | awk '{print $1}'); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- standard output"; cat "$work/out"
  echo "--- standard error"; cat "$work/err"
  exit 1
}

prefix='(1354411987)[Sun Dec 02 12:33:07 2012] '
printf '%sYou have entered Qeynos Harbor.\r\n%sYou say, "BEGIN PATH"\r\n' "$prefix" "$prefix" \
  >"$work/$log"
printf '%sYour location is 1.00, 2.00, 3.00.  Your orientation is 1\r\n' "$prefix" >>"$work/$log"
printf '%sYour location is 4.00, 5.00, 6.00.  Your orientation is 1\r\n' "$prefix" >>"$work/$log"

(cd "$work" && exec "$program" --port 0 --no-open --follow "$log" >"$work/out" 2>"$work/err" \
  </dev/null) &
server=$!
for _ in $(seq 200); do
  grep -q '"following":true' "$work/CARTRIX.JSN" 2>/dev/null && break
  sleep 0.1
done
grep -q '"following":true' "$work/CARTRIX.JSN" 2>/dev/null || fail "cartrix never followed the log"
[ -n "$(children)" ] || fail "no cartrix child of the viewer is seen among the processes"
port=$(sed -n 's#^http://127\.0\.0\.1:\([0-9]*\)/\r\{0,1\}$#\1#p' "$work/out")
[ -n "$port" ] || fail "no address printed"
# A connection held open, as a browser does, idle after its answer.
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
printf 'GET /api/live HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n\r\n' "$port" >&3
sleep 0.5

kill -INT "$server"
for _ in $(seq 200); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$server" 2>/dev/null && fail "the viewer still runs 20 seconds after the stop"
wait "$server"
status=$?
server=""
left=$(children)
[ -z "$left" ] || fail "a cartrix child is left running: $left"
timeout 5 cat <&3 >"$work/held"
[ $? -eq 0 ] || fail "the connection held open did not end with the viewer"
exec 3<&-
grep -q '"live":true' "$work/held" || fail "the connection held open had no answer: $(cat "$work/held")"

case "$mode" in
  stops)
    [ "$status" -eq 0 ] || fail "the viewer ended with $status, not 0"
    tr -d '\r' <"$work/out" | grep -q -x 'Stopped following; every whole line of the log is filed.' ||
      fail "the child's stop line is not shown"
    [ "$(cat "$work/Qeynos Harbor.txt" 2>/dev/null)" = $'L  1,  3,  2,  4,  6,  5,  240,  160,  0\r' ] ||
      fail "the stop did not file the current zone"
    ;;
  ends)
    [ "$status" -eq 1 ] || fail "the viewer ended with $status, not 1"
    tr -d '\r' <"$work/err" | grep -q -x -F 'cartrix-view: cartrix could not be stopped the ordinary way here (no console to pass the break on), so it was ended at once; its next run files what it left pending' ||
      fail "the viewer did not say that it ended cartrix at once"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: stopped ($mode), status $status, no child left"
