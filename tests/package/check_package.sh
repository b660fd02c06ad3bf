#!/usr/bin/env bash
# Builds the Debian package from the build tree into a scratch folder, checks what it holds and
# what it depends on, unpacks it into a scratch root and starts the game from there as an
# installed game: no flag but --headless, its data in the XDG data folder.
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d /tmp/corvale-package.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/corvale_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

dpkg-deb -c "$deb" | awk '{print $1, $6}' | sed 's#\./#/#' >"$scratch/contents"
want=(/usr/games/corvale /usr/share/games/corvale/Corvale/Config/LevelConfigs.json
  /usr/share/games/corvale/Corvale/UI/logo.svg /usr/share/applications/com.orvane.corvale.desktop
  /usr/share/metainfo/com.orvane.corvale.metainfo.xml /usr/share/icons/hicolor/scalable/apps/com.orvane.corvale.svg
  /usr/share/man/man6/corvale.6.gz /usr/share/doc/corvale/copyright)
sizes=(16 22 24 32 48 64 128 256 512)
for s in "${sizes[@]}"; do want+=("/usr/share/icons/hicolor/${s}x${s}/apps/com.orvane.corvale.png"); done
for path in "${want[@]}"; do
  grep -q " $path\$" "$scratch/contents" || fail "the package lacks $path"
done
grep -q '^-rwxr-xr-x /usr/games/corvale$' "$scratch/contents" || fail "/usr/games/corvale is not an executable for all"
! grep -v ' /usr/\(games\|share\)/' "$scratch/contents" | grep -qv ' /usr/$' || fail "files outside /usr/games and /usr/share"

depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libcurl4 \
  libfontconfig1 libgif7 libssl3 fonts-dejavu-core fonts-wqy-microhei; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"

root="$scratch/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/com.orvane.corvale.desktop" || fail "the desktop entry is not valid"
grep -q '^Exec=/usr/games/corvale$' "$root/usr/share/applications/com.orvane.corvale.desktop" || fail "the desktop entry starts something else"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.orvane.corvale.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "the AppStream data is not valid"; }
grep -q "release version=\"$version\"" "$root/usr/share/metainfo/com.orvane.corvale.metainfo.xml" || fail "AppStream names another version"
for s in "${sizes[@]}"; do
  file "$root/usr/share/icons/hicolor/${s}x${s}/apps/com.orvane.corvale.png" | grep -q "PNG image data, $s x $s" ||
    fail "the ${s}x${s} icon is no ${s}x${s} PNG"
done

game="$root/usr/games/corvale"
[ "$("$game" --version)" = "corvale $version" ] || fail "--version does not say corvale $version"
# Installed: the resources are found beside the binary, the data goes to the XDG data folder; a
# headless run with no other flag goes through the start-up to the home screen.
mkdir -p "$scratch/home" "$scratch/xdg"
(cd / && env -u CORVALE_ASSETS HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" "$game" --headless \
  >"$scratch/run.log" 2>&1) || { tail -20 "$scratch/run.log" >&2; fail "the installed game stopped with an error"; }
log="$scratch/xdg/corvale/corvale.log"
[ -f "$scratch/xdg/corvale/prefs.sqlite" ] || fail "no store in the XDG data folder"
grep -q "assets $root/usr/share/games/corvale\$" "$log" || fail "the installed game read other resources: $(grep -m1 'assets ' "$log")"
grep -q 'scene StartScene' "$log" || fail "no home screen in the log"
[ -z "$(ls -A "$scratch/home")" ] || fail "the game wrote outside the XDG data folder: $(ls -A "$scratch/home")"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1)), $(wc -l <"$scratch/contents") entries, installed game reached the home screen"
