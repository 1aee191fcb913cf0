#!/usr/bin/env bash
# The security probes of cartrix-view, made with curl and a plain socket from
# outside the server, so that they run the same against the Linux build and
# against cartrix-view.exe under Wine:
#   security_probes.sh PROGRAM [posix]
# PROGRAM starts cartrix-view (the binary, or a runner that starts the exe
# under Wine) with the arguments it is given. "posix" adds the probes that
# only POSIX can set up (a symbolic link and a fifo with map names).
set -uo pipefail
program=${1:?usage: security_probes.sh PROGRAM [posix]}
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
posix=${2:-}
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/maps" "$work/outside"
printf 'L  812,  42, -19,  846,  42, -19,  0,  0,  255\r\nP  791,  61, -20, 128, 127, 129, 1, Harbor Bank\r\n' \
  >"$work/maps/Qeynos Harbor.txt"
printf 'L 1, 1, 1, 2, 2, 2, 9, 9, 9\r\n' >"$work/outside/SECRET.TXT"
printf 'L 1, 1, 1, 2, 2, 2, 9, 9, 9\r\n' >"$work/maps/notes.md"
mkdir "$work/maps/SUB.TXT"
if [ "$posix" = posix ]; then
  ln -s ../outside/SECRET.TXT "$work/maps/LINK.TXT"
  mkfifo "$work/maps/FIFO.TXT"
fi

listing() { find "$work/maps" -printf '%p %y %s %T@\n' | sort; }
before=$(listing)
(cd "$work/maps" && exec "$program" --port 0 --no-open >"$work/out" 2>"$work/err" </dev/null) &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's#^http://127\.0\.0\.1:\([0-9]*\)/\r\{0,1\}$#\1#p' "$work/out")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "FAIL: the server printed no address" >&2
  cat "$work/err" >&2
  exit 1
fi
base="http://127.0.0.1:$port"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# probe NAME STATUS CURL-ARGUMENTS...: the status and the headers every
# response carries; the secret never comes out.
probe() {
  local name=$1 want=$2
  shift 2
  local got
  got=$(curl -s -m 10 -D "$work/headers" -o "$work/body" -w '%{http_code}' "$@")
  [ "$got" = "$want" ] || { fail "$name: status $got, not $want"; return; }
  tr -d '\r' <"$work/headers" >"$work/h"
  grep -qx 'X-Content-Type-Options: nosniff' "$work/h" || fail "$name: no nosniff"
  grep -qx "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'" "$work/h" ||
    fail "$name: no Content-Security-Policy"
  grep -qx 'Cross-Origin-Resource-Policy: same-origin' "$work/h" || fail "$name: no CORP"
  if grep -qi '^access-control-' "$work/h"; then fail "$name: a CORS header"; fi
  if grep -qiE 'Qeynos|SECRET|LINK' "$work/h"; then fail "$name: a file name in a header"; fi
  if grep -q '9,9,9' "$work/body"; then fail "$name: the secret came out"; fi
  echo "ok: $name ($got)"
}

# raw NAME STATUS BYTES: a request of exactly those bytes on a socket.
raw() {
  local name=$1 want=$2 bytes=$3 got
  got=$(exec 3<>"/dev/tcp/127.0.0.1/$port" && printf "$bytes" >&3 && timeout 10 head -c 12 <&3)
  [ "$got" = "HTTP/1.1 $want" ] || [ "$got" = "HTTP/1.0 $want" ] ||
    { fail "$name: answered '$got', not $want"; return; }
  echo "ok: $name ($want)"
}

probe IndexPage 200 "$base/"
probe MapList 200 "$base/api/maps"
grep -q '"zone":"Qeynos Harbor"' "$work/body" || fail "MapList: no Qeynos Harbor"
if grep -qE 'notes|SUB|LINK|FIFO|SECRET' "$work/body"; then fail "MapList: lists what is no map"; fi
probe ZoneRecords 200 "$base/api/map?file=Qeynos%20Harbor.txt"
grep -q '"segments":\[812,42,-19,846,42,-19,0,0,255\]' "$work/body" || fail "ZoneRecords: no segment"
probe Head 200 -I "$base/api/maps"
probe LocalhostHost 200 -H "Host: localhost:$port" "$base/"
probe ForeignHost 421 -H 'Host: evil.example' "$base/"
probe ForeignHostWithPort 421 -H "Host: evil.example:$port" "$base/"
probe OtherPort 421 -H 'Host: 127.0.0.1:1' "$base/"
probe NoHost 400 -H 'Host:' "$base/"
probe NoHostOldVersion 400 -0 -H 'Host:' "$base/"
probe Post 405 -X POST -d x "$base/"
probe Put 405 -X PUT "$base/api/map?file=Qeynos%20Harbor.txt"
probe Delete 405 -X DELETE "$base/api/map?file=Qeynos%20Harbor.txt"
probe CorsPreflight 405 -X OPTIONS -H 'Origin: http://evil.example' \
  -H 'Access-Control-Request-Method: GET' "$base/api/maps"
probe CrossOriginGet 200 -H 'Origin: http://evil.example' "$base/api/maps"
probe Body 413 -X GET -d hello "$base/"
probe OverlongUrl 431 "$base/api/map?file=$(printf 'a%.0s' $(seq 20000))"
probe OverlongHeaders 431 -H "X-Filler: $(printf 'b%.0s' $(seq 9000))" "$base/"
probe DotDotPath 404 --path-as-is "$base/../outside/SECRET.TXT"
probe EncodedDotDotPath 404 --path-as-is "$base/%2e%2e/outside/SECRET.TXT"
probe DotDotName 404 "$base/api/map?file=../outside/SECRET.TXT"
probe EncodedSlashName 404 "$base/api/map?file=..%2Foutside%2FSECRET.TXT"
probe BackslashName 404 "$base/api/map?file=..%5Coutside%5CSECRET.TXT"
probe EncodedNul 404 "$base/api/map?file=Qeynos%20Harbor.txt%00.png"
probe BrokenEscape 400 "$base/api/map?file=%zz"
probe FolderWithMapName 404 "$base/api/map?file=SUB.TXT"
probe NoMapFile 404 "$base/api/map?file=notes.md"
probe StagingAsMap 404 "$base/api/thumbnail?file=CARTRIXQ.TMP"
if [ "$posix" = posix ]; then
  probe SymbolicLink 404 "$base/api/map?file=LINK.TXT"
  probe FifoWithMapName 404 "$base/api/map?file=FIFO.TXT"
fi
raw RawNul 400 "GET /api/map?file=Qeynos\0 HTTP/1.1\r\nHost: 127.0.0.1:$port\r\nConnection: close\r\n\r\n"
raw AbsoluteFormTarget 400 "GET http://127.0.0.1:$port/ HTTP/1.1\r\nHost: 127.0.0.1:$port\r\nConnection: close\r\n\r\n"
probe StillServing 200 "$base/"

# A second server on the same port: a clear error and status 1.
(cd "$work/maps" && "$program" --port "$port" --no-open >"$work/out2" 2>"$work/err2" </dev/null)
status=$?
[ "$status" = 1 ] || fail "SecondServer: status $status, not 1"
grep -q "port $port of 127.0.0.1 is taken by another program" "$work/err2" ||
  fail "SecondServer: said '$(cat "$work/err2")'"
[ "$status" = 1 ] && echo "ok: SecondServer (1)"

# Nothing in the folder changed.
[ "$(listing)" = "$before" ] || fail "the folder changed"

if [ "$failures" -gt 0 ]; then
  echo "$failures probes failed"
  exit 1
fi
echo "every probe answered as it should"
