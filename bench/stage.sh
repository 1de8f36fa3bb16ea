#!/usr/bin/env bash
# The GPU lyric stage: upload paths, ink drawing and frame cost, in Chromium and in the real window.
set -euo pipefail
cd "$(dirname "$0")/../web"
exec npx tsx bench/stage.mjs
