#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
# Packages for the i386 architecture (wine32, name:i386) bring the
# architecture in first.
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

for package in "${missing[@]}"; do
  case "$package" in
    wine32 | *:i386)
      if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
        rm -f /tmp/dravello-apt-updated
      fi
      ;;
  esac
done

# apt-get update waits for dpkg's lock (DPkg::Lock::Timeout) but stops at once
# when another apt holds the package lists' lock: wait for that one too, a
# few minutes at most, saying so.
update_lists() {
  local waited=0 output status
  while :; do
    status=0
    output=$($sudo apt-get -o DPkg::Lock::Timeout=600 update -q 2>&1) || status=$?
    printf '%s\n' "$output"
    if [ "$status" -eq 0 ]; then return 0; fi
    if ! grep -q 'lists/lock' <<<"$output" || [ "$waited" -ge 300 ]; then return "$status"; fi
    [ "$waited" -eq 0 ] && echo "Waiting for another apt to release the package lists (at most 5 minutes)"
    sleep 5
    waited=$((waited + 5))
  done
}

# One package-list update serves the calls of the next few hours; lists that
# turn out stale anyway are updated once more before giving up.
marker=/tmp/dravello-apt-updated
if [ -z "$(find "$marker" -mmin -360 2>/dev/null)" ]; then
  update_lists
  touch "$marker"
fi
echo "Installing: ${missing[*]}"
# Another install running at the same time holds the lock: wait for it.
install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"; }
if ! install; then
  update_lists
  touch "$marker"
  install
fi
