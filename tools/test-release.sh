#!/usr/bin/env bash
# The release stage: tools/release.sh run in two fresh clones of the current
# commit (in folders of different names, one after the other) must give the
# same zips (the plug-ins' and the web page's) and sums byte for byte. The zip is then checked: its file list (one
# folder named like the zip, the DLLs and programs the build lists, the
# readmes, LICENSE, SHA256SUMS), the sums, every DLL's exports and imports
# (tests/wine/check_exports.sh) and every program's imports, the version
# information of each as Windows reads it (GetFileVersionInfo, under Wine),
# that each converter runs and names the version, and the text files: the
# Japanese readme decodes from code page 932, and every text file has CRLF
# line ends and reads back as its source in the commit. The Windows package
# beside it must be built alike too, hold the zip's files, and its winget
# and Scoop manifests name it. Uncommitted changes are not part of it.
set -uo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

source tools/build-env.sh
bash tools/ensure-packages.sh git python3 unzip binutils g++-mingw-w64-i686-posix binutils-mingw-w64-i686 \
  binutils-mingw-w64-x86-64 "${installer_packages[@]}" "${manifest_check_packages[@]}" || exit 1
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install || exit 1

version=$(bash tools/project-version.sh) || exit 1
name="Dravello-$version"
commit=$(git rev-parse HEAD)
work="$repo/build/release-check"
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Two clones, two builds (the Debian packages are the desktop stage's).
for clone in first second-clone; do
  echo "--- release in $work/$clone ---"
  if ! { git clone -q --no-checkout "$repo" "$work/$clone" && git -C "$work/$clone" checkout -q --detach "$commit" &&
    DRAVELLO_RELEASE_DEBS=no bash "$work/$clone/tools/release.sh" "$work/$clone-dist"; }; then
    echo "FAIL: tools/release.sh in $work/$clone"
    exit 1
  fi
done
zip="$work/first-dist/$name.zip"
web="Dravello-web-$version"
msi="$name-x64.msi"
manifests="winget/Larkmoor.Dravello.yaml winget/Larkmoor.Dravello.installer.yaml
  winget/Larkmoor.Dravello.locale.en-US.yaml winget/Larkmoor.Dravello.locale.ja-JP.yaml scoop/dravello.json"
for file in "$name.zip" "$name.zip.sha256" "$web.zip" "$web.zip.sha256" "$msi" "$msi.sha256" $manifests; do
  cmp "$work/first-dist/$file" "$work/second-clone-dist/$file" || fail "the two builds differ in $file"
done
for sum in "$name.zip.sha256" "$web.zip.sha256" "$msi.sha256"; do
  (cd "$work/first-dist" && sha256sum --quiet -c "$sum") || fail "$sum does not verify"
done
# The web zip is the built page in one folder: its page and module at least,
# and what keeps it working offline and installed.
web_listed=$(unzip -Z1 "$work/first-dist/$web.zip")
for page_file in index.html dravello.mjs dravello.wasm sw.js manifest.webmanifest; do
  grep -qxF "$web/$page_file" <<<"$web_listed" || fail "$web.zip holds no $page_file"
done

# The file list: the folder, the DLLs and programs every build listed, the
# texts. Each 32-bit plug-in has its 64-bit twin, and so have the converter
# (dravello32.exe beside dravello.exe) and the WIC DLL (DravelloWIC32.dll
# beside DravelloWIC.dll).
first="$work/first"
dlls=$(cat "$first"/build/release-win32/release-files.txt "$first"/build/release-win64/release-files.txt |
  cut -d' ' -f1 | LC_ALL=C sort)
for dll in Dravello.spi Dravello.sph dravello.exe dravello32.exe DravelloWIC.dll DravelloWIC32.dll; do
  grep -qxF "$dll" <<<"$dlls" || fail "the build does not list $dll"
done
for dll in $dlls; do
  case "$dll" in
    *.spi) grep -qxF "${dll%.spi}.sph" <<<"$dlls" || fail "$dll has no 64-bit twin" ;;
    *32.exe) grep -qxF "${dll%32.exe}.exe" <<<"$dlls" || fail "$dll has no 64-bit twin" ;;
    *32.dll) grep -qxF "${dll%32.dll}.dll" <<<"$dlls" || fail "$dll has no 64-bit twin" ;;
    *.sph | *.exe | *.dll) ;;
    *) fail "the build lists $dll, neither a .spi, a .sph, a .dll nor an .exe" ;;
  esac
