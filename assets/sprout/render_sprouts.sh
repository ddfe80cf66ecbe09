#!/usr/bin/env bash
# Draws every sprout kind of the catalogue and renders the pictures the game loads:
#   pirrin/original/pirrin_NNN.png   the card and book picture (360 x 570)
#   pirrin/main/pirrin_NNN.png       the field picture (120 x 190, bottom centre at the hole)
#   pirrin/book/pirrin_NNN_1.png     the book's "not found yet" silhouette (360 x 570, over the card picture)
#   pirrin/book/pirrin_NNN_0.png     the book's locked silhouette (360 x 570)
#   thumb/thumb_GG_2.jpg             the card background of each laboratory grade (GG = grade - 1)
# NNN is the sprout id - 1. Each kind is composed from kinds.tsv (shape, face, colours, accessories) and the SVG
# fragments in parts/; the composed SVG sources are kept in the work folder given as the fifth argument.
# A catalogue kind without a row in kinds.tsv, or a row naming a part that does not exist, fails the build.
# Usage: render_sprouts.sh KINDS_TSV PARTS_DIR MASTER_DATA_DIR MATERIAL_DIR SVG_WORK_DIR
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true
kinds="$1"; parts="$2"; master="$3"; out="$4"; work="$5"
mkdir -p "$work" "$out/pirrin/original" "$out/pirrin/main" "$out/pirrin/book" "$out/thumb"

fail() { echo "render_sprouts: $*" >&2; exit 1; }

# The sprout ids of the catalogue (column sproutId of base.tsv).
catalogue_ids() {
  awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "sproutId") c = i; next }
    NF > 1 && $0 !~ /^#/ { print $c }' "$master/base.tsv"
}

# The ids of the laboratory grades (column id of laboratory.tsv).
grade_ids() {
  awk -F'\t' 'NR > 1 && NF > 1 && $0 !~ /^#/ { print $1 }' "$master/laboratory.tsv"
}

read_part() {  # file: prints it, or fails naming it
  [ -f "$1" ] || fail "missing part $1"
  cat "$1"
}

# Accessory layers of one kind: concatenation of LAYER_NAME.svg for every accessory that has one.
layer() {  # layer accessories...
  local name="$1"; shift
  local acc text=""
  for acc in "$@"; do
    [ -f "$parts/${name}_$acc.svg" ] && text+="$(cat "$parts/${name}_$acc.svg")"$'\n'
  done
  printf '%s' "$text"
}

stem_svg() {  # width path
  local w="$1" d="$2"
  printf '<path d="%s" stroke="@OUTLINE@" stroke-opacity="0.55" stroke-width="%s" stroke-linecap="round" fill="none"/>\n' "$d" $((w + 6))
  printf '<path d="%s" stroke="@STEM@" stroke-width="%s" stroke-linecap="round" fill="none"/>\n' "$d" "$w"
  printf '<path d="%s" stroke="#ffffff" stroke-opacity="0.7" stroke-width="%s" stroke-linecap="round" fill="none" transform="translate(-%s 0)"/>\n' \
    "$d" $(( (w + 3) / 4 )) $(( w / 4 ))
}

compose() {  # id shape head light outline stem leaf accent eye face accessories...
  local id="$1" shape="$2" head="$3" light="$4" outline="$5" stem="$6" leaf="$7" accent="$8" eye="$9" face="${10}"
  shift 10
  local accessories=("$@") acc found
  for acc in "${accessories[@]}"; do
    found=0
    for l in back headback skin head front; do [ -f "$parts/${l}_$acc.svg" ] && found=1; done
    [ "$found" = 1 ] || fail "kind $id: no part for accessory '$acc'"
  done
  local headbody
  headbody="$(layer headback "${accessories[@]}")"
  headbody+='<ellipse rx="50" ry="44" fill="url(#head)" stroke="@OUTLINE@" stroke-width="4"/>'$'\n'
  headbody+="$(layer skin "${accessories[@]}")"$'\n'
  headbody+='<path d="M-32 -22 Q-24 -36 -6 -39" stroke="#ffffff" stroke-opacity="0.85" stroke-width="6" stroke-linecap="round" fill="none"/>'$'\n'
  headbody+="$(read_part "$parts/face_$face.svg")"$'\n'
  headbody+="$(layer head "${accessories[@]}")"

  local body="" kind rest
  while read -r kind rest; do
    case "$kind" in
      stem) body+="$(stem_svg "${rest%% *}" "${rest#* }")"$'\n' ;;
      head) body+="<g transform=\"$rest\">"$'\n'"$headbody"$'\n'"</g>"$'\n' ;;
      raw) body+="$rest"$'\n' ;;
      '') ;;
      *) fail "shape $shape: unknown line '$kind'" ;;
    esac
  done < <(read_part "$parts/shape_$shape.txt")

  local svg
  svg='<svg xmlns="http://www.w3.org/2000/svg" width="240" height="380" viewBox="0 0 240 380">'$'\n'
  svg+='<defs><radialGradient id="head" cx="0.38" cy="0.32" r="0.75"><stop offset="0" stop-color="@LIGHT@"/><stop offset="1" stop-color="@HEAD@"/></radialGradient>'
  svg+='<clipPath id="headclip"><ellipse rx="50" ry="44"/></clipPath></defs>'$'\n'
  svg+="$(layer back "${accessories[@]}")"$'\n'
  svg+='<path d="M120 372 q-12 6 -20 3 M120 372 q10 7 18 5 M120 372 l-2 6" stroke="@OUTLINE@" stroke-width="3" stroke-linecap="round" fill="none"/>'$'\n'
  svg+="$body"
  svg+="$(layer front "${accessories[@]}")"$'\n'
  svg+='</svg>'
  svg="${svg//@HEAD@/$head}"; svg="${svg//@LIGHT@/$light}"; svg="${svg//@OUTLINE@/$outline}"
  svg="${svg//@STEM@/$stem}"; svg="${svg//@LEAF@/$leaf}"; svg="${svg//@ACCENT@/$accent}"; svg="${svg//@EYE@/$eye}"
  printf '%s\n' "$svg"
}

