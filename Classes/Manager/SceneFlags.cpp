#include "Manager/SceneFlags.h"

SceneFlags* SceneFlags::m_mySingleton = nullptr;

SceneFlags* SceneFlags::getInstance() {
    if (!m_mySingleton) m_mySingleton = new SceneFlags();
    return m_mySingleton;
}

void SceneFlags::resetForTesting() {
    delete m_mySingleton;
    m_mySingleton = nullptr;
    // A fresh start has no verdict of the clock check yet.
    VDUtil::TimeUtil::setServerAnswered(false);
    VDUtil::TimeUtil::setLastVerdict(false);
}
