#!/usr/bin/env bash
# Starts the stand-alone program, waits until its window shows (it has opened its audio device or
# found none, and made its editor) and checks that it is still alive and quits on SIGTERM. It may
# find no audio device; it must not crash. Uses the current X display, or a private Xvfb. Every
# wait is for a condition; the bounds only end a run whose condition never comes.
set -u
program="$1"
# Polls of a tenth of a second: a minute before a wait gives up.
polls=600

if [ ! -x "$program" ]; then
    echo "stand-alone program not found: $program" >&2
    exit 1
fi
if ! command -v xdotool >/dev/null 2>&1; then
    echo "xdotool is missing: run scripts/setup" >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "no X display and no xvfb-run: cannot start the stand-alone program" >&2
        exit 1
    fi
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

# A private home, configuration folders and settings file: the run never reads or writes the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    QUORVANEL_SETTINGS_FILE="$home/settings.xml" "$program" &
pid=$!

# The program's own window, found by its process: another program's window of the same name on a
# shared display does not count.
window=""
for _ in $(seq 1 "$polls"); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --pid "$pid" --name "QUORVANEL" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done

if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the stand-alone program exited early (status $?)" >&2
    exit 1
fi
if [ -z "$window" ]; then
    kill -KILL "$pid"
    echo "the stand-alone program showed no window" >&2
    exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 "$polls"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "the stand-alone program did not quit on SIGTERM" >&2
    exit 1
fi
wait "$pid"
status=$?
# 143 is the shell's status for a process ended by SIGTERM; JUCE also quits cleanly with 0.
if [ "$status" -ne 0 ] && [ "$status" -ne 143 ]; then
    echo "the stand-alone program ended with status $status" >&2
    exit 1
fi
echo "stand-alone program showed its window and quit"
