# The desktop entry passes desktop-file-validate without errors, warnings or hints.
# Usage: DesktopEntryTest.sh DESKTOP_FILE
. "$(dirname "$0")/Checks.sh"
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed (Debian's desktop-file-utils)"
  exit 77
fi
report=$(desktop-file-validate "$1" 2>&1)
expect_equal "desktop-file-validate's exit status" "$?" 0
expect_equal "desktop-file-validate's report" "$report" ""
finish
