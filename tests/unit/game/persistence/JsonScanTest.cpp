#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "master/JsonScan.h"

namespace {

using nlohmann::json;

// The library's own tree builder behind the handler interface, so both readers are judged by the same builder.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    explicit TreeBuilder(json& out) : m_builder(out, false) {}
    bool null() override { return m_builder.null(); }
    bool boolean(bool v) override { return m_builder.boolean(v); }
    bool number_integer(number_integer_t v) override { return m_builder.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return m_builder.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override { return m_builder.number_float(v, s); }
    bool string(string_t& v) override { return m_builder.string(v); }
    bool binary(binary_t& v) override { return m_builder.binary(v); }
    bool start_object(std::size_t n) override { return m_builder.start_object(n); }
    bool key(string_t& v) override { return m_builder.key(v); }
    bool end_object() override { return m_builder.end_object(); }
    bool start_array(std::size_t n) override { return m_builder.start_array(n); }
    bool end_array() override { return m_builder.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    nlohmann::detail::json_sax_dom_parser<json> m_builder;
};

// What the quick reader makes of a text; nothing when it leaves the text to the library.
std::optional<json> scanned(const std::string& text) {
    json out;
    TreeBuilder builder(out);
    if (!JsonScan::scan(text, builder)) return std::nullopt;
    return out;
}

std::optional<json> parsed(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Whatever the quick reader accepts, the library accepts and reads as the same value of the same number type (the
// dump tells 3, 3.0 and -3 apart); what the library refuses, the quick reader refuses. Texts it leaves to the
// library (out-of-range numbers) are fine as long as it does not read them differently.
TEST(JsonScanTest, AcceptsOnlyWhatTheLibraryAcceptsAndReadsItTheSame) {
    const std::vector<std::string> texts = {
        // the shape of a published document
        R"({"base":[{"num":2,"key_0":"id","key_1":"name"},{"num":2,"key_0":"INTEGER","key_1":"TEXT"},)"
        R"({"key_0":1,"key_1":"もやし"},{"key_0":2,"key_1":"豆"}],"n":null,"t":true,"f":false})",
        " \t\r\n[ 1 , -2 , 0 , -0 , 3.5 , -0.25 , 1e3 , 1E-3 , 2.5e+2 , 0.0 ] \n",
        R"([18446744073709551615, -9223372036854775808, 9007199254740993, 123456789012345678])",
        R"([18446744073709551616, -9223372036854775809, 1e400, -1e400, 1e-400, 4.9e-324])",
        R"(["", "a\"b\\c\/d\be\ff\ng\rh\ti", "\u0041\u00e9\u3042\ud83c\udf31", "\u0000x"])",
        "[\"\xC2\xA9 \xE0\xA0\x80 \xED\x9F\xBF \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\"]",
        R"({"a":{"b":[[],{},[{}]]},"a":2})",
        // refused: syntax
        "",
        "   ",
        "[",
        "]",
        "{",
        R"({"a" 1})",
        R"({"a":1,})",
        "[1,]",
        "[,1]",
        R"({a:1})",
        "[1 2]",
        "[1]x",
        "[1][2]",
        "nul",
        "[tru]",
        "[True]",
        "[01]",
        "[-]",
        "[-01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[1e+]",
        "[+1]",
        "[0x10]",
        "[NaN]",
        "[Infinity]",
        "['a']",
        R"(["a)",
        "[\"a\nb\"]",
        "[\"\x01\"]",
        R"(["\x41"])",
        R"(["\u12"])",
        R"(["\u12G4"])",
        R"(["\ud83c"])",
        R"(["\ud83cx"])",
        R"(["\ud83c\u0041"])",
        R"(["\udf31"])",
        "/* c */ [1]",
        "[1] // c",
        // refused: UTF-8 the library does not take
        "[\"\x80\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xC1\xBF\"]",
        "[\"\xE0\x80\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF0\x80\x80\xAF\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xFF\"]",
        "[\"\xE3\x81\"]",
        "[\"\xE3\x81",
        "[\"\xC3\x28\"]",
        "[4.9e-324]",
        "[2.2250738585072014e-308]",
        "[1e-400]",
        // a byte-order mark and deep nesting are left to the library
        "\xEF\xBB\xBF[1]",
        std::string(100, '[') + std::string(100, ']'),
    };
    int acceptedByBoth = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto quick = scanned(text);
        const auto library = parsed(text);
        if (!library) {
            EXPECT_FALSE(quick.has_value());
            continue;
        }
        if (!quick) continue;
        ++acceptedByBoth;
        EXPECT_EQ(quick->dump(), library->dump());
        EXPECT_EQ(*quick, *library);
    }
    EXPECT_GE(acceptedByBoth, 6);
}

// A handler that says no stops the reading at once, as with the library's parser.
TEST(JsonScanTest, AHandlerThatRefusesStopsTheReading) {
    struct Handler : nlohmann::json_sax<json> {
        int calls = 0;
        bool null() override { return ++calls, true; }
        bool boolean(bool) override { return ++calls, true; }
        bool number_integer(number_integer_t) override { return ++calls, true; }
        bool number_unsigned(number_unsigned_t) override { return ++calls, true; }
        bool number_float(number_float_t, const string_t&) override { return ++calls, true; }
        bool string(string_t& s) override { return ++calls, s != "stop"; }
        bool binary(binary_t&) override { return false; }
        bool start_object(std::size_t) override { return ++calls, true; }
        bool key(string_t&) override { return ++calls, true; }
        bool end_object() override { return ++calls, true; }
        bool start_array(std::size_t) override { return ++calls, true; }
        bool end_array() override { return ++calls, true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
    };
    Handler handler;
    EXPECT_FALSE(JsonScan::scan(R"([1, "stop", 2, 3])", handler));
    EXPECT_EQ(handler.calls, 3);
    Handler all;
    EXPECT_TRUE(JsonScan::scan(R"({"a": [1, -1, 1.5, "x", null, true]})", all));
    EXPECT_EQ(all.calls, 11);
}
