#!/usr/bin/env bash
# Makes what a desktop shows of the game: the icon at the usual sizes of the hicolor theme, and the man pages
# written from the programs' own --help (so they never drift from it).
# usage: make_desktop_files.sh OUT_DIR ICON_SVG APP_ID VERSION BUILD_MASTER_DIR INSTALLED_MASTER_DIR SPROUT MASTERDATA LAYOUT
set -euo pipefail
out=$1 svg=$2 app=$3 version=$4 build_master=$5 installed_master=$6 sprout=$7 masterdata=$8 layout=$9

rm -rf "$out/icons" "$out/man"
for size in 16 24 32 48 64 128 256 512; do
  dir="$out/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$dir/$app.png"
done
mkdir -p "$out/icons/hicolor/scalable/apps"
cp "$svg" "$out/icons/hicolor/scalable/apps/$app.svg"

# help2man names a page after the program it runs: run each under its installed name.
mkdir -p "$out/man" "$out/bin"
ln -sf "$sprout" "$out/bin/sprout"
ln -sf "$masterdata" "$out/bin/sprout-masterdata"
ln -sf "$layout" "$out/bin/sprout-layout"
page() {  # NAME SECTION DESCRIPTION [help2man options]
  local name=$1 section=$2 description=$3
  shift 3
  # The help shows this machine's defaults: the installed master data and a home-relative data folder.
  env -u XDG_DATA_HOME HOME='~' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    help2man --no-info --section="$section" --name="$description" "$@" "$out/bin/$name" |
    sed "s|$build_master|$installed_master|g" | gzip -9n > "$out/man/$name.$section.gz"
}
page sprout 6 "an idle game about growing bean sprouts"
page sprout-masterdata 1 "lint, publish, export, compare and unpack Sprout's master data" --no-discard-stderr --version-string="$version"
page sprout-layout 1 "view, play and check Sprout's layout files" --no-discard-stderr --version-string="$version"

# The package's change log (Debian wants one for a native package).
gzip -9nc "$(dirname "$0")/changelog" > "$out/changelog.gz"
