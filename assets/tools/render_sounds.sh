#!/usr/bin/env bash
# Renders the game's sounds with sox: every assets/sound/se/NAME.recipe (sox effect arguments after a silent
# input, ":" chaining segments) becomes sound/se/NAME.mp3, and every assets/sound/bgm/NAME.score (tempo and voices
# of notes, see bgm_main.score) becomes sound/bgm/NAME.mp3, mixed from its voices and trimmed to its exact length
# so a looping track joins without a gap.
# Usage: render_sounds.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
src="$1"; out="$2"
rate=44100
mkdir -p "$out/se" "$out/bgm"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for recipe in "$src"/se/*.recipe; do
  name="$(basename "$recipe" .recipe)"
  # shellcheck disable=SC2046  # the recipe is a list of sox arguments
  sox -V1 -n -r "$rate" -c 2 "$work/$name.wav" $(grep -v '^#' "$recipe")
  sox -V1 "$work/$name.wav" -C 128 "$out/se/$name.mp3" norm -3
done

# One note (or a "+"-stacked chord, or "r" for a rest) of `beats` at `tempo` with instrument `inst`.
render_note() {
  local inst="$1" token="$2" tempo="$3" file="$4"
  local note="${token%/*}" beats="${token#*/}"
  local seconds
  seconds="$(awk -v b="$beats" -v t="$tempo" 'BEGIN { printf "%.6f", b * 60 / t }')"
  if [ "$note" = "r" ]; then
    sox -V1 -n -r "$rate" -c 1 "$file" trim 0 "$seconds"
    return
  fi
  local tones=() count=0
  IFS='+' read -r -a parts <<<"$note"
  for p in "${parts[@]}"; do tones+=("$inst" "$p"); count=$((count + 1)); done
  local release
  release="$(awk -v s="$seconds" 'BEGIN { r = s * 0.6; if (r > 0.5) r = 0.5; printf "%.6f", r }')"
  sox -V1 -n -r "$rate" -c "$count" "$file" synth "$seconds" "${tones[@]}" remix - \
    fade q 0.01 "$seconds" "$release"
}

for score in "$src"/bgm/*.score; do
  name="$(basename "$score" .score)"
  tempo=100; voice=-1; inst=""; gains=()
  declare -A files=()
  while read -r line; do
    line="${line%%#*}"
    [ -z "${line// }" ] && continue
    set -- $line
    case "$1" in
      tempo) tempo="$2" ;;
      voice) voice=$((voice + 1)); inst="$2"; gains[$voice]="$3"; files[$voice]="" ;;
      *)
        for token in "$@"; do
          n=$(( $(ls "$work" | wc -l) ))
          f="$work/${name}_${voice}_$n.wav"
          render_note "$inst" "$token" "$tempo" "$f"
          files[$voice]+="$f "
        done ;;
    esac
  done <"$score"
  voices=()
  length=""
  for v in $(seq 0 "$voice"); do
    # shellcheck disable=SC2086
    sox -V1 ${files[$v]} "$work/${name}_voice$v.wav" gain "${gains[$v]}"
    d="$(soxi -D "$work/${name}_voice$v.wav")"
    if [ -z "$length" ] || awk -v a="$d" -v b="$length" 'BEGIN { exit !(a > b) }'; then length="$d"; fi
    voices+=(-v 1 "$work/${name}_voice$v.wav")
  done
  if [ "${#voices[@]}" -gt 3 ]; then
    sox -V1 -m "${voices[@]}" -c 2 "$work/${name}_mix.wav" reverb 35 50 70 norm -4 trim 0 "$length"
  else
    sox -V1 "${voices[1]}" -c 2 "$work/${name}_mix.wav" reverb 35 50 70 norm -4 trim 0 "$length"
  fi
  sox -V1 "$work/${name}_mix.wav" -C 160 "$out/bgm/$name.mp3"
  unset files
done
