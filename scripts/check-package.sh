#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a build folder (build/ unless named) and checks it as a user's
# machine meets it: lintian, the binaries' hardening, the desktop file and metadata validators,
# the manual page rendered, and the program run from the unpacked package alone (--version, a
# --convert, the window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
"$root/scripts/ensure-packages.sh" dpkg-dev file lintian devscripts desktop-file-utils appstream \
    man-db

step() { printf '== %s\n' "$*" >&2; }

step "package"
rm -f "$build"/scribolt_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/scribolt_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Recommends\|Installed-Size\):/  &/p' >&2

scratch=$(mktemp -d)
trap 'kill "${window:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

step "lintian"
lintian --fail-on error,warning --display-info "$deb" | tee "$scratch/lintian"
# Its hardening tags are only "info"; each means a binary built without cmake/Hardening.cmake.
if grep -q ': hardening-' "$scratch/lintian"; then
    echo "lintian finds binaries that are not hardened" >&2
    exit 1
fi

dpkg-deb --extract "$deb" "$scratch/root"
usr="$scratch/root/usr"

# The stack protector too, which lintian leaves out. Not the control-flow marking: the linker
# keeps it only when every object has it, and Debian 12's C start-up files (Scrt1.o, crti.o)
# have none, though our own code carries its branch-target marks (endbr64).
step "hardening"
hardening-check --nocfprotection "$usr/bin/scribolt" "$usr/lib/scribolt/scribolt-window.so"

step "desktop file and metadata"
desktop-file-validate "$usr/share/applications/scribolt.desktop"
appstreamcli validate --no-net --no-color "$usr"/share/metainfo/*.metainfo.xml | tee "$scratch/hints"
if grep -qE '^[WE]: ' "$scratch/hints"; then
    exit 1
fi

step "manual page"
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$usr/share/man/man1/scribolt.1.gz" >/dev/null 2>"$scratch/man-warnings"
if [[ -s "$scratch/man-warnings" ]]; then
    cat "$scratch/man-warnings" >&2
    exit 1
fi
bash -n "$usr/share/bash-completion/completions/scribolt"

# The unpacked program alone: no build tree on any path, a home folder of its own.
step "the unpacked program"
export HOME="$scratch/home" XDG_RUNTIME_DIR= LD_LIBRARY_PATH=
mkdir -m 700 "$HOME"
cd "$scratch"
version=$(dpkg-deb --field "$deb" Version)
[[ $("$usr/bin/scribolt" --version) == "scribolt $version" ]]
"$usr/bin/scribolt" --convert "$root/tests/golden/prose.txt" -o prose.htm
cmp prose.htm "$root/tests/golden/prose.htm"

# The window: up when the process has loaded the package's window module and Qt's platform
# plugin, and still running a second later.
QT_QPA_PLATFORM=offscreen "$usr/bin/scribolt" 2>"$scratch/window-errors" &
window=$!
for _ in $(seq 100); do
    maps=$(cat "/proc/$window/maps" 2>/dev/null || true)
    if grep -q "$usr/lib/scribolt/scribolt-window.so" <<<"$maps" &&
        grep -q 'platforms/libqoffscreen.so' <<<"$maps"; then
        break
    fi
    kill -0 "$window" 2>/dev/null || break
    sleep 0.2
done
sleep 1
if ! kill -0 "$window" 2>/dev/null || ! grep -q "$usr/lib/scribolt/scribolt-window.so" <<<"$maps"; then
    echo "the window did not come up from the package:" >&2
    cat "$scratch/window-errors" >&2
    exit 1
fi
kill "$window"
wait "$window" || true
window=
step "package checked: $deb"
