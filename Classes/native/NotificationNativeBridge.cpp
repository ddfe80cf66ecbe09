/*
 * Forwards local-notification requests to static methods of the host class. Each call names the
 * Java method and its JNI signature, which must agree with the arguments passed.
 */
#include "native/NotificationNativeBridge.h"

#include "native/HostClass.h"

#include "Manager/GameManager.h"

#include "engine/HostBridge.h"

namespace NativeExt {

using engine::HostBridge;

void NotificationNativeBridge::initNotification() {
    HostBridge::callStaticVoidMethod(hostClassName(), "onInitNotification", "()V");
}

void NotificationNativeBridge::registerNotificationOnce(double secondsFromNow, const char* message, int id) {
    // A null message is sent as an empty string, so the host still gets a string.
    HostBridge::callStaticVoidMethod(hostClassName(), "onRegisterNotificationOnce", "(DLjava/lang/String;I)V",
                                     secondsFromNow, message ? message : "", id);
}

void NotificationNativeBridge::cancelAll() {
    cancelAll(static_cast<int>(GameManager::getInstance()->getLocalNotificationMap().size()));
}

// With 12 records the host receives 13, which covers ids 0 to 12.
void NotificationNativeBridge::cancelAll(int notificationRecordCount) {
    HostBridge::callStaticVoidMethod(hostClassName(), "onCancelAll", "(I)V",
                                     static_cast<int32_t>(notificationRecordCount + 1));
}

}  // namespace NativeExt
