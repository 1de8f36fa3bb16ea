#!/usr/bin/env bash
# How long `mirl --probe` takes to read three players, against `playerctl -a metadata` reading
# the same three in the same run. The goal: a ratio of 1 or below.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
mirl="$build/host/mirl"
player="$build/host/media/mpris/mirl-demo-player"
for program in "$mirl" "$player"; do
  [ -x "$program" ] || { echo "missing $program; run make build first" >&2; exit 1; }
done

work=$(mktemp -d)
bus_pid=""
player_pids=()
cleanup() {
  for pid in "${player_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${player_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private bus, so the figures do not depend on what else the desktop runs.
{ read -r address; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS="$address"

for name in first second third; do
  "$player" --name "$name" --title "Song $name" --artist Artist --album Album --length 240 \
    --position 10 >"$work/$name.out" &
  player_pids+=("$!")
done
for name in first second third; do
  for _ in $(seq 100); do
    grep -qx ready "$work/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  grep -qx ready "$work/$name.out" || { echo "demo player $name did not start" >&2; exit 1; }
done

"$mirl" --probe
# The probe must load neither WebKitGTK nor libcurl: say which of them its executable pulls in.
libraries=$(ldd "$mirl")
for library in libwebkit2gtk libcurl; do
  if grep -q "$library" <<<"$libraries"; then
    echo "load path: $library is loaded by mirl --probe"
  else
    echo "load path: no $library"
  fi
done
hyperfine --style basic --warmup 5 --runs 50 -N --export-json "$work/times.json" \
  --command-name "mirl --probe" "$mirl --probe" \
  --command-name "playerctl -a metadata" "playerctl -a metadata"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
mirl = results["mirl --probe"]["mean"]
baseline = results["playerctl -a metadata"]["mean"]
print(f"probe: mirl --probe {mirl * 1000:.2f} ms, playerctl -a metadata {baseline * 1000:.2f} ms "
      f"(baseline), ratio {mirl / baseline:.2f}")
PY
