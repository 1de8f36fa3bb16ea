# Sourced by the benchmarks that drive the real app: the programs of the build, checked.
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${BUILD:-build}
export MIRL_BINARY=${MIRL_BINARY:-$build/host/mirl}
export MIRL_DEMO_PLAYER=${MIRL_DEMO_PLAYER:-$build/host/media/mpris/mirl-demo-player}
export MIRL_BARE_WINDOW=${MIRL_BARE_WINDOW:-$build/bench/mirl-bare-window}
for program in "$MIRL_BINARY" "$MIRL_DEMO_PLAYER" "$MIRL_BARE_WINDOW"; do
  [ -x "$program" ] || { echo "missing $program; run make build first" >&2; exit 1; }
done
# The remote inspector's client needs Node's WebSocket.
bench_node() { node --experimental-websocket --no-warnings "$@"; }
