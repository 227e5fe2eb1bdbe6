#!/usr/bin/env bash
# Starts the stand-alone program on a private 2560 x 1400 X server with a clean home and checks the
# window it opens: at least the editor's size for that screen (80 percent of the height in the
# design proportion: 1081 x 1120; without a window manager the window also carries JUCE's own frame,
# title and option bars), and a screenshot that shows the editor's background colour, is not blank,
# and whose background-coloured area, the editor itself, is 1081 wide and at least 1120 high (the
# program's notice bar above the editor may hold a few pixels of the same colour). Needs Xvfb,
# xdotool and ImageMagick.
set -u
program="$1"
# Polls of a tenth of a second: a minute before a wait gives up. Every wait is for a condition.
polls=600

for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/setup" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "stand-alone program not found: $program" >&2
    exit 1
fi

work=$(mktemp -d)
server=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    [ -n "${KEEP_SCREENSHOT:-}" ] && cp "$work/screen.png" "$KEEP_SCREENSHOT"
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses: the first free one from 90 up.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 2560x1400x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 1 "$polls"); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=":$display"

home="$work/home"
mkdir -p "$home"
# A first run covers the editor with its notice, then the tour and the notes; this test measures the
# editor itself, so the settings say all three were seen at this version.
here="$(cd "$(dirname "$0")" && pwd)"
version=$(sed -n 's/.*currentVersion = "\([^"]*\)".*/\1/p' "$here/../../src/ui/help/WhatsNew.h")
printf '<?xml version="1.0" encoding="UTF-8"?>\n<ZEMRA-SETTINGS earlyAccessNoticeShown="1" tourShown="1" lastSeenVersion="%s"/>\n' \
    "$version" >"$home/settings.xml"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    QUORVANEL_SETTINGS_FILE="$home/settings.xml" "$program" >"$work/program.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 "$polls"); do
    window=$(xdotool search --onlyvisible --name "QUORVANEL" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no QUORVANEL window appeared" >&2
    cat "$work/program.log" >&2
    exit 1
fi
# Measures the window and its screenshot; the reasons it fails go to $work/why. The editor paints
# after the window shows, so the measure is taken again until it passes or the polls run out.
measure() {
    : >"$work/why"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local status=0
    if [ "$WIDTH" -lt 1081 ]; then
        echo "the window is $WIDTH wide, less than 1081" >>"$work/why"
        status=1
    fi
    if [ "$HEIGHT" -lt 1120 ]; then
        echo "the window is $HEIGHT high, less than 1120" >>"$work/why"
        status=1
    fi

    import -window root "$work/screen.png"
    colours=$(convert "$work/screen.png" -format %c histogram:info:- 2>/dev/null)
    if ! grep -qi "#080807" <<<"$colours"; then
        echo "the screenshot holds no pixel of the background 0x080807" >>"$work/why"
        status=1
    fi
    if [ "$(wc -l <<<"$colours")" -lt 3 ]; then
        echo "the screenshot is blank" >>"$work/why"
        status=1
    fi
    # The editor fills its whole area with the background around its widgets: the bounding box of
    # that colour is the editor.
    editorArea=$(convert "$work/screen.png" -fill white +opaque "#080807" -fill black -opaque "#080807" -negate \
        -trim -format "%w %h" info:- 2>/dev/null)
    read -r areaWidth areaHeight <<<"$editorArea"
    if [ "${areaWidth:-0}" -ne 1081 ] || [ "${areaHeight:-0}" -lt 1120 ]; then
        echo "the editor shows at $editorArea, not 1081 wide and at least 1120 high" >>"$work/why"
        status=1
    fi
    return "$status"
}

status=1
for _ in $(seq 1 "$polls"); do
    kill -0 "$pid" 2>/dev/null || break
    measure && { status=0; break; }
    sleep 0.1
done
echo "window $window: ${WIDTH:-?} x ${HEIGHT:-?}, editor area: ${editorArea:-?}"
cat "$work/why" >&2
kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; status=1; }
[ "$status" -eq 0 ] && echo "stand-alone editor window shown at ${WIDTH} x ${HEIGHT}"
exit "$status"
