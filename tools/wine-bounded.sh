# Sourced after tools/wine-env.sh by the scripts that run Windows programs:
# the same start and calls, each with a time limit, so that a Wine that
# misbehaves ends the run instead of hanging it. A crashing program prints
# its backtrace and ends instead of waiting for a click on a crash dialog.

wine_bounded_start_seconds=${WINE_START_SECONDS:-600}
wine_bounded_call_seconds=${WINE_CALL_SECONDS:-300}

# wine_env_start, stopped after wine_bounded_start_seconds: the watchdog ends
# every Windows process of the prefix, which ends a hanging wineboot.
wine_env_start_bounded() {
  local prefix="$wine_env_repo/build/wineprefix"
  (
    for _ in $(seq "$wine_bounded_start_seconds"); do sleep 1; done
    echo "Wine did not start within $wine_bounded_start_seconds s" >&2
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  ) &
  local watchdog=$!
  local status=0
  wine_env_start || status=$?
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
  [ "$status" -eq 0 ] || return "$status"
  wine_bounded reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# wine PROGRAM ARGS..., ended after wine_bounded_call_seconds.
wine_bounded() {
  timeout --kill-after=10 "$wine_bounded_call_seconds" wine "$@"
}
