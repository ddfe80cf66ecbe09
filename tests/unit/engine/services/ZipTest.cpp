/*
 * Checks that zip archives built in memory by ZipWriter can be read back by ZipReader, and that
 * damaged, oversized or badly named input is refused. Most tests start from sampleArchive, which
 * holds one large text and one tiny binary entry, and hand its bytes to a reader before asking for
 * entries. Opening and reading fail separately: a broken archive structure is caught on opening,
 * damaged entry data only when that entry is read.
 */
#include "engine/FileUtils.h"
#include "engine/ZipReader.h"
#include "engine/ZipWriter.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using engine::ZipReader;
using engine::ZipWriter;
using sprout::test::LogCapture;
using sprout::test::TempDir;

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Makes 5000 similar lines, 108890 bytes in UTF-8: repetitive enough to compress well and far
// above the small entry limit used below.
std::string bigText() {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "sprout " + std::to_string(i) + " もやし\n";
    return text;
}

// The order of the two entries matters, since tests expect the JSON entry to be listed first and
// returned by readFirstEntry. The binary entry includes 0 and 255 to catch code that treats data
// as text.
std::vector<uint8_t> sampleArchive(ZipWriter::kCompression compression = ZipWriter::kCompression::kDeflate) {
    ZipWriter writer;
    EXPECT_TRUE(writer.addEntry("game-ver3.json", bigText(), compression));
    EXPECT_TRUE(writer.addEntry("dir/inner.bin", std::vector<uint8_t>{0, 1, 2, 255}, compression));
    auto bytes = writer.toBytes();
    EXPECT_TRUE(bytes);
    // A failed build yields no bytes, which makes the calling test fail on its own checks instead
    // of throwing.
    return bytes.value_or(std::vector<uint8_t>{});
}

TEST(ZipTest, RoundTripFromMemoryWithBothCompressions) {
    for (auto compression : {ZipWriter::kCompression::kDeflate, ZipWriter::kCompression::kStore}) {
        std::vector<uint8_t> archive = sampleArchive(compression);
        ZipReader reader;
        ASSERT_TRUE(reader.openFromMemory(archive));
        archive.assign(archive.size(), 0);  // the reader holds its own copy
        // Names come back in the order in which they were added.
        EXPECT_EQ(reader.entryNames(), (std::vector<std::string>{"game-ver3.json", "dir/inner.bin"}));
        auto text = reader.readEntry("game-ver3.json");
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(text->begin(), text->end()), bigText());
        EXPECT_EQ(reader.readEntry("dir/inner.bin"), (std::vector<uint8_t>{0, 1, 2, 255}));
        std::string name;
        auto first = reader.readFirstEntry(&name);
        ASSERT_TRUE(first);
        EXPECT_EQ(name, "game-ver3.json");
    }
}

TEST(ZipTest, OutputIsRepeatableAndDeflateShrinks) {
    // Two archives built separately must match byte for byte, so nothing that differs between
    // builds may enter the output.
    EXPECT_EQ(sampleArchive(), sampleArchive());
    EXPECT_LT(sampleArchive(ZipWriter::kCompression::kDeflate).size(),
              sampleArchive(ZipWriter::kCompression::kStore).size() / 2);
}

TEST(ZipTest, MovedReaderKeepsWorking) {
    ZipReader a;
    ASSERT_TRUE(a.openFromMemory(sampleArchive()));
    ZipReader b(std::move(a));
    // A reader that was moved from must report itself closed, because the archive now belongs to
    // the other one.
    EXPECT_FALSE(a.isOpen());
    ASSERT_TRUE(b.isOpen());
    ZipReader c;
    // Move assignment is checked separately from move construction, here onto a reader that was
    // never opened.
    c = std::move(b);
    EXPECT_EQ(c.readEntry("dir/inner.bin"), (std::vector<uint8_t>{0, 1, 2, 255}));
    c.close();
    EXPECT_FALSE(c.isOpen());
}

TEST(ZipTest, MissingEntryAndClosedReaderGiveNulloptAndLog) {
    LogCapture log;
    ZipReader reader;
    // A reader that was never opened answers with no value or an empty list; callers need not
    // check isOpen first.
    EXPECT_FALSE(reader.readEntry("x"));
    EXPECT_FALSE(reader.readFirstEntry());
    EXPECT_TRUE(reader.entryNames().empty());
    ASSERT_TRUE(reader.openFromMemory(sampleArchive()));
    EXPECT_FALSE(reader.readEntry("nope.json"));
    EXPECT_TRUE(log.contains("nope.json"));
}

