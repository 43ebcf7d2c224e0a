#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test headless. Extra arguments go to ctest (for example: -L colour).
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$repo_root/scripts/install-deps.sh"
build_dir="$repo_root/build-test"
configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DTINTORO_SANITIZE=ON

cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
# Tests that need a real X server take it from xvfb-run; the others run offscreen.
xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --output-on-failure --parallel "$jobs" "$@"
