#!/usr/bin/env bash
# Draws the pictures of the ranking events:
#   ranking/trophy/trophy_F_G.png   trophy of grade G + 1 (0 gold, 1 silver, 2 bronze, 3 the prize plaque) of the
#                                   event pictures F (a row of TEMPLATE_DIR/events.tsv, ranking.rankingFileId)
#   ranking/logo/logo_F.png         the event's title ribbon with its title and decoration (decor_NAME.svg)
# Usage: render_ranking.sh TEMPLATE_DIR MATERIAL_DIR
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true
src="$1"; out="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/ranking/trophy" "$out/ranking/logo"

fill() {  # template png KEY=VALUE...
  local text
  text="$(cat "$1")"; local png="$2"; shift 2
  for pair in "$@"; do text="${text//@${pair%%=*}@/${pair#*=}}"; done
  local svg="$work/$(basename "$png" .png).svg"
  printf '%s\n' "$text" >"$svg"
  rsvg-convert --format=png --output="$png" "$svg"
}

# Cup colours by grade: main, light, dark.
mains=("#ffd23f" "#d4dde6" "#e7a86a" "#c9a27a")
lights=("#fff3a8" "#ffffff" "#ffd8b0" "#ead2b4")
darks=("#d49a1c" "#8f9cab" "#b66f35" "#8f6a48")
cup='<path d="M35 18 H115 V58 Q115 104 75 110 Q35 104 35 58 Z" fill="url(#cup)" stroke="@DARK@" stroke-width="3"/>
  <path d="M35 30 H14 Q12 72 42 78 M115 30 H136 Q138 72 108 78" stroke="@DARK@" stroke-width="9" fill="none" stroke-linecap="round"/>
  <rect x="64" y="110" width="22" height="20" fill="@DARK@"/>
  <rect x="40" y="128" width="70" height="34" rx="8" fill="@MAIN@" stroke="@DARK@" stroke-width="3"/>
  <rect x="52" y="138" width="46" height="14" rx="4" fill="@LIGHT@"/>'
plaque='<path d="M32 30 H118 V98 Q118 136 75 152 Q32 136 32 98 Z" fill="url(#cup)" stroke="@DARK@" stroke-width="3"/>
  <path d="M44 40 H106 V96 Q106 124 75 138 Q44 124 44 96 Z" fill="none" stroke="@LIGHT@" stroke-width="3"/>
  <rect x="36" y="150" width="78" height="16" rx="6" fill="@DARK@"/>'
numbers=("1" "2" "3" "★")

count=0
while IFS=$'\t' read -r fileId name ribbon ribbonDark decor; do
  [[ -z "$fileId" || "$fileId" == \#* ]] && continue
  [ -f "$src/decor_$decor.svg" ] || { echo "render_ranking: event pictures $fileId: no decor_$decor.svg" >&2; exit 1; }
  # Up to seven characters sit in the ribbon's middle; a longer title moves right of the decoration and shrinks to
  # fit the 350 points left there.
  size=42; x=260; y=78; length=$(LC_ALL=C.UTF-8 bash -c 'printf %s "${#1}"' _ "$name")
  if [ "$length" -gt 7 ]; then x=287; size=$(( 350 / length < 42 ? 350 / length : 42 )); y=$(( 62 + size * 38 / 100 )); fi
  fill "$src/logo.template.svg" "$out/ranking/logo/logo_$fileId.png" NAME="$name" RIBBON="$ribbon" \
    RIBBONDARK="$ribbonDark" DECOR="$(cat "$src/decor_$decor.svg")" X="$x" Y="$y" SIZE="$size"
  for g in 0 1 2 3; do
    shape="$cup"; emblemY=64; shine=36
    if [ "$g" -eq 3 ]; then shape="$plaque"; emblemY=86; shine=48; fi
    shape="${shape//@MAIN@/${mains[$g]}}"; shape="${shape//@LIGHT@/${lights[$g]}}"; shape="${shape//@DARK@/${darks[$g]}}"
    fill "$src/trophy.template.svg" "$out/ranking/trophy/trophy_${fileId}_$g.png" SHAPE="$shape" \
      MAIN="${mains[$g]}" LIGHT="${lights[$g]}" DARK="${darks[$g]}" EMBLEM="$ribbon" EMBLEMY="$emblemY" \
      NUMY="$(( emblemY + 7 ))" NUM="${numbers[$g]}" SHINEY="$(( shine + 30 ))" SHINEY2="$shine" SHINEY3="$(( shine - 6 ))"
  done
  count=$((count + 1))
done <"$src/events.tsv"
[ "$count" -gt 0 ] || { echo "render_ranking: no event pictures in $src/events.tsv" >&2; exit 1; }

echo "render_ranking: event pictures drawn"
