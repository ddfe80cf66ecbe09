#include "NotificationSchedule.h"

#include "HostFiles.h"
#include "ProcessLauncher.h"

#include "engine/Clock.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace host {

NotificationSchedule::NotificationSchedule(std::string writableDir)
    : m_path(writableDir + "notifications.json"), m_lockPath(writableDir + "notifications.json.lock") {}

NotificationSchedule::~NotificationSchedule() = default;

// Call with the lock held. A missing or unusable file gives an empty list, while a malformed entry
// costs only itself and is gone from the file after the next store.
std::vector<NotificationSchedule::Entry> NotificationSchedule::load() const {
    std::vector<Entry> entries;
    auto text = readWholeFile(m_path);
    if (!text) return entries;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("notifications") || !doc["notifications"].is_array()) {
        engine::Log::warning("notifications: %s is not a schedule; starting a new one", m_path.c_str());
        return entries;
    }
    for (const auto& item : doc["notifications"]) {
        if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer() || !item.contains("due") ||
            !item["due"].is_number_integer() || !item.contains("text") || !item["text"].is_string()) {
            engine::Log::warning("notifications: skipping a malformed entry in %s", m_path.c_str());
            continue;
        }
        entries.push_back({item["id"].get<int>(), item["due"].get<int64_t>(), item["text"].get<std::string>()});
    }
    return entries;
}

bool NotificationSchedule::store(const std::vector<Entry>& entries) const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries) list.push_back({{"id", e.id}, {"due", e.due}, {"text", e.text}});
    nlohmann::json doc = {{"notifications", list}};
    return writeFileAtomically(m_path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

NotificationSchedule::Batch::Batch(NotificationSchedule& schedule) : m_schedule(schedule) {
    schedule.m_mutex.lock();
    if (schedule.m_batch) return;  // inside another batch: that one writes
    m_outer = true;
    schedule.m_batchLock = std::make_unique<FileLock>(schedule.m_lockPath);
    schedule.m_batch = schedule.load();
    schedule.m_batchChanged = false;
}

NotificationSchedule::Batch::~Batch() {
    if (m_outer) {
        if (m_schedule.m_batchChanged) m_schedule.store(*m_schedule.m_batch);
        m_schedule.m_batch.reset();
        m_schedule.m_batchLock.reset();
    }
    m_schedule.m_mutex.unlock();
}

template <class Change>
void NotificationSchedule::update(Change&& change) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_batch) {
        change(*m_batch);
        m_batchChanged = true;
        return;
    }
    FileLock lock(m_lockPath);
    auto entries = load();
    change(entries);
    store(entries);
}

void NotificationSchedule::initialize() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_batch) return;  // the batch writes the file
    FileLock lock(m_lockPath);
    if (!readWholeFile(m_path)) store({});
}

void NotificationSchedule::registerOnce(double delaySeconds, const std::string& text, int id) {
    const double delay = std::isfinite(delaySeconds) && delaySeconds > 0.0 ? delaySeconds : 0.0;
    update([&](std::vector<Entry>& entries) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                      entries.end());
        const auto due = static_cast<int64_t>(std::llround(engine::WallClock::now() + delay));
        entries.push_back({id, due, text});
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; });
    });
    engine::Log::info("notification %d scheduled in %.0f s", id, delay);
}

void NotificationSchedule::cancelAll() {
    std::size_t before = 0;
    update([&](std::vector<Entry>& entries) {
        before = entries.size();
        entries.clear();
    });
    engine::Log::info("notifications cancelled: %zu", before);
}

std::vector<NotificationSchedule::Entry> NotificationSchedule::getEntries() const {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_batch) return *m_batch;
    FileLock lock(m_lockPath);
    return load();
}

int NotificationSchedule::showDue(int64_t now, const std::vector<std::string>& notifier, int* shown) {
    // Held while the notifier runs, so a registration or cancellation waits and cannot be
    // overwritten by the store at the end.
    FileLock lock(m_lockPath);
    auto entries = load();
    std::vector<Entry> kept;
    int failed = 0;
    int done = 0;
    for (const auto& e : entries) {
        // An entry due exactly at now is shown.
        if (e.due > now) {
            kept.push_back(e);
            continue;
        }
        // A fresh copy for each entry keeps the texts of earlier ones out of the arguments.
        std::vector<std::string> argv = notifier;
        // The text comes from the master data: "--" keeps one that starts with '-' from being read as an option.
        argv.push_back("--");
        argv.push_back("Sprout");
        argv.push_back(e.text);
        const int status = ProcessLauncher::run(argv);
        if (status == 0) {
            ++done;
        } else {
            engine::Log::warning("notification %d could not be shown (status %d); it stays scheduled", e.id, status);
            kept.push_back(e);
            ++failed;
        }
    }
    // When nothing was shown, kept equals the loaded list and the file needs no rewrite. With
    // three due and one failing, the failed one is stored again beside the later ones.
    if (done > 0) store(kept);
    if (shown) *shown = done;
    return failed;
}

}  // namespace host