TEST(ZipTest, GarbageEmptyAndTruncatedArchivesAreRefused) {
    const std::vector<uint8_t> archive = sampleArchive();
    // A zip file keeps its directory at the end, so even a single missing last byte must be
    // noticed. The first 30 bytes cover only the fixed part of one local header.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"garbage", bytesOf("this is not a zip archive at all, just text")},
        {"empty", {}},
        {"truncated to half", std::vector<uint8_t>(archive.begin(), archive.begin() + archive.size() / 2)},
        {"last byte cut", std::vector<uint8_t>(archive.begin(), archive.end() - 1)},
        {"only the first 30 bytes", std::vector<uint8_t>(archive.begin(), archive.begin() + 30)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        LogCapture log;
        ZipReader reader;
        EXPECT_FALSE(reader.openFromMemory(bytes));
        EXPECT_FALSE(reader.isOpen());
        // A failed open leaves the reader closed, and reading from it still just gives no value.
        EXPECT_FALSE(reader.readFirstEntry());
        EXPECT_TRUE(log.contains("ZipReader"));
    }
}

TEST(ZipTest, CorruptEntryDataFailsTheReadNotTheProcess) {
    // Stored entries are used because their bytes lie in the archive unchanged, so the position of
    // the damage can be worked out.
    std::vector<uint8_t> archive = sampleArchive(ZipWriter::kCompression::kStore);
    // Flip bytes inside the first entry's stored data (after the 30-byte local header and its name).
    const std::size_t dataStart = 30 + std::string("game-ver3.json").size();
    for (std::size_t i = dataStart + 100; i < dataStart + 140; ++i) archive[i] ^= 0x5a;
    LogCapture log;
    ZipReader reader;
    // Opening still succeeds, since the directory is intact; the damage shows when the entry is
    // read and checked.
    ASSERT_TRUE(reader.openFromMemory(archive));
    EXPECT_FALSE(reader.readEntry("game-ver3.json"));
    EXPECT_TRUE(log.contains("corrupt"));
    // The other entry is still readable.
    EXPECT_EQ(reader.readEntry("dir/inner.bin"), (std::vector<uint8_t>{0, 1, 2, 255}));

    std::vector<uint8_t> deflated = sampleArchive(ZipWriter::kCompression::kDeflate);
    // In the deflated archive the same start applies, so bytes 64 to 103 fall inside the
    // compressed stream.
    for (std::size_t i = dataStart + 20; i < dataStart + 60; ++i) deflated[i] ^= 0xa5;
    ZipReader reader2;
    ASSERT_TRUE(reader2.openFromMemory(deflated));
    EXPECT_FALSE(reader2.readEntry("game-ver3.json"));
}

TEST(ZipTest, EntryLargerThanTheLimitIsRefused) {
    ZipReader reader;
    ASSERT_TRUE(reader.openFromMemory(sampleArchive()));
    // The limit is set after opening and still applies to later reads. It refuses the 108890-byte
    // text but not the 4-byte entry.
    reader.setMaxEntrySize(1000);
    LogCapture log;
    EXPECT_FALSE(reader.readEntry("game-ver3.json"));
    EXPECT_TRUE(log.contains("too large"));
    EXPECT_TRUE(reader.readEntry("dir/inner.bin"));
}

TEST(ZipTest, WriterRefusesBadAndDuplicateNames) {
    ZipWriter writer;
    LogCapture log;
    // The list covers absolute paths, steps to a parent at the start or in the middle, a directory
    // name, an empty path part and a backslash.
    for (const char* bad : {"", "/abs.json", "../up.json", "a/../b", "dir/", "a//b", "back\\slash"}) {
        EXPECT_FALSE(writer.addEntry(bad, std::string("x"))) << bad;
    }
    EXPECT_TRUE(writer.addEntry("ok.json", std::string("x")));
    // A repeated name is refused even with other content, and the count stays at 1, so the first
    // entry remains.
    EXPECT_FALSE(writer.addEntry("ok.json", std::string("y")));
    EXPECT_EQ(writer.getEntryCount(), 1u);
    EXPECT_TRUE(writer.hasEntry("ok.json"));
}

TEST(ZipTest, EmptyArchiveAndFileOutput) {
    ZipWriter empty;
    // An archive without entries is valid, and reading it back must succeed with an empty list.
    auto bytes = empty.toBytes();
    ASSERT_TRUE(bytes);
    ZipReader reader;
    ASSERT_TRUE(reader.openFromMemory(*bytes));
    EXPECT_TRUE(reader.entryNames().empty());

    TempDir dir;
    ZipWriter writer;
    writer.addEntry("version.json", std::string("{\"game\":3}"));
    ASSERT_TRUE(writer.writeToFile(dir.file("version.zip")));
    ZipReader fromFile;
    ASSERT_TRUE(fromFile.openFromFile(dir.file("version.zip")));
    auto entry = fromFile.readEntry("version.json");
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::string(entry->begin(), entry->end()), "{\"game\":3}");

    LogCapture log;
    // The reader is still open on the first archive here; asking for an absent file must report
    // failure all the same.
    EXPECT_FALSE(fromFile.openFromFile(dir.file("absent.zip")));
    // The writer does not create missing directories; it reports the failure.
    EXPECT_FALSE(writer.writeToFile(dir.file("no/dir/x.zip")));
}

}  // namespace
