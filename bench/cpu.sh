#!/usr/bin/env bash
# CPU of the whole app playing and paused against a bare WebKitGTK window's empty frame loop
# (bench/cpu.mjs). MIRL_CPU_SECONDS sets each measurement's length (60 s).
set -euo pipefail
source "$(dirname "$0")/lib/env.sh"
bench_node bench/cpu.mjs
