#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Document.h"
#include "TempDir.h"

namespace {

struct ToolRun {
    // Stays -1 when the process could not be started or did not exit normally, so it never equals
    // the 0, 1 or 2 the tests expect.
    int status = -1;
    std::string output;
};

// Runs the built tool with fixed arguments (paths from this test only) and captures stdout and stderr (stdout
// alone with `errorsToo` false). `workingDir`, when given, is where the tool runs.
ToolRun runTool(const std::string& arguments, const std::string& workingDir = "", bool errorsToo = true) {
    ToolRun run;
    std::string command = std::string("'") + SPROUT_MASTERDATA_TOOL + "' " + arguments +
                          (errorsToo ? " 2>&1" : " 2>/dev/null");
    if (!workingDir.empty()) command = "cd '" + workingDir + "' && " + command;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep the shell from splitting or expanding the path; the path must not contain a
// single quote itself.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TEST(MasterdataTool, LintPublishAndUnpackFromTheCommandLine) {
    sprout::test::TempDir out;
    ToolRun lint = runTool("lint " + quoted(SPROUT_MASTER_SOURCE_DIR));
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_NE(lint.output.find("lints clean against the assets in"), std::string::npos) << lint.output;

    ToolRun publish = runTool("publish " + quoted(SPROUT_MASTER_SOURCE_DIR) + " " + quoted(out.path()) +
                              " --version-sprout 4 --every-time-update");
    ASSERT_EQ(publish.status, 0) << publish.output;
    for (int type = 0; type <= 3; ++type)
        EXPECT_TRUE(std::filesystem::exists(out.file(masterdata::Document::documentPath(type))));

    ToolRun unpack = runTool("unpack " + quoted(out.file(masterdata::Document::documentPath(0))));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    EXPECT_NE(unpack.output.find("\"key_4\": \"everyTimeUpdate\""), std::string::npos) << unpack.output;
    EXPECT_NE(unpack.output.find("\"key_2\": 4"), std::string::npos) << unpack.output;

    ToolRun word = runTool("unpack " + quoted(out.file(masterdata::Document::documentPath(1))));
    EXPECT_NE(word.output.find("\"key_2\": \"位\""), std::string::npos) << "texts print as UTF-8";
}

// Paths on the command line are the working directory's; a document that cannot be written fails the run by name.
TEST(MasterdataTool, PublishWritesRelativeToTheWorkingDirectoryAndFailsByName) {
    sprout::test::TempDir work;
    // Nothing creates `out` or `out/master` beforehand, so the tool has to make both levels.
    ToolRun relative = runTool("publish " + quoted(SPROUT_MASTER_SOURCE_DIR) + " out/master", work.path());
    ASSERT_EQ(relative.status, 0) << relative.output;
    for (int type = 0; type <= 3; ++type)
        EXPECT_TRUE(std::filesystem::exists(work.file("out/master/" + masterdata::Document::documentPath(type))))
            << masterdata::Document::documentPath(type);

    // A folder where the version document should go: nothing can be written there.
    const std::string blocked = work.file("blocked/" + masterdata::Document::documentPath(0));
    std::filesystem::create_directories(blocked);
    ToolRun failed = runTool("publish " + quoted(SPROUT_MASTER_SOURCE_DIR) + " blocked", work.path());
    EXPECT_EQ(failed.status, 1) << failed.output;
    // The tool was given the relative `blocked`, while the message is expected to hold the path
    // under the test's folder.
    EXPECT_NE(failed.output.find("cannot write " + blocked), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("published"), std::string::npos) << failed.output;

    // A file where the output folder should be.
    std::ofstream(work.file("plain")) << "x";
    ToolRun notFolder = runTool("publish " + quoted(SPROUT_MASTER_SOURCE_DIR) + " plain", work.path());
    EXPECT_EQ(notFolder.status, 1) << notFolder.output;
    // `plain` is a regular file, so the `prd` folder cannot be made beneath it.
    EXPECT_NE(notFolder.output.find("cannot create " + work.file("plain/prd")), std::string::npos) << notFolder.output;
}

// Status 1 stands for input that was read and found wanting, status 2 for a command line that
// makes no sense.
TEST(MasterdataTool, FaultsAndMisuseGiveNonZeroStatus) {
    sprout::test::TempDir empty;
    ToolRun lint = runTool("lint " + quoted(empty.path()));
    EXPECT_EQ(lint.status, 1);
    EXPECT_NE(lint.output.find("base.tsv: structure: the file is missing"), std::string::npos) << lint.output;

    ToolRun notZip = runTool("unpack " + quoted(std::string(SPROUT_MASTER_SOURCE_DIR) + "/base.tsv"));
    EXPECT_EQ(notZip.status, 1);

    EXPECT_EQ(runTool("publish").status, 2);
    EXPECT_EQ(runTool("publish a b --version-game x").status, 2);
    EXPECT_EQ(runTool("frobnicate").status, 2);
}

// Help goes to the standard output; export, diff and publish report on it too, in the same row list.
TEST(MasterdataTool, HelpExportAndDiffSpeakOnTheStandardOutput) {
    sprout::test::TempDir work;
    ToolRun help = runTool("--help", "", false);
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"lint SRC_DIR", "publish SRC_DIR", "export PUBLISHED_DIR", "diff A B", "--assets"})
        EXPECT_NE(help.output.find(command), std::string::npos) << command << " in\n" << help.output;

    ASSERT_EQ(runTool("publish " + quoted(SPROUT_MASTER_SOURCE_DIR) + " out", work.path()).status, 0);
    ToolRun exported = runTool("export out sources", work.path());
    ASSERT_EQ(exported.status, 0) << exported.output;
    std::ofstream(work.file("sources/word.tsv"), std::ios::app) << "999\tstagingNote\tお試し\n";
    ToolRun diff = runTool("diff out sources", work.path(), false);
    EXPECT_EQ(diff.status, 0);
    EXPECT_EQ(diff.output, "word.tsv: + id 999\nword.tsv: 1 added, 0 changed, 0 removed\n");

    ToolRun publish = runTool("publish sources out --bump", work.path(), false);
    EXPECT_EQ(publish.status, 0);
    EXPECT_NE(publish.output.find("word.tsv: + id 999"), std::string::npos) << publish.output;
    EXPECT_NE(publish.output.find("versions game 2, sprout 1, sproutEvent 1"), std::string::npos) << publish.output;
    EXPECT_EQ(runTool("diff out sources", work.path(), false).output,
              "version.tsv: ~ id 0 (game)\nversion.tsv: 0 added, 1 changed, 0 removed\n");
}
