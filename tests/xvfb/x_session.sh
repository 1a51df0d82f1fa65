# Sourced by the window tests: a private X session for one test, Xvfb under openbox.
#   source x_session.sh <width>x<height> <tool>...
# Exits 77 (skipped) when a tool named, or Xvfb, openbox and xprop, is missing. Gives `work` (a
# temporary folder, removed on exit with every process whose pid is added to `pids`), `fail`
# (says why, shows the logs in `work`, exits 1) and `wait_for` (up to 20 s for a command), and
# leaves DISPLAY and XDG_RUNTIME_DIR set once openbox manages the screen.
x_session_screen=$1
shift
for tool in Xvfb openbox xprop "$@"; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
    exit 1
}
# Waits up to 20 s for the command "$@" to succeed.
wait_for() {
    local deadline=$((SECONDS + 20))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A free display number: -displayfd lets the server choose one and say which.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 "${x_session_screen}x24" -nolisten tcp \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$displayfd" number || fail "Xvfb did not start"
export DISPLAY=:$number XDG_RUNTIME_DIR=$work/run
# libxkbcommon-x11 strndup()s X replies that carry no NUL within the length given, as strndup
# allows; AddressSanitizer's strict_string_checks (scripts/test sets it) reads the whole length
# and reports that as an overflow inside the library. These tests talk to a real X server, so
# under AddressSanitizer they run without that one check.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_running || fail "openbox did not start"
