# Every C++ source of the checkout follows .clang-format.
# Usage: FormatTest.sh SOURCE_DIR
. "$(dirname "$0")/Checks.sh"
if ! command -v clang-format >/dev/null || ! git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "clang-format or the git checkout is not there"
  exit 77
fi
cd "$1" || exit 1
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
report=$(clang-format --dry-run -Werror "${sources[@]}" 2>&1)
expect_equal "clang-format's exit status" "$?" 0
expect_equal "files that differ from their formatting (run clang-format -i on them)" \
  "$(printf '%s\n' "$report" | grep -E '^[^ ].*: (warning|error):' | cut -d: -f1 | sort -u)" ""
finish
