// The desktop host writes small HTML pages of its own (the share page, the local ranking page) with texts that come
// from the player or a service: every text goes through htmlEscape before it stands in a page. Any thread.
#pragma once

#include <string>

namespace host {

// `text` with &, <, >, " and ' replaced by their character references, safe in element content and quoted
// attribute values.
inline std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace host
