// The host bridge: how the game calls the app around it.
//
// On the phone the game calls static methods of the host class by class name, method name and signature, and a
// failed lookup quietly yields the method's zero value. The registry keeps that shape: the host registers a
// closure under (class, method, signature); the game calls through the typed helpers below. A call whose lookup
// fails does nothing and yields false, 0, 0.0 or an empty string, and nothing is reported, so a test can remove a
// method and watch the game carry on. Answers that come later reach the game through its native callbacks, which
// move them to the engine thread (EngineThreadQueue) first.
//
// Signatures are written as on the phone: "(Ljava/lang/String;I)V", "()Z", "()F", "()Ljava/lang/String;".
// Registration is thread-safe; calls are made on the engine thread and run the closure on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace engine {

using HostValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;
using HostArgs = std::vector<HostValue>;

class HostBridge {
public:
    using Method = std::function<HostValue(const HostArgs& args)>;

    static HostBridge& getInstance();

    // Replaces any method under the same key; an empty closure removes it.
    void registerMethod(const std::string& className, const std::string& methodName, const std::string& signature,
                        Method method);
    void unregisterMethod(const std::string& className, const std::string& methodName, const std::string& signature);
    void unregisterAll();
    bool hasMethod(const std::string& className, const std::string& methodName, const std::string& signature) const;

    // Calls the method if registered; `found` says whether it was. The closure runs outside the registry's lock,
    // so it may register or remove methods. A closure that throws is logged and yields the zero value.
    HostValue invoke(const std::string& className, const std::string& methodName, const std::string& signature,
                     const HostArgs& args, bool* found = nullptr) const;

    // Typed calls. The result is the method's zero value when the lookup fails or the host answers another type.
    template <class... Args>
    static void callStaticVoidMethod(const std::string& c, const std::string& m, const std::string& sig,
                                     Args&&... args) {
        if (nothingRegistered()) return;
        getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...));
    }
    template <class... Args>
    static bool callStaticBooleanMethod(const std::string& c, const std::string& m, const std::string& sig,
                                        Args&&... args) {
        if (nothingRegistered()) return {};
        return asBool(getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...)));
    }
    template <class... Args>
    static int32_t callStaticIntMethod(const std::string& c, const std::string& m, const std::string& sig,
                                       Args&&... args) {
        if (nothingRegistered()) return {};
        return asInt(getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...)));
    }
    template <class... Args>
    static float callStaticFloatMethod(const std::string& c, const std::string& m, const std::string& sig,
                                       Args&&... args) {
        if (nothingRegistered()) return {};
        return static_cast<float>(asDouble(getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...))));
    }
    template <class... Args>
    static double callStaticDoubleMethod(const std::string& c, const std::string& m, const std::string& sig,
                                         Args&&... args) {
        if (nothingRegistered()) return {};
        return asDouble(getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...)));
    }
    template <class... Args>
    static std::string callStaticStringMethod(const std::string& c, const std::string& m, const std::string& sig,
                                              Args&&... args) {
        if (nothingRegistered()) return {};
        return asString(getInstance().invoke(c, m, sig, pack(std::forward<Args>(args)...)));
    }

    // Zero-value conversions, also for host implementations reading their arguments. Integers of either width
    // convert to each other, float and double to each other; any other mismatch gives the zero value.
    static bool asBool(const HostValue& v);
    static int32_t asInt(const HostValue& v);
    static int64_t asInt64(const HostValue& v);
    static double asDouble(const HostValue& v);
    static std::string asString(const HostValue& v);

private:
    static HostValue toValue(bool v) { return v; }
    static HostValue toValue(int32_t v) { return v; }
    static HostValue toValue(int64_t v) { return v; }
    static HostValue toValue(float v) { return v; }
    static HostValue toValue(double v) { return v; }
    static HostValue toValue(const char* v) { return std::string(v ? v : ""); }
    static HostValue toValue(const std::string& v) { return v; }
    template <class... Args>
    static HostArgs pack(Args&&... args) {
        HostArgs out;
        out.reserve(sizeof...(Args));
        (out.push_back(toValue(std::forward<Args>(args))), ...);
        return out;
    }

    // With no host attached (the tests, the simulator) a call is answered at once, without packing its arguments or
    // looking anything up: the frame asks the sensors on every frame.
    static bool nothingRegistered() { return getInstance().m_empty.load(std::memory_order_acquire); }

    using Key = std::tuple<std::string, std::string, std::string>;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_empty{true};  // m_methods is empty; written under m_mutex
    // Looked up by references to the caller's strings, without copying them into a key.
    std::map<Key, std::shared_ptr<const Method>, std::less<>> m_methods;
};

}  // namespace engine
