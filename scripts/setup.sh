#!/usr/bin/env bash
# Installs the Debian packages Kobrant needs (those still missing) and builds it into a build folder.
# Usage: scripts/setup.sh [--program] [build-dir [extra cmake arguments...]]
#   --program  only what the program, its demo and its Debian package need: no compilers for the
#              fuzz build, no test or benchmark libraries, and a build without tests and benchmarks.
# Without --program everything is installed and the tests and benchmarks are built; the options are
# passed explicitly either way, since the build folder's cache keeps whatever was set last.
set -euo pipefail
cd "$(dirname "$0")/.."

# cpack -G DEB in the build folder needs file and dpkg-shlibdeps (dpkg-dev) to find the libraries
# that the package depends on. qt6-translations-l10n translates Qt's own dialogs and buttons.
program_packages=(cmake g++ make ninja-build pkg-config qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-qpa-plugins
                  qt6-wayland libgl-dev libarchive-dev tar python3 dpkg-dev file qt6-translations-l10n)
# The end-to-end test drives the real program on a virtual X server through the accessibility bus
# of a private session bus: xvfb, dbus-daemon and dbus-bin, at-spi2-core and python3-pyatspi. The
# package test needs lintian, the format test git for the checkout's list of sources. bsdtar, from
# libarchive-tools, writes the bsdtar listings that the catalogue reads (tests/catalogue/data).
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev time gzip bzip2 xz-utils zstd
               desktop-file-utils clang-format acl xvfb dbus-daemon dbus-bin at-spi2-core python3-pyatspi
               lintian libarchive-tools git)

if [ "${1:-}" = "--program" ]; then
  shift
  packages=("${program_packages[@]}")
  build_options=(-DKOBRANT_TESTS=OFF -DKOBRANT_BENCH=OFF)
else
  packages=("${program_packages[@]}" "${test_packages[@]}")
  build_options=(-DKOBRANT_TESTS=ON -DKOBRANT_BENCH=ON)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  install=(apt-get install -y --no-install-recommends "${missing[@]}")
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      # A Debian installed with a root password has no sudo: say what to run as root instead.
      cat >&2 <<MESSAGE
setup: these Debian packages are missing: ${missing[*]}
setup: installing them needs root, and sudo is not installed. Install them as root, for example
    su -c 'apt-get update && ${install[*]}'
then run this again (or install sudo, or run this script as root).
MESSAGE
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}" -qq
fi

build="${1:-build}"
shift || true
# A new build folder is made for Ninja, which starts a target's compiles before the libraries it
# links are done; a folder made before keeps the generator its cache names, as CMake insists.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${build_options[@]}" "$@" "${generator[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
