#!/usr/bin/env bash
# Runs the desktop test program on the current X display, or under a private Xvfb when there is none.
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
if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "no X display and no xvfb-run: cannot run the desktop tests" >&2
        exit 1
    fi
    if $opengl; then
        exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --opengl "$program" "$@"
    fi
    if $noleaks; then
        exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --no-leak-check "$program" "$@"
    fi
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program" "$@"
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
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The OpenGL tests draw with Mesa's software rasteriser, the same on every machine.
LIBGL_ALWAYS_SOFTWARE=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    QUORVANEL_SETTINGS_FILE="$home/settings.xml" "$program" "$@"
