#!/usr/bin/env bash
# The soak run (bench/soak.mjs): MIRL_SOAK_MINUTES minutes of track changes, seeks and pauses,
# sampled every 10 s. bench/run sets a shorter default; run this alone for the full 10 minutes.
set -euo pipefail
source "$(dirname "$0")/lib/env.sh"
bench_node bench/soak.mjs
