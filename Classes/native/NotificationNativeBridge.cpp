#include "native/NotificationNativeBridge.h"

#include "HostMethods.h"

#include "Manager/GameManager.h"

namespace NativeExt {

void NotificationNativeBridge::initNotification() { HostMethods::onInitNotification(); }

void NotificationNativeBridge::registerNotificationOnce(double secondsFromNow, const char* message, int id) {
    HostMethods::onRegisterNotificationOnce(secondsFromNow, message ? message : "", static_cast<int32_t>(id));
}

void NotificationNativeBridge::cancelAll() {
    cancelAll(static_cast<int>(GameManager::getInstance()->getLocalNotificationMap().size()));
}

void NotificationNativeBridge::cancelAll(int notificationRecordCount) {
    HostMethods::onCancelAll(static_cast<int32_t>(notificationRecordCount + 1));
}

}  // namespace NativeExt
