#include "AssetCheck.h"

namespace masterdata {
namespace {

bool wholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return true;
}

}  // namespace

void checkAssets(const AppAssets& assets, const std::function<const TsvTable*(const std::string&)>& table,
                 std::vector<Fault>& faults) {
    auto report = [&](const TsvTable& t, const TsvRow& row, const std::string& column, const std::string& what,
                      const std::string& missing) {
        if (!missing.empty())
            faults.push_back({t.getFileName(), row.line, column, Fault::kFamily::kMissingAsset,
                              what + " is not in the app: " + missing});
    };
    if (const TsvTable* base = table("base")) {
        for (const auto& row : base->getRows()) {
            long long id = 0;
            const std::string& sproutId = base->field(row, "sproutId");
            if (wholeNumber(sproutId, id))
                report(*base, row, "sproutId", "the picture of sprout " + sproutId, assets.missingSproutPictures(id));
            const std::string& sound = base->field(row, "sound");
            report(*base, row, "sound", "the sound \"" + sound + "\"", assets.missingSound(sound));
            const std::string& animation = base->field(row, "animation");
            report(*base, row, "animation", "the animation \"" + animation + "\"", assets.missingAnimation(animation));
        }
    }
    if (const TsvTable* ranking = table("ranking")) {
        for (const auto& row : ranking->getRows()) {
            long long id = 0;
            const std::string& fileId = ranking->field(row, "rankingFileId");
            if (wholeNumber(fileId, id))
                report(*ranking, row, "rankingFileId", "the logo and trophies of picture set " + fileId,
                       assets.missingEventPictures(id));
        }
    }
    if (const TsvTable* medal = table("medal")) {
        for (const auto& row : medal->getRows()) {
            long long id = 0;
            const std::string& medalId = medal->field(row, "medalId");
            if (wholeNumber(medalId, id) && id >= 1)
                report(*medal, row, "medalId", "the picture of medal " + medalId, assets.missingMedalPicture(id));
        }
    }
}

}  // namespace masterdata
