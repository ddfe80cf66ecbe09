// UTF-8 helpers for text layout and editing: decode to code points (malformed bytes become U+FFFD, one per byte),
// encode back, and count. Text is measured by glyphs, never by bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::utf8 {

std::u32string decode(const std::string& text);
std::string encode(const std::u32string& codepoints);
void append(std::string& out, char32_t codepoint);
// Byte offset where the last code point of `text` begins (text.size() when empty).
std::size_t lastCodepointStart(const std::string& text);

}  // namespace engine::utf8
