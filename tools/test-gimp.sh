#!/usr/bin/env bash
# The GIMP stage: builds the GIMP plug-in for GIMP 2.10 on this machine
# (Debian 12) and for GIMP 3 in a Debian 13 root (tools/trixie-root.sh, made
# once and kept in build/trixie-root), and runs one table of cases through
# each real GIMP in batch mode with Script-Fu (tests/gimp/gimp_cases.py):
# every sample opens with the converter's pixels and palette, export with
# the defaults equals `dravello encode` of the same pixels (its warnings as
# GIMP messages, its refusals as GIMP errors, in its words), opening and
# exporting gives the file back, a pack gives a layer per picture named
# after its entry, damaged files fail with their message and GIMP goes on,
# and a Paint Shop Pro image still goes to GIMP's own loader; once more in
# Japanese; and the export dialog in GIMP's own window under Xvfb. The
# fixtures come from the sample maker and the converter built here. The
# Debian 13 packages are built in the root with tools/deb.sh, checked by
# lintian, and the plug-in installed there is opened by GIMP 3 again. Then the catalogs are checked against the sources, and
# `cmake --install` is checked to put each plug-in where its GIMP looks.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
started=$(date +%s)
# Each part's heading, with the seconds the stage has taken so far.
part() { echo "--- $* ($(($(date +%s) - started)) s)"; }

source tools/build-env.sh
bash tools/ensure-packages.sh "${gimp_packages[@]}" git
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
work="$repo/build/gimp-stage"
rm -rf "$work"
mkdir -p "$work"

part "GIMP 2.10 plug-in, the converter and the sample maker (build/gimp)"
cmake -S . -B build/gimp -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_GIMP=ON -DBUILD_TESTING=ON \
  -DDRAVELLO_NATIVE_PARTS=cli -DCMAKE_INSTALL_PREFIX=/usr >"$work/build-2.log" 2>&1 &&
  ninja -C build/gimp -j "$jobs" dravello gimp_make_samples dravello_gimp2 >>"$work/build-2.log" 2>&1 ||
  { cat "$work/build-2.log"; exit 1; }

part "the Debian 13 root and the GIMP 3 plug-in (build/gimp3)"
root_started=$(date +%s)
bash tools/trixie-root.sh ensure "${gimp3_root_packages[@]}"
# A Japanese locale for the run in Japanese; no installed plug-in of an
# earlier run that stopped halfway beside the one built here.
bash tools/trixie-root.sh run sh -c 'locale -a | grep -qx ja_JP.utf8 || localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
  dpkg --purge gimp-plugin-dravello >/dev/null 2>&1 || true'
echo "the root is ready ($(($(date +%s) - root_started)) s)"
bash tools/trixie-root.sh run sh -c "cmake -S . -B build/gimp3 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDRAVELLO_GIMP=ON -DBUILD_TESTING=OFF -DDRAVELLO_NATIVE_PARTS= -DCMAKE_INSTALL_PREFIX=/usr &&
  ninja -C build/gimp3 -j $jobs dravello_gimp3" >"$work/build-3.log" 2>&1 || { cat "$work/build-3.log"; exit 1; }

part "fixtures"
/usr/bin/python3 tests/gimp/gimp_cases.py fixtures "$work" build/gimp/cli/dravello build/gimp/tests/gimp/make_samples

failed=0
part "GIMP 2.10"
/usr/bin/python3 tests/gimp/gimp_cases.py run "$work" 2 "$repo/build/gimp/gimp-2/plug-ins" || failed=1
/usr/bin/python3 tests/gimp/gimp_cases.py run "$work" 2 "$repo/build/gimp/gimp-2/plug-ins" --language ja || failed=1
xvfb-run -a -s "-screen 0 1024x768x24" bash tests/gimp/dialog_export.sh 2 "$work/gimprc-2" "$work/profile-2-gui" \
  "$work/files/mono.pgd" "$work/files/back/mono.pgd" "$work/dialog-2.pgd" || failed=1
