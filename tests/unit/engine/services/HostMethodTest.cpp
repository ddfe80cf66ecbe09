// engine::HostMethod: the signature both sides use is made from the declared types, a body is registered and
// called with the declared types, and a method the host does not have answers its zero value.
#include "engine/HostMethod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::HostBridge;
using engine::HostMethod;

constexpr const char* kClass = "test/HostClass";

class HostMethodTest : public ::testing::Test {
protected:
    void TearDown() override { HostBridge::getInstance().unregisterAll(); }
};

TEST_F(HostMethodTest, TheSignatureIsMadeFromTheDeclaredTypes) {
    EXPECT_EQ((HostMethod<void()>{kClass, "a"}.getSignature()), "()V");
    EXPECT_EQ((HostMethod<bool(float)>{kClass, "a"}.getSignature()), "(F)Z");
    EXPECT_EQ((HostMethod<float()>{kClass, "a"}.getSignature()), "()F");
    EXPECT_EQ((HostMethod<std::string()>{kClass, "a"}.getSignature()), "()Ljava/lang/String;");
    EXPECT_EQ((HostMethod<void(double, std::string, int32_t)>{kClass, "a"}.getSignature()), "(DLjava/lang/String;I)V");
    EXPECT_EQ((HostMethod<void(int64_t, std::string, int64_t)>{kClass, "a"}.getSignature()), "(JLjava/lang/String;J)V");
    // The registry holds it under the same three strings, so a method can still be removed by them.
    const HostMethod<int32_t(std::string)> length{kClass, "length"};
    length.registerBody([](const std::string& s) { return static_cast<int32_t>(s.size()); });
    EXPECT_TRUE(HostBridge::getInstance().hasMethod(kClass, "length", "(Ljava/lang/String;)I"));
    HostBridge::getInstance().unregisterMethod(kClass, "length", "(Ljava/lang/String;)I");
    EXPECT_FALSE(length.isRegistered());
}

TEST_F(HostMethodTest, ABodyGetsTheDeclaredArgumentsAndItsAnswerComesBack) {
    const HostMethod<std::string(int64_t, std::string, bool, float)> join{kClass, "join"};
    join.registerBody([](int64_t ticket, const std::string& text, bool flag, float level) {
        return std::to_string(ticket) + text + (flag ? "+" : "-") + std::to_string(static_cast<int>(level * 10));
    });
    EXPECT_EQ(join(int64_t{1} << 40, "x", true, 0.5f), "1099511627776x+5");

    std::vector<std::string> seen;
    const HostMethod<void(std::string)> say{kClass, "say"};
    say.registerBody([&seen](std::string text) { seen.push_back(text); });
    bool found = false;
    say.call(&found, "hello");
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello"}));
}

// A method the host lacks, or has removed, answers its type's zero value and the game carries on.
TEST_F(HostMethodTest, AMissingMethodAnswersItsZeroValue) {
    bool found = true;
    EXPECT_FALSE((HostMethod<bool()>{kClass, "b"}.call(&found)));
    EXPECT_FALSE(found);
    EXPECT_EQ((HostMethod<int32_t()>{kClass, "i"}()), 0);
    EXPECT_EQ((HostMethod<int64_t(std::string)>{kClass, "j"}("x")), 0);
    EXPECT_EQ((HostMethod<float()>{kClass, "f"}()), 0.0f);
    EXPECT_EQ((HostMethod<std::string()>{kClass, "s"}()), "");
    HostMethod<void(int32_t)>{kClass, "v"}(3);

    const HostMethod<int32_t()> gone{kClass, "gone"};
    gone.registerBody([] { return int32_t{7}; });
    EXPECT_EQ(gone(), 7);
    gone.unregister();
    EXPECT_EQ(gone(), 0);
}

// What a body must look like: the declared arguments (by value or reference) and the declared answer, nothing
// convertible instead. registerBody refuses to compile the others; checked here without compiling them.
using Declared = HostMethod<bool(int64_t, std::string)>;
auto exact = [](int64_t, const std::string&) { return true; };
auto narrower = [](int32_t, const std::string&) { return true; };
auto otherAnswer = [](int64_t, const std::string&) { return 1; };
auto fewer = [](int64_t) { return true; };
auto withHost = [](std::vector<int>&, int64_t, std::string) { return true; };
static_assert(Declared::kFits<decltype(exact)>);
static_assert(!Declared::kFits<decltype(narrower)>);
static_assert(!Declared::kFits<decltype(otherAnswer)>);
static_assert(!Declared::kFits<decltype(fewer)>);
static_assert(Declared::kFits<decltype(withHost), std::vector<int>&>);
static_assert(!Declared::kFits<decltype(exact), std::vector<int>&>);

}  // namespace
