#!/usr/bin/env bash
# A Debian 13 (trixie) root for what Debian 12 cannot give: GIMP 3. Made once
# with debootstrap from Debian's packages and kept between runs in
# build/trixie-root (or DRAVELLO_TRIXIE_ROOT); the mirror is the one this
# machine's apt sources name, read at run time.
#
#   trixie-root.sh ensure [PACKAGE...]   makes the root when it is not there
#                                        and installs the packages it lacks
#   trixie-root.sh run COMMAND [ARG...]  runs COMMAND inside, as root, in this
#                                        repository's folder
#
# The root is entered as a bare chroot in a mount namespace of its own
# (unshare), with /dev and /proc bound, a tmpfs on /run and /tmp, and this
# repository (and the git folder it belongs to, for a worktree) bound at the
# same path, so that paths mean the same inside and out; everything bound
# goes away with the command.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
root="${DRAVELLO_TRIXIE_ROOT:-$repo/build/trixie-root}"

# The mirror of Debian's packages this machine uses (not its security suite).
debian_mirror() {
  local file url=""
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    url=$(awk '/^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i !~ /-security$/) { print uri; exit } }' "$file")
    [ -n "$url" ] && break
  done
  if [ -z "$url" ] && [ -f /etc/apt/sources.list ]; then
    url=$(awk '$1 == "deb" && $0 !~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$url" ] || { echo "trixie-root: no Debian mirror in this machine's apt sources" >&2; return 1; }
  echo "$url"
}

# run_inside COMMAND...: the command in the root, in a mount namespace of its own.
run_inside() {
  local git_folder
  git_folder=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  case "$git_folder" in "$repo" | "$repo"/*) git_folder="" ;; esac
  # shellcheck disable=SC2016
  unshare --mount --propagation private -- bash -c '
    set -e
    root="$1" repo="$2" git_folder="$3"
    shift 3
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount -t tmpfs tmpfs "$root/run"
    mount -t tmpfs tmpfs "$root/tmp"
    for folder in "$repo" $git_folder; do
      mkdir -p "$root$folder"
      mount --bind "$folder" "$root$folder"
    done
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$repo" "$@"
  ' bash "$root" "$repo" "$git_folder" "$@"
}

make_root() {
  [ -f "$root/etc/dravello-root" ] && return 0
  bash tools/ensure-packages.sh debootstrap >/dev/null
  local mirror
  mirror=$(debian_mirror)
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  echo "Making the Debian 13 root in $root"
  if ! debootstrap --variant=minbase trixie "$root" "$mirror" >"$root.log" 2>&1; then
    tail -n 20 "$root.log" >&2
    echo "trixie-root: debootstrap failed; its log is $root.log" >&2
    exit 1
  fi
  # Nothing inside starts services; apt keeps no recommends.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  printf 'APT::Install-Recommends "false";\n' >"$root/etc/apt/apt.conf.d/90dravello"
  echo trixie >"$root/etc/dravello-root"
}

command="${1:-ensure}"
shift || true
case "$command" in
  ensure)
    make_root
    missing=()
    for package in "$@"; do
      chroot "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
      echo "Installing in the Debian 13 root: ${missing[*]}"
      run_inside sh -c 'apt-get -q update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"' \
        sh "${missing[@]}" >"$root.install.log" 2>&1 || {
        tail -n 20 "$root.install.log" >&2
        echo "trixie-root: the install failed; its log is $root.install.log" >&2
        exit 1
      }
    fi
    ;;
  run)
    [ -f "$root/etc/dravello-root" ] || { echo "trixie-root: no root yet (trixie-root.sh ensure)" >&2; exit 1; }
    run_inside "$@"
    ;;
  *)
    echo "usage: trixie-root.sh ensure [PACKAGE...] | run COMMAND [ARG...]" >&2
    exit 64
    ;;
esac
