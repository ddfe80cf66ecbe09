// Sanitizer reports named after their test (scripts/sanitize). When the test programs are built with
// AddressSanitizer and SPROUT_SANITIZER_REPORTS names a folder, each test sends what the sanitizers find, in its own
// process and in every program it starts (the sprout executable, the tools), to "<folder>/<Suite.Name>.<pid>", with
// the '/' of a parameterised name written '@'. So a report says which test it came from, and the script can run
// that test again. Linked into every test program; empty in other builds. Runs on the main thread as each test
// starts (gtest's listener).
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define SPROUT_REPORT_NAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPROUT_REPORT_NAMES 1
#endif
#endif

#if defined(SPROUT_REPORT_NAMES)
#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <string>

namespace {

std::string fileNameOf(const ::testing::TestInfo& info) {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (char& c : name) {
        if (c == '/') c = '@';
    }
    return name;
}

// Programs the test starts read their log path from the environment; a later option overrides an earlier one.
void appendLogPath(const char* variable, const std::string& path) {
    const char* current = std::getenv(variable);
    std::string options = current != nullptr ? current : "";
    if (!options.empty()) options += ':';
    options += "log_path=" + path;
    setenv(variable, options.c_str(), 1);
}

class ReportNames final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override {
        const char* folder = std::getenv("SPROUT_SANITIZER_REPORTS");
        if (folder == nullptr || *folder == '\0') return;
        const std::string path = std::string(folder) + "/" + fileNameOf(info);
        __sanitizer_set_report_path(path.c_str());
        appendLogPath("ASAN_OPTIONS", path);
        appendLogPath("UBSAN_OPTIONS", path);
    }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReportNames);
    return true;
}();

}  // namespace
#endif
