#!/usr/bin/env bash
# The export dialog through GIMP's own window, under Xvfb (xvfb-run around
# this script): GIMP VERSION (2 or 3) opens PICTURE, runs the PGD export
# interactively, the dialog comes up under its title, Enter takes its
# values (the defaults) and the file written must be WANTED.
#   dialog_export.sh VERSION GIMPRC PROFILE PICTURE WANTED OUTPUT
set -uo pipefail
version="$1" gimprc="$2" profile="$3" picture="$4" wanted="$5" output="$6"
rm -f "$output"
if [ "$version" = 2 ]; then
  export GIMP2_DIRECTORY="$profile"
  gimp=(gimp-2.10 -n -d -f -s "--gimprc=$gimprc" -b "(let* ((i (car (gimp-file-load RUN-NONINTERACTIVE \"$picture\" \"$picture\")))
    (d (car (gimp-image-get-active-drawable i)))) (file-pece-pgd-save RUN-INTERACTIVE i d \"$output\" \"$output\" 0 0 0 0))"
    -b "(gimp-quit 0)")
else
  export GIMP3_DIRECTORY="$profile"
  gimp=(gimp-3.0 -n -d -f -s "--gimprc=$gimprc" --batch-interpreter=plug-in-script-fu-eval -b "(let* ((i (car
    (gimp-file-load RUN-NONINTERACTIVE \"$picture\")))) (file-pece-pgd-export #:run-mode RUN-INTERACTIVE #:image i
    #:file \"$output\" #:options -1) (gimp-quit 0))")
fi
LANG=C.UTF-8 LANGUAGE=en "${gimp[@]}" >"$output.log" 2>&1 &
pid=$!

# The dialog's window, waited for (a minute at most), then Enter.
window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --onlyvisible --name "^Export Image as P/ECE picture" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
status=0
if [ -z "$window" ]; then
  echo "FAIL GIMP $version: no export dialog came up; see $output.log"
  status=1
else
  xdotool windowfocus --sync "$window" key --window "$window" Return
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  if cmp -s "$output" "$wanted"; then
    echo "ok   GIMP $version: the export dialog's defaults give the picture back"
  else
    echo "FAIL GIMP $version: the export dialog wrote no picture equal to $(basename "$wanted"); see $output.log"
    status=1
  fi
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
