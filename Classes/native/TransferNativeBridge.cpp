#include "native/TransferNativeBridge.h"

#include "HostMethods.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace NativeExt {
namespace {

constexpr const char* kBadAnswerMessage = "引き継ぎを行えませんでした。\nしばらくしてからもう一度お試しください。";

// A host without the method never answers: the caller hears at once that there is no transfer here.
void answerUnavailable(bool found) {
    if (found) return;
    nlohmann::json answer = {{"result", "error"}, {"message", TransferNativeBridge::kUnavailableMessage}};
    TransferNativeBridge::cbTransfer(answer.dump());
}

}  // namespace

TransferNativeBridge::AnswerCallback TransferNativeBridge::s_pending;

bool TransferNativeBridge::isAvailable() { return HostMethods::isTransferAvailable(); }

void TransferNativeBridge::issueTransfer(const std::string& password, AnswerCallback callback) {
    // Stored first: a host may answer before the call returns.
    s_pending = std::move(callback);
    bool found = false;
    HostMethods::issueTransfer.call(&found, password);
    answerUnavailable(found);
}

void TransferNativeBridge::restoreTransfer(const std::string& transferId, const std::string& password,
                                           AnswerCallback callback) {
    s_pending = std::move(callback);
    bool found = false;
    HostMethods::restoreTransfer.call(&found, transferId, password);
    answerUnavailable(found);
}

void TransferNativeBridge::cbTransfer(const std::string& json) {
    AnswerCallback pending = std::move(s_pending);
    s_pending = nullptr;
    if (!pending) return;
    Answer answer;
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        engine::Log::warning("transfer: the host's answer is not readable");
        answer.message = kBadAnswerMessage;
    } else if (doc.value("result", std::string()) == "ok") {
        answer.ok = true;
        answer.transferId = doc.value("transferId", std::string());
        answer.expires = doc.value("expires", std::string());
    } else {
        answer.message = doc.value("message", std::string(kBadAnswerMessage));
    }
    pending(answer);
}

}  // namespace NativeExt
