# Sourced by the scripts that run Windows programs: installs Wine, a virtual
# X display, the Japanese locale and font, and sets up a private Wine prefix
# under build/. Call wine_env_start before and wine_env_stop after.

wine_env_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

wine_env_install() {
  bash "$wine_env_repo/tools/ensure-packages.sh" wine wine32 wine64 xvfb xauth x11-utils locales \
    fonts-ipafont-gothic
  # Japanese dialog texts need code page 932, which Wine takes from the locale.
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
      $sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
      echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
  fi
}

# Starts Xvfb on a free display and waits (bounded) until it accepts clients.
wine_env_start_display() {
  local number=91
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  wine_env_xvfb_pid=$!
  export DISPLAY=":$number"
  local tries=0
  until xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 "$wine_env_xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start on $DISPLAY" >&2
      return 1
    fi
    sleep 0.1
  done
}

wine_env_start() {
  wine_env_install || return 1
  export LANG=ja_JP.UTF-8
  export LC_ALL=ja_JP.UTF-8
  export WINEPREFIX="$wine_env_repo/build/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wine_env_start_display || return 1
  mkdir -p "$WINEPREFIX"
  # A persistent server keeps every later start of a Windows program quick.
  wineserver -p
  # Creates the prefix on first use, and brings it up to date otherwise.
  wineboot -i >/dev/null 2>&1
}

wine_env_stop() {
  wineserver -k 2>/dev/null || true
  if [ -n "${wine_env_xvfb_pid:-}" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_xvfb_pid=""
  fi
}
