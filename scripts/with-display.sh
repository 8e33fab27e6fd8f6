#!/usr/bin/env bash
# Runs a command with a virtual X display, for the tests that put the editor in a
# window, e.g.  scripts/with-display.sh ctest --test-dir build
#
# The framework's window code needs the window manager's atoms (WM_PROTOCOLS and
# friends) to exist; a bare Xvfb has no window manager, so they are created on the
# root window before the command starts.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

# Inside xvfb-run: create the atoms, then become the command.
if [[ "${FERROVEX_WITH_DISPLAY_INNER:-}" == 1 ]]; then
  unset FERROVEX_WITH_DISPLAY_INNER
  atoms=(WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE
         _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE
         _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _MOTIF_WM_HINTS _NET_FRAME_EXTENTS
         _NET_WORKAREA _NET_WM_ALLOWED_ACTIONS _KDE_NET_WM_WINDOW_TYPE_OVERRIDE)
  for atom in "${atoms[@]}"; do
    xprop -root -f "$atom" 8s -set "$atom" x
  done
  exec "$@"
fi

for tool in xvfb-run xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing; scripts/setup.sh installs it" >&2
    exit 1
  fi
done

export FERROVEX_WITH_DISPLAY_INNER=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
