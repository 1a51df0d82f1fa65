#!/usr/bin/env bash
# Runs a test program of the dialog in a real window: on Xvfb under openbox, on the xcb
# platform, at the screen size and Qt scale factor given.
#   dialog_in_window.sh <width>x<height> <Qt scale factor> <test program> [arguments...]
# Exits 77 (skipped) when Xvfb, openbox or xdotool are missing.
set -euo pipefail
screen=$1 scale=$2
shift 2
source "$(dirname "$0")/x_session.sh" "$screen" xdotool
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$@"
