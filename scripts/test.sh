#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test headless. Extra arguments go to ctest (for example: -L colour).
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$repo_root/scripts/install-deps.sh"
build_dir="$repo_root/build-test"
# A whole sanitizer build takes about 8 GB; a full disk shows as failed links, so say what is free.
echo "test.sh: $(df -h --output=avail "$repo_root" | tail -1 | tr -d ' ') free for the build in $build_dir"
configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DTINTORO_SANITIZE=ON

cd "$build_dir"
# Each test runs under worldx: offscreen, or on an X server of its own whose screens are its
# world's displays.
ctest --output-on-failure --parallel "$jobs" "$@"
