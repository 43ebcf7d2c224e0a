#!/usr/bin/env bash
# Installs what is needed, builds, and starts TintoroDisplay on the simulated instrument and
# displays. TINTORO_PLATFORM=linux uses the real displays instead.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$repo_root/scripts/install-deps.sh"
build_dir="$repo_root/build"
configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORO_BUILD_TESTS=OFF

program="$build_dir/bin/TintoroDisplay"

export TINTORO_PLATFORM=${TINTORO_PLATFORM:-sim}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if [ "$TINTORO_PLATFORM" = sim ]; then
        # One X screen per simulated display, and a system tray for the tray program.
        echo "No desktop session found: starting TintoroDisplay on a virtual X server with a screen per simulated display (worldx)."
        exec "$build_dir/bin/worldx" --tray-host -- "$program" "$@"
    fi
    echo "No desktop session found: starting TintoroDisplay on a virtual X server (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$program" "$@"
fi
exec "$program" "$@"
