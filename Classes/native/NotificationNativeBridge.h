// NativeExt::NotificationNativeBridge: the host's local notifications. Stateless; engine thread only.
#pragma once

#include <string>

namespace NativeExt {

class NotificationNativeBridge {
public:
    static void initNotification();
    // One notification `secondsFromNow` seconds from now.
    static void registerNotificationOnce(double secondsFromNow, const char* message, int id);
    // Cancels the game's notifications. The host is told how many ids the game may have used: the number of
    // local-notification master records plus one (ids run from 0 to that count - 1).
    static void cancelAll();
    // The same with the record count given.
    static void cancelAll(int notificationRecordCount);
};

}  // namespace NativeExt
