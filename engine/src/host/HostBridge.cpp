#include "engine/HostBridge.h"

#include "engine/Log.h"

#include <exception>
#include <memory>

namespace engine {

HostBridge& HostBridge::getInstance() {
    static HostBridge bridge;
    return bridge;
}

void HostBridge::registerMethod(const std::string& className, const std::string& methodName,
                                const std::string& signature, Method method) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!method) {
        m_methods.erase(Key{className, methodName, signature});
    } else {
        m_methods[Key{className, methodName, signature}] = std::make_shared<const Method>(std::move(method));
    }
    m_empty.store(m_methods.empty(), std::memory_order_release);
}

void HostBridge::unregisterMethod(const std::string& className, const std::string& methodName,
                                  const std::string& signature) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_methods.erase(Key{className, methodName, signature});
    m_empty.store(m_methods.empty(), std::memory_order_release);
}

void HostBridge::unregisterAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_methods.clear();
    m_empty.store(true, std::memory_order_release);
}

bool HostBridge::hasMethod(const std::string& className, const std::string& methodName,
                           const std::string& signature) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_methods.find(std::tie(className, methodName, signature)) != m_methods.end();
}

HostValue HostBridge::invoke(const std::string& className, const std::string& methodName, const std::string& signature,
                             const HostArgs& args, bool* found) const {
    // Hold the closure out of the lock so a method may register or remove methods (itself included) while it runs;
    // a share of it, not a copy (the frame asks the sensors on every frame).
    std::shared_ptr<const Method> method;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_methods.find(std::tie(className, methodName, signature));
        if (it != m_methods.end()) method = it->second;
    }
    if (found) *found = static_cast<bool>(method);
    if (!method) return {};
    try {
        return (*method)(args);
    } catch (const std::exception& e) {
        Log::error("HostBridge: %s.%s%s failed: %s", className.c_str(), methodName.c_str(), signature.c_str(),
                   e.what());
    } catch (...) {
        Log::error("HostBridge: %s.%s%s failed", className.c_str(), methodName.c_str(), signature.c_str());
    }
    return {};
}

bool HostBridge::asBool(const HostValue& v) {
    // Only a held bool counts; an integer 1 gives false.
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    return false;
}

int32_t HostBridge::asInt(const HostValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    // The value is narrowed, not clamped: 4294967297 gives 1.
    if (const int64_t* i = std::get_if<int64_t>(&v)) return static_cast<int32_t>(*i);
    return 0;
}

int64_t HostBridge::asInt64(const HostValue& v) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) return *i;
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    return 0;
}

double HostBridge::asDouble(const HostValue& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    // A float widens without loss, but integers are not converted: a held int32_t 5 gives 0.0.
    if (const float* f = std::get_if<float>(&v)) return *f;
    return 0.0;
}

std::string HostBridge::asString(const HostValue& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

}  // namespace engine
