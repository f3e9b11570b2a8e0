#!/usr/bin/env bash
# Makes BUILD_DIR/demo/: a small tree with awkward names archived by GNU tar (archive.tar), its
# block-numbered catalogue written by the build's TAR.EXE (archive.dir), a copy of the build's
# program folder (program/) whose Kobrant.ini opens the catalogue file dialog on archive.dir and
# restores into the folder restore/. Prints the demo program folder's path on its last line.
#
# The archive and its catalogue are made again only when missing or out of date, that is when this
# script or the TAR.EXE that wrote the catalogue has changed since (demo/stamp records both). The
# program folder copy is refreshed from the build every time, as Kobrant may have been rebuilt; a
# Kobrant.ini already there holds the user's saved options and is kept. restore/ is never emptied.
# Usage: scripts/make-demo.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "Usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
if [ ! -x "$build/program/TAR.EXE" ]; then
  echo "make-demo: $build/program/TAR.EXE is missing; build Kobrant first" >&2
  exit 1
fi
demo="$build/demo"

# Kobrant.ini stores each path in at most 256 bytes, its zero byte included.
for path in "$demo/archive.dir" "$demo/restore"; do
  if [ "$(printf '%s' "$path" | wc -c)" -gt 255 ]; then
    echo "make-demo: the path $path is longer than the 255 bytes that Kobrant.ini can hold" >&2
    exit 1
  fi
done

mkdir -p "$demo/restore"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the archive and catalogue were made by: this script and TAR.EXE, by their contents.
stamp=$(sha256sum < "${BASH_SOURCE[0]}")$(sha256sum < "$build/program/TAR.EXE")
archive_is_current() {
  [ -f "$demo/archive.tar" ] && [ -f "$demo/archive.dir" ] && [ -f "$demo/stamp" ] &&
    [ "$(cat "$demo/stamp")" = "$stamp" ]
}

make_archive() {
  rm -f "$demo/stamp"
  # The tree: nested folders, a few hundred files, blanks, case twins, a newline, a backslash, UTF-8.
  python3 - "$work" <<'PYTHON'
import os, random, sys
random.seed(2024)
top = os.path.join(sys.argv[1], 'Kobrant demo')

def put(relative, data=None):
    path = os.path.join(top, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(data if data is not None else ('%s\n' % relative).encode() * random.randint(1, 200))

for name in ['readme', 'README', 'Release notes 1.0.txt', ' leading blank.txt', 'trailing blank.txt ',
             'two  blanks  inside.txt', 'new\nline.txt', 'back\\slash.txt', 'caf\u00e9 cr\u00e8me.txt',
             'percent %d and dollar $HOME.txt', 'arrow -> in the name.txt']:
    put(os.path.join('docs', name))
for module in ['core', 'net', 'ui', 'storage']:
    for depth in range(3):
        folder = os.path.join('src', module, *['level %d' % d for d in range(depth)])
        for number in range(12):
            put(os.path.join(folder, 'file%02d.c' % number))
            put(os.path.join(folder, 'file%02d.h' % number))
for year in [2022, 2023]:
    for month in range(1, 13):
        for shot in range(3):
            put(os.path.join('photos', str(year), '%02d' % month, 'IMG_%04d.jpg' % (month * 10 + shot)),
                random.randbytes(random.randint(500, 5000)))
os.makedirs(os.path.join(top, 'empty folder'))
os.symlink('docs/readme', os.path.join(top, 'link to readme'))
os.link(os.path.join(top, 'docs', 'Release notes 1.0.txt'), os.path.join(top, 'docs', 'Release notes (same file).txt'))
PYTHON
  # Written beside the old ones and moved over them, which a Kobrant still reading them survives;
  # the stamp comes last, so that a run cut short is made again the next time.
  tar -C "$work" -cf "$demo/archive.tar.new" "Kobrant demo"
  "$build/program/TAR.EXE" -t -R -f "$demo/archive.tar.new" > "$demo/archive.dir.new"
  mv -f "$demo/archive.tar.new" "$demo/archive.tar"
  mv -f "$demo/archive.dir.new" "$demo/archive.dir"
  printf '%s' "$stamp" > "$demo/stamp"
}

# The program folder, copied afresh beside the old one and swapped in: a copy of a running program
# cannot be overwritten in place. Copies, not links: the program finds its folder through
# /proc/self/exe, which resolves links.
refresh_program_folder() {
  local fresh="$demo/program.new"
  rm -rf "$fresh"
  cp -RL "$build/program/." "$fresh/"
  rm -f "$fresh/Kobrant.ini"
  if [ -f "$demo/program/Kobrant.ini" ]; then
    cp -p "$demo/program/Kobrant.ini" "$fresh/Kobrant.ini"
  fi
  rm -rf "$demo/program"
  mv "$fresh" "$demo/program"
}

archive_is_current || make_archive
refresh_program_folder

# Kobrant.ini: nine 32-bit little-endian numbers (useCatalogue, optionP, optionPP, verbose, compare,
# blockingFactor, rewindTape, optionFat, optionBuffered), then each string as its length with the
# zero byte, the bytes and the zero byte: the catalogue mask, then the working directory.
# Written only when missing: one already there may hold options the user saved.
if [ ! -f "$demo/program/Kobrant.ini" ]; then
  python3 - "$demo/program/Kobrant.ini" "$demo/archive.dir" "$demo/restore" <<'PYTHON'
import struct, sys
ini, mask, directory = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
with open(ini, 'wb') as out:
    out.write(struct.pack('<9i', 1, 1, 0, 1, 0, 0, 1, 0, 0))
    for text in (mask, directory):
        out.write(struct.pack('<I', len(text) + 1) + text + b'\0')
PYTHON
fi

echo "$demo/program"
