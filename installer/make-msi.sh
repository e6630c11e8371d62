#!/usr/bin/env bash
# Makes the Windows package with Debian's wixl (msitools):
#
#   make-msi.sh OUTPUT.msi VERSION FILES SHELL_NOTICE_DLL WORK
#
# FILES holds what the package installs: DravelloWIC.dll, DravelloWIC32.dll,
# dravello.exe, the four Susie plug-ins, Dravello.txt, Dravello-en.txt,
# LICENSE. SHELL_NOTICE_DLL is the custom action (DravelloShellNotice.dll,
# 64-bit); WORK a folder for the steps (made anew).
#
# The steps: the registry entries of the WIC DLLs printed by
# registry_fragment, compiled natively from the DLL's own registration
# table; the icon of "Apps & features" from the web page's icon; wixl; then
# msibuild for what wixl does not write (the components' conditions, the PATH
# entry's Environment table) and the package code.
#
# The same inputs give the same bytes: the product code is made of the
# version, the package code of the inputs, the files are dated and the
# database stamped with SOURCE_DATE_EPOCH (the commit's time; wixl takes the
# clock's, so it runs under faketime), and component GUIDs come from names.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
output="$1" version="$2" files="$3" notice="$4" work="$5"
source "$repo/installer/links.sh"
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct)}"

installed=(DravelloWIC.dll DravelloWIC32.dll dravello.exe Dravello.spi Dravello.sph DravelloPack.spi DravelloPack.sph
  Dravello.txt Dravello-en.txt LICENSE)
rm -rf "$work"
mkdir -p "$work/files"
for file in "${installed[@]}"; do cp "$files/$file" "$work/files/"; done
cp "$notice" "$work/files/DravelloShellNotice.dll"

# The icon, 16 to 256 pixels, of the web page's.
for side in 16 32 48 256; do
  rsvg-convert -w "$side" -h "$side" "$repo/web/page/icon.svg" -o "$work/icon-$side.png"
done
python3 "$repo/installer/make_icon.py" "$work/files/Dravello.ico" \
  16:"$work/icon-16.png" 32:"$work/icon-32.png" 48:"$work/icon-48.png" 256:"$work/icon-256.png"

# The registry entries, from the same table as regsvr32's registration.
g++ -std=c++17 -O1 -Wall -Wextra -Werror -I"$repo" "$repo/wic/registration_table.cpp" \
  "$repo/installer/registry_fragment.cpp" -o "$work/registry_fragment"
"$work/registry_fragment" "$version" "$work/registry.wxs" "$work/registry.sql"

touch -d "@$epoch" "$work"/files/*
# "Apps & features" shows the size of the files installed, in KB.
size_kb=$(( ($(cd "$work/files" && cat "${installed[@]}" | wc -c) + 1023) / 1024 ))
# Name-based UUIDs: the product code of the version, the package code of
# everything that goes into the package.
name_uuid() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("41A8F6D9-A39E-4F82-901A-D734E3FD0F62"), sys.argv[1])).upper())' "$1"; }
product_code="{$(name_uuid "Dravello x64 product $version")}"
inputs=$(cat "$work"/files/* "$repo/installer/Dravello.wxs" "$repo/installer/package.sql" "$work/registry.wxs" \
  "$work/registry.sql" | sha256sum | cut -c1-64)
package_code="{$(name_uuid "Dravello x64 package $version $inputs")}"

stamp=$(TZ=UTC date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
export TZ=UTC
(cd "$work" && faketime "$stamp" wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
  -D PackageFiles=files -D ProjectUrl="$dravello_project_url" -D SizeKb="$size_kb" \
  -o "$output" "$repo/installer/Dravello.wxs" "$work/registry.wxs")
queries=()
while IFS= read -r line; do
  [ -n "$line" ] && queries+=(-q "$line")
done < <(cat "$work/registry.sql" "$repo/installer/package.sql")
faketime "$stamp" msibuild "$output" "${queries[@]}" -s Dravello Larkmoor "x64;1033" "$package_code"
echo "$product_code" >"$work/product-code.txt"
