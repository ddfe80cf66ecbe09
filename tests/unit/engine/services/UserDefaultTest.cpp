/*
 * Checks that a settings store keeps its values on disk through restarts, damaged files and failed
 * writes. A restart is played by building a second UserDefault on the same directory, which has to
 * load what the setters of the first one wrote. The damage tests alter the main file or its backup
 * between the two objects, then check which values return and what is left in the directory.
 * Several tests delete the backup before a further load, so that only the main file can supply the
 * values.
 */
#include "engine/UserDefault.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using engine::UserDefault;
using sprout::test::LogCapture;
using sprout::test::TempDir;
namespace fs = std::filesystem;

// Reads the bytes as they are. A file that cannot be opened gives an empty string rather than an
// error.
std::string readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Overwrites the file in place. The temporary stream is closed at the end of the statement, so the
// content can be read back as soon as this returns.
void writeRaw(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Stores one value of each supported type and lets the object go, so the files are all that
// remains. A failed ASSERT only leaves this helper; the calling test carries on.
void storeSample(const std::string& dir) {
    UserDefault settings(dir);
    ASSERT_TRUE(settings.setBoolForKey("SOUND_SWITCH", true));
    ASSERT_TRUE(settings.setIntegerForKey("launchCount", 12));
    ASSERT_TRUE(settings.setStringForKey("name", "もやし"));
    // The last write counts too: the damage cases expect this value back from the backup, so the
    // backup must not lag one write behind.
    ASSERT_TRUE(settings.setDoubleForKey("volume", 0.75));
}

void expectSample(const UserDefault& settings) {
    // The default is the opposite of the stored value, so a lost key cannot pass for a kept one.
    EXPECT_TRUE(settings.getBoolForKey("SOUND_SWITCH", false));
    EXPECT_EQ(settings.getIntegerForKey("launchCount"), 12);
    EXPECT_EQ(settings.getStringForKey("name"), "もやし");
    EXPECT_DOUBLE_EQ(settings.getDoubleForKey("volume"), 0.75);
}

TEST(UserDefaultTest, ValuesSurviveARestart) {
    TempDir dir;
    storeSample(dir.path());
    UserDefault restarted(dir.path());
    expectSample(restarted);
    EXPECT_EQ(restarted.getFilePath(), dir.file(UserDefault::kFileName));

    // Changing and deleting also survive.
    ASSERT_TRUE(restarted.setBoolForKey("SOUND_SWITCH", false));
    ASSERT_TRUE(restarted.deleteValueForKey("name"));
    UserDefault again(dir.path());
    // A stored false must win over a default of true, which separates "stored as false" from
    // "absent".
    EXPECT_FALSE(again.getBoolForKey("SOUND_SWITCH", true));
    EXPECT_TRUE(again.hasKey("SOUND_SWITCH"));
    EXPECT_FALSE(again.hasKey("name"));
    EXPECT_EQ(again.getStringForKey("name", "none"), "none");
}

TEST(UserDefaultTest, AbsentKeysAndOtherTypesGiveTheDefault) {
    TempDir dir;
    UserDefault settings(dir.path());
    EXPECT_TRUE(settings.getBoolForKey("SOUND_SWITCH", true));
    EXPECT_FALSE(settings.getBoolForKey("SOUND_SWITCH", false));
    // A string is not converted: "yes" read as a bool or an integer gives the caller's default.
    settings.setStringForKey("SOUND_SWITCH", "yes");
    EXPECT_TRUE(settings.getBoolForKey("SOUND_SWITCH", true));
    EXPECT_EQ(settings.getIntegerForKey("SOUND_SWITCH", -1), -1);
    settings.setIntegerForKey("n", 3);
    // Numbers are the exception, as a stored integer 3 can be read as the double 3.0. Reading it
    // as a string still gives the default.
    EXPECT_DOUBLE_EQ(settings.getDoubleForKey("n"), 3.0);
    EXPECT_EQ(settings.getStringForKey("n", "d"), "d");
}

// Each case damages the files of a stored sample the way a crash or a bad disk would.
struct TornCase {
    const char* label;
    // Receives only the main file's path; the temp and backup names are formed by adding to it.
    void (*damage)(const std::string& mainPath);
    // True when the sample must still be complete after the damage, whether it comes from the main
    // file or the backup.
    bool valuesKept;
};

const TornCase kTornCases[] = {
    {"half-written temp file left by a crash",
     [](const std::string& main) { writeRaw(main + ".tmp-999-1", readRaw(main).substr(0, 20)); }, true},
    {"main file cut in half",
     [](const std::string& main) { writeRaw(main, readRaw(main).substr(0, readRaw(main).size() / 2)); }, true},
    {"main file empty", [](const std::string& main) { writeRaw(main, ""); }, true},
    {"main file parses but a value flipped",
     [](const std::string& main) {
         // The text still parses after "true" becomes "false", so parsing alone cannot catch this.
         // The store has to notice that the content changed and turn to the backup, or
         // SOUND_SWITCH would read false.
         std::string text = readRaw(main);
         text.replace(text.find("true"), 4, "false");
         writeRaw(main, text);
     },
     true},
    {"main file missing, backup present", [](const std::string& main) { fs::remove(main); }, true},
    {"main and backup both garbage",
     [](const std::string& main) {
         // With both files unreadable there is nothing to recover from, so this case expects
         // defaults.
         writeRaw(main, "\x01\x02garbage");
         writeRaw(main + UserDefault::kBackupSuffix, "{\"values\":");
     },
     false},
};

TEST(UserDefaultTest, TornOrCorruptFilesNeitherCrashNorLoseTheStoredCopy) {
    for (const TornCase& c : kTornCases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        storeSample(dir.path());
        const std::string main = dir.file(UserDefault::kFileName);
        c.damage(main);

        LogCapture log;
        UserDefault restarted(dir.path());
        if (c.valuesKept) {
            expectSample(restarted);
        } else {
            EXPECT_FALSE(restarted.hasKey("SOUND_SWITCH"));
            EXPECT_TRUE(restarted.getBoolForKey("SOUND_SWITCH", true));
            // The unreadable main file is set aside under another name, not thrown away.
            EXPECT_TRUE(fs::exists(main + UserDefault::kCorruptSuffix));
        }
        // Stale temp files are swept.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        }
        // The settings work normally afterwards, and a second restart no longer needs the backup.
        ASSERT_TRUE(restarted.setIntegerForKey("after", 1));
        // Without the backup, the third load can only succeed if the main file is whole again.
        fs::remove(main + UserDefault::kBackupSuffix);
        UserDefault third(dir.path());
        EXPECT_EQ(third.getIntegerForKey("after"), 1);
        if (c.valuesKept) expectSample(third);
    }
}

TEST(UserDefaultTest, CorruptMainFileIsLoggedAndKeptAside) {
    TempDir dir;
    storeSample(dir.path());
    const std::string main = dir.file(UserDefault::kFileName);
    writeRaw(main, "{ not json");
    LogCapture log;
    UserDefault restarted(dir.path());
    expectSample(restarted);
    EXPECT_TRUE(log.contains("backup"));
    // The copy set aside holds the damaged bytes exactly as they were found.
    EXPECT_EQ(readRaw(main + UserDefault::kCorruptSuffix), "{ not json");
    // The main file was put back at once.
    fs::remove(main + UserDefault::kBackupSuffix);
    // No setter ran since the load, so these values show that loading itself rewrote the main
    // file.
    expectSample(UserDefault(dir.path()));
}

TEST(UserDefaultTest, FailedWriteKeepsTheValueForTheNextWrite) {
    TempDir dir;
    // This directory does not exist yet; the first successful write shows that the store creates
    // it.
    const std::string sub = dir.path() + "data/";
    UserDefault settings(sub);
    ASSERT_TRUE(settings.setBoolForKey("a", true));
    // Taking the directory away makes the next write fail.
    fs::remove_all(sub);
    LogCapture log;
    EXPECT_FALSE(settings.setBoolForKey("SOUND_SWITCH", true));
    EXPECT_TRUE(log.contains("cannot store"));
    // The setter returned false, yet the value is kept in memory and stays readable.
    EXPECT_TRUE(settings.getBoolForKey("SOUND_SWITCH"));
    fs::create_directories(sub);
    // Setting the same value again still writes, since the last write failed.
    ASSERT_TRUE(settings.setBoolForKey("SOUND_SWITCH", true));
    UserDefault restarted(sub);
    EXPECT_TRUE(restarted.getBoolForKey("SOUND_SWITCH"));
    // This key's file was deleted with the directory, so its return shows that a write stores the
    // whole set of values, not just the changed key.
    EXPECT_TRUE(restarted.getBoolForKey("a"));
}

}  // namespace
