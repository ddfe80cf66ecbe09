#!/usr/bin/env bash
# The layers stay apart: no engine file includes the game, the host or the build settings the game and host share;
# no game file includes the host; the host includes of the game only its entry headers (GameApplication.h,
# NativeCallbacks.h, HostMethods.h). Inside the game, the buttons' room (Classes/ui) includes no scene and no
# popup, which sit above it; the rules (Classes/rules) include nothing of the managers, scenes, popups, widgets,
# bridges, ads or master-data loading, nor a util piece that does, and the database (Classes/database) nothing above
# it. Every offending line is printed as FILE:LINE: INCLUDE; exit 1 when there is one.
# usage: include_directions.sh SOURCE_DIR
set -uo pipefail
root=$(cd "$1" && pwd)
cd "$root"
faults=0

# Header names of a layer, as they are included: paths under Classes/ ("Manager/GameManager.h") and file names in
# host/ ("DesktopHost.h").
# Kept as the keys of two arrays, so asking about each of thousands of includes starts no program.
declare -A game_headers host_headers
while IFS= read -r h; do game_headers[$h]=1; done < <(cd Classes && find . -name '*.h' | sed 's|^\./||')
while IFS= read -r h; do host_headers[$h]=1; done < <(cd host && find . -name '*.h' | sed 's|^\./||')
is_game() { [ -n "${game_headers[$1]+x}" ]; }
is_host() { [ -n "${host_headers[$1]+x}" ]; }

# Prints FILE:LINE:INCLUDE for every include of the files under $1, quoted or in angle brackets (both find the
# game's headers, since its folder is on the include path). A path that climbs into Classes/ ("../Classes/x.h")
# counts as the header it names ("x.h").
includes() {
  grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$1" |
    sed -E 's|^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*|\1:\2:\3|' |
    sed -E 's|^([^:]+:[0-9]+:)(\.\./)+Classes/|\1|'
}

report() {
  echo "$1:$2: includes \"$3\" ($4)"
  faults=$((faults + 1))
}

while IFS=: read -r file line inc; do
  [ -n "$file" ] || continue
  if is_game "$inc"; then report "$file" "$line" "$inc" "the engine never includes the game"; fi
  if is_host "$inc"; then report "$file" "$line" "$inc" "the engine never includes the host"; fi
  if [ "$inc" = "SproutSettings.h" ]; then report "$file" "$line" "$inc" "the build settings are the game's"; fi
done < <(includes engine)

while IFS=: read -r file line inc; do
  [ -n "$file" ] || continue
  # A game file's own folder-relative include is the game's; only names that are the host's alone count.
  if is_host "$inc" && ! is_game "$inc" && [ ! -e "$(dirname "$file")/$inc" ]; then
    report "$file" "$line" "$inc" "the game never includes the host"
  fi
done < <(includes Classes)

while IFS=: read -r file line inc; do
  [ -n "$file" ] || continue
  case "$inc" in
    scene/* | popup/*) report "$file" "$line" "$inc" "the buttons sit below the scenes and popups that use them" ;;
  esac
done < <(includes Classes/ui)

while IFS=: read -r file line inc; do
  [ -n "$file" ] || continue
  [ -e "host/$inc" ] && continue   # the host's own headers
  case "$inc" in GameApplication.h | NativeCallbacks.h | HostMethods.h) continue ;; esac
  if is_game "$inc"; then
    report "$file" "$line" "$inc" "the host sees only the game's entry headers"
  fi
done < <(includes host)

# Inside the game: the rules sit below the managers, scenes, popups, widgets, bridges, ads and master-data loading,
# and the database below the rules. An include is taken as the Classes/ path it names, from the file's own folder
# when it climbs ("../Manager/GameManager.h" from rules/ is "Manager/GameManager.h").
game_path() {
  local file=$1 inc=$2
  case "$inc" in
    ../*) realpath -m --relative-to=Classes "$(dirname "$file")/$inc" ;;
    *) echo "$inc" ;;
  esac
}
# The game's own includes of a util piece (its header and its source): a util the rules or the database use must not
# reach a manager through them.
util_reaches() {
  local piece=${1%.h} pattern=$2
  { cat "Classes/$piece.h" "Classes/$piece.cpp" 2> /dev/null || true; } |
    grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | grep -qE "\"($pattern)"
}
above_rules='Manager/|scene/|popup/|ui/|native/|ad/|master/'
while IFS=: read -r file line inc; do
  [ -n "$file" ] || continue
  # Only the rules' and the database's includes are looked at here (working out a path starts programs).
  case "$file" in Classes/rules/* | Classes/database/*) ;; *) continue ;; esac
  path=$(game_path "$file" "$inc")
  case "$file" in
    Classes/rules/*)
      if grep -qE "^($above_rules)" <<< "$path"; then
        report "$file" "$line" "$inc" "the rules include nothing above them: they are handed a context"
      elif [[ "$path" == util/* ]] && util_reaches "$path" "$above_rules"; then
        report "$file" "$line" "$inc" "the rules use only util pieces that include no manager"
      fi
      ;;
    Classes/database/*)
      if grep -qE "^($above_rules|rules/)" <<< "$path"; then
        report "$file" "$line" "$inc" "the database includes nothing above it"
      elif [[ "$path" == util/* ]] && util_reaches "$path" "[A-Za-z]+/"; then
        report "$file" "$line" "$inc" "the database uses only util pieces that include nothing of the game"
      fi
      ;;
  esac
done < <(includes Classes)

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) run the wrong way between engine/, Classes/ and host/, or inside Classes/"
  exit 1
fi
echo "includes run one way: host -> game entry headers -> engine; inside the game, rules and database below the rest"
