#!/usr/bin/env bash
# Runs a command under a virtual X server of its own. Xvfb picks a free
# display number itself (-displayfd), so any number of these may run at once.
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: a program that makes a new connection after its last one closed
# (the plug-in library makes one application per call) would otherwise meet
# the server in its reset.
# LUMVANE_XVFB_SCREEN: the screen's size and depth (default 1280x1024x24).
# A size without a depth (1920x1080) gets 24 bits.
screen=${LUMVANE_XVFB_SCREEN:-1280x1024x24}
case "$screen" in
  *x*x*) ;;
  *) screen="${screen}x24" ;;
esac
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 200); do
  if [ -s "$work/display" ]; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb gave no display number" >&2
  exit 1
fi

# LUMVANE_GL_PRELOAD: libraries preloaded into the command (not into Xvfb);
# the sanitizer run keeps Mesa's driver loaded this way (see
# scripts/lsan-suppressions.txt).
if [ -n "${LUMVANE_GL_PRELOAD:-}" ]; then
  set -- env "LD_PRELOAD=$LUMVANE_GL_PRELOAD" \
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
fi

# Without a session bus, libdbus (opened by Qt's xcb plugin) starts one
# itself, forking from a threaded program; under the address sanitizer that
# child can hang in malloc before its exec. A private bus of our own is
# there from the start.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  set -- dbus-run-session -- "$@"
fi

DISPLAY=":$(head -n 1 "$work/display")" "$@"
