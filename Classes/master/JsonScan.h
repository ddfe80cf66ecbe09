// JsonScan: a quick reader of JSON text that drives a SAX handler of the JSON library (nlohmann::json_sax), for
// the master-data import's streaming parse. It reads what a published document holds: objects, arrays, strings
// (UTF-8, with every escape), whole numbers that fit 64 bits, decimals, true, false and null. It never accepts a
// text the library's own parser refuses, and gives the handler the same calls the library would: when it meets
// anything it cannot answer for exactly (invalid UTF-8, a number out of range, deep nesting, a byte-order mark,
// a syntax error) it stops and returns false, and the caller leaves the text to the library's parser, which names
// the fault. Stateless; any thread.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace JsonScan {

// True when `text` is one JSON value (white space around it allowed) and every handler call returned true.
bool scan(std::string_view text, nlohmann::json_sax<nlohmann::json>& handler);

}  // namespace JsonScan
