// A mutated master-data document taken all the way to play: imported (the game's import, its rules included) into
// a real database that holds the shipped catalogue and a game past the tutorial, then three minutes of the game's
// own rules on what the database now holds — frames of the field (growth, the lottery, moisture, fevers), pulls of
// every ripe sprout with their medals, sprays, a rewarded video and a grade purchase — and the save written and
// read back. Besides any sanitizer report, a save outside its ranges stops the run: a spray stock below 0 or above
// its ceiling, a grade past the laboratory's table, a moisture level outside 1 to 5, yen above the total earned, a
// negative count, a rank or a growth stage that does not exist.
//
// Input: one byte choosing the document (1 "game", 2 "sprout", 3 "sproutEvent", and so on modulo 3), then the
// document's JSON text, which is scrambled and zipped here so the mutations reach the parser and the rules.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FuzzSupport.h"
#include "Manager/GameManager.h"
#include "Manager/GameRules.h"
#include "Manager/MedalManager.h"
#include "SproutSettings.h"
#include "database/DatabaseSchema.h"
#include "database/sqliteDAO.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/ZipWriter.h"
#include "master/ParseCenter.h"
#include "rules/Field.h"
#include "Manager/LaboUtil.h"
#include "util/NumberUtil.h"
#include "util/TimeUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr int kFrames = 3 * 60 * 30;  // three minutes of the field
constexpr double kStart = 1790000000.0;

std::string baseline() { return sprout::fuzz::scratchDir() + "baseline/sprout.db"; }

[[noreturn]] void outOfRange(const char* what, long long value) {
    std::fprintf(stderr, "catalogue play: the save holds %s = %lld, outside its range\n", what, value);
    std::abort();
}

void expectWithin(const char* what, long long value, long long low, long long high) {
    if (value < low || value > high) outOfRange(what, value);
}

// The save as the next launch reads it, before any repair.
void checkSave() {
    GameManager::resetForTesting();
    GameManager* gm = GameManager::getInstance();
    gm->initialize();
    gm->loadMasterData();
    const int ceiling = std::max(VDUtil::NumberUtil::toInt(gm->getParameter("maxSprayCount")), 200);
    expectWithin("sprayCount", gm->getSprayCount(), 0, ceiling);
    expectWithin("laboratoryGrade", gm->getLaboratoryGrade(), 1,
                 std::max<long long>(1, static_cast<long long>(gm->getLaboratoryMap().size())));
    expectWithin("moistLevel", gm->getMoistLevel(), 1, 5);
    if (!(gm->getMoistPercent() >= 0.0f && gm->getMoistPercent() <= 100.0f))
        outOfRange("moistPercent", VDUtil::NumberUtil::toInteger<long long>(gm->getMoistPercent()));
    if (gm->getYen() > gm->getTotalYen()) outOfRange("yen above totalYen", 0);
    expectWithin("feverCount", gm->getFeverCount(), 0, 1LL << 31);
    expectWithin("totalSprayCount", gm->getTotalSprayCount(), 0, 1LL << 31);
    for (const auto& [id, sprout] : gm->getUserSproutMap()) {
        expectWithin("userSprout.count", sprout.count, 0, 1LL << 31);
        expectWithin("userSprout.rank", sprout.rank, 0, 5);
    }
    for (const auto& [id, hole] : gm->getUserFieldStatusMap()) {
        expectWithin("userFieldStatus.growth", hole.growth, 0, 2);
        if (!(hole.water >= 0.0f)) outOfRange("userFieldStatus.water", 0);
    }
}

// Three minutes on the field with a busy finger, a video, and a grade bought halfway.
void play() {
    GameManager* gm = GameManager::getInstance();
    gm->setYen(VDUtil::NumberUtil::addYen(gm->getYen(), 100000000ULL));
    gm->setTotalYen(VDUtil::NumberUtil::addYen(gm->getTotalYen(), 100000000ULL));
    Field field(GameRules::context());
    for (int f = 0; f < kFrames; ++f) {
        field.update(static_cast<float>(kFrame));
        engine::WallClock::advance(kFrame);
        if (f % 10 == 0) {
            for (int hole = field.getHoleCount() - 1; hole >= 0; --hole) {
                if (!field.touchHole(hole)) continue;
                field.pull(hole);
                break;
            }
            field.releaseTouches();
            field.getPendingNewSprouts().clear();
        }
        if (f % 45 == 0) field.fireSpray();
        if (f == kFrames / 3) field.grantVideoReward();
        if (f == kFrames / 2) VDUtil::LaboUtil::upgradeLabo();
        MedalManager::getInstance()->getAcquiredMedalQueue().clear();
    }
    gm->setLastUpdateTime(VDUtil::TimeUtil::getNow());
    gm->saveData();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    engine::WallClock::setFixed(kStart);
    simulate::Catalogue catalogue;
    std::string error;
    const std::string dir = sprout::fuzz::scratchDir();
    if (!catalogue.prepare(SPROUT_MASTER_SOURCE_DIR, dir + "catalogue", error) ||
        !catalogue.startGame(dir + "baseline", error) || !GameManager::getInstance()->saveData()) {
        std::fprintf(stderr, "catalogue play: the shipped catalogue does not start: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int masterType = DatabaseSchema::kMasterGame + (data[0] + 2) % 3;
    std::vector<uint8_t> text(data + 1, data + size);
    for (auto& byte : text) byte ^= static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
    engine::ZipWriter writer;
    writer.addEntry("document.json", text);
    const auto archive = writer.toBytes();
    if (!archive) return 0;

    engine::WallClock::setFixed(kStart);
    engine::Random::seed(7);
    const std::string dir = sprout::fuzz::scratchDir();
    const std::string updated = dir + "updated.db";
    std::error_code ec;
    fs::copy_file(baseline(), updated, fs::copy_options::overwrite_existing, ec);
    if (ec) std::abort();
    sqliteDAO::setDatabasePath(updated);
    ParseCenter::importDocument(*archive, masterType);

    std::string error;
    if (!simulate::Catalogue::continueGame(updated, dir + "run", error)) return 0;
    play();
    checkSave();
    return 0;
}
