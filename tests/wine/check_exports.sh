#!/bin/sh
# The plug-in's export table and import list, read with objdump: the module
# name, every export undecorated at its ordinal, and imports from system
# DLLs only (the C and C++ runtimes, the thread library and zlib are linked
# in). Dravello.* is the image plug-in, DravelloPack.* the archive plug-in,
# DravelloWIC*.dll the WIC decoder and thumbnail handler (COM: ole32, the
# shell's change notice: shell32).
# Usage: check_exports.sh OBJDUMP PLUGIN.spi|PLUGIN.sph
set -u
objdump=$1
plugin=$2
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# objdump speaks the locale's language; its English headings are parsed below.
if ! LC_ALL=C "$objdump" -p "$plugin" >"$dump"; then
  echo "FAIL: $objdump cannot read $plugin"
  exit 1
fi

# 32-bit hosts load Dravello.spi, 64-bit hosts Dravello.sph.
module=$(basename "$plugin")
grep -Eq "^Name[[:space:]]+[0-9a-fA-F]+ $module\$" "$dump" || fail "the export table does not name the module $module"

# "[   3] GetPictureInfo": the index in the address table, the ordinal less the base.
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)$/\1/p' "$dump")
[ -n "$base" ] || base=1
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$dump" |
  sed -n 's/^[[:space:]]*\[ *\([0-9][0-9]*\)\] \(.*\)$/\1 \2/p' |
  while read -r index name; do echo "$((index + base)) $name"; done | sort -n)

echo "exports:"
echo "$exports" | sed 's/^/  /'
echo "$exports" | grep -q '@' && fail "decorated export names"

case "$module" in
  DravelloWIC*.dll)
    # The COM DLL of the WIC decoder and the thumbnail handler.
    required="1 DllCanUnloadNow
2 DllGetClassObject
3 DllRegisterServer
4 DllUnregisterServer"
    optional="(none)"
    described="DllCanUnloadNow 1, DllGetClassObject 2, DllRegisterServer 3, DllUnregisterServer 4"
    ;;
  DravelloPack.*)
    # The archive plug-in: the listing and extraction calls, then their wide twins.
    required="1 GetPluginInfo
2 IsSupported
3 GetArchiveInfo
4 GetFileInfo
5 GetFile
6 ConfigurationDlg
7 GetPluginInfoW
8 IsSupportedW
9 GetArchiveInfoW
10 GetFileInfoW
11 GetFileW"
    optional="(none)"
    described="GetPluginInfo 1, IsSupported 2, GetArchiveInfo 3, GetFileInfo 4, GetFile 5, ConfigurationDlg 6 and their wide twins 7 to 11"
    ;;
  *)
    required="1 GetPicture
2 GetPreview
3 ConfigurationDlg
4 GetPictureInfo
5 GetPluginInfo
6 IsSupported"
    # Exports that may be there, each only at its own ordinal: the wide-character
    # entry points of hosts that pass UTF-16 names.
    optional="7 GetPluginInfoW
8 IsSupportedW
9 GetPictureInfoW
10 GetPictureW
11 GetPreviewW"
    described="GetPicture 1, GetPreview 2, ConfigurationDlg 3, GetPictureInfo 4, GetPluginInfo 5, IsSupported 6 (with the wide entry points 7 to 11 beside them)"
    ;;
esac
[ "$(echo "$exports" | grep -vxF "$optional")" = "$required" ] || fail "the exports are not $described"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$dump")
echo "imports:"
echo "$imports" | sed 's/^/  /'
[ -n "$imports" ] || fail "no import list"
for dll in $imports; do
  case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
    kernel32.dll | advapi32.dll | user32.dll | gdi32.dll | comdlg32.dll | msvcrt.dll) ;;
    ole32.dll | shell32.dll)
      case "$module" in
        DravelloWIC*.dll) ;;
        *) fail "imports $dll, which only the WIC DLL needs" ;;
      esac
      ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "exports and imports: every check passed"
