# cmake --install of the build into a fresh prefix lays out the program folder, the launcher that
# starts it, the desktop entry and its icon at every size a desktop asks for, each at its size.
# Without a display the launcher says so and ends with 1, and the manual page names the options
# that the program's usage lists, in its synopsis and under OPTIONS.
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

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
output=$("${no_display[@]}" "$prefix/bin/kobrant" 2>&1)
expect_equal "the launcher's status without a display" "$?" 1
expect_contains "the launcher without a display" "$output" "Kobrant needs a graphical session"
expect_contains "the launcher without a display" "$output" "xvfb-run kobrant"
usage=$("${no_display[@]}" "$prefix/bin/kobrant" --help 2>&1)
expect_equal "the status of kobrant --help without a display" "$?" 0
expect_contains "kobrant --help" "$usage" "Usage: Kobrant"

# The usage's items ("-h, --help"), and the manual page's: its synopsis, and the line after each
# .TP of OPTIONS, with the macros and the escapes of the minus signs taken out.
usage_items=$(sed -En 's/^  ([^ ]+(, [^ ]+)?)  .*/\1/p' <<< "$usage")
page=$(gzip -dc "$prefix/share/man/man1/kobrant.1.gz" | sed 's/\\-/-/g')
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' <<< "$page" | tr -d '"')
page_items=$(sed -n '/^\.SH OPTIONS/,/^\.SH/p' <<< "$page" | sed -n '/^\.TP/{n;s/^\.[A-Z]* //p}')
expect_equal "the manual page's options" "$page_items" "$usage_items"
while read -r item; do
  for word in ${item//,/}; do expect_contains "the manual page's synopsis" "$synopsis" "$word"; done
done <<< "$usage_items"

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
