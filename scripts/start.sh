#!/usr/bin/env bash
# Installs what is missing, builds Kobrant, makes the demo archive and its catalogue, and starts
# Kobrant from the demo's program folder with TAPE naming the demo archive.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
demo_program=$(scripts/make-demo.sh build | tail -n 1)
TAPE="$PWD/build/demo/archive.tar" exec "$demo_program/Kobrant"
