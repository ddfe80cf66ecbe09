#!/usr/bin/env bash
# Draws the pictures of the ranking events:
#   ranking/trophy/trophy_F_G.png   trophy of grade G + 1 (0 gold, 1 silver, 2 bronze, 3 the prize plaque) of the
#                                   event pictures F (rankingFileId of ranking.tsv)
#   ranking/logo/logo_F.png         the event's title ribbon, with its rankingName
# Usage: render_ranking.sh TEMPLATE_DIR MATERIAL_DIR MASTER_DATA_DIR
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true
src="$1"; out="$2"; master="$3"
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

# Event colours by picture set: autumn leaves, winter snow, spring blossom, summer sea, then round again.
ribbons=("#e8793a" "#5aa8e0" "#e58fb4" "#3fb8a8")
ribbonDarks=("#b24f1c" "#2f6fa8" "#b8567f" "#2a8276")
decors=('<path d="M70 40 l6 -12 l6 12 l12 -4 l-6 12 l10 6 l-14 2 l2 12 l-10 -8 l-10 8 l2 -12 l-14 -2 l10 -6 l-6 -12 z" fill="#ffd23f" stroke="#ffffff" stroke-width="2"/>'
        '<g stroke="#ffffff" stroke-width="5" stroke-linecap="round"><path d="M76 38 V86 M56 50 L96 74 M56 74 L96 50"/></g>'
        '<g fill="#fff0f6" stroke="#ffffff" stroke-width="2"><circle cx="76" cy="50" r="9"/><circle cx="90" cy="60" r="9"/><circle cx="84" cy="76" r="9"/><circle cx="68" cy="76" r="9"/><circle cx="62" cy="60" r="9"/></g>'
        '<path d="M56 70 Q66 56 76 70 T96 70" stroke="#ffffff" stroke-width="6" fill="none" stroke-linecap="round"/>')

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

while IFS=$'\t' read -r fileId name; do
  [ -n "$fileId" ] || continue
  e=$(( (fileId - 1) % ${#ribbons[@]} ))
  fill "$src/logo.template.svg" "$out/ranking/logo/logo_$fileId.png" NAME="$name" RIBBON="${ribbons[$e]}" \
    RIBBONDARK="${ribbonDarks[$e]}" DECOR="${decors[$e]}"
  for g in 0 1 2 3; do
    shape="$cup"; emblemY=64; shine=36
    if [ "$g" -eq 3 ]; then shape="$plaque"; emblemY=86; shine=48; fi
    shape="${shape//@MAIN@/${mains[$g]}}"; shape="${shape//@LIGHT@/${lights[$g]}}"; shape="${shape//@DARK@/${darks[$g]}}"
    fill "$src/trophy.template.svg" "$out/ranking/trophy/trophy_${fileId}_$g.png" SHAPE="$shape" \
      MAIN="${mains[$g]}" LIGHT="${lights[$g]}" DARK="${darks[$g]}" EMBLEM="${ribbons[$e]}" EMBLEMY="$emblemY" \
      NUMY="$(( emblemY + 7 ))" NUM="${numbers[$g]}" SHINEY="$(( shine + 30 ))" SHINEY2="$shine" SHINEY3="$(( shine - 6 ))"
  done
done < <(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) { if ($i == "rankingFileId") f = i; if ($i == "rankingName") n = i }; next }
           NF > 1 && $0 !~ /^#/ { print $f "\t" $n }' "$master/ranking.tsv" | sort -u -t$'\t' -k1,1n)

echo "render_ranking: event pictures drawn"
