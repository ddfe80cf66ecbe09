#include "engine/FileUtils.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using sprout::test::LogCapture;
using sprout::test::TempDir;

// Creates the parent directories first, since an output stream does not make them. The temporary
// stream is closed when the statement ends, so the file can be read as soon as this returns.
void writeRaw(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        savedSearch = fu->getSearchPaths();
        savedRoots = fu->getResourceRoots();
        // The names are appended without a separator because `root.path()` already ends in one.
        // Neither directory exists until a test writes into it, which the tests that count
        // directory entries rely on.
        fu->setResourceRoots({root.path() + "a", root.path() + "b"});
        fu->setSearchPaths({"csb", "", "sound"});
    }
    void TearDown() override {
        fu->setSearchPaths(savedSearch);
        fu->setResourceRoots(savedRoots);
    }
    TempDir root;
    FileUtils* fu = nullptr;
    std::vector<std::string> savedSearch, savedRoots;
};

TEST_F(FileUtilsTest, SearchPathsResolveInOrderAgainstEachRoot) {
    writeRaw(root.file("b/csb/main.csb"), "from b");
    writeRaw(root.file("a/main.csb"), "from a top");
    // "csb" comes before "", so b/csb wins over a/ even though root a comes first.
    EXPECT_EQ(fu->fullPathForFilename("main.csb"), root.file("b/csb/main.csb"));
    writeRaw(root.file("a/csb/main.csb"), "from a");
    // Now both roots have the file under csb, and the first root wins. The answer also has to
    // change from the one above, so an earlier result must not hide a newly added file.
    EXPECT_EQ(fu->fullPathForFilename("main.csb"), root.file("a/csb/main.csb"));

    writeRaw(root.file("b/sound/se/se_button.mp3"), "mp3");
    EXPECT_EQ(fu->fullPathForFilename("se/se_button.mp3"), root.file("b/sound/se/se_button.mp3"));
    EXPECT_TRUE(fu->isFileExist("se/se_button.mp3"));

    // A directory is not a file.
    EXPECT_FALSE(fu->isFileExist("se"));
    EXPECT_TRUE(fu->isDirectoryExist(root.file("b/sound/se")));
    EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
    // An empty name gives no path, although joined with the empty search path it would name the
    // root directory itself.
    EXPECT_EQ(fu->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndAbsoluteSearchPathsAreUsedAsTheyAre) {
    TempDir other;
    writeRaw(other.file("x.txt"), "x");
    EXPECT_EQ(fu->fullPathForFilename(other.file("x.txt")), other.file("x.txt"));
    EXPECT_FALSE(fu->isFileExist(other.file("y.txt")));
    // An absolute search path must be used without putting a resource root in front of it.
    fu->setSearchPaths({other.path()});
    EXPECT_EQ(fu->fullPathForFilename("x.txt"), other.file("x.txt"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndLogsMissingOnes) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after the first letter.
    const std::string binary("a\0b\xff", 4);
    writeRaw(root.file("a/data.bin"), binary);
    auto bytes = fu->getDataFromFile("data.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    EXPECT_EQ(fu->getStringFromFile("data.bin"), binary);

    writeRaw(root.file("a/empty.txt"), "");
    auto empty = fu->getStringFromFile("empty.txt");
    // An empty file is a successful read with no content and must stay distinct from a missing
    // one, which gives no value at all.
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");

    LogCapture log;
    EXPECT_FALSE(fu->getDataFromFile("nowhere.bin"));
    EXPECT_FALSE(fu->getStringFromFile("nowhere.bin"));
    EXPECT_TRUE(log.contains("nowhere.bin"));
}

TEST_F(FileUtilsTest, WritableDirectoryIsCreatedAndEndsWithSlash) {
    const std::string saved = fu->getWritablePath();
    const std::string dir = root.path() + "deep/er/data";
    ASSERT_TRUE(fu->setWritablePath(dir));
    EXPECT_EQ(fu->getWritablePath(), dir + "/");
    EXPECT_TRUE(fu->isDirectoryExist(dir));

    // A plain file in the way: refused, the previous directory stays.
    writeRaw(root.file("blocker"), "");
    LogCapture log;
    // The parent of the requested directory is a plain file, so it cannot be created.
    EXPECT_FALSE(fu->setWritablePath(root.file("blocker") + "/sub"));
    EXPECT_EQ(fu->getWritablePath(), dir + "/");
    EXPECT_TRUE(log.contains("writable"));
    // The fixture does not restore the writable directory, so the test does it; otherwise later
    // tests would write into a directory that belonged to this one.
    fu->setWritablePath(saved);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesContentAndLeavesNoTempFile) {
    const std::string target = root.file("save.json");
    ASSERT_TRUE(fu->writeFileAtomically(target, "first"));
    ASSERT_TRUE(fu->writeFileAtomically(target, "second, longer"));
    EXPECT_EQ(fu->getStringFromFile(target), "second, longer");
    // Writing nothing must leave an empty file, not the old content.
    ASSERT_TRUE(fu->writeDataAtomically(target, std::vector<uint8_t>{}));
    EXPECT_EQ(fu->getStringFromFile(target), "");

    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(root.path())) {
        (void)e;
        ++entries;
    }
    // Only the target may remain after three writes; a temporary file left beside it would make
    // this two.
    EXPECT_EQ(entries, 1);
}

TEST_F(FileUtilsTest, AtomicWriteRelativePathGoesToWritableDirectory) {
    const std::string saved = fu->getWritablePath();
    ASSERT_TRUE(fu->setWritablePath(root.path() + "w"));
    ASSERT_TRUE(fu->writeFileAtomically("note.txt", "hello"));
    // Reading back by absolute path shows where the file really went, without help from the search
    // paths.
    EXPECT_EQ(fu->getStringFromFile(root.file("w/note.txt")), "hello");
    fu->setWritablePath(saved);
}

TEST_F(FileUtilsTest, FailedAtomicWriteKeepsTheOldFile) {
    const std::string target = root.file("keep.txt");
    ASSERT_TRUE(fu->writeFileAtomically(target, "old"));
    LogCapture log;
    // The directory to write into does not exist.
    EXPECT_FALSE(fu->writeFileAtomically(root.file("no/such/dir/file.txt"), "x"));
    // The target here is an existing directory rather than a file name, which must be refused too.
    EXPECT_FALSE(fu->writeFileAtomically(root.path(), "x"));
    // A directory stands where the file should go: rename fails, the temp file is cleaned up.
    std::filesystem::create_directories(root.file("adir/inner"));
    EXPECT_FALSE(fu->writeFileAtomically(root.file("adir"), "x"));
    EXPECT_TRUE(log.contains("cannot"));
    EXPECT_EQ(fu->getStringFromFile(target), "old");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(root.path())) {
        // Checks each name for the temporary suffix, so a leftover is reported as such and not
        // just as a wrong count.
        EXPECT_EQ(e.path().filename().string().find(FileUtils::kTempSuffix), std::string::npos);
        ++entries;
    }
    // The two entries are keep.txt and adir.
    EXPECT_EQ(entries, 2);
}

// A secret (the ranking account) is its owner's from the first byte on, also when it replaces a file others could
// read.
TEST_F(FileUtilsTest, AnOwnerOnlyWriteIsNeverReadableByOthers) {
    const std::string target = root.file("secret.json");
    ASSERT_TRUE(fu->writeFileAtomically(target, "open"));
    ASSERT_TRUE(fu->writeFileAtomically(target, "token", FileUtils::kAccess::kOwnerOnly));
    EXPECT_EQ(fu->getStringFromFile(target), "token");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// An encoder that writes to a path of its own choosing gets a fresh temporary file each time; what it fails to
// write never replaces the old file, and nothing of it is left.
TEST_F(FileUtilsTest, AWriteThroughAnotherWriterIsWholeOrNotThere) {
    const std::string target = root.file("picture.png");
    std::vector<std::string> temps;
    auto writer = [&temps](const std::string& content, bool ok) {
        return [&temps, content, ok](const std::string& temp) {
            temps.push_back(temp);
            std::ofstream(temp, std::ios::binary) << content;
            return ok;
        };
    };
    ASSERT_TRUE(fu->writeThroughAtomically(target, writer("first", true)));
    ASSERT_TRUE(fu->writeThroughAtomically(target, writer("second", true), FileUtils::kFlush::kNone));
    EXPECT_EQ(fu->getStringFromFile(target), "second");
    LogCapture log;
    EXPECT_FALSE(fu->writeThroughAtomically(target, writer("half", false)));
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_EQ(fu->getStringFromFile(target), "second");
    ASSERT_EQ(temps.size(), 3u);
    EXPECT_NE(temps[0], temps[1]);
    EXPECT_NE(temps[1], temps[2]);
    for (const auto& temp : temps) EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
}

TEST_F(FileUtilsTest, AMoveReplacesTheTargetOrSaysWhyNot) {
    writeRaw(root.file("staged/doc.zip"), "new");
    writeRaw(root.file("out/doc.zip"), "old");
    ASSERT_TRUE(fu->moveFile(root.file("staged/doc.zip"), root.file("out/doc.zip")));
    EXPECT_EQ(fu->getStringFromFile(root.file("out/doc.zip")), "new");
    EXPECT_FALSE(std::filesystem::exists(root.file("staged/doc.zip")));
    LogCapture log;
    EXPECT_FALSE(fu->moveFile(root.file("staged/doc.zip"), root.file("out/doc.zip")));
    EXPECT_TRUE(log.contains("cannot move"));
    EXPECT_EQ(fu->getStringFromFile(root.file("out/doc.zip")), "new");
}

TEST_F(FileUtilsTest, RemoveFile) {
    const std::string target = root.file("gone.txt");
    writeRaw(target, "x");
    EXPECT_TRUE(fu->removeFile(target));
    EXPECT_FALSE(fu->isFileExist(target));
    // Removing a file that is already gone counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(fu->removeFile(target));
}

}  // namespace
