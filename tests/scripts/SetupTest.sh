# scripts/setup.sh with stand-ins for id, dpkg-query, sudo, apt-get and cmake, so that nothing is
# installed or built: who installs the missing packages, what it says when nobody can, and which
# packages and build options each package set brings.
# Usage: SetupTest.sh SOURCE_DIR
. "$(dirname "$0")/Checks.sh"
setup="$1/scripts/setup.sh"

# Runs setup.sh with the stand-ins; sets status, output (both streams) and calls (the stand-ins' log).
run_setup() { # user(root|user) sudo(yes|no) packages(missing|installed) arguments...
  local bin="$scratch/bin-$RANDOM"
  tools_folder "$bin" dirname grep nproc cat env
  shim "$bin" id "[ \"\$1\" = -u ] && echo $([ "$1" = root ] && echo 0 || echo 1000)"
  if [ "$3" = installed ]; then
    shim "$bin" dpkg-query "printf 'install ok installed'"
  else
    shim "$bin" dpkg-query "exit 1"
  fi
  [ "$2" = yes ] && shim "$bin" sudo 'exec "$@"'
  shim "$bin" apt-get
  shim "$bin" cmake
  export log="$scratch/log-$RANDOM"
  : > "$log"
  shift 3
  output=$(PATH="$bin" "$BASH" "$setup" "$@" 2>&1)
  status=$?
  calls=$(grep -v '^id \|^dpkg-query ' "$log")
}

# Not root and no sudo: say what to run as root instead, install nothing, build nothing.
run_setup user no missing build
expect_equal "status without sudo" "$status" 1
expect_contains "advice without sudo" "$output" "sudo is not installed"
expect_contains "advice without sudo" "$output" "su -c 'apt-get update && apt-get install -y --no-install-recommends cmake g++"
expect_contains "advice without sudo" "$output" "libgtest-dev"
expect_equal "commands run without sudo" "$calls" ""

# Nothing missing: no sudo needed, straight to the build.
run_setup user no installed build
expect_equal "status with every package there" "$status" 0
expect_lacks "output with every package there" "$output" "sudo"
expect_contains "commands with every package there" "$calls" "cmake --build build"

# Not root with sudo, and root: who runs apt-get.
run_setup user yes missing build
expect_equal "status with sudo" "$status" 0
expect_contains "commands with sudo" "$calls" "sudo apt-get update -qq"
expect_contains "commands with sudo" "$calls" "sudo env DEBIAN_FRONTEND=noninteractive apt-get install"
run_setup root no missing build
expect_equal "status as root" "$status" 0
expect_contains "commands as root" "$calls" "apt-get install -y --no-install-recommends cmake"
expect_lacks "commands as root" "$calls" "sudo"

# The package sets and the build options that go with them, given explicitly as the build
# folder's cache keeps the last ones; the caller's options come last and win.
program_packages="qt6-base-dev qt6-tools-dev libarchive-dev tar python3 cmake g++ ninja-build dpkg-dev file"
test_packages="clang libclang-rt-dev libgtest-dev libbenchmark-dev desktop-file-utils clang-format acl
               xvfb dbus-daemon at-spi2-core python3-pyatspi lintian git"
run_setup root no missing --program build
install_line=$(grep '^apt-get install' <<< "$calls")
for package in $program_packages; do expect_contains "program set" "$install_line" " $package"; done
for package in $test_packages; do expect_lacks "program set" "$install_line" " $package"; done
expect_contains "program build" "$calls" "cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBRANT_TESTS=OFF -DKOBRANT_BENCH=OFF"

run_setup root no missing build-asan -DKOBRANT_BENCH=OFF
install_line=$(grep '^apt-get install' <<< "$calls")
for package in $program_packages $test_packages; do expect_contains "test set" "$install_line" " $package"; done
expect_contains "test build" "$calls" "-B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBRANT_TESTS=ON -DKOBRANT_BENCH=ON -DKOBRANT_BENCH=OFF"
expect_contains "test build" "$calls" "cmake --build build-asan"

# A new build folder is made for Ninja; one made before keeps the generator of its cache.
mkdir -p "$scratch/made"
: > "$scratch/made/CMakeCache.txt"
run_setup root no installed "$scratch/new"
expect_contains "new build folder" "$calls" "-DKOBRANT_BENCH=ON -G Ninja"
run_setup root no installed "$scratch/made"
expect_lacks "build folder made before" "$calls" "-G"
expect_contains "build folder made before" "$calls" "cmake --build $scratch/made"

finish
