# cpack -G DEB of the build makes a Debian package that lintian passes without errors, that holds
# the program folder with stripped programs, the launcher, the desktop entry, the icons and the
# documents Debian asks for, and whose dependencies name the Qt and libarchive libraries; without
# file or dpkg-shlibdeps, which find them, cpack says what to install and makes no package. As root
# with KOBRANT_PACKAGE_INSTALL_TEST=1, it also installs the package with apt-get, then removes and
# purges it and checks that nothing of it is left: that changes the machine, so only when asked.
# Usage: PackageTest.sh BUILD_DIR
. "$(dirname "$0")/Checks.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (Debian's cmake, dpkg-dev, lintian and binutils)"
    exit 77
  fi
done
build=$(cd "$1" && pwd)

if ! made=$(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" 2>&1); then
  fail "cpack: $made"
  finish
  exit
fi
packages=("$scratch"/out/kobrant_*.deb)
expect_equal "the packages made" "${#packages[@]}" 1
deb=${packages[0]}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
expect_equal "the package's name" "$(dpkg-deb -f "$deb" Package)" kobrant
expect_equal "the package's version" "$(dpkg-deb -f "$deb" Version)" "$version"

# What dpkg-shlibdeps found in the programs, and the platform plugins Qt loads at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6uitools6 libarchive13 libc6 qt6-qpa-plugins; do
  expect_contains "Depends" "$depends" "$package"
done

# Without either tool that finds the dependencies: a message naming it, and no package.
for missing in file dpkg-shlibdeps; do
  bin="$scratch/bin-without-$missing"
  tools_folder "$bin" $(printf '%s\n' file dpkg-shlibdeps dpkg | grep -vx "$missing")
  made=$(cd "$scratch" && PATH="$bin" "$(command -v cpack)" -G DEB --config "$build/CPackConfig.cmake" \
    -B "$scratch/out-without-$missing" 2>&1)
  expect_equal "cpack's status without $missing" "$?" 1
  made=$(tr -s ' \n' '  ' <<< "$made") # CMake wraps its messages
  expect_contains "cpack without $missing" "$made" "$missing is not installed"
  expect_contains "cpack without $missing" "$made" "scripts/setup.sh --program"
  expect_equal "packages made without $missing" "$(ls "$scratch/out-without-$missing"/*.deb 2>/dev/null)" ""
done

report=$(TMPDIR="$scratch" lintian --tag-display-limit 0 "$deb" 2>&1) # its scratch files go with ours
echo "$report"
errors=$(grep '^E: ' <<< "$report")
expect_equal "lintian's errors" "$errors" ""

# Each listed path with its mode and owner, as "mode owner path".
listing=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')
expect_entry() { # mode path
  expect_contains "the package's files" "$listing" "$1 root/root ./usr/$2"$'\n'
}
listing+=$'\n'
for program in Kobrant TAR.EXE TAPE.EXE; do expect_entry -rwxr-xr-x "lib/kobrant/$program"; done
for library in Kobrant.dll Kobrant.hlp; do expect_entry -rw-r--r-- "lib/kobrant/$library"; done
expect_lacks "the package's files" "$listing" "Kobrant.ini"
expect_entry -rwxr-xr-x bin/kobrant
expect_entry -rw-r--r-- share/applications/kobrant.desktop
for size in 16 22 24 32 48 64 128 256; do
  expect_entry -rw-r--r-- "share/icons/hicolor/${size}x$size/apps/kobrant.png"
done
for document in doc/kobrant/copyright doc/kobrant/changelog.gz man/man1/kobrant.1.gz; do
  expect_entry -rw-r--r-- "share/$document"
done

dpkg-deb -x "$deb" "$scratch/tree"
# The newest changelog entry and the manual page are those of this version.
expect_equal "the changelog's newest entry" \
  "$(gzip -dc "$scratch/tree/usr/share/doc/kobrant/changelog.gz" | sed -n '1s/ [a-z-]*; .*//p')" "kobrant ($version)"
expect_contains "the manual page's title" "$(gzip -dc "$scratch/tree/usr/share/man/man1/kobrant.1.gz" | head -1)" \
  "\"Kobrant $version\""
for program in Kobrant TAR.EXE TAPE.EXE; do
  sections=$(readelf -S "$scratch/tree/usr/lib/kobrant/$program")
  expect_lacks "the sections of $program" "$sections" ".debug_info"
  expect_lacks "the sections of $program" "$sections" ".symtab"
done

if [ "$(id -u)" -eq 0 ] && [ "${KOBRANT_PACKAGE_INSTALL_TEST:-}" = 1 ]; then
  if dpkg-query -W -f='${Status}' kobrant 2>/dev/null | grep -q 'install ok installed'; then
    fail "kobrant is installed already; the install check would replace it"
    finish
    exit
  fi
  # A local package whose dependencies are all present installs without the network.
  if ! installed=$(DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" 2>&1); then
    fail "apt-get install: $installed"
  fi
  files=$(dpkg -L kobrant)
  for path in /usr/lib/kobrant/Kobrant /usr/lib/kobrant/TAR.EXE /usr/bin/kobrant \
    /usr/share/applications/kobrant.desktop /usr/share/icons/hicolor/48x48/apps/kobrant.png; do
    expect_contains "dpkg -L kobrant" "$files"$'\n' "$path"$'\n'
    [ -e "$path" ] || fail "$path is not installed"
  done
  [ -x /usr/lib/kobrant/Kobrant ] || fail "/usr/lib/kobrant/Kobrant is not runnable"
  ldd=$(ldd /usr/lib/kobrant/Kobrant 2>&1)
  expect_lacks "the installed program's libraries" "$ldd" "not found"

  if ! removed=$(DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y kobrant 2>&1); then
    fail "apt-get remove --purge: $removed"
  fi
  expect_equal "dpkg's record after the purge" "$(dpkg-query -W -f='${db:Status-Abbrev}' kobrant 2>/dev/null)" ""
  # Folders that other packages own stay; every file and every folder of its own go.
  while read -r path; do
    [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
    if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after the purge"; fi
  done <<< "$files"
fi
finish
