#!/usr/bin/env bash
# Installs what is missing, builds Kobrant and runs every test: the normal build with warnings
# as errors (benchmark smoke runs included), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and a bounded fuzz run.
# setup.sh builds the tests and benchmarks even where start.sh had configured build/ without them.
set -euo pipefail
cd "$(dirname "$0")/.."
parallel=$(nproc)
# Many tests spend much of their time waiting for the programs, pipes and X servers they start, so
# twice as many tests as cores keep the cores busy. ThreadSanitizer, which slows the threaded tests
# many times over, and the fuzz runs, each of which uses its core for a fixed time, keep one a core.
tests_parallel=$((parallel * 2))
# Set-up installs what the end-to-end test needs, so here it must run, not be skipped.
export KOBRANT_REQUIRE_E2E=1

scripts/setup.sh build -DKOBRANT_WERROR=ON
ctest --test-dir build --output-on-failure -j "$tests_parallel"

scripts/setup.sh build-asan -DKOBRANT_WERROR=ON -DKOBRANT_SANITIZE=address,undefined -DKOBRANT_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j "$tests_parallel"

scripts/setup.sh build-tsan -DKOBRANT_WERROR=ON -DKOBRANT_SANITIZE=thread -DKOBRANT_BENCH=OFF \
  -DKOBRANT_ONLY_THREADED_TESTS=ON
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$parallel" -L threaded

CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DKOBRANT_FUZZ=ON
ctest --test-dir build-fuzz --output-on-failure -j "$parallel"
