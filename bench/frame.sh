#!/usr/bin/env bash
# The page's script time per animation frame and the web process's CPU time per frame, in the
# real window, beside a bare WebKitGTK window's empty frame loop (bench/frame-cost.mjs).
set -euo pipefail
source "$(dirname "$0")/lib/env.sh"
bench_node bench/frame-cost.mjs
