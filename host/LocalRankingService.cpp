#include "LocalRankingService.h"

#include "HostFiles.h"
#include "HtmlEscape.h"
#include "ServiceThread.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace host {
namespace {

using nlohmann::json;

struct Row {
    std::string name;
    int64_t score = 0;
    bool self = false;
    int64_t rank = 0;
};

// The result is an object with a string userName and an object rankings, so callers index both
// without checking. A missing file gives the default name and no rankings. Text that is not a JSON
// object is copied to a .broken file first, because the next save replaces the original.
json loadStore(const std::string& path) {
    json doc = json::object();
    if (auto text = readWholeFile(path)) {
        // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
        doc = json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            engine::Log::warning("ranking: %s is unreadable; keeping it aside and starting afresh", path.c_str());
            copyFile(path, path + ".broken");
            doc = json::object();
        }
    }
    if (!doc.contains("userName") || !doc["userName"].is_string())
        doc["userName"] = LocalRankingService::kDefaultUserName;
    if (!doc.contains("rankings") || !doc["rankings"].is_object()) doc["rankings"] = json::object();
    return doc;
}

void saveStore(const std::string& path, const json& doc) {
    // The replace handler writes invalid UTF-8 as U+FFFD; the strict default would throw on a
    // badly encoded name.
    writeFileAtomically(path, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

// Builds the rows of one ranking, best first, with their ranks filled in. An unknown id gives no
// rows, and an entry without an integer score is left out.
std::vector<Row> rankedRows(const json& doc, const std::string& id) {
    std::vector<Row> rows;
    const auto& rankings = doc["rankings"];
    if (!rankings.contains(id) || !rankings[id].is_array()) return rows;
    for (const auto& e : rankings[id]) {
        if (!e.is_object() || !e.contains("score") || !e["score"].is_number_integer()) continue;
        Row r;
        r.self = e.value("self", false);
        // The player's row takes the current userName, so a rename shows in every ranking without
        // touching the stored entries.
        r.name = r.self ? doc["userName"].get<std::string>() : e.value("name", std::string());
        r.score = e["score"].get<int64_t>();
        rows.push_back(r);
    }
    // The sort is stable, so equal scores keep their order in the file.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    // An equal score copies the rank above it, and the next lower score takes its own position:
    // scores 30, 20, 20, 10 get ranks 1, 2, 2, 4.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = (i > 0 && rows[i].score == rows[i - 1].score) ? rows[i - 1].rank : static_cast<int64_t>(i + 1);
    return rows;
}

json orderOf(const Row& r) {
    return {{"rank", std::to_string(r.rank)}, {"name", r.name}, {"score", std::to_string(r.score)}};
}

std::string dumpAnswer(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string deviceNow() { return std::to_string(engine::WallClock::nowSeconds()); }

}  // namespace

std::string LocalRankingService::phaseAt(const Period& period, int64_t now) {
    if (now < period.start) return "upcoming";
    if (now <= period.end) return "running";
    if (now <= std::max(period.end, period.resultsEnd)) return "results";
    return "over";
}

void LocalRankingService::setEvents(const std::string& events) {
    m_thread.post([this, events] {
        const json doc = json::parse(events, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
            engine::Log::warning("ranking: the game's event periods are malformed; the periods stay as they were");
            return;
        }
        std::map<std::string, Period> periods;
        for (const auto& e : doc["events"]) {
            const bool whole = e.is_object() && e.contains("id") && e["id"].is_string() && e.contains("start") &&
                               e["start"].is_number_integer() && e.contains("end") && e["end"].is_number_integer() &&
                               e.contains("resultsEnd") && e["resultsEnd"].is_number_integer();
            if (!whole) {
                engine::Log::warning("ranking: an event period without id, start, end and resultsEnd is left out");
                continue;
            }
            periods[e["id"].get<std::string>()] = Period{e["start"].get<int64_t>(), e["end"].get<int64_t>(),
                                                         e["resultsEnd"].get<int64_t>()};
        }
        m_events = std::move(periods);
    });
}

LocalRankingService::LocalRankingService(std::string writableDir, ServiceThread& thread, Answers answers)
    : m_path(writableDir + "ranking.json"),
      m_pagePath(writableDir + kPageFile),
      m_thread(thread),
      m_answers(std::move(answers)) {}

// Spaces are trimmed after the cut, so leading spaces count towards the limit and the result can
// be shorter than it.
std::string LocalRankingService::cleanName(const std::string& name) {
    // Code points are kept whole; control characters are dropped.
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        const std::size_t start = i;
        // decodeNext moves i past one code point, so the bytes from start to i are copied
        // unchanged and no character is split.
        const char32_t cp = engine::utf8::decodeNext(name, i);
        if (cp < 0x20 || cp == 0x7F) continue;
        // Only kept characters are counted; the 65th ends the loop before it is appended.
        if (++characters > kMaxNameCharacters) break;
        out.append(name, start, i - start);
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Takes any text, so it repeats the checks of loadStore: text that is not a JSON object gives a
// page with the default name and the line for no records.
std::string LocalRankingService::renderPage(const std::string& storeText) {
    json doc = json::parse(storeText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) doc = json::object();
    if (!doc.contains("userName") || !doc["userName"].is_string()) doc["userName"] = kDefaultUserName;
    if (!doc.contains("rankings") || !doc["rankings"].is_object()) doc["rankings"] = json::object();
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>ランキング</title>\n"
        "<style>body{font-family:sans-serif;background:#fdf1dc;color:#5a3c2a;margin:0;padding:24px}"
        "h1{color:#e5609a}section{background:#fffdf5;border:4px solid #e58fb4;border-radius:24px;padding:16px;"
        "margin:16px 0}table{border-collapse:collapse;width:100%}td,th{padding:8px;border-bottom:1px solid #f3dcb4;"
        "text-align:left}td.n{text-align:right}tr.self{background:#fff0f6;font-weight:bold}</style></head><body>\n"
        "<h1>ランキング</h1>\n<p>" +
        htmlEscape(doc["userName"].get<std::string>()) + " さんの記録</p>\n";
    if (doc["rankings"].empty()) page += "<p>まだ記録がありません。</p>\n";
    for (const auto& item : doc["rankings"].items()) {
        page += "<section><h2>" + htmlEscape(item.key()) +
                "</h2>\n<table><tr><th>順位</th><th>名前</th><th>収穫数</th></tr>\n";
        // The same ranking as in the answers to the game, so the page and the game agree on order
        // and ranks.
        for (const auto& r : rankedRows(doc, item.key())) {
            page += std::string("<tr") + (r.self ? " class=\"self\"" : "") + "><td class=\"n\">" +
                    std::to_string(r.rank) + "</td><td>" + htmlEscape(r.name) + "</td><td class=\"n\">" +
                    std::to_string(r.score) + "</td></tr>\n";
        }
        page += "</table></section>\n";
    }
    return page + "</body></html>\n";
}

void LocalRankingService::presentRanking() {
    m_thread.post([this] {
        const json doc = loadStore(m_path);
        if (!writeFileAtomically(m_pagePath, renderPage(doc.dump(-1, ' ', false, json::error_handler_t::replace)))) {
            engine::Log::warning("ranking: the ranking page %s could not be written", m_pagePath.c_str());
            return;
        }
        if (m_answers.present) m_answers.present(m_pagePath);
    });
}

void LocalRankingService::updateUserName(const std::string& name) {
    std::string clean = cleanName(name);
    // Decided on the calling thread before anything is posted, so the stored name is not touched.
    if (clean.empty()) {
        engine::Log::warning("ranking: a name with nothing to show was not taken; the name stays");
        return;
    }
    if (clean != name) engine::Log::info("ranking: the name was cleaned of control characters or cut");
    m_thread.post([this, clean = std::move(clean)] {
        json doc = loadStore(m_path);
        doc["userName"] = clean;
        saveStore(m_path, doc);
    });
}

void LocalRankingService::getRankingList(Ticket ticket) {
    m_thread.post([this, ticket] {
        const json doc = loadStore(m_path);
        json list = json::array();
        for (const auto& item : doc["rankings"].items()) {
            json order = json::object();
            for (const auto& r : rankedRows(doc, item.key())) {
                if (r.self) order = orderOf(r);
            }
            json entry = {{"ranking", {{"id", item.key()}}}, {"order", order}};
            if (const auto period = m_events.find(item.key()); period != m_events.end())
                entry["phase"] = phaseAt(period->second, engine::WallClock::nowSeconds());
            list.push_back(std::move(entry));
        }
        if (m_answers.rankingList)
            m_answers.rankingList(ticket, dumpAnswer({{"now", deviceNow()}, {"rankings", list}}));
    });
}

void LocalRankingService::sendRanking(Ticket ticket, const std::string& rankingId, int64_t score) {
    m_thread.post([this, ticket, rankingId, score] {
        json doc = loadStore(m_path);
        json& entries = doc["rankings"][rankingId];
        if (!entries.is_array()) entries = json::array();
        int64_t best = score;
        bool found = false;
        for (auto& e : entries) {
            if (e.is_object() && e.value("self", false)) {
                const int64_t stored = e.contains("score") && e["score"].is_number_integer() ? e["score"].get<int64_t>()
                                                                                             : 0;
                best = std::max(stored, score);
                e["score"] = best;
                found = true;
            }
        }
        if (!found) entries.push_back({{"self", true}, {"score", best}});
        saveStore(m_path, doc);
        json answer = {
            {"result", "ok"}, {"ranking", {{"id", rankingId}}}, {"score", std::to_string(best)}, {"now", deviceNow()}};
        if (const auto period = m_events.find(rankingId); period != m_events.end())
            answer["phase"] = phaseAt(period->second, engine::WallClock::nowSeconds());
        if (m_answers.sendRanking) m_answers.sendRanking(ticket, dumpAnswer(answer));
    });
}

void LocalRankingService::getRankingDetail(Ticket ticket, const std::string& rankingId, int limit) {
    m_thread.post([this, ticket, rankingId, limit] {
        const json doc = loadStore(m_path);
        json orders = json::array();
        int count = 0;
        for (const auto& r : rankedRows(doc, rankingId)) {
            if (limit >= 0 && count >= limit) break;
            orders.push_back(orderOf(r));
            ++count;
        }
        json answer = {{"ranking", {{"id", rankingId}}}, {"orders", orders}, {"now", deviceNow()}};
        if (const auto period = m_events.find(rankingId); period != m_events.end())
            answer["phase"] = phaseAt(period->second, engine::WallClock::nowSeconds());
        if (m_answers.rankingDetail) m_answers.rankingDetail(ticket, dumpAnswer(answer));
    });
}

}  // namespace host
