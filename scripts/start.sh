#!/usr/bin/env bash
# Installs what the program needs and is missing, builds Kobrant without its tests, makes the demo
# archive and its catalogue when they are missing or out of date, and starts Kobrant from the
# demo's program folder with TAPE naming the demo archive.
set -euo pipefail
cd "$(dirname "$0")/.."

# Kobrant is a windowed program: without a display Qt would abort only after the whole set-up.
# QT_QPA_PLATFORM, when set, chooses the window system itself (offscreen for a check without one).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MESSAGE'
start: Kobrant needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set.
Run this from a desktop session, or on a machine without one under a virtual X server (Debian's
package xvfb), for example:
    xvfb-run bash scripts/start.sh
MESSAGE
  exit 1
fi

scripts/setup.sh --program build
demo_program=$(scripts/make-demo.sh build | tail -n 1)
TAPE="$PWD/build/demo/archive.tar" exec "$demo_program/Kobrant"
