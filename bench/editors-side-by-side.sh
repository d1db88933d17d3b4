#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scribolt's window and Kate on the same two large texts, one after the other in one run, on a
# screen of their own (Xvfb with openbox), measured from outside by the same rules
# (bench/EditorSideBySide.cpp says which). Takes about five minutes.
#
#   bench/editors-side-by-side.sh [BUILD_FOLDER]     (default: build)
#
# EDITORS="scribolt kate" picks the editors, TEXTS="prose-50MB short-lines-2M" the texts;
# TYPING=no leaves the keys out (the load alone, in a minute or two).
set -euo pipefail

build=$(realpath "${1:-build}")
tool="$build/bench/EditorSideBySide"
scribolt="$build/app/scribolt"
for needed in "$tool" "$scribolt"; do
    [[ -x $needed ]] || { echo "missing $needed: build first" >&2; exit 1; }
done
for program in Xvfb openbox xdotool kate dbus-run-session; do
    command -v "$program" >/dev/null || { echo "needs $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
"$tool" --make "$work"

# A free display number, the screen and its window manager.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=":$display"
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
# Every window opens maximized, at the size of the screen: a window resized after it shows its
# text would lay that text out again, more or less of it as the moment falls.
cat >"$work/openbox.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application class="*"><maximized>yes</maximized></application></applications>
</openbox_config>
END
openbox --config-file "$work/openbox.xml" >/dev/null 2>&1 &
sleep 1

# Each run starts as a new user would: settings, state and data of its own.
run() {
    local label=$1
    shift
    local home="$work/home-$RANDOM"
    mkdir -p "$home"/{config,state,data}
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" \
        dbus-run-session -- "$tool" "$label" -- "$@" || echo "$label: not ready in time"
    rm -rf "$home" "$work"/.*.kate-swp
}

printf '%-26s | %9s | %9s | %11s | %31s | %10s | %8s | %8s\n' "editor, text" "ready" \
    "CPU then" "load freeze" "CPU a key (start mid end)" "key freeze" "at ready" "peak"
for text in ${TEXTS:-prose-50MB short-lines-2M}; do
    for editor in ${EDITORS:-kate scribolt}; do
        case $editor in
            kate) run "kate, $text" kate -n "$work/$text.txt" ;;
            scribolt) run "scribolt, $text" "$scribolt" "$work/$text.txt" ;;
        esac
    done
done
