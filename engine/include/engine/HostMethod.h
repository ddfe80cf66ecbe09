// engine::HostMethod: a host method declared once, by its host class, name and C++ signature, for both sides of
// the host bridge. The game calls the host through the declaration and the host registers its body through the
// same one, so the signature both sides use ("(Ljava/lang/String;J)V" and the like, as on the phone) is written
// by neither: it is made from the declared types. A host body whose arguments or answer differ from the
// declaration does not compile; a call to a method the host has not registered (or has removed) still yields
// the answer type's zero value and does nothing else, as every host bridge call does.
//
// Types a host method may take and answer: bool (Z), int32_t (I), int64_t (J), float (F), double (D) and
// std::string (Ljava/lang/String;); void (V) answers nothing. A declaration holds its three strings; calls and
// registrations go to HostBridge::getInstance() under them, so a test may still remove a method by name and
// signature. Declarations are immutable and may be used from any thread the registry allows.
#pragma once

#include "engine/HostBridge.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// The code of one type in a host method's signature.
template <class T>
struct HostTypeCode;
template <>
struct HostTypeCode<void> {
    static constexpr const char* kCode = "V";
};
template <>
struct HostTypeCode<bool> {
    static constexpr const char* kCode = "Z";
};
template <>
struct HostTypeCode<int32_t> {
    static constexpr const char* kCode = "I";
};
template <>
struct HostTypeCode<int64_t> {
    static constexpr const char* kCode = "J";
};
template <>
struct HostTypeCode<float> {
    static constexpr const char* kCode = "F";
};
template <>
struct HostTypeCode<double> {
    static constexpr const char* kCode = "D";
};
template <>
struct HostTypeCode<std::string> {
    static constexpr const char* kCode = "Ljava/lang/String;";
};

namespace hostmethod {

// A value the registry carries, as the declared type (the zero value when it holds another).
template <class T>
T fromValue(const HostValue& v) {
    if constexpr (std::is_same_v<T, bool>) return HostBridge::asBool(v);
    else if constexpr (std::is_same_v<T, int32_t>) return HostBridge::asInt(v);
    else if constexpr (std::is_same_v<T, int64_t>) return HostBridge::asInt64(v);
    else if constexpr (std::is_same_v<T, float>) return static_cast<float>(HostBridge::asDouble(v));
    else if constexpr (std::is_same_v<T, double>) return HostBridge::asDouble(v);
    else return HostBridge::asString(v);
}

// The parameter and answer types of a callable's call operator, decayed (a lambda's, or a function object's).
template <class T>
struct CallShape : CallShape<decltype(&T::operator())> {};
template <class C, class R, class... P>
struct CallShape<R (C::*)(P...) const> {
    using Result = R;
    using Params = std::tuple<std::decay_t<P>...>;
};
template <class C, class R, class... P>
struct CallShape<R (C::*)(P...)> {
    using Result = R;
    using Params = std::tuple<std::decay_t<P>...>;
};

}  // namespace hostmethod

template <class Signature>
class HostMethod;

template <class R, class... Args>
class HostMethod<R(Args...)> {
public:
    using Result = R;

    HostMethod(std::string className, std::string name)
        : m_className(std::move(className)), m_name(std::move(name)), m_signature(makeSignature()) {}

    const std::string& getClassName() const { return m_className; }
    const std::string& getName() const { return m_name; }
    const std::string& getSignature() const { return m_signature; }

    // Calls the host; the answer type's zero value when the method is not registered.
    R operator()(Args... args) const { return call(nullptr, std::move(args)...); }
    // The same, telling in `found` whether the host has the method.
    R call(bool* found, Args... args) const {
        HostValue answer = HostBridge::getInstance().invoke(m_className, m_name, m_signature,
                                                            HostArgs{HostValue(args)...}, found);
        if constexpr (!std::is_void_v<R>) return hostmethod::fromValue<R>(answer);
    }
    bool isRegistered() const { return HostBridge::getInstance().hasMethod(m_className, m_name, m_signature); }

    // Whether `F` takes exactly `Prefix...` then the declared arguments (by value or reference) and answers the
    // declared type: what a host body must do.
    template <class F, class... Prefix>
    static constexpr bool kFits =
        std::is_same_v<typename hostmethod::CallShape<F>::Params, std::tuple<std::decay_t<Prefix>..., Args...>>&&
            std::is_same_v<typename hostmethod::CallShape<F>::Result, R>;

    // Registers `body` as the host's method (replacing one registered before).
    template <class F>
    void registerBody(F body) const {
        static_assert(kFits<F>, "a host body takes the declared arguments and answers the declared type");
        HostBridge::getInstance().registerMethod(
            m_className, m_name, m_signature,
            [body = std::move(body)](const HostArgs& args) { return apply(args, body); });
    }
    void unregister() const { HostBridge::getInstance().unregisterMethod(m_className, m_name, m_signature); }

    // Runs `body` with the registry's arguments as the declared types (a missing one is its zero value) and gives
    // its answer as the registry's value: how a host that keeps its own table of methods runs one.
    template <class F>
    static HostValue apply(const HostArgs& args, F&& body) {
        return applyAt(args, std::forward<F>(body), std::index_sequence_for<Args...>{});
    }

private:
    template <class F, std::size_t... I>
    static HostValue applyAt(const HostArgs& args, F&& body, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            body(argument<Args, I>(args)...);
            return HostValue();
        } else {
            return HostValue(body(argument<Args, I>(args)...));
        }
    }
    template <class T, std::size_t I>
    static T argument(const HostArgs& args) {
        return I < args.size() ? hostmethod::fromValue<T>(args[I]) : T{};
    }
    static std::string makeSignature() {
        std::string signature = "(";
        ((signature += HostTypeCode<Args>::kCode), ...);
        signature += ')';
        signature += HostTypeCode<R>::kCode;
        return signature;
    }

    std::string m_className;
    std::string m_name;
    std::string m_signature;
};

}  // namespace engine
