#!/usr/bin/env bash
# Start-up to first paint and memory of Mirl against a bare WebKitGTK window, started in turn in
# the same run (bench/startup.mjs). RUNS sets the number of starts of each (5).
set -euo pipefail
source "$(dirname "$0")/lib/env.sh"
bench_node bench/startup.mjs
