#!/usr/bin/env bash
# Start-up to first paint and total memory (PSS of the host and WebKit's processes) of Mirl,
# side by side with a bare WebKitGTK window showing an empty page, measured in the same run on
# the same private display. A benchmark only: it prints figures and never fails on them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
mirl="$build/host/mirl"
bare="$build/bench/mirl-bare-window"
runs=${RUNS:-3}
for program in "$mirl" "$bare"; do
  [ -x "$program" ] || { echo "missing $program; run make build first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
bus_pid=""
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
pids+=("$!")
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(
  dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The pid and every descendant of it (WebKit's web and network processes).
process_tree() {
  local root=$1 pid ppid
  echo "$root"
  for stat in /proc/[0-9]*/stat; do
    read -r pid _ _ ppid _ <"$stat" 2>/dev/null || continue
    [ "$ppid" = "$root" ] && process_tree "$pid"
  done
}

pss_kib() {
  local total=0 pid value
  for pid in $(process_tree "$1"); do
    value=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${value:-0}))
  done
  echo "$total"
}

# Starts one program, waits until its window (found by title) shows painted page content (its
# colour histogram passes the given test function) and prints "milliseconds KiB".
measure() {
  local title=$1 painted=$2; shift 2
  local start window pid elapsed memory
  export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  rm -rf "$work/data" "$work/cache"
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.02
  done
  for _ in $(seq 1000); do
    if import -window "$window" -depth 8 -format %c histogram:info:- 2>/dev/null |
      "$painted"; then
      break
    fi
  done
  elapsed=$(($(now_ms) - start))
  sleep 2  # let the processes settle before reading memory
  memory=$(pss_kib "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$elapsed $memory"
}

# The bare window's empty page paints white.
bare_painted() { grep -qi '#FFFFFF'; }
# Mirl's window is #101112 (and black in Xvfb before its first draw) until the page paints
# anything else on it.
mirl_painted() { grep -viE '#000000|#101112' | grep -q '#'; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A paint memory
for name in bare mirl; do
  : >"$work/$name.paint"
  : >"$work/$name.memory"
done
for ((run = 1; run <= runs; run++)); do
  read -r ms kib < <(measure "Bare WebKit" bare_painted "$bare")
  echo "$ms" >>"$work/bare.paint"; echo "$kib" >>"$work/bare.memory"
  read -r ms kib < <(measure "Mirl" mirl_painted "$mirl")
  echo "$ms" >>"$work/mirl.paint"; echo "$kib" >>"$work/mirl.memory"
done
for name in bare mirl; do
  paint[$name]=$(median <"$work/$name.paint")
  memory[$name]=$(median <"$work/$name.memory")
done

printf '%-28s %12s %12s %8s\n' "median of $runs runs" "bare WebKit" "Mirl" "ratio"
printf '%-28s %12s %12s %8s\n' "start-up to first paint, ms" "${paint[bare]}" "${paint[mirl]}" \
  "$(awk -v a="${paint[mirl]}" -v b="${paint[bare]}" 'BEGIN {printf "%.2f", a / b}')"
printf '%-28s %12s %12s %8s\n' "memory (PSS), MiB" \
  "$(awk -v k="${memory[bare]}" 'BEGIN {printf "%.1f", k / 1024}')" \
  "$(awk -v k="${memory[mirl]}" 'BEGIN {printf "%.1f", k / 1024}')" \
  "$(awk -v a="${memory[mirl]}" -v b="${memory[bare]}" 'BEGIN {printf "%.2f", a / b}')"
