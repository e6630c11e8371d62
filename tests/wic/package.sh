#!/usr/bin/env bash
# The Windows package under Wine, in a fresh prefix of its own: built from
# the Wine stage's two builds (installer/make-msi.sh) at the project's
# version and at the next one, then, for each row of the table below, in
# turn (package_test checks between the msiexec calls):
#   - msiexec /i /qn: the registration is exactly regsvr32's for both DLLs
#     from the install folder, the PATH entry where chosen, the files and the
#     shortcut are there, dravello.exe names its version, the "Apps &
#     features" entry has the package's values; the real WIC factory decodes
#     every sample with the converter's pixels in both bitnesses and the
#     thumbnail handler answers (the WIC tests, from the installed DLLs);
#   - the next version over it: one entry, the new files, the same
#     registration, the PATH entry kept without being asked again;
#   - the older over the newer: refused, nothing changed;
#   - removal, from the "Apps & features" entry (its UninstallString) or by
#     msiexec /x with the package: the registry and the folders as before,
#     another program's .pid MIME type and PATH entry untouched.
# Called by tools/test-wine.sh with Wine's display running; exits non-zero
# on any failure.
#
# Usage: package.sh REPO
set -uo pipefail
repo="$1"
version=$(bash "$repo/tools/project-version.sh") || exit 1
source "$repo/installer/links.sh"
url="$dravello_project_url"
next="${version%%.*}.$((${version#*.} + 1))"
work="$repo/build/package"
rm -rf "$work"
mkdir -p "$work/files"

source "$repo/tools/build-env.sh"
bash "$repo/tools/ensure-packages.sh" "${installer_packages[@]}" >/dev/null || exit 1
cp "$repo"/build/win64/{DravelloWIC.dll,dravello.exe,Dravello.sph,DravelloPack.sph} \
  "$repo"/build/win32/{DravelloWIC32.dll,Dravello.spi,DravelloPack.spi} "$repo/LICENSE" "$work/files/" || exit 1
for built in "$version" "$next"; do
  for readme in Dravello Dravello-en; do
    sed "s/@VERSION@/$built/g" "$repo/release/$readme.txt.in" >"$work/files/$readme.txt"
  done
  bash "$repo/installer/make-msi.sh" "$work/Dravello-$built-x64.msi" "$built" "$work/files" \
    "$repo/build/win64/DravelloShellNotice.dll" "$work/steps-$built" 2>"$work/make-msi-$built.log" ||
    { cat "$work/make-msi-$built.log"; exit 1; }
done

source "$repo/tools/wine-bounded.sh"
export WINEPREFIX="$repo/build/wineprefix-package"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT
timeout 300 wineboot -i >/dev/null 2>&1 || { echo "FAIL: no fresh Wine prefix"; exit 1; }

failures=0
check() {
  local what="$1"
  shift
  if "$@" >"$work/last.log" 2>&1; then
    echo "ok: $what"
  else
    cat "$work/last.log"
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
state="$work/registry-before.txt"
probe="$repo/build/win64/tests/wic/wic_package_test.exe"
msiexec() { wine_bounded msiexec "$@"; }
refused() { ! msiexec "$@"; }
# The WIC tests that read every sample and make thumbnails, each bitness's
# with its own converter, through the installed DLLs.
decodes() {
  wine_bounded "$repo/build/win64/tests/wic/wic_decoder_test.exe" \
    --gtest_filter=WicDecoderTest.EverySampleGivesTheConvertersPixels "$repo/build/win64/dravello.exe" &&
    wine_bounded "$repo/build/win32/tests/wic/wic_decoder_test.exe" \
      --gtest_filter=WicDecoderTest.EverySampleGivesTheConvertersPixels "$repo/build/win32/dravello32.exe" &&
    wine_bounded "$repo/build/win64/tests/wic/wic_thumbnail_test.exe" \
      --gtest_filter=WicThumbnailTest.APackShowsItsFirstPicture "$repo/build/win64/dravello.exe"
}
# Both DLLs of the build registered by hand, as the zip's readme says.
by_hand() {
  wine_bounded regsvr32 /s "$repo/build/win64/DravelloWIC.dll" &&
    wine_bounded 'C:\windows\syswow64\regsvr32.exe' /s "$repo/build/win32/DravelloWIC32.dll"
}
# removed_by entry|file VERSION: the installation of VERSION removed.
removed_by() {
  case "$1" in
    entry) wine_bounded "$probe" remove-from-entry "$scope" "$state" ;;
    file) msiexec /x "$work/Dravello-$2-x64.msi" /qn ;;
  esac
}

# SCOPE (package_test's)|properties of the first installation|of the
# upgrade ("-": no upgrade)|removal (from the entry, or msiexec /x FILE
# without ALLUSERS: the package finds its scope itself). An upgrade for all
# users is run with ALLUSERS=1 again, as Windows Installer finds only an
# installation of the same scope to replace.
rows=(
  "user+path|ADD_TO_PATH=1||entry"
  "all+path|ALLUSERS=1 ADD_TO_PATH=1|ALLUSERS=1|file"
  "user+regsvr32||-|file"
)
for row in "${rows[@]}"; do
  IFS='|' read -r scope properties upgrade removal <<<"$row"
  echo "--- the package for $scope (${properties:-no property}) ---"
  check "$scope: the registry before" wine_bounded "$probe" before "$scope" "$state"
  [ "${scope#*+regsvr32}" != "$scope" ] && check "$scope: registered by hand" by_hand
  check "$scope: msiexec /i $version" msiexec /i "$work/Dravello-$version-x64.msi" /qn $properties
  check "$scope: installed $version" wine_bounded "$probe" installed "$scope" "$state" "$version" "$url"
  if [ "$upgrade" != "-" ]; then
    check "$scope: decoded and thumbnails through the installed DLLs" decodes
    check "$scope: msiexec /i $next over it" msiexec /i "$work/Dravello-$next-x64.msi" /qn $upgrade
    check "$scope: upgraded to $next" wine_bounded "$probe" installed "$scope" "$state" "$next" "$url"
    check "$scope: $version over $next refused" refused /i "$work/Dravello-$version-x64.msi" /qn $properties
    check "$scope: still $next" wine_bounded "$probe" installed "$scope" "$state" "$next" "$url"
    installed="$next"
  else
    installed="$version"
  fi
  check "$scope: removed ($removal)" removed_by "$removal" "$installed"
  check "$scope: nothing left" wine_bounded "$probe" removed "$scope" "$state"
done
[ "$failures" -eq 0 ] && echo "package: every check passed" || echo "package: $failures checks failed"
[ "$failures" -eq 0 ]