part "GIMP 3"
/usr/bin/python3 tests/gimp/gimp_cases.py run "$work" 3 "$repo/build/gimp3/gimp-3/plug-ins" || failed=1
/usr/bin/python3 tests/gimp/gimp_cases.py run "$work" 3 "$repo/build/gimp3/gimp-3/plug-ins" --language ja || failed=1
bash tools/trixie-root.sh run xvfb-run -a -s "-screen 0 1024x768x24" bash tests/gimp/dialog_export.sh 3 \
  "$work/gimprc-3" "$work/profile-3-gui" "$work/files/mono.pgd" "$work/files/back/mono.pgd" "$work/dialog-3.pgd" ||
  failed=1

part "the Debian 13 package, installed in the root"
# tools/deb.sh in the root builds every package from the same debian/, the
# GIMP plug-in for GIMP 3; GIMP finds the installed plug-in by itself.
if bash tools/trixie-root.sh run bash tools/deb.sh "$work/deb-13" >"$work/deb-13.log" 2>&1 &&
  bash tools/trixie-root.sh run sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    lintian '$work'/deb-13/gimp-plugin-dravello_*.deb" >>"$work/deb-13.log" 2>&1; then
  bash tools/trixie-root.sh run dpkg -L gimp-plugin-dravello | grep '/plug-ins/dravello/' | sed 's/^/  /'
  /usr/bin/python3 tests/gimp/gimp_cases.py run "$work" 3 - --installed || failed=1
  if bash tools/trixie-root.sh run lintian --fail-on error --tag-display-limit 0 "$work"/deb-13/*.changes \
    >"$work/lintian-13.txt" 2>&1; then
    grep -v '^running with root' "$work/lintian-13.txt" || true
    echo "lintian: no error"
  else
    cat "$work/lintian-13.txt"
    echo "FAIL: lintian reports errors in the Debian 13 packages"
    failed=1
  fi
  bash tools/trixie-root.sh run sh -c 'dpkg --purge gimp-plugin-dravello >/dev/null'
else
  tail -n 40 "$work/deb-13.log"
  echo "FAIL: the Debian 13 packages could not be built or installed; see $work/deb-13.log"
  failed=1
fi

part "the catalogs"
# Every word the sources mark has its Japanese, and nothing is left fuzzy.
xgettext --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ --keyword=Translated --keyword=P_:1,2 \
  -o "$work/dravello.pot" desktop/gimp/*.cpp desktop/gimp/*.h
for catalog in desktop/gimp/po/*.po; do
  if msgcmp --use-untranslated "$catalog" "$work/dravello.pot" 2>"$work/msgcmp.log" &&
    ! msgattrib --only-fuzzy "$catalog" | grep -q msgid; then
    echo "$catalog: every word translated"
  else
    cat "$work/msgcmp.log"
    echo "FAIL: $catalog lacks words of the sources (or has fuzzy ones)"
    failed=1
  fi
done

part "cmake --install"
# Each plug-in lands in plug-ins/dravello/ under the gimplibdir its GIMP
# names, with its catalogs.
check_installed() {
  local version="$1" staged="$2" folder="$2$3" built="$4"
  for file in dravello locale/ja/LC_MESSAGES/dravello.mo; do
    if ! cmp -s "$built/$file" "$folder/$file"; then
      echo "FAIL: GIMP $version: cmake --install left no $folder/$file"
      failed=1
      return
    fi
  done
  echo "GIMP $version: installed as ${folder#"$staged"}/dravello"
}
DESTDIR="$work/staged-2" cmake --install build/gimp --component gimp >/dev/null
check_installed 2.10 "$work/staged-2" "$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/dravello" \
  build/gimp/gimp-2/plug-ins/dravello
bash tools/trixie-root.sh run sh -c "DESTDIR='$work/staged-3' cmake --install build/gimp3 --component gimp >/dev/null &&
  pkg-config --variable=gimplibdir gimp-3.0 >'$work/gimplibdir-3'"
check_installed 3 "$work/staged-3" "$(cat "$work/gimplibdir-3")/plug-ins/dravello" \
  build/gimp3/gimp-3/plug-ins/dravello

echo "gimp stage: $(($(date +%s) - started)) s"
[ "$failed" -eq 0 ]