# Book silhouettes: the kind's outline filled with one colour (a question mark on the locked one).
silhouette() {  # source.svg colour mark
  local src="$1" colour="$2" mark="$3"
  local inner
  inner="$(sed -e '1d' -e '$d' "$src")"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="240" height="380" viewBox="0 0 240 380">\n'
  printf '<defs><filter id="flat"><feFlood flood-color="%s"/><feComposite in2="SourceAlpha" operator="in"/></filter></defs>\n' "$colour"
  printf '<g filter="url(#flat)">%s</g>\n' "$inner"
  if [ "$mark" = 1 ]; then
    printf '<text x="120" y="150" font-family="Noto Sans CJK JP" font-weight="bold" font-size="84" fill="#ffffff" text-anchor="middle">?</text>\n'
  fi
  printf '</svg>\n'
}

declare -A rows
while IFS=$'\t' read -r id rest; do
  [[ -z "$id" || "$id" == \#* ]] && continue
  rows[$id]="$rest"
done <"$kinds"

count=0
for id in $(catalogue_ids); do
  [ -n "${rows[$id]:-}" ] || fail "sprout kind $id of base.tsv has no row in $(basename "$kinds")"
  IFS=$'\t' read -r shape head light outline stem leaf accent eye face accessories <<<"${rows[$id]}"
  # shellcheck disable=SC2086
  read -r -a accs <<<"$accessories"
  n="$(printf '%03d' $((id - 1)))"
  compose "$id" "$shape" "$head" "$light" "$outline" "$stem" "$leaf" "$accent" "$eye" "$face" "${accs[@]}" >"$work/pirrin_$n.svg"
  rsvg-convert --format=png -w 360 -h 570 -o "$out/pirrin/original/pirrin_$n.png" "$work/pirrin_$n.svg"
  rsvg-convert --format=png -w 120 -h 190 -o "$out/pirrin/main/pirrin_$n.png" "$work/pirrin_$n.svg"
  silhouette "$work/pirrin_$n.svg" "#c9b99a" 0 >"$work/pirrin_${n}_1.svg"
  silhouette "$work/pirrin_$n.svg" "#9a8f80" 1 >"$work/pirrin_${n}_0.svg"
  rsvg-convert --format=png -w 360 -h 570 -o "$out/pirrin/book/pirrin_${n}_1.png" "$work/pirrin_${n}_1.svg"
  rsvg-convert --format=png -w 360 -h 570 -o "$out/pirrin/book/pirrin_${n}_0.png" "$work/pirrin_${n}_0.svg"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no sprout kinds in $master/base.tsv"

# Card backgrounds per laboratory grade: the grade's sky and hills, brighter and busier as the grade rises.
skies=("#bfe8ff" "#b4e4ff" "#a8e0fb" "#b8e0f5" "#c4dcf2" "#d0d8f0" "#ffe0c4" "#ffd8b4" "#fbcfc0" "#e4d0f2" "#d4c8f2" "#c0c8f2" "#a8c0ee" "#98b4ea")
hills=("#b9e59a" "#b4e294" "#aede8c" "#a8da86" "#a3d681" "#9ed27c" "#b7d98c" "#b0d487" "#aacf84" "#a6cc8a" "#a0c98c" "#9ac68e" "#94c390" "#8ec092")
for grade in $(grade_ids); do
  g=$(( (grade - 1) % ${#skies[@]} ))
  sparkles=""
  for k in $(seq 1 "$grade"); do
    x=$(( (k * 97) % 460 + 10 )); y=$(( (k * 53) % 150 + 20 ))
    sparkles+="<circle cx=\"$x\" cy=\"$y\" r=\"$(( 3 + k % 4 ))\" fill=\"#ffffff\" opacity=\"0.8\"/>"
  done
  gg="$(printf '%02d' $((grade - 1)))"
  cat >"$work/thumb_${gg}_2.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="480" height="360" viewBox="0 0 480 360">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${skies[$g]}"/><stop offset="1" stop-color="#fffbee"/></linearGradient>
<radialGradient id="sun"><stop offset="0" stop-color="#fff8d0"/><stop offset="1" stop-color="#fff8d0" stop-opacity="0"/></radialGradient></defs>
<rect width="480" height="360" fill="url(#sky)"/>
<circle cx="240" cy="150" r="170" fill="url(#sun)"/>
$sparkles
<g fill="#ffffff" opacity="0.9"><ellipse cx="90" cy="70" rx="56" ry="20"/><ellipse cx="120" cy="58" rx="36" ry="20"/><ellipse cx="390" cy="100" rx="50" ry="17"/></g>
<path d="M0 270 Q120 220 240 262 T480 250 L480 360 L0 360 Z" fill="${hills[$g]}"/>
<path d="M0 300 Q160 262 300 296 T480 290 L480 360 L0 360 Z" fill="${hills[$g]}" opacity="0.7"/>
<text x="456" y="340" font-family="Noto Sans CJK JP" font-weight="bold" font-size="22" fill="#ffffff" opacity="0.85" text-anchor="end">Lv.$grade</text>
</svg>
EOF
  rsvg-convert --format=png -o "$work/thumb_${gg}_2.png" "$work/thumb_${gg}_2.svg"
  convert "$work/thumb_${gg}_2.png" -quality 90 "$out/thumb/thumb_${gg}_2.jpg"
done
echo "render_sprouts: $count sprout kinds drawn"
