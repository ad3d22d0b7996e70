#!/usr/bin/env bash
# The .deb as a user receives it: packs the build, unpacks the package into a scratch root
# (no build tree, no installed copy) and runs the installed verso-cli from there; checks the
# declared dependencies, the desktop entry, the AppStream metadata and the icons.
#   deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/pack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
deb=$(ls "$work"/pack/verso_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no verso_*.deb was made"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6multimedia6 libsqlite3-0 libespeak-ng1 libmp3lame0 \
              fonts-noto-cjk fonts-material-design-icons-iconfont gstreamer1.0-plugins-good; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
for path in usr/bin/verso usr/bin/verso-cli usr/bin/verso-service \
            usr/lib/verso/data/app.so usr/lib/verso/data/libverso_core.so \
            usr/lib/verso/data/assets/data/poems_corpus.json \
            usr/share/icons/hicolor/256x256/apps/inc.quoven.verso.png \
            usr/share/icons/hicolor/16x16/apps/inc.quoven.verso.png; do
    [ -e "$root/$path" ] || fail "the package lacks $path"
done

# The installed command finds its libraries and data beside itself, whatever the folder.
home="$work/home"
mkdir -p "$home"
export HOME="$home" VERSO_HOME_ROOT="$home"
found=$(cd / && "$root/usr/bin/verso-cli" search --query 静夜思) || fail "verso-cli search failed"
id=$(grep -o '"id":"[^"]*"' <<<"$found" | head -n1 | cut -d'"' -f4)
[ -n "$id" ] || fail "search found nothing: $found"
title=$("$root/usr/bin/verso-cli" page-title --poem "$id" --locale zh-CN)
grep -q 静夜思 <<<"$title" || fail "the first result is not 静夜思: $title"
# Nothing of the build tree may be reached.
if ldd "$root/usr/lib/verso/verso-cli" | grep -q "$build"; then
    fail "verso-cli loads a library from the build tree"
fi

desktop-file-validate "$root/usr/share/applications/inc.quoven.verso.desktop" \
    || fail "desktop entry rejected"
grep -q '^MimeType=x-scheme-handler/verso;' "$root/usr/share/applications/inc.quoven.verso.desktop" \
    || fail "the desktop entry does not claim verso:// links"
appstreamcli validate --no-net "$root/usr/share/metainfo/inc.quoven.verso.metainfo.xml" \
    || fail "AppStream metadata rejected"
echo "package ok: $(basename "$deb")"
