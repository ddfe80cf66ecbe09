// UTF-8 for every layer: decode to code points, encode back, validate, find the last code point. Text is measured
// by code points (and glyphs), never by bytes. A malformed sequence — a stray or missing continuation byte, a
// truncated end, an overlong form, a surrogate, a value past U+10FFFF — decodes as U+FFFD for its first byte and
// decoding goes on at the next byte, so nothing is skipped and every byte is accounted for.
//
// Plain functions, no state: any thread.
#pragma once

#include <cstddef>
#include <string>

namespace engine::utf8 {

// The code point that starts at byte `i` of `text` (i < text.size()); moves `i` past it. A malformed sequence gives
// U+FFFD and moves one byte; `valid`, when given, says whether the bytes were a well-formed sequence.
char32_t decodeNext(const std::string& text, std::size_t& i, bool* valid = nullptr);
std::u32string decode(const std::string& text);
// True when the whole text is well-formed UTF-8.
bool isValid(const std::string& text);

std::string encode(const std::u32string& codepoints);
void append(std::string& out, char32_t codepoint);
// Byte offset where the last code point of `text` begins (0 when empty).
std::size_t lastCodepointStart(const std::string& text);

}  // namespace engine::utf8
