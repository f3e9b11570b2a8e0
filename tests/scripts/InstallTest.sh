# cmake --install of the build into a fresh prefix lays out the program folder, the launcher that
# starts it, the desktop entry and its icon at every size a desktop asks for, each at its size.
# Usage: InstallTest.sh BUILD_DIR SOURCE_DIR
. "$(dirname "$0")/Checks.sh"
prefix="$scratch/prefix"
if ! installed=$(cmake --install "$1" --prefix "$prefix" 2>&1); then
  fail "cmake --install: $installed"
  finish
  exit
fi

folder=$(cd "$prefix" && echo lib*/kobrant)
for program in Kobrant TAR.EXE TAPE.EXE; do
  [ -x "$prefix/$folder/$program" ] || fail "$folder/$program is not an installed program"
done
for library in Kobrant.dll Kobrant.hlp; do
  [ -f "$prefix/$folder/$library" ] || fail "$folder/$library is not installed"
done
[ -e "$prefix/$folder/Kobrant.ini" ] && fail "the build's saved options were installed"

[ -x "$prefix/bin/kobrant" ] || fail "bin/kobrant is not an installed program"
expect_contains "the launcher" "$(cat "$prefix/bin/kobrant")" "/../$folder/Kobrant\""

entry="$prefix/share/applications/kobrant.desktop"
cmp -s "$entry" "$2/resources/kobrant.desktop" || fail "the desktop entry is not installed as it is"
icon_name=$(sed -n 's/^Icon=//p' "$entry")

# A PNG's width and height are the big-endian numbers at bytes 16 to 23.
png_size() {
  local bytes
  read -ra bytes <<< "$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/$icon_name.png"
  if [ -f "$icon" ]; then
    expect_equal "the ${size}x$size icon's size" "$(png_size "$icon")" "${size}x$size"
  else
    fail "no ${size}x$size icon named $icon_name"
  fi
done
finish
