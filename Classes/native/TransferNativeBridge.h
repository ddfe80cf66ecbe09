// TransferNativeBridge: the data transfer (引き継ぎ) as the host offers it. The host speaks to the transfer
// service, builds the archive of the saved game and puts a restored one in place; the game asks and shows.
//
// Each request has one answer, a JSON object: {"result":"ok","transferId":"...","expires":"YYYY-MM-DD"} for an
// issue, {"result":"ok"} for a restore (the data folder then holds the restored game), or
// {"result":"error","message":"..."} with what went wrong in the player's words. A host without the methods
// answers at once with an error, so no screen waits for nothing. Engine thread only.
#pragma once

#include <functional>
#include <string>

namespace NativeExt {

class TransferNativeBridge {
public:
    struct Answer {
        bool ok = false;
        std::string transferId;
        std::string expires;  // YYYY-MM-DD
        std::string message;
    };
    using AnswerCallback = std::function<void(const Answer&)>;

    static constexpr const char* kUnavailableMessage =
        "この端末では引き継ぎを利用できません。\nランキングサーバーに接続できる環境でお試しください。";

    // Whether the host can issue and restore transfers (it speaks to a transfer service).
    static bool isAvailable();
    // The game saved first: the caller saves, the host reads the save from the data folder.
    static void issueTransfer(const std::string& password, AnswerCallback callback);
    static void restoreTransfer(const std::string& transferId, const std::string& password, AnswerCallback callback);

    // The host's answer (NativeCallbacks::cbTransfer).
    static void cbTransfer(const std::string& json);
    static bool hasPending() { return static_cast<bool>(s_pending); }
    static void clearPending() { s_pending = nullptr; }

private:
    static AnswerCallback s_pending;
};

}  // namespace NativeExt
