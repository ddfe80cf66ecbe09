#include "LocalRankingService.h"

#include "HostFiles.h"
#include "ServiceThread.h"

#include "engine/Log.h"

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

json loadStore(const std::string& path) {
    json doc = json::object();
    if (auto text = readWholeFile(path)) {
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
    writeFileAtomically(path, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

std::vector<Row> rankedRows(const json& doc, const std::string& id) {
    std::vector<Row> rows;
    const auto& rankings = doc["rankings"];
    if (!rankings.contains(id) || !rankings[id].is_array()) return rows;
    for (const auto& e : rankings[id]) {
        if (!e.is_object() || !e.contains("score") || !e["score"].is_number_integer()) continue;
        Row r;
        r.self = e.value("self", false);
        r.name = r.self ? doc["userName"].get<std::string>() : e.value("name", std::string());
        r.score = e["score"].get<int64_t>();
        rows.push_back(r);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = (i > 0 && rows[i].score == rows[i - 1].score) ? rows[i - 1].rank : static_cast<int64_t>(i + 1);
    return rows;
}

json orderOf(const Row& r) {
    return {{"rank", std::to_string(r.rank)}, {"name", r.name}, {"score", std::to_string(r.score)}};
}

std::string dumpAnswer(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

LocalRankingService::LocalRankingService(std::string writableDir, ServiceThread& thread, Answers answers)
    : m_path(writableDir + "ranking.json"), m_thread(thread), m_answers(std::move(answers)) {}

void LocalRankingService::presentRanking() {
    m_thread.post([this] {
        const json doc = loadStore(m_path);
        std::string text = "ランキング\n";
        for (const auto& item : doc["rankings"].items()) {
            text += "[" + item.key() + "]\n";
            for (const auto& r : rankedRows(doc, item.key()))
                text += std::to_string(r.rank) + ". " + r.name + "  " + std::to_string(r.score) + "\n";
        }
        if (m_answers.present) m_answers.present(text);
    });
}

void LocalRankingService::updateUserName(const std::string& name) {
    m_thread.post([this, name] {
        json doc = loadStore(m_path);
        doc["userName"] = name;
        saveStore(m_path, doc);
    });
}

void LocalRankingService::getRankingList() {
    m_thread.post([this] {
        const json doc = loadStore(m_path);
        json list = json::array();
        for (const auto& item : doc["rankings"].items()) {
            json order = json::object();
            for (const auto& r : rankedRows(doc, item.key())) {
                if (r.self) order = orderOf(r);
            }
            list.push_back({{"ranking", {{"id", item.key()}}}, {"order", order}});
        }
        if (m_answers.rankingList) m_answers.rankingList(dumpAnswer({{"rankings", list}}));
    });
}

void LocalRankingService::sendRanking(const std::string& rankingId, int64_t score) {
    m_thread.post([this, rankingId, score] {
        json doc = loadStore(m_path);
        json& entries = doc["rankings"][rankingId];
        if (!entries.is_array()) entries = json::array();
        int64_t best = score;
        bool found = false;
        for (auto& e : entries) {
            if (e.is_object() && e.value("self", false)) {
                const int64_t stored = e.contains("score") && e["score"].is_number_integer() ? e["score"].get<int64_t>() : 0;
                best = std::max(stored, score);
                e["score"] = best;
                found = true;
            }
        }
        if (!found) entries.push_back({{"self", true}, {"score", best}});
        saveStore(m_path, doc);
        if (m_answers.sendRanking)
            m_answers.sendRanking(dumpAnswer(
                {{"result", "ok"}, {"ranking", {{"id", rankingId}}}, {"score", std::to_string(best)}}));
    });
}

void LocalRankingService::getRankingDetail(const std::string& rankingId, int limit) {
    m_thread.post([this, rankingId, limit] {
        const json doc = loadStore(m_path);
        json orders = json::array();
        int count = 0;
        for (const auto& r : rankedRows(doc, rankingId)) {
            if (limit >= 0 && count >= limit) break;
            orders.push_back(orderOf(r));
            ++count;
        }
        if (m_answers.rankingDetail)
            m_answers.rankingDetail(dumpAnswer({{"ranking", {{"id", rankingId}}}, {"orders", orders}}));
    });
}

}  // namespace host
