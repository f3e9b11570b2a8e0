# Helpers for the script tests: failures, checks on text, a scratch folder and a PATH of shims.
set -uo pipefail

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] && echo "passed" || echo "$failures checks failed" >&2
  [ "$failures" -eq 0 ]
}
expect_contains() { # what text needle
  case "$2" in *"$3"*) ;; *) fail "$1 lacks '$3'; it is: $2" ;; esac
}
expect_lacks() { # what text needle
  case "$2" in *"$3"*) fail "$1 holds '$3'; it is: $2" ;; esac
}
expect_equal() { # what actual expected
  [ "$2" = "$3" ] || fail "$1 is '$2', not '$3'"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A folder for PATH that holds only the real tools named, so that a test decides which others exist.
tools_folder() { # folder tool...
  local folder=$1
  shift
  mkdir -p "$folder"
  for tool in "$@"; do
    ln -s "$(command -v "$tool")" "$folder/$tool"
  done
}
# A stand-in program that appends its name and arguments to the file $log, then runs the body.
shim() { # folder name [body]
  printf '#!%s\necho "%s $*" >> "$log"\n%s\n' "$BASH" "$2" "${3:-}" > "$1/$2"
  chmod +x "$1/$2"
}
