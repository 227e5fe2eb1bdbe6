#!/usr/bin/env bash
# Runs the desktop test program under an X server of its own (the current display without Xvfb).
set -u
opengl=false
if [ "${1:-}" = "--opengl" ]; then
    opengl=true
    shift
fi
# --no-leak-check: the program loads a library that leaves what it keeps to an unknown module.
noleaks=false
if [ "${1:-}" = "--no-leak-check" ]; then
    noleaks=true
    shift
fi
program="$1"
shift
home=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$home"' EXIT
# Each program runs on an X server of its own. The keyboard focus and the pointer belong to the
# display, not to a program: on a shared display another test program's window that opens takes
# the focus from a window under test, and its warped pointer lands in ours. The server picks a
# free display number itself and writes it once it accepts connections.
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$home/display" >"$home/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
        grep -q '[0-9]' "$home/display" 2>/dev/null && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    number=$(tr -dc '0-9' <"$home/display")
    if [ -z "$number" ]; then
        echo "the private X server did not start:" >&2
        cat "$home/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$number"
elif [ -z "${DISPLAY:-}" ]; then
    echo "no X display and no Xvfb: cannot run the desktop tests" >&2
    exit 1
fi
here="$(cd "$(dirname "$0")" && pwd)"
# Under the sanitizers, what Mesa's OpenGL libraries report is theirs (suppressed by library name).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$here/mesa-asan.supp"
if $opengl; then
    # Mesa unloads its software driver before the leak check runs, so what the driver keeps shows
    # from an unknown module that no suppression can name, and JUCE's X11 context keeps the visual
    # list it asks X for. The OpenGL tests run with every address check but the leak check.
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
if $noleaks; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
# The OpenGL tests draw with Mesa's software rasteriser, the same on every machine.
LIBGL_ALWAYS_SOFTWARE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    QUORVANEL_SETTINGS_FILE="$home/settings.xml" "$program" "$@"
