#!/usr/bin/env bash
# Installs ArgyllCMS, whose colprof the profile benchmark runs beside our engine on the same
# readings. Only the benchmark needs it; the tests never do.
set -euo pipefail
if ! command -v colprof >/dev/null 2>&1; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q argyll
fi
