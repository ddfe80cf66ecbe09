/*
 * Converts between UTF-8 bytes and code points. Reading goes through decodeNext(), which checks
 * each sequence and steps over bad bytes one at a time; writing goes through append().
 */
#include "engine/Utf8.h"

namespace engine::utf8 {

// Needs i below text.size() and moves it past what was read. The bytes C3 A9 give 3 from the lead
// byte, then (3 << 6) | 0x29 = 0xE9.
char32_t decodeNext(const std::string& text, std::size_t& i, bool* valid) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char c = s[i];
    int extra = 0;
    char32_t cp = 0;
    bool ok = true;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        ok = false;
    }
    if (ok && extra > 0) {
        // A sequence cut off by the end of the text is invalid, and its missing bytes are not
        // read.
        ok = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Reject overlong forms, surrogates and values past Unicode.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    }
    if (valid) *valid = ok;
    if (!ok) {
        // Skips a single byte, so a valid character right after a broken lead byte is still found.
        ++i;
        return U'\uFFFD';
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::u32string decode(const std::string& text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) out.push_back(decodeNext(text, i));
    return out;
}

bool isValid(const std::string& text) {
    std::size_t i = 0;
    bool valid = true;
    while (valid && i < text.size()) decodeNext(text, i, &valid);
    return valid;
}

// Picks the shortest form: 0x20AC becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string encode(const std::u32string& codepoints) {
    std::string out;
    out.reserve(codepoints.size());
    for (char32_t cp : codepoints) append(out, cp);
    return out;
}

// Steps back over at most three continuation bytes, the most a sequence can have. "a" followed by
// a two-byte character gives 1; empty text gives 0.
std::size_t lastCodepointStart(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && text.size() - i < 4) --i;
    return i;
}

}  // namespace engine::utf8
