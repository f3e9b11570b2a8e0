# scripts/start.sh in a copy of the scripts folder whose setup.sh, make-demo.sh and Kobrant are
# stand-ins: without a display it says so at once and ends with 1 before any set-up; with one, or
# with QT_QPA_PLATFORM chosen, it sets up only what the program needs and starts Kobrant.
# Usage: StartTest.sh SOURCE_DIR
. "$(dirname "$0")/Checks.sh"

mkdir -p "$scratch/tree/scripts" "$scratch/program"
cp "$1/scripts/start.sh" "$scratch/tree/scripts/"
export log="$scratch/log"
shim "$scratch/tree/scripts" setup.sh
shim "$scratch/tree/scripts" make-demo.sh "echo '$scratch/program'"
shim "$scratch/program" Kobrant 'echo "TAPE=$TAPE" >> "$log"'

# Each case: the display variables set, and whether Kobrant starts.
while read -r variables starts; do
  [ "$variables" = nothing ] && variables=
  : > "$log"
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $variables bash "$scratch/tree/scripts/start.sh" 2>&1)
  status=$?
  calls=$(cat "$log")
  if [ "$starts" = yes ]; then
    expect_equal "status with $variables" "$status" 0
    expect_contains "commands with $variables" "$calls" "setup.sh --program build"
    expect_contains "commands with $variables" "$calls" "TAPE=$scratch/tree/build/demo/archive.tar"
  else
    expect_equal "status with $variables" "$status" 1
    expect_contains "message with $variables" "$output" "Kobrant needs a graphical session"
    expect_contains "message with $variables" "$output" "xvfb-run bash scripts/start.sh"
    expect_equal "commands with $variables" "$calls" ""
  fi
done <<'CASES'
nothing no
DISPLAY= no
DISPLAY=:0 yes
WAYLAND_DISPLAY=wayland-0 yes
QT_QPA_PLATFORM=offscreen yes
CASES

finish
