#!/usr/bin/env bash
# The game as a player gets it: `cmake --install` into a fresh prefix and the Debian package unpacked into a clean
# root each give a game that starts from any working directory, headless, plays to the field on the master data
# installed beside it and saves; the desktop entry and the metainfo validate; lintian (where installed) finds no
# error in the package.
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$work/play.txt" <<'SCRIPT'
wait-scene MainScene 60
drag 375 400 375 700 0.3
quit
SCRIPT

# Plays the installed executable $1 whose data folder is $2 from an unrelated working directory.
play() {
  local exe=$1 share=$2 data="$work/data-$3"
  (cd "$work" && "$exe" --headless --seed 1 --clock 1790000000 --data-dir "$data" --script "$work/play.txt") \
    > "$work/out-$3.txt" 2>&1 || { cat "$work/out-$3.txt"; fail "$3: the installed game did not play to the field"; }
  grep -q "assets in $share/Resources/" "$data/sprout.log" || fail "$3: the game did not use its installed assets"
  "$exe" --help > "$work/help-$3.txt"
  grep -q "default: file://$share/master)" "$work/help-$3.txt" || fail "$3: the default master data is not the installed copy"
  [ -s "$data/sprout.db" ] || fail "$3: nothing saved"
}

# 1. cmake --install into a prefix of our own.
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" || fail "cmake --install failed"
play "$work/prefix/games/sprout" "$work/prefix/share/games/sprout" prefix
for tool in sprout-masterdata sprout-layout; do
  "$work/prefix/bin/$tool" --help > /dev/null 2>&1 || fail "$tool is not installed or does not run"
done

# 2. The Debian package, unpacked into a clean root.
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/sprout_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no sprout_VERSION_amd64.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsqlcipher0 libcurl4 fonts-noto-cjk libwebkit2gtk-4.1-0; do
  case "$depends" in *"$lib"*) ;; *) fail "the package does not depend on $lib: $depends" ;; esac
done
dpkg-deb -x "$deb" "$work/root"
play "$work/root/usr/games/sprout" "$work/root/usr/share/games/sprout" package
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml > "$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt"; fail "the metainfo does not validate"; }
# What a software centre shows a Japanese player: the names, a description and captions in Japanese, screenshots,
# the language the game speaks.
entry=$(cat "$work"/root/usr/share/applications/*.desktop)
meta=$(cat "$work"/root/usr/share/metainfo/*.metainfo.xml)
for want in "Name[ja]=" "GenericName[ja]=" "Comment[ja]=" "Keywords[ja]="; do
  case "$entry" in *"$want"*) ;; *) fail "the desktop entry has no $want" ;; esac
done
for want in '<name xml:lang="ja">' '<summary xml:lang="ja">' '<p xml:lang="ja">' '<screenshot type="default">' \
            '<caption xml:lang="ja">' '<lang>ja</lang>'; do
  case "$meta" in *"$want"*) ;; *) fail "the metainfo has no $want" ;; esac
done
for size in 16x16 32x32 48x48 64x64 128x128 256x256 512x512; do
  [ -s "$work/root/usr/share/icons/hicolor/$size/apps/jp.sprout.Sprout.png" ] || fail "no $size icon"
done
[ -s "$work/root/usr/share/man/man6/sprout.6.gz" ] || fail "no man page"
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
  if grep -q '^E:' "$work/lintian.txt"; then cat "$work/lintian.txt"; fail "lintian reports errors"; fi
fi
echo "installed and packaged game plays: $(basename "$deb")"
