// The ranking service's answers as the game reads them: the player's places (getRankingList), the top rows of one
// ranking (getRankingDetail) and the send's answer, each delivered to a request the game has waiting.
//
// Input: one byte choosing the answer, then the answer's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MasterDocumentBuilder.h"
#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "database/DatabaseSchema.h"
#include "database/sqliteDAO.h"
#include "master/ParseCenter.h"
#include "native/LobiNativeBridge.h"

namespace {
int g_rankingId = 1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    sqliteDAO::setDatabasePath(sprout::fuzz::scratchDir() + "sprout.db");
    // One ranking event running now, so that the answers have a request to go to. It must keep the catalogue's rules
    // (dates the game can hold, app versions), or the import refuses it and the target has nothing to fuzz.
    auto events = sprout::test::MasterDocumentBuilder::forDocument(DatabaseSchema::kMasterSproutEvent);
    events.row("ranking",
               {g_rankingId, "fuzz-ranking", 1, "ranking", "header", "2000-01-01 00:00:00", "2037-12-30 23:59:59",
                "2037-12-31 00:00:00", "2037-12-31 23:59:59", 1, 10, 100, 1000, 50, 1, "0.1.0", "0.1.0"});
    if (!ParseCenter::importDocument(events.zip(), DatabaseSchema::kMasterSproutEvent)) std::abort();
    GameManager::getInstance()->loadMasterData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto* rankings = RankingManager::getInstance();
    switch (data[0] % 3) {
        case 0:
            rankings->getRank(g_rankingId, [](int, const std::string&, int) {});
            NativeExt::LobiNativeBridge::cbGetRankingList(NativeExt::LobiNativeBridge::getLastTicket(), text);
            break;
        case 1:
            rankings->getRankingList(g_rankingId, [](RankingManager::RankingListMap) {});
            NativeExt::LobiNativeBridge::cbGetRankingDetail(NativeExt::LobiNativeBridge::getLastTicket(), text);
            break;
        default:
            NativeExt::LobiNativeBridge::sendRanking("fuzz-ranking", 1, [](const std::string&) {});
            NativeExt::LobiNativeBridge::cbSendRanking(NativeExt::LobiNativeBridge::getLastTicket(), text);
            break;
    }
    return 0;
}
