#!/usr/bin/env bash
# Cross-builds the host's Windows layer with a stub entry point and the Windows
# resources (the whole host is not cross-built: there is no Windows Qt here),
# then checks what the executable carries: the exported window-control table,
# the version strings, the manifest's DPI setting and icon 101.
# Usage: windows-layer-check.sh <native build folder>   (it holds the rendered icon)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native_build=${1:-"$root/build"}
cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
objdump=x86_64-w64-mingw32-objdump

version=$(sed -n 's/^project(Brenlow VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
build_number=$(sed -n 's/^set(BRENLOW_BUILD_NUMBER \([0-9]*\)).*/\1/p' "$root/CMakeLists.txt")
version_text="$version+$build_number"
version_numbers="${version//./,},$build_number"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp "$native_build/src/host/velmora.ico" "$out/"

"$windres" -I "$out" -I "$root/src/host/windows" \
  "-DBRENLOW_VERSION_TEXT=\\\"$version_text\\\"" "-DBRENLOW_VERSION_NUMBERS=$version_numbers" \
  "$root/src/host/windows/velmora.rc" -O coff -o "$out/velmora_res.o"
"$cxx" -std=c++20 -Wall -Wextra -Werror -municode -mwindows -I "$root/src" \
  "$root/src/host/platform/WindowsPlatform.cpp" "$root/src/host/WindowBlocks.cpp" \
  "$root/tests/host/windows/WindowsStub.cpp" "$out/velmora_res.o" \
  -static -lole32 -lshell32 -o "$out/velmora.exe"

fail() { echo "windows layer: $*" >&2; exit 1; }
headers=$("$objdump" -p "$out/velmora.exe")
for name in brenlow_window_api brenlow_window_alloc brenlow_window_free brenlow_window_post; do
  grep -Eq "\] $name\$" <<<"$headers" || fail "$name is not exported"
done
# The resource directory: type 14 (icon group) holds the name 101 (0x65); type 24 (manifest) exists.
grep -A2 "Entry: ID: 0x00000e," <<<"$headers" | grep -q "Entry: ID: 0x000065," || fail "no icon 101"
grep -q "Entry: ID: 0x000018," <<<"$headers" || fail "no manifest"
wide=$(strings -el "$out/velmora.exe")
for text in FileDescription InternalName ProductName OriginalFilename velmora.exe "$version_text"; do
  grep -qxF "$text" <<<"$wide" || fail "version block lacks $text"
done
[ "$(grep -cxF "$version_text" <<<"$wide")" -ge 2 ] || fail "FileVersion and ProductVersion not both $version_text"
narrow=$(strings "$out/velmora.exe")
grep -q "PerMonitorV2</dpiAwareness>" <<<"$narrow" || fail "manifest without per-monitor DPI v2"
grep -q 'level="asInvoker" uiAccess="false"' <<<"$narrow" || fail "manifest without asInvoker"
echo "windows layer: stub exports the table, resources carry version $version_text, PerMonitorV2 and icon 101"
