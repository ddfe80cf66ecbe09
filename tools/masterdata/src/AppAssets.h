// AppAssets: what the game's asset folder holds, as far as master data names it: the sprout kinds' pictures, the
// sounds a kind plays, the sprout animations, the ranking events' logos and trophies and the medals' pictures.
//
// Two kinds of folder are read. The source tree's assets/ (the default): a kind's pictures exist when
// sprout/kinds.tsv gives its look and every part it names exists, an event's pictures when ranking/events.tsv has
// its picture set, a sound when sound/se/NAME.recipe exists, medals when the medal template does (the build draws
// one per medal row). An installed game's Resources/ (or the folder above it): the rendered files themselves,
// material/pirrin/original/pirrin_NNN.png and its field and book pictures, material/ranking/logo/logo_F.png and
// trophy_F_0..3.png, sound/se/NAME.mp3, material/medal/medal_NN.png. The layout of the sprout's body, whose
// animations a kind's `animation` names, is csb/main_pirrin_body.csb in both.
//
// Each question answers empty text when the app has the thing, or what it lacks (the file it looked for).
// Read once, then only read; any thread.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace masterdata {

class AppAssets {
public:
    enum class kKind { kSourceTree, kInstalled };

    // The folder's assets; nullopt with `error` when the folder is neither kind.
    static std::optional<AppAssets> open(const std::string& folder, std::string& error);
    // The folder used when none is named: the source tree's assets/, else the installed game's Resources beside the
    // tool (PREFIX/bin/../share/games/sprout/Resources); empty when neither exists.
    static std::string defaultFolder();

    kKind getKind() const { return m_kind; }
    const std::string& getFolder() const { return m_folder; }

    std::string missingSproutPictures(long long sproutId) const;
    std::string missingSound(const std::string& name) const;
    std::string missingAnimation(const std::string& name) const;
    std::string missingEventPictures(long long rankingFileId) const;
    std::string missingMedalPicture(long long medalId) const;

    // The names a kind's `animation` may take: the animation sets of the sprout body the game plays.
    static const std::vector<std::string>& animationSets();

private:
    bool has(const std::string& relative) const;
    std::string missingFiles(const std::vector<std::string>& relatives) const;

    kKind m_kind = kKind::kSourceTree;
    std::string m_folder;
    std::map<long long, std::string> m_kindLooks;  // source tree: sprout id -> what its picture lacks ("" when whole)
    std::map<long long, std::string> m_eventSets;  // source tree: rankingFileId -> what its pictures lack
};

}  // namespace masterdata
