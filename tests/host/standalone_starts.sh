#!/usr/bin/env bash
# Starts the stand-alone program, lets it run for a few seconds and checks that it is still alive.
# It may find no audio device; it must not crash. Uses the current X display, or a private Xvfb.
set -u
program="$1"
seconds="${STANDALONE_RUN_SECONDS:-5}"

if [ ! -x "$program" ]; then
    echo "stand-alone program not found: $program" >&2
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
sleep "$seconds"

if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the stand-alone program exited early (status $?)" >&2
    exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 50); do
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
echo "stand-alone program ran for ${seconds}s and quit"