done
expected=$(printf '%s/\n' "$name"; printf "$name/%s\n" $dlls Dravello.txt Dravello-en.txt LICENSE SHA256SUMS |
  LC_ALL=C sort)
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || fail "the zip does not unpack"
folder="$unpacked/$name"
(cd "$folder" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
summed=$(sed 's/^[0-9a-f]\{64\}  //' "$folder/SHA256SUMS" | LC_ALL=C sort)
[ "$summed" = "$(ls "$folder" | grep -vxF SHA256SUMS | LC_ALL=C sort)" ] ||
  fail "SHA256SUMS does not name every other file once"

# The Windows package holds exactly the zip's files that it installs, byte
# for byte (the 32-bit plug-ins in "Susie plug-ins" beside the 64-bit
# ones); the manifests read as YAML (Debian's python3-yaml) and JSON, and
# name the package's SHA-256, product code and version, where it is
# downloaded and its silent switches.
extracted="$work/msi-files"
mkdir -p "$extracted"
if msiextract -C "$extracted" "$work/first-dist/$msi" >/dev/null; then
  packaged=$(cd "$extracted/Dravello" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  expected=$(printf '%s\n' DravelloWIC.dll DravelloWIC32.dll dravello.exe Dravello.txt Dravello-en.txt LICENSE \
    "Susie plug-ins/Dravello.spi" "Susie plug-ins/Dravello.sph" "Susie plug-ins/DravelloPack.spi" \
    "Susie plug-ins/DravelloPack.sph" | LC_ALL=C sort)
  [ "$packaged" = "$expected" ] || fail "$msi holds"$'\n'"$packaged"$'\n'"instead of"$'\n'"$expected"
  while IFS= read -r file; do
    cmp -s "$extracted/Dravello/$file" "$folder/$(basename "$file")" || fail "$msi: $file is not the zip's"
  done <<<"$packaged"
else
  fail "$msi does not unpack"
fi
properties=$(msiinfo export "$work/first-dist/$msi" Property | tr -d '\r')
product_code=$(sed -n 's/^ProductCode\t//p' <<<"$properties")
[ "$(sed -n 's/^ProductVersion\t//p' <<<"$properties")" = "$version" ] || fail "$msi is not of version $version"
source "$first/installer/links.sh"
/usr/bin/python3 - "$work/first-dist" "$msi" "$version" "$product_code" "$dravello_project_url" \
  "$dravello_download_url" <<'CHECK' || fail "the manifests"
import hashlib, json, sys, yaml

dist, msi, version, product_code, project_url, download_url = sys.argv[1:]
sha256 = hashlib.sha256(open("%s/%s" % (dist, msi), "rb").read()).hexdigest()
url = "%s/%s/%s" % (download_url.rstrip("/"), version, msi)
problems = []
def expect(what, seen, wanted):
    if seen != wanted:
        problems.append("%s: %r, not %r" % (what, seen, wanted))
winget = {}
for kind, name in [("version", ""), ("installer", ".installer"), ("defaultLocale", ".locale.en-US"),
                   ("locale", ".locale.ja-JP")]:
    with open("%s/winget/Larkmoor.Dravello%s.yaml" % (dist, name), encoding="utf-8") as file:
        manifest = winget[kind] = yaml.safe_load(file)
    expect(kind + " ManifestType", manifest["ManifestType"], kind)
    expect(kind + " PackageIdentifier", manifest["PackageIdentifier"], "Larkmoor.Dravello")
    expect(kind + " PackageVersion", manifest["PackageVersion"], version)
installer = winget["installer"]
expect("InstallerSwitches", installer["InstallerSwitches"], {"Silent": "/qn", "SilentWithProgress": "/qb"})
expect("ProductCode", installer["ProductCode"], product_code)
expect("AppsAndFeaturesEntries ProductCode", installer["AppsAndFeaturesEntries"][0]["ProductCode"], product_code)
expect("scopes", [entry["Scope"] for entry in installer["Installers"]], ["user", "machine"])
for entry in installer["Installers"]:
    expect(entry["Scope"] + " InstallerSha256", entry["InstallerSha256"].lower(), sha256)
    expect(entry["Scope"] + " InstallerUrl", entry["InstallerUrl"], url)
expect("machine switches", installer["Installers"][1].get("InstallerSwitches"),
       {"Silent": "/qn", "SilentWithProgress": "/qb", "Custom": "ALLUSERS=1"})
expect("default locale", winget["version"]["DefaultLocale"], winget["defaultLocale"]["PackageLocale"])
expect("ja-JP locale", winget["locale"]["PackageLocale"], "ja-JP")
if winget["locale"]["ShortDescription"] == winget["defaultLocale"]["ShortDescription"]:
    problems.append("the ja-JP locale's description is the English one")
for kind in ("defaultLocale", "locale"):
    expect(kind + " PackageUrl", winget[kind]["PackageUrl"], project_url)
with open("%s/scoop/dravello.json" % dist, encoding="utf-8") as file:
    scoop = json.load(file)
expect("Scoop version", scoop["version"], version)
expect("Scoop hash", scoop["hash"], sha256)
expect("Scoop url", scoop["url"].split("#")[0], url)
expect("Scoop homepage", scoop["homepage"], project_url)
installing = " ".join(scoop["installer"]["script"])
removing = " ".join(scoop["uninstaller"]["script"])
for what, text, words in [("installer", installing, ["'/i'", "'/qn'", scoop["url"].split("#/")[1]]),
                          ("uninstaller", removing, ["'/x'", "'/qn'", product_code])]:
    for word in words:
        if word not in text:
            problems.append("Scoop's %s does not say %s" % (what, word))
for problem in problems:
    print("manifest: " + problem)
sys.exit(1 if problems else 0)
CHECK

# text_matches FILE ENCODING SOURCE: FILE decodes from ENCODING, every line
# ends with CRLF, and without the CRs it is SOURCE with the version filled in.
text_matches() {
  local decoded="$work/decoded"
  if ! iconv -f "$2" -t UTF-8 "$1" >"$decoded"; then
    fail "$(basename "$1") does not decode from $2"
    return
  fi
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "$(basename "$1") does not end with CRLF"
  grep -qv $'\r$' "$decoded" && fail "$(basename "$1") has lines without CRLF"
  sed "s/@VERSION@/$version/g" "$3" | cmp -s - <(sed 's/\r$//' "$decoded") ||
    fail "$(basename "$1") does not read back as $3"
}
text_matches "$folder/Dravello.txt" CP932 "$first/release/Dravello.txt.in"
text_matches "$folder/Dravello-en.txt" ASCII "$first/release/Dravello-en.txt.in"
text_matches "$folder/LICENSE" ASCII "$first/LICENSE"
readme=$(iconv -f CP932 -t UTF-8 "$folder/Dravello.txt")
grep -qF "Dravello ver.$version" <<<"$readme" || fail "Dravello.txt does not name ver.$version"
grep -qF 'HKEY_CURRENT_USER\Software\Larkmoor\Susie\Plug-in\Dravello' <<<"$readme" ||
  fail "Dravello.txt does not name the settings key"

# Exports and imports of every DLL, imports of every program, and no build
# folder in any of them.
for dll in $dlls; do
  case "$dll" in
    *.spi | *32.exe | *32.dll) objdump=i686-w64-mingw32-objdump ;;
    *) objdump=x86_64-w64-mingw32-objdump ;;
  esac
  case "$dll" in
    *.exe) check=tests/release/check_program_imports.sh ;;
    *) check=tests/wine/check_exports.sh ;;
  esac
  sh "$check" "$objdump" "$folder/$dll" >"$work/exports-$dll.txt" ||
    { cat "$work/exports-$dll.txt"; fail "$dll: exports or imports"; }
  grep -qF "$work" <<<"$(strings -a "$folder/$dll")" && fail "$dll holds the build folder's path"
