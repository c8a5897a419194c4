#!/usr/bin/env bash
# The main job of "make run": until the vocoder renders audio, it runs every
# benchmark that exists, so a build shows what it can do.
set -euo pipefail
build=${1:-build/default}
exec bash "$(dirname "$0")/../bench/run_all" "$build"
