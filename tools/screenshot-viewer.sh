#!/usr/bin/env bash
# The viewer's pictures for the README, README.ja and the AppStream
# metainfo (not part of the tests): dravello-viewer from build/desktop opens
# the sample PAR pack under Xvfb, the second picture selected from the
# keyboard, and ImageMagick takes the window: docs/viewer.png in English,
# docs/viewer-ja.png in Japanese (with the Noto CJK fonts).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

source tools/build-env.sh
bash tools/ensure-packages.sh "${deb_packages[@]}" "${desktop_client_packages[@]}" fonts-noto-cjk
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/desktop -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_DESKTOP=ON -DDRAVELLO_VIEWER=ON -DBUILD_TESTING=OFF \
  -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C build/desktop -j "$jobs" make_samples_native dravello-viewer >/dev/null

work="$repo/build/viewer-screenshot"
rm -rf "$work"
mkdir -p "$work/samples"
build/desktop/tests/desktop/make_samples "$work/samples" "$work/samples" >/dev/null
prefix="$repo/build/desktop/desktop/viewer"

cat >"$work/take.sh" <<'EOF'
set -euo pipefail
prefix="$1" pack="$2" output="$3"
"$prefix/bin/dravello-viewer" "$pack" >/dev/null 2>&1 &
viewer=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name "^$(basename "$pack" | sed 's/\./\\./g')\$" 2>/dev/null | tail -n 1) || true
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key Right
sleep 0.5  # the new selection drawn: a picture for people, not a test
import -window "$window" "$output"
kill "$viewer"
EOF
for language in en ja; do
  output="$repo/docs/viewer.png"
  [ "$language" = ja ] && output="$repo/docs/viewer-ja.png"
  LANGUAGE=$language GSETTINGS_SCHEMA_DIR="$prefix/share/glib-2.0/schemas" GSETTINGS_BACKEND=memory \
    XDG_DATA_DIRS="$prefix/share:/usr/share" xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session \
    bash "$work/take.sh" "$prefix" "$work/samples/pictures.par" "$output" 2>/dev/null
  echo "$output"
done