done

# The version information, read back under Wine as Explorer reads it.
reader="$work/print_version_info.exe"
i686-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -municode -static -o "$reader" \
  tests/release/print_version_info.cpp -lversion || exit 1
trap wine_env_stop EXIT
wine_env_start_bounded || exit 1
numbers="${version%%.*}.${version#*.}.0.0"
for dll in $dlls; do
  info="$work/version-$dll.txt"
  if ! wine_bounded "$reader" "$folder/$dll" | tr -d '\r' >"$info"; then
    fail "$dll: no version information"
    continue
  fi
  # Explorer's file types: 1 a program, 2 a DLL.
  file_type=2
  [ "${dll%.exe}" != "$dll" ] && file_type=1
  lines="FILEVERSION=$numbers
PRODUCTVERSION=$numbers
FILETYPE=$file_type
Translation=041104b0
Translation=040904b0"
  for block in 041104b0 040904b0; do
    lines+="
$block.CompanyName=Larkmoor
$block.FileVersion=$version
$block.ProductVersion=$version
$block.ProductName=Dravello
$block.InternalName=${dll%.*}
$block.OriginalFilename=$dll"
  done
  while IFS= read -r line; do
    grep -qxF "$line" "$info" || fail "$dll: the version information has no \"$line\""
  done <<<"$lines"
  grep -qx '04[01][19]04b0\.LegalCopyright=Copyright (C) [0-9]* Larkmoor' "$info" ||
    fail "$dll: no copyright of Larkmoor"
  ja=$(sed -n 's/^041104b0\.FileDescription=//p' "$info")
  en=$(sed -n 's/^040904b0\.FileDescription=//p' "$info")
  { [ -n "$ja" ] && [ -n "$en" ] && [ "$ja" != "$en" ]; } || fail "$dll: descriptions \"$ja\" and \"$en\""
  echo "$dll: $numbers, \"$en\" / \"$ja\""
done

# The converters as shipped start and name the version. A 32-bit program
# that Wine cannot run ends with status 0 and no output, so the output counts.
for program in dravello.exe dravello32.exe; do
  said=$(wine_bounded "$folder/$program" --version | tr -d '\r')
  [ "$said" = "dravello $version" ] || fail "$program --version said \"$said\", not \"dravello $version\""
done

if [ "$failures" -ne 0 ]; then
  echo "release: $failures checks failed"
  exit 1
fi
echo "release: $name.zip built twice alike ($(stat -c %s "$zip") bytes, $(cut -c1-16 "$zip.sha256")...), and" \
  "$msi ($(stat -c %s "$work/first-dist/$msi") bytes) with its manifests; every check passed"
