// RemoteRankingService: the ranking service for many players, a RankingService (server/ranking/README.md has its
// contract), spoken to over HTTP through the engine's HTTP client. The desktop host uses it instead of the local
// file service when it is given an address (`--ranking-url`, or the build setting SPROUT_RANKING_URL); the host
// methods and the answers the game reads stay the same, since the service answers in the game's formats and those
// answers are passed on as they come.
//
// The player registers once per service address; the id and the token are kept in "ranking_account.json" in the
// writable directory, readable by the owner only. The token is a secret: it goes only into the Authorization
// header, never into a log line or an address. When the service no longer knows the player (its data was reset),
// the account is forgotten and the next request registers again. A name that could not be sent is kept there
// too and sent again with the next request. Every "sendRanking" is answered, with the service's answer or with
// {"result":"error",...}, so the game never waits for nothing; a failed list or detail request is answered with
// {"error":"..."}, which the game ignores. The game sends its whole score again later, so nothing is lost.
//
// A game moved to another machine (a data transfer, restored there) makes the service refuse this machine's token:
// a post or a rename answered 401 revokes the account here. It is forgotten, the player is told once (Answers'
// revoked), and the game plays on unranked, registering nobody by itself ("revoked" is kept in the account file).
// A restore on this machine brings an identity again.
//
// Transfers: issueTransfer sends the game's save archive with the password's scrypt verifier (the password stays
// here) and answers the transfer's ID and expiry; restoreTransfer sends an ID and password, which downloads the
// save and a restore key, checks the save on a staged copy (GameApplication::prepareTransferArchive), and only
// then sends the key, which uses the transfer up and answers the new token; the game in the writable directory is
// then replaced with the downloaded one, the new identity with it (commitTransferArchive: whole or not there). A
// save that fails its checks, or a completion that fails, leaves the folder as it was and the transfer open.
// Every answer is one TransferAnswer, with what went wrong in the player's words and in the log's.
//
// Owns the account and the requests in flight (cancelled on destruction). Engine thread only: the host methods
// are called there and the HTTP client's completions run there (headless frames wait for the client's transfers,
// so a scripted run sees the answers at the same frames every time).
#pragma once

#include "RankingService.h"

#include "engine/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

class Browser;

class RemoteRankingService final : public RankingService {
public:
    struct Config {
        std::string baseUrl;      // http:// or https://, without a trailing '/'
        std::string writableDir;  // ends with '/'
        double connectTimeoutSeconds = 3.0;
        double timeoutSeconds = 10.0;
        // Runs a task on the engine thread after a number of seconds: how a request the service answered 429
        // ("too many at once") is sent again after the Retry-After it gave. Empty: a 429 is a failure at once.
        std::function<void(double seconds, std::function<void()> task)> later;
    };
    // Sends of one request after 429 answers, at most; and the wait when the service names none (or a date).
    static constexpr int kMaxRetries = 10;
    static constexpr double kDefaultRetrySeconds = 2.0;
    static constexpr double kMaxRetrySeconds = 60.0;
    // Sends of a restore's completion (the same restore key) when no answer comes back.
    static constexpr int kCompleteAttempts = 3;

    static constexpr const char* kAccountFile = "ranking_account.json";
    // What the player of a game moved to another machine is told, once, when this machine's token is refused.
    static constexpr const char* kRevokedText =
        "このゲームのデータは別の端末に引き継がれました。\nこの端末ではランキングに参加できません。";
    // The largest save archive a restore takes (what the service keeps at most).
    static constexpr std::size_t kMaxArchiveBytes = 1024 * 1024;
    struct TransferAnswer {
        bool ok = false;
        std::string transferId;  // issued: the ID as the service gave it (12 characters)
        std::string expires;     // issued: the day it expires, YYYY-MM-DD
        std::string message;     // not ok: for the player
        std::string detail;      // not ok: for the log and the terminal
    };
    using TransferDone = std::function<void(const TransferAnswer&)>;

    RemoteRankingService(Config config, Browser& browser, Answers answers,
                         engine::HttpClient* client = engine::HttpClient::getInstance());
    ~RemoteRankingService();
    RemoteRankingService(const RemoteRankingService&) = delete;
    RemoteRankingService& operator=(const RemoteRankingService&) = delete;

    // Its screen is the service's page for the last event asked about, opened in the browser (Answers::present is
    // not used).
    void presentRanking() override;
    void updateUserName(const std::string& name) override;
    void getRankingList(Ticket ticket) override;
    void sendRanking(Ticket ticket, const std::string& rankingId, int64_t score) override;
    void getRankingDetail(Ticket ticket, const std::string& rankingId, int limit) override;
    // The service has its own clock and catalogue: the game's periods are not needed.
    void setEvents(const std::string&) override {}

    // `archive` is the game's save as GameApplication::buildTransferArchive made it, after a save.
    void issueTransfer(const std::vector<uint8_t>& archive, const std::string& password, TransferDone done);
    void restoreTransfer(const std::string& typedId, const std::string& password, TransferDone done);
    bool isRevoked() const { return m_revoked; }

    // Whether a request (or the registration it waits for) has not had its answer handled yet.
    bool hasRequestsInFlight() const { return m_registering || !m_inFlight.empty() || m_retrying > 0; }
    // The seconds a Retry-After header asks for, within 1 and kMaxRetrySeconds (kDefaultRetrySeconds when it is
    // missing or not a number of seconds).
    static double retryDelay(const std::string& retryAfter);

    const std::string& getAccountPath() const { return m_accountPath; }
    // The registered player's id at this service, empty before registration.
    std::string getPlayerId() const { return m_account ? m_account->id : std::string(); }

private:
    struct Account {
        std::string id;
        std::string token;
    };
    using Done = std::function<void(const engine::HttpResponse&)>;

    void loadAccount();
    void saveAccount();
    void forgetAccount(const char* why);
    // A 401 on a post or a rename: this machine's token was revoked (or the service no longer knows it).
    void revokeAccount();
    // Runs `op` with the account, registering first when there is none; `op(nullptr)` when registering failed.
    void withAccount(std::function<void(const Account*)> op);
    // A request; answered 429, it is sent again after the service's Retry-After (up to kMaxRetries times) before
    // `done` sees an answer.
    void request(const std::string& method, const std::string& path, const std::string& body, const Account* auth,
                 const std::string& tag, Done done, int attempt = 0);
    // The restore's second step, once the downloaded save passed its checks: the restore key uses the transfer up
    // and answers the new token, and the switch puts the staged game in place with it. Unanswered (the network
    // gone), it is asked again with the same key, up to kCompleteAttempts sends in all.
    void completeTransfer(const std::string& id, const std::string& key, const std::string& playerId, TransferDone done,
                          int attemptsLeft);
    // A failed transfer request in the player's words and the log's.
    static TransferAnswer transferFailure(const engine::HttpResponse& response);
    void sendPendingName();
    // What the service said went wrong, for the answer texts and the log.
    static std::string describeFailure(const engine::HttpResponse& response);

    Config m_config;
    Browser& m_browser;
    Answers m_answers;
    engine::HttpClient* m_client;
    std::string m_accountPath;
    std::optional<Account> m_account;
    std::optional<std::string> m_pendingName;
    bool m_revoked = false;
    bool m_registering = false;
    bool m_nameInFlight = false;
    std::vector<std::function<void(const Account*)>> m_waiting;
    std::string m_lastRankingId;
    std::set<uint64_t> m_inFlight;
    int m_retrying = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace host
