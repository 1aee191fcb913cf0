# What the benchmark scripts share: their messages and the checkout's root.
# Sourced, not run.
die() {
  echo "bench: $*" >&2
  exit 1
}
say() { echo "bench: $*" >&2; }

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
