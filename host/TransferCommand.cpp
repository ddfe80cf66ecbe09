#include "TransferCommand.h"

#include "Browser.h"
#include "RemoteRankingService.h"
#include "TransferCrypto.h"

#include "GameApplication.h"

#include "engine/EngineThreadQueue.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

#include <cstdio>
#include <optional>
#include <thread>

namespace host {
namespace {

// Runs the engine thread's queue until `answer` is in.
void waitFor(const std::optional<RemoteRankingService::TransferAnswer>& answer) {
    auto& queue = engine::EngineThreadQueue::getInstance();
    while (!answer) {
        queue.drain();
        if (!answer) engine::HttpClient::getInstance()->waitForTransfers(0.05);
    }
}

}  // namespace

int runTransferCommand(const Options& options) {
    const bool issuing = options.transferIssuePassword.has_value();
    if (options.rankingUrl.empty()) {
        std::fprintf(stderr,
                     "sprout: a transfer goes through the ranking service: give its address with --ranking-url\n");
        return kExitFailure;
    }
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    engine::FileUtils::getInstance()->setWritablePath(options.dataDir);
    // Nothing of the run is written into the folder: what went wrong goes to the terminal.
    engine::Log::setStderrEnabled(false);

    // A transfer a kill interrupted is settled first, as a start would.
    if (!GameApplication::recoverTransfer(options.dataDir)) {
        std::fprintf(stderr, "sprout: an earlier transfer into %s could not be finished; start the game once\n",
                     options.dataDir.c_str());
        return kExitFailure;
    }

    std::optional<std::vector<uint8_t>> archive;
    if (issuing) {
        // Checked before anything is sent, so a short password costs no upload.
        if (transfer::passwordLength(*options.transferIssuePassword) < transfer::kMinPasswordCharacters) {
            std::fprintf(stderr, "sprout: the transfer password needs 8 characters or more\n");
            return kExitFailure;
        }
        std::string why;
        archive = GameApplication::buildTransferArchive(options.dataDir, &why);
        if (!archive) {
            std::fprintf(stderr, "sprout: cannot issue a transfer: %s\n", why.c_str());
            return kExitFailure;
        }
    }

    Browser browser;
    RemoteRankingService::Config config;
    config.baseUrl = options.rankingUrl;
    config.writableDir = options.dataDir;
    std::optional<RemoteRankingService::TransferAnswer> answer;
    {
        RemoteRankingService service(config, browser, {});
        auto done = [&answer](const RemoteRankingService::TransferAnswer& a) { answer = a; };
        if (issuing) {
            service.issueTransfer(*archive, *options.transferIssuePassword, done);
        } else {
            service.restoreTransfer(options.transferRestore->first, options.transferRestore->second, done);
        }
        waitFor(answer);
    }
    engine::HttpClient::getInstance()->shutdown();
    engine::EngineThreadQueue::getInstance().discard();

    if (!answer->ok) {
        std::fprintf(stderr, "sprout: the transfer %s: %s\n", issuing ? "was not issued" : "was not restored",
                     answer->detail.c_str());
        return kExitFailure;
    }
    if (issuing) {
        std::printf("transfer-id: %s\nexpires: %s\n", answer->transferId.c_str(), answer->expires.c_str());
    } else {
        std::printf("restored: the game in %s is the transferred one\n", options.dataDir.c_str());
    }
    return kExitOk;
}

}  // namespace host
