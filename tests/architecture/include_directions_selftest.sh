#!/usr/bin/env bash
# The guard of include_directions.sh itself: a copy of the three layers with one include the wrong way in each, one
# from the buttons' room up to a popup (and the host's two other spellings of one), and one of each kind below the
# rules and the database, must be refused, naming every one, and the copy without them accepted.
# usage: include_directions_selftest.sh SOURCE_DIR
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/engine" "$root/Classes" "$root/host" "$work/"
guard="$root/tests/architecture/include_directions.sh"
bash "$guard" "$work" > /dev/null || { echo "FAIL: the unchanged layers are refused"; exit 1; }

echo '#include "Manager/GameManager.h"' >> "$work/engine/src/core/Node.cpp"
echo '#include "DesktopHost.h"' >> "$work/Classes/rules/Field.cpp"
echo '#include "popup/PopupVex.h"' >> "$work/Classes/ui/ButtonVex.cpp"
echo '#include "scene/MainScene.h"' >> "$work/host/SproutMain.cpp"
# The host's other ways to reach a game header that is not an entry header: angle brackets, a path into Classes/.
echo '#include <Manager/GameManager.h>' >> "$work/host/WindowView.cpp"
echo '#include "../Classes/rules/Field.h"' >> "$work/host/HostOverlay.cpp"
# Inside the game: the rules reaching each room above them (one by a climbing path) and a util piece that includes a
# manager; the database reaching the rules, a manager and a util piece that includes the game.
echo '#include "Manager/GameManager.h"' >> "$work/Classes/rules/Fever.cpp"
echo '#include "scene/MainScene.h"' >> "$work/Classes/rules/Moist.cpp"
echo '#include "popup/PopupShare.h"' >> "$work/Classes/rules/Spray.cpp"
echo '#include "native/SensorNativeBridge.h"' >> "$work/Classes/rules/SproutLottery.cpp"
echo '#include "ad/InfeedAdNode.h"' >> "$work/Classes/rules/Sprout.cpp"
echo '#include "../Manager/SceneFlags.h"' >> "$work/Classes/rules/Catalogue.cpp"
printf '#pragma once\n#include "Manager/GameManager.h"\n' > "$work/Classes/util/PlantedUtil.h"
echo '#include "util/PlantedUtil.h"' >> "$work/Classes/rules/DelayedCalls.cpp"
echo '#include "rules/Field.h"' >> "$work/Classes/database/DatabaseKey.cpp"
echo '#include "Manager/GameManager.h"' >> "$work/Classes/database/DatabaseSetup.cpp"
echo '#include "util/PlantedUtil.h"' >> "$work/Classes/database/DatabaseConnection.cpp"
if out=$(bash "$guard" "$work"); then echo "FAIL: wrong-way includes were accepted"; exit 1; fi
for expected in "engine/src/core/Node.cpp" "Classes/rules/Field.cpp" "Classes/ui/ButtonVex.cpp" \
  "host/SproutMain.cpp" "host/WindowView.cpp" "host/HostOverlay.cpp" "Classes/rules/Fever.cpp" \
  "Classes/rules/Moist.cpp" "Classes/rules/Spray.cpp" "Classes/rules/SproutLottery.cpp" "Classes/rules/Sprout.cpp" \
  "Classes/rules/Catalogue.cpp" "Classes/rules/DelayedCalls.cpp" "Classes/database/DatabaseKey.cpp" \
  "Classes/database/DatabaseSetup.cpp" "Classes/database/DatabaseConnection.cpp"; do
  grep -q "^$expected:[0-9]*: includes" <<< "$out" || { echo "FAIL: $expected not named"; echo "$out"; exit 1; }
done
echo "the guard refuses each wrong-way include"
