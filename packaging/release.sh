#!/usr/bin/env bash
# Release archives: builds Cartrix for Linux and for Windows (Release, no
# tests) and makes, in OUTDIR (default release/):
#   cartrix-VERSION-win64.zip  cartrix.exe, README.txt for players on Windows,
#                              LICENSE.txt and the manual as text, all text with
#                              CR LF line ends
#   cartrix_VERSION_ARCH.deb   /usr/bin/cartrix, the gzipped manual page, the
#                              copyright and a changelog entry for the version
# Both carry cartrix-svg and cartrix-view and their manual pages when the
# project has those tools, and then the notices of the libraries they are
# built with (svg/NOTICES, view/NOTICES: in the zip as NOTICES.txt, in the
# package after the copyright).
# Needs cmake, ninja, g++, the mingw-w64 cross compiler, groff and dpkg-deb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-release}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARTRIX_TESTS=OFF \
  -DCARTRIX_BENCHMARKS=OFF
cmake --build build-release
cmake -S . -B build-release-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARTRIX_TESTS=OFF \
  -DCARTRIX_BENCHMARKS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build build-release-windows

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
[ -n "$version" ] || { echo "release: no project version" >&2; exit 1; }
# Where a tool's binary and manual page are (the top folder, or the tool's own).
find_one() { for f in "$@"; do if [ -f "$f" ]; then echo "$f"; return 0; fi; done; return 1; }
binary_of() { find_one "$1/$2$3" "$1/svg/$2$3" "$1/view/$2$3"; }
manual_of() { find_one "$1.1" "svg/$1.1" "view/$1.1"; }
tools=(cartrix)
for tool in cartrix-svg cartrix-view; do
  if binary_of build-release "$tool" "" >/dev/null; then tools+=("$tool"); fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The zip: text files get CR LF, as Windows programs show them.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
zipdir="$work/cartrix-$version-win64"
mkdir -p "$zipdir"
for tool in "${tools[@]}"; do
  x86_64-w64-mingw32-strip -o "$zipdir/$tool.exe" "$(binary_of build-release-windows "$tool" .exe)"
  groff -t -man -Tascii -P-c -P-b -P-o -P-u "$(manual_of "$tool")" >"$work/$tool.txt"
  crlf "$work/$tool.txt" "$zipdir/$tool.txt"
done
crlf LICENSE "$zipdir/LICENSE.txt"
# The notices of the libraries the tools are built with, one after another.
notices=""
notice_tools=""
for tool in "${tools[@]}"; do
  folder=${tool#cartrix-}
  if [ "$tool" != cartrix ] && [ -f "$folder/NOTICES" ]; then
    [ -z "$notices" ] || echo >>"$work/NOTICES"
    cat "$folder/NOTICES" >>"$work/NOTICES"
    notices="$work/NOTICES"
    notice_tools+="${notice_tools:+ and }$tool.exe"
  fi
done
[ -z "$notices" ] || crlf "$notices" "$zipdir/NOTICES.txt"
# README.txt speaks to players on Windows: what the zip holds (each tool with
# the line its manual page gives under NAME), then the parts of README.md
# between the lines <!-- windows-zip --> and <!-- /windows-zip -->.
{
  echo "# Cartrix $version for 64-bit Windows"
  echo
  echo "## What is in this zip"
  echo
  for tool in "${tools[@]}"; do
    what=$(sed -n '/^\.SH NAME/{n;s/^[^ ]* \\- //;s/\\-/-/g;p;q;}' "$(manual_of "$tool")")
    echo "- \`$tool.exe\`: $what; its manual is \`$tool.txt\`"
  done
  echo "- \`README.txt\`: this text; \`LICENSE.txt\`: the licence"
  [ -z "$notices" ] ||
    echo "- \`NOTICES.txt\`: the licences of the libraries that $notice_tools $(
      [[ $notice_tools == *" and "* ]] && echo are || echo is) built with"
  echo
  awk '/^<!-- windows-zip -->$/ { inside = 1; print ""; next }
       /^<!-- \/windows-zip -->$/ { inside = 0; next }
       inside' README.md
} | cat -s >"$work/README.txt"
crlf "$work/README.txt" "$zipdir/README.txt"
# It may name no file or folder of the source tree that the zip lacks, nor
# link to one.
broken=()
for entry in * .[!.]*; do
  case $entry in build* | release | .git) continue ;; esac
  name=$entry
  [ -d "$entry" ] && name="$entry/"
  if grep -qF -- "$name" "$work/README.txt" && [ ! -e "$zipdir/$entry" ] &&
    [ ! -e "$zipdir/$entry.txt" ]; then
    broken+=("$name")
  fi
