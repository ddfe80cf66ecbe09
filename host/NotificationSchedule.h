// NotificationSchedule: the desktop's local notifications. The game's schedule is kept in "notifications.json" in
// the writable directory:
//   {"notifications":[{"id":1,"due":1700086400,"text":"..."}]}
// `due` is seconds since the epoch (the wall clock at registration plus the delay). The game process registers
// and cancels; `sprout --notify-due` (from a user timer) shows the ones that are due with notify-send and removes
// them. Both take "notifications.json.lock" around every read-modify-write.
//
// Owns the paths and, during a batch, the changes not yet written; the file is the state. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

class FileLock;

class NotificationSchedule {
public:
    struct Entry {
        int id = 0;
        int64_t due = 0;
        std::string text;
    };

    explicit NotificationSchedule(std::string writableDir);
    ~NotificationSchedule();
    NotificationSchedule(const NotificationSchedule&) = delete;
    NotificationSchedule& operator=(const NotificationSchedule&) = delete;

    // Creates an empty schedule when there is none.
    void initialize();
    // One notification `delaySeconds` from now; an entry with the same id is replaced (as on the phone, where the
    // id names the pending alarm).
    void registerOnce(double delaySeconds, const std::string& text, int id);
    // Cancels every notification the game scheduled. The schedule holds the game's notifications only, so all of
    // them go, whatever their ids (new master data may have dropped rows or left gaps between ids).
    void cancelAll();
    std::vector<Entry> getEntries() const;

    // Shows every entry due at `now` with `notifier` (program and leading arguments; "--", the title and the text
    // are appended) and removes those that were shown. Returns how many could not be shown (they stay scheduled).
    int showDue(int64_t now, const std::vector<std::string>& notifier, int* shown = nullptr);

    const std::string& getPath() const { return m_path; }

    // While one lives, registrations and cancels change the schedule in memory under the lock, and the file is
    // written once when it goes: the game cancels everything and schedules anew each time it goes to the
    // background, and a game stopped half way through keeps the whole old schedule rather than a part of the new.
    class Batch {
    public:
        explicit Batch(NotificationSchedule& schedule);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        NotificationSchedule& m_schedule;
        bool m_outer = false;
    };

private:
    std::vector<Entry> load() const;
    bool store(const std::vector<Entry>& entries) const;
    // Runs `change` on the schedule: the batch's copy, or the file's under the lock, written back.
    template <class Change>
    void update(Change&& change);

    std::string m_path;
    std::string m_lockPath;
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<FileLock> m_batchLock;
    std::optional<std::vector<Entry>> m_batch;  // during a batch: the schedule as it will be written
    bool m_batchChanged = false;
};

}  // namespace host
