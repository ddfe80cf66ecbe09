/*
 * Reads JSON text by recursive descent and reports each piece to a SAX handler as it goes,
 * building no tree. One cursor moves forward through the caller's bytes: value() picks a reader by
 * the first byte, containers call value() again for their contents, and a reader that succeeds
 * leaves the cursor just behind what it consumed. A refusal by the grammar or by the handler
 * returns false through the open calls, without recovery. The handler may have received part of a
 * document by then, so the caller must discard what it gathered when scan() fails.
 */
#include "master/JsonScan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace JsonScan {
namespace {

using Json = nlohmann::json;

// Deeper texts are left to the library's parser (a published document is three levels deep).
constexpr int kMaxDepth = 64;

// Serves one text only: the cursor is not rewound. It holds pointers into the text and a reference
// to the handler, so both must outlive it.
class Scanner {
public:
    Scanner(std::string_view text, nlohmann::json_sax<Json>& handler)
        : m_at(text.data()), m_end(text.data() + text.size()), m_handler(handler) {}

    bool document() {
        skipSpace();
        if (!value(0)) return false;
        skipSpace();
        // Anything but white space behind the value refuses the text, although the handler has
        // already received the complete value.
        return m_at == m_end;
    }

private:
    void skipSpace() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
    }

    // Expects the cursor on the value's first byte, white space already skipped. `depth` counts
    // the containers open around the value: the root has 0, its container becomes 1, and the 65th
    // nested one is refused, which also bounds the recursion.
    bool value(int depth) {
        if (m_at == m_end) return false;
        switch (*m_at) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"': {
                std::string text;
                return string(text) && m_handler.string(text);
            }
            case 't': return literal("true") && m_handler.boolean(true);
            case 'f': return literal("false") && m_handler.boolean(false);
            case 'n': return literal("null") && m_handler.null();
            // Every other byte lands here; one that starts no number, such as the 0xEF of a
            // byte-order mark, fails number()'s first digit test.
            default: return number();
        }
    }

    bool object(int depth) {
        if (depth > kMaxDepth) return false;
        ++m_at;
        // The largest size_t is the library's sign for an element count not known in advance.
        if (!m_handler.start_object(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (m_at < m_end && *m_at == '}') {
            ++m_at;
            return m_handler.end_object();
        }
        // The empty object was dealt with above, so each round must find a name. That is what
        // refuses a trailing comma, as in {"a":1,}.
        while (true) {
            if (m_at == m_end || *m_at != '"') return false;
            // A fresh string for each member, because the handler receives it by non-const
            // reference and may move its contents away.
            std::string name;
            if (!string(name) || !m_handler.key(name)) return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':') return false;
            ++m_at;
            skipSpace();
            if (!value(depth)) return false;
            skipSpace();
            if (m_at == m_end) return false;
            if (*m_at == '}') {
                ++m_at;
                return m_handler.end_object();
            }
            if (*m_at != ',') return false;
            ++m_at;
            skipSpace();
        }
    }

    // Works as object() does without the names: after a comma value() must succeed, so [1,] is
    // refused at the bracket.
    bool array(int depth) {
        if (depth > kMaxDepth) return false;
        ++m_at;
        if (!m_handler.start_array(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            return m_handler.end_array();
        }
        while (true) {
            if (!value(depth)) return false;
            skipSpace();
            if (m_at == m_end) return false;
            if (*m_at == ']') {
                ++m_at;
                return m_handler.end_array();
            }
            if (*m_at != ',') return false;
            ++m_at;
            skipSpace();
        }
    }

    // The length is compared first, so the view never reaches past the end. What follows the word
    // is not examined here: in "truex" the caller stops at the x.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // From the opening quote; the text unescaped into `out`. UTF-8 is checked as the library checks it: no
    // overlong forms, no surrogates, nothing above U+10FFFF.
    bool string(std::string& out) {
        ++m_at;
        // `run` marks the start of the plain bytes not yet copied; they are appended in one piece
        // at an escape or at the closing quote.
        const char* run = m_at;
        while (true) {
            if (m_at == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                out.append(run, m_at);
                ++m_at;
                return true;
            }
            // JSON allows control characters in a string only as escapes, so a raw line break or
            // tab is refused.
            if (c < 0x20) return false;
            if (c == '\\') {
                out.append(run, m_at);
                ++m_at;
                if (!escape(out)) return false;
                // The next run starts behind the escape, so its source characters are not copied
                // as well.
                run = m_at;
                continue;
            }
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            if (!utf8Sequence()) return false;
        }
    }

    // The lead byte fixes how many bytes follow and narrows the first of them: E0 and F0 raise its
    // lower bound against overlong forms, ED lowers the upper one against surrogates, F4 against
    // values above U+10FFFF. The bytes stay part of the caller's run; only the cursor moves.
    bool utf8Sequence() {
        const auto lead = static_cast<unsigned char>(*m_at);
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead == 0xE0) {
            follow = 2, low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            follow = 2;
        } else if (lead == 0xED) {
            follow = 2, high = 0x9F;
        } else if (lead == 0xF0) {
            follow = 3, low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            follow = 3;
        } else if (lead == 0xF4) {
            follow = 3, high = 0x8F;
        } else {
            return false;
        }
        // Needs follow + 1 bytes: with follow = 2 and two bytes left, the sequence is cut off and
        // refused.
        if (m_end - m_at <= follow) return false;
        for (int i = 1; i <= follow; ++i) {
            const auto c = static_cast<unsigned char>(m_at[i]);
            if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
        }
        m_at += follow + 1;
        return true;
    }

    // After the backslash.
    bool escape(std::string& out) {
        if (m_at == m_end) return false;
        const char c = *m_at++;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        int codepoint = hex4();
        if (codepoint < 0) return false;
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') return false;
            m_at += 2;
            const int second = hex4();
            // This also catches malformed digits, since hex4()'s -1 lies below 0xDC00.
            if (second < 0xDC00 || second > 0xDFFF) return false;
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (second - 0xDC00);
        } else if (codepoint >= 0xDC00 && codepoint <= 0xDFFF) {
            return false;
        }
        // Written as UTF-8 in one to four bytes, six bits in each continuation byte: U+00E9 gives
        // C3 A9, U+20AC gives E2 82 AC.
        if (codepoint < 0x80) {
            out += static_cast<char>(codepoint);
        } else if (codepoint < 0x800) {
            out += static_cast<char>(0xC0 | (codepoint >> 6));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else if (codepoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codepoint >> 12));
            out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codepoint >> 18));
            out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codepoint & 0x3F));
        }
        return true;
    }

    // Four hexadecimal digits; -1 when they are not.
    int hex4() {
        // Checked once for all four digits, so the loop can read without testing the end.
        if (m_end - m_at < 4) return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= c - '0';
            } else if (c >= 'a' && c <= 'f') {
                value |= c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                value |= c - 'A' + 10;
            } else {
                return -1;
            }
        }
        return value;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // JSON's number grammar; a whole number becomes a signed (negative) or unsigned 64-bit value, anything with a
    // fraction or an exponent a double, as the library reads them. Out of range is left to the library.
    bool number() {
        // The grammar is walked first and from_chars then converts the same bytes from `start`, so
        // it sees only text that JSON allows.
        const char* start = m_at;
        const bool negative = *m_at == '-';
        if (negative) ++m_at;
        if (m_at == m_end || !isDigit(*m_at)) return false;
        // A leading zero stands alone: in "012" the cursor stops at the 1, and the caller finds
        // neither a separator nor the end.
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at < m_end && isDigit(*m_at)) ++m_at;
        }
        bool whole = true;
        if (m_at < m_end && *m_at == '.') {
            whole = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) return false;
            while (m_at < m_end && isDigit(*m_at)) ++m_at;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) return false;
            while (m_at < m_end && isDigit(*m_at)) ++m_at;
        }
        // The sign picks the type: "-5" arrives as number_integer, "5" as number_unsigned. One
        // below -9223372036854775808 makes from_chars report an error, and the scan fails.
        if (whole && negative) {
            std::int64_t v = 0;
            const auto [end, error] = std::from_chars(start, m_at, v);
            return error == std::errc() && end == m_at && m_handler.number_integer(v);
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto [end, error] = std::from_chars(start, m_at, v);
            return error == std::errc() && end == m_at && m_handler.number_unsigned(v);
        }
        // "1.0" and "1e2" come here although their values are whole. "1e999" exceeds a double and
        // is refused. The handler gets the number's own text as well, as the SAX interface asks.
        double v = 0;
        const auto [end, error] = std::from_chars(start, m_at, v);
        if (error != std::errc() || end != m_at || !std::isfinite(v)) return false;
        std::string token(start, m_at);
        return m_handler.number_float(v, token);
    }

    // The next unread byte; it may equal m_end, so each read needs a check against the end first.
    const char* m_at;
    const char* m_end;
    nlohmann::json_sax<Json>& m_handler;
};

}  // namespace

bool scan(std::string_view text, nlohmann::json_sax<Json>& handler) { return Scanner(text, handler).document(); }

}  // namespace JsonScan