done
while IFS= read -r target; do
  case $target in http://* | https://*) ;; *) [ -e "$zipdir/$target" ] || broken+=("$target") ;; esac
done < <(grep -o '](\([^)]*\))' "$work/README.txt" | sed 's/^](//; s/)$//')
if [ ${#broken[@]} -gt 0 ]; then
  echo "release: the zip's README.txt names what the zip lacks: ${broken[*]}" >&2
  exit 1
fi
rm -f "$out/cartrix-$version-win64.zip"
(cd "$work" && cmake -E tar cf "$out/cartrix-$version-win64.zip" --format=zip \
  "cartrix-$version-win64")

# The Debian package.
arch=$(dpkg --print-architecture)
deb="$work/deb"
mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/cartrix"
for tool in "${tools[@]}"; do
  install -m 0755 "$(binary_of build-release "$tool" "")" "$deb/usr/bin/$tool"
  strip --strip-unneeded --remove-section=.comment "$deb/usr/bin/$tool"
  gzip -9n <"$(manual_of "$tool")" >"$deb/usr/share/man/man1/$tool.1.gz"
done
install -m 0644 LICENSE "$deb/usr/share/doc/cartrix/copyright"
if [ -n "$notices" ]; then
  { echo; cat "$notices"; } >>"$deb/usr/share/doc/cartrix/copyright"
fi
# A native package carries its changelog: one entry for this version, dated
# as the last commit (or now, outside a git checkout).
date=$(git log -1 --format=%aD 2>/dev/null || date -R)
cat <<CHANGELOG | gzip -9n >"$deb/usr/share/doc/cartrix/changelog.gz"
cartrix ($version) unstable; urgency=medium

  * Cartrix $version.

 -- The Cartrix authors <cartrix@users.noreply.invalid>  $date
CHANGELOG
(cd "$deb" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
# What the package takes, in KiB as dpkg-gencontrol counts it over the tree:
# each file rounded up to whole KiB, 1 for every other entry.
installed_size=$(find "$deb" -printf '%y %s\n' |
  awk '{ kib += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print kib }')
svg_line=""
if [[ " ${tools[*]} " == *" cartrix-svg "* ]]; then
  svg_line=$'\n cartrix-svg draws those map files as SVG pictures.'
fi
if [[ " ${tools[*]} " == *" cartrix-view "* ]]; then
  svg_line+=$'\n cartrix-view shows them in the web browser, live while a log is filed.'
fi
cat >"$deb/DEBIAN/control" <<CONTROL
Package: cartrix
Version: $version
Architecture: $arch
Maintainer: The Cartrix authors <cartrix@users.noreply.invalid>
Installed-Size: $installed_size
Depends: libc6, libstdc++6, libgcc-s1
Section: utils
Priority: optional
Description: turns EQ2 chat logs into 3D text maps
 Cartrix reads a chat log of the game EQ2 and files the outlines, paths and
 labels that the player marked in it into one map file per zone.$svg_line
CONTROL
chmod -R u=rwX,go=rX "$deb"
rm -f "$out/cartrix_${version}_$arch.deb"
dpkg-deb --root-owner-group --build "$deb" "$out/cartrix_${version}_$arch.deb" >/dev/null
echo "release: $out/cartrix-$version-win64.zip $out/cartrix_${version}_$arch.deb"
