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

# One package-list update serves the calls of the next few hours; lists that
# turn out stale anyway are updated once more before giving up.
marker=/tmp/dravello-apt-updated
if [ -z "$(find "$marker" -mmin -360 2>/dev/null)" ]; then
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  touch "$marker"
fi
echo "Installing: ${missing[*]}"
# Another install running at the same time holds the lock: wait for it.
install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"; }
if ! install; then
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  touch "$marker"
  install
fi
