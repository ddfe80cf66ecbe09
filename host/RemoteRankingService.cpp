#include "RemoteRankingService.h"

#include "Browser.h"
#include "HostFiles.h"
#include "TransferCrypto.h"

#include "GameApplication.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace host {
namespace {

using nlohmann::json;

// Compact, on one line. Names and error texts may hold bytes that are not valid UTF-8; the replace
// handler substitutes them, where the default one would throw.
std::string dumpAnswer(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// One path segment, with everything but the unreserved characters percent-encoded.
std::string encodeSegment(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The unsigned char matters both for isalnum and for the shift below. A '/' is 0x2F, so
        // its halves 2 and 15 give "%2F" and it cannot split the path.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Checks the exact length as well as the digits. An id that passes can stand in a URL without
// encoding.
bool isHex(const std::string& s, std::size_t length) {
    if (s.size() != length) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// The result is an object with an "accounts" object in it, whatever the file held, so callers can
// index it without a check. Other top-level keys are kept and go back to disk with saveAccount.
json readAccounts(const std::string& path) {
    json doc = json::object();
    if (auto text = readWholeFile(path)) {
        doc = json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            engine::Log::warning("ranking: %s is unreadable; a new player will be registered", path.c_str());
            doc = json::object();
        }
    }
    if (!doc.contains("accounts") || !doc["accounts"].is_object()) doc["accounts"] = json::object();
    return doc;
}

}  // namespace

// Final slashes are cut before loadAccount because the base address is the key of the stored
// account: with or without a slash, the same player is found. m_accountPath is built from
// m_config, so m_config must be declared before it.
RemoteRankingService::RemoteRankingService(Config config, Browser& browser, Answers answers, engine::HttpClient* client)
    : m_config(std::move(config)),
      m_browser(browser),
      m_answers(std::move(answers)),
      m_client(client),
      m_accountPath(m_config.writableDir + kAccountFile) {
    while (!m_config.baseUrl.empty() && m_config.baseUrl.back() == '/') m_config.baseUrl.pop_back();
    loadAccount();
    engine::Log::info("ranking: using the ranking service at %s", m_config.baseUrl.c_str());
}

RemoteRankingService::~RemoteRankingService() {
    *m_alive = false;
    // The flag has fallen first, so a callback that still arrives returns before it touches a
    // member or erases from the set walked here.
    for (const uint64_t id : m_inFlight) m_client->cancel(id);
}

void RemoteRankingService::loadAccount() {
    struct stat st {};
    if (::stat(m_accountPath.c_str(), &st) != 0) return;
    // The token is a secret: a file others could read is made private again before it is used.
    if ((st.st_mode & 077) != 0) {
        engine::Log::warning("ranking: %s was readable by others; made private", m_accountPath.c_str());
        ::chmod(m_accountPath.c_str(), 0600);
    }
    const json doc = readAccounts(m_accountPath);
    const auto& accounts = doc["accounts"];
    if (!accounts.contains(m_config.baseUrl) || !accounts[m_config.baseUrl].is_object()) return;
    const json& entry = accounts[m_config.baseUrl];
    const std::string id = entry.value("id", std::string());
    const std::string token = entry.value("token", std::string());
    if (isHex(id, 16) && isHex(token, 32)) {
        m_account = Account{id, token};
    } else if (entry.contains("id") || entry.contains("token")) {
        engine::Log::warning("ranking: the stored account for %s is malformed; a new player will be registered",
                             m_config.baseUrl.c_str());
    }
    if (entry.value("revoked", false) == true) m_revoked = true;
    if (entry.contains("pendingName") && entry["pendingName"].is_string())
        m_pendingName = entry["pendingName"].get<std::string>();
}

void RemoteRankingService::saveAccount() {
    json doc = readAccounts(m_accountPath);
    json entry = json::object();
    if (m_account) {
        entry["id"] = m_account->id;
        entry["token"] = m_account->token;
    }
    if (m_pendingName) entry["pendingName"] = *m_pendingName;
    if (m_revoked && !m_account) entry["revoked"] = true;
    if (entry.empty()) {
        doc["accounts"].erase(m_config.baseUrl);
    } else {
        doc["accounts"][m_config.baseUrl] = entry;
    }
    if (!writeFileAtomically(m_accountPath, dumpAnswer(doc) + "\n", engine::FileUtils::kAccess::kOwnerOnly))
        engine::Log::error("ranking: cannot write %s", m_accountPath.c_str());
}

void RemoteRankingService::forgetAccount(const char* why) {
    // Several requests may be answered with 401 for the same player; those after the first find
    // nothing to drop. A pending name stays and is saved for the next player.
    if (!m_account) return;
    engine::Log::warning("ranking: %s; a new player will be registered with the next request", why);
    m_account.reset();
    saveAccount();
}

std::string RemoteRankingService::describeFailure(const engine::HttpResponse& response) {
    std::string text = response.errorText;
    const json body = json::parse(response.getBodyAsString(), nullptr, false);
    // An errorText of "E" with the body {"error":"no such player"} gives "E: no such player".
    // getRankingList searches this text, so the service's words must stay in it.
    if (!body.is_discarded() && body.is_object() && body.contains("error") && body["error"].is_string())
        text += ": " + body["error"].get<std::string>();
    return text;
}

double RemoteRankingService::retryDelay(const std::string& retryAfter) {
    std::size_t begin = 0, end = retryAfter.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(retryAfter[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(retryAfter[end - 1]))) --end;
    if (begin == end) return kDefaultRetrySeconds;
    for (std::size_t i = begin; i < end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(retryAfter[i]))) return kDefaultRetrySeconds;  // a date
    if (end - begin > 6) return kMaxRetrySeconds;
    const double seconds = std::stod(retryAfter.substr(begin, end - begin));
    return std::min(std::max(seconds, 1.0), kMaxRetrySeconds);
}

void RemoteRankingService::request(const std::string& method, const std::string& path, const std::string& body,
                                   const Account* auth, const std::string& tag, Done done, int attempt) {
    engine::HttpRequest r;
    r.url = m_config.baseUrl + path;
    r.method = method;
    r.body = body;
    r.tag = tag;
    r.connectTimeout = m_config.connectTimeoutSeconds;
    r.timeout = m_config.timeoutSeconds;
    r.headers.emplace_back("Accept", "application/json");
    if (method != "GET") r.headers.emplace_back("Content-Type", "application/json");
    if (auth) r.headers.emplace_back("Authorization", "Bearer " + auth->token);
    const std::optional<Account> account = auth ? std::optional<Account>(*auth) : std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    auto id = std::make_shared<uint64_t>(0);
    *id = m_client->send(std::move(r), [this, alive, id, method, path, body, account, tag, attempt,
                                        done = std::move(done)](const engine::HttpResponse& response) {
        const auto living = alive.lock();
        if (!living || !*living) return;
        m_inFlight.erase(*id);
        if (response.statusCode == 429 && m_config.later && attempt < kMaxRetries) {
            // The service is taking a burst a few at a time and says when to come again.
            const double wait = retryDelay(response.getHeader("Retry-After"));
            engine::Log::info("ranking: the service is busy (%s); sent again in %.0f s", tag.c_str(), wait);
            ++m_retrying;
            m_config.later(wait, [this, alive, method, path, body, account, tag, attempt, done] {
                const auto stillAlive = alive.lock();
                if (!stillAlive || !*stillAlive) return;
                --m_retrying;
                request(method, path, body, account ? &*account : nullptr, tag, done, attempt + 1);
            });
            return;
        }
        done(response);
    });
    m_inFlight.insert(*id);
}

void RemoteRankingService::revokeAccount() {
    if (m_revoked) return;
    engine::Log::warning(
        "ranking: the service refused this game's token (the game was moved to another machine); it plays on "
        "unranked");
    m_account.reset();
    m_pendingName.reset();
    m_revoked = true;
    saveAccount();
    if (m_answers.revoked) m_answers.revoked();
}

void RemoteRankingService::withAccount(std::function<void(const Account*)> op) {
    if (m_revoked && !m_account) {
        op(nullptr);
        return;
    }
    if (m_account) {
        const Account account = *m_account;
        op(&account);
        return;
    }
    m_waiting.push_back(std::move(op));
    if (m_registering) return;
    m_registering = true;
    request("POST", "/v1/players", "", nullptr, "ranking registration", [this](const engine::HttpResponse& response) {
        m_registering = false;
        if (response.isSuccess()) {
            const json body = json::parse(response.getBodyAsString(), nullptr, false);
            const std::string id = body.is_object() ? body.value("id", std::string()) : std::string();
            const std::string token = body.is_object() ? body.value("token", std::string()) : std::string();
            if (isHex(id, 16) && isHex(token, 32)) {
                m_account = Account{id, token};
                saveAccount();
                engine::Log::info("ranking: registered as player %s", id.c_str());
            } else {
                engine::Log::error("ranking: the service's registration answer is malformed");
            }
        } else {
            engine::Log::warning("ranking: cannot register at %s: %s", m_config.baseUrl.c_str(),
                                 describeFailure(response).c_str());
        }
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        const std::optional<Account> account = m_account;
        for (auto& op : waiting) op(account ? &*account : nullptr);
    });
}

void RemoteRankingService::sendPendingName() {
    if (!m_pendingName || m_nameInFlight) return;
    m_nameInFlight = true;
    withAccount([this](const Account* account) {
        if (!account) {
            m_nameInFlight = false;
            return;
        }
        const std::string name = *m_pendingName;
        request("PUT", "/v1/players/" + account->id + "/name", dumpAnswer({{"name", name}}), account, "ranking name",
                [this, name](const engine::HttpResponse& response) {
                    m_nameInFlight = false;
                    const bool refused = response.statusCode == 400;
                    if (response.statusCode == 401) revokeAccount();
                    if (response.isSuccess() || refused) {
                        if (refused)
                            engine::Log::warning("ranking: the name was refused: %s",
                                                 describeFailure(response).c_str());
                        // A newer name typed meanwhile stays to be sent.
                        if (m_pendingName == name) m_pendingName.reset();
                        saveAccount();
                        sendPendingName();
                    } else {
                        engine::Log::warning("ranking: the name could not be sent (%s); it is sent again later",
                                             describeFailure(response).c_str());
                    }
                });
    });
}

void RemoteRankingService::presentRanking() {
    std::string url = m_config.baseUrl + "/events";
    // The last ranking a score or detail was requested for; without one, the page of all events
    // opens. The address carries the player's id but not the token.
    if (!m_lastRankingId.empty()) {
        url += '/';
        url += encodeSegment(m_lastRankingId);
        if (m_account) {
            url += "?player=";
            url += m_account->id;
        }
    }
    m_browser.open(url);
}

void RemoteRankingService::updateUserName(const std::string& name) {
    m_pendingName = name;
    // Saved before sending, so the name outlives a program that ends before the answer.
    saveAccount();
    sendPendingName();
}

void RemoteRankingService::getRankingList(Ticket ticket) {
    sendPendingName();
    withAccount([this, ticket](const Account* account) {
        if (!account) {
            if (m_answers.rankingList) m_answers.rankingList(ticket, dumpAnswer({{"error", "not registered"}}));
            return;
        }
        request(
            "GET", "/v1/players/" + account->id + "/ranks", "", nullptr, "ranking list",
            [this, ticket](const engine::HttpResponse& response) {
                // Only the service's own answer for an unknown player, not any 404 on the way (a proxy).
                if (response.statusCode == 404 && describeFailure(response).find("no such player") != std::string::npos)
                    forgetAccount("the service does not know this player any more");
                const std::string text = response.isSuccess() ? response.getBodyAsString()
                                                              : dumpAnswer({{"error", describeFailure(response)}});
                if (m_answers.rankingList) m_answers.rankingList(ticket, text);
            });
    });
}

void RemoteRankingService::sendRanking(Ticket ticket, const std::string& rankingId, int64_t score) {
    m_lastRankingId = rankingId;
    sendPendingName();
    auto fail = [this, ticket, rankingId](const std::string& why) {
        if (m_answers.sendRanking)
            m_answers.sendRanking(ticket,
                                  dumpAnswer({{"result", "error"}, {"ranking", {{"id", rankingId}}}, {"error", why}}));
    };
    withAccount([this, ticket, rankingId, score, fail](const Account* account) {
        if (!account) {
            fail(m_revoked ? "this game was moved to another machine" : "not registered");
            return;
        }
        request("POST", "/v1/events/" + encodeSegment(rankingId) + "/scores",
                dumpAnswer({{"score", std::to_string(score)}}), account, "ranking score",
                [this, ticket, fail](const engine::HttpResponse& response) {
                    if (response.statusCode == 401) revokeAccount();
                    if (!response.isSuccess()) {
                        fail(describeFailure(response));
                        return;
                    }
                    if (m_answers.sendRanking) m_answers.sendRanking(ticket, response.getBodyAsString());
                });
    });
}

void RemoteRankingService::getRankingDetail(Ticket ticket, const std::string& rankingId, int limit) {
    m_lastRankingId = rankingId;
    std::string path = "/v1/events/" + encodeSegment(rankingId) + "/top";
    if (limit > 0) path += "?limit=" + std::to_string(limit);
    request("GET", path, "", nullptr, "ranking detail", [this, ticket](const engine::HttpResponse& response) {
        const std::string text = response.isSuccess() ? response.getBodyAsString()
                                                      : dumpAnswer({{"error", describeFailure(response)}});
        if (m_answers.rankingDetail) m_answers.rankingDetail(ticket, text);
    });
}

// ---- Data transfers ----

namespace {

constexpr const char* kTransferNetworkText = "通信できませんでした。\n通信状態の良い場所でもう一度お試しください。";
constexpr const char* kTransferFailedText = "引き継ぎを行えませんでした。\nしばらくしてからもう一度お試しください。";
constexpr const char* kTransferNotFoundText =
    "引き継ぎIDが見つかりません。\nIDをお確かめください。\n発行から30日を過ぎたIDは使えません。";
constexpr const char* kTransferGoneText =
    "この引き継ぎIDはもう使えません。\n（引き継ぎ済みか、パスワードを10回まちがえました）";
constexpr const char* kTransferTooManyText = "入力の回数が多すぎます。\nしばらくしてからもう一度お試しください。";
constexpr const char* kTransferRevokedText =
    "このデータは別の端末に引き継がれているため、\n引き継ぎIDを発行できません。";
constexpr const char* kTransferTooLargeText = "データが大きすぎるため、\n引き継ぎIDを発行できませんでした。";
constexpr const char* kTransferBadIdText = "引き継ぎIDは12文字の英数字です。\nIDをお確かめください。";
constexpr const char* kTransferShortPasswordText = "パスワードは8文字以上で入力してください。";
constexpr const char* kTransferStillOpenText = "引き継ぎIDとパスワードは、このまま使えます。";

bool isExpiry(const std::string& s) {
    // YYYY-MM-DDTHH:MM:SSZ
    static const char* kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != std::char_traits<char>::length(kShape)) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = kShape[i];
        if (want == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != want) return false;
    }
    return true;
}

RemoteRankingService::TransferAnswer transferError(const char* message, std::string detail) {
    RemoteRankingService::TransferAnswer answer;
    answer.message = message;
    answer.detail = std::move(detail);
    return answer;
}

}  // namespace

RemoteRankingService::TransferAnswer RemoteRankingService::transferFailure(const engine::HttpResponse& response) {
    const json body = json::parse(response.getBodyAsString(), nullptr, false);
    switch (response.statusCode) {
        case 0:
            return transferError(kTransferNetworkText, "the transfer service cannot be reached: " + response.errorText);
        case 401: return transferError(kTransferRevokedText, "the service refused this game's token");
        case 403: {
            int left = -1;
            if (body.is_object() && body.contains("triesLeft") && body["triesLeft"].is_number_integer())
                left = std::clamp(body["triesLeft"].get<int>(), 0, 10);
            std::string message = "パスワードが違います。";
            if (left > 0)
                message += "\nあと" + std::to_string(left) + "回まちがえると、\nこの引き継ぎIDは使えなくなります。";
            return transferError(message.c_str(),
                                 "wrong password" + (left >= 0 ? " (" + std::to_string(left) + " tries left)" : ""));
        }
        case 404: return transferError(kTransferNotFoundText, "no such transfer ID, or it has expired");
        case 410:
            return transferError(kTransferGoneText,
                                 "the transfer was used already, or ended after ten wrong passwords");
        case 413: return transferError(kTransferTooLargeText, "the save is larger than the service keeps");
        case 429: return transferError(kTransferTooManyText, "too many wrong tries from this address; try again later");
        default:
            return transferError(kTransferFailedText, "the transfer service answered " + describeFailure(response));
    }
}

void RemoteRankingService::issueTransfer(const std::vector<uint8_t>& archive, const std::string& password,
                                         TransferDone done) {
    if (transfer::passwordLength(password) < transfer::kMinPasswordCharacters) {
        done(transferError(kTransferShortPasswordText, "the password needs 8 characters or more"));
        return;
    }
    if (m_revoked && !m_account) {
        done(transferError(kTransferRevokedText, "this game was moved to another machine; it has no identity to move"));
        return;
    }
    const auto verifier = transfer::makeVerifier(password);
    if (!verifier) {
        done(transferError(kTransferFailedText, "the password's verifier cannot be computed"));
        return;
    }
    const json body = {{"verifier",
                        {{"salt", transfer::base64Encode(verifier->salt)},
                         {"n", transfer::kScryptN},
                         {"r", transfer::kScryptR},
                         {"p", transfer::kScryptP},
                         {"hash", transfer::base64Encode(verifier->hash)}}},
                       {"save", transfer::base64Encode(archive)}};
    const std::string text = dumpAnswer(body);
    withAccount([this, text, done = std::move(done)](const Account* account) {
        if (!account) {
            done(transferError(m_revoked ? kTransferRevokedText : kTransferNetworkText,
                               m_revoked ? "this game was moved to another machine"
                                         : "the game cannot register at the ranking service"));
            return;
        }
        request("POST", "/v1/players/" + account->id + "/transfer", text, account, "transfer issue",
                [this, done](const engine::HttpResponse& response) {
                    if (response.statusCode == 401) revokeAccount();
                    if (response.statusCode != 201) {
                        done(transferFailure(response));
                        return;
                    }
                    const json answer = json::parse(response.getBodyAsString(), nullptr, false);
                    const std::string id = answer.is_object() ? answer.value("transferId", std::string()) : "";
                    const std::string expires = answer.is_object() ? answer.value("expiresAt", std::string()) : "";
                    const auto normal = transfer::normaliseId(id);
                    if (!normal || *normal != id || !isExpiry(expires)) {
                        done(transferError(kTransferFailedText, "the service's answer to the issue is malformed"));
                        return;
                    }
                    TransferAnswer issued;
                    issued.ok = true;
                    issued.transferId = id;
                    issued.expires = expires.substr(0, 10);
                    engine::Log::info("transfer: issued, expiring on %s", issued.expires.c_str());
                    done(issued);
                });
    });
}

void RemoteRankingService::restoreTransfer(const std::string& typedId, const std::string& password, TransferDone done) {
    const auto id = transfer::normaliseId(typedId);
    if (!id) {
        done(transferError(kTransferBadIdText,
                           "'" + typedId + "' is not a transfer ID (12 of " + transfer::kIdAlphabet + ")"));
        return;
    }
    if (password.empty()) {
        done(transferError(kTransferShortPasswordText, "no password was given"));
        return;
    }
    // 429 here is about wrong passwords, not a busy service: it is the player's to hear, not to be sent again.
    request(
        "POST", "/v1/transfers/" + *id, dumpAnswer({{"password", password}}), nullptr, "transfer restore",
        [this, id = *id, done = std::move(done)](const engine::HttpResponse& response) {
            if (response.statusCode != 200) {
                done(transferFailure(response));
                return;
            }
            const json answer = json::parse(response.getBodyAsString(), nullptr, false);
            const std::string playerId = answer.is_object() ? answer.value("playerId", std::string()) : "";
            const std::string key = answer.is_object() ? answer.value("restoreKey", std::string()) : "";
            const std::string save = answer.is_object() ? answer.value("save", std::string()) : "";
            const auto archive = transfer::base64Decode(save, kMaxArchiveBytes);
            if (!isHex(playerId, 16) || !isHex(key, 64) || !archive) {
                done(transferError(kTransferFailedText, "the service's answer to the restore is malformed"));
                return;
            }
            // The save is checked before the service is told to use the transfer up: a save this game cannot use
            // leaves the transfer open (to be restored later, by an updated game) and the old machine's token good.
            const auto prepared = GameApplication::prepareTransferArchive(m_config.writableDir, *archive);
            if (!prepared.ok) {
                engine::Log::error("transfer: the downloaded game cannot be used here: %s; the transfer stays open",
                                   prepared.detail.c_str());
                done(transferError((prepared.message + "\n" + kTransferStillOpenText).c_str(),
                                   prepared.detail + " (the transfer stays open)"));
                return;
            }
            completeTransfer(id, key, playerId, std::move(done), kCompleteAttempts);
        },
        kMaxRetries);
}

void RemoteRankingService::completeTransfer(const std::string& id, const std::string& key, const std::string& playerId,
                                            TransferDone done, int attemptsLeft) {
    request(
        "POST", "/v1/transfers/" + id + "/complete", dumpAnswer({{"restoreKey", key}}), nullptr, "transfer complete",
        [this, id, key, playerId, attemptsLeft, done = std::move(done)](const engine::HttpResponse& response) {
            if (response.statusCode == 0 && attemptsLeft > 1) {
                // The answer may have been lost after the service used the transfer up: the same key asks again
                // and is answered the same identity.
                engine::Log::warning("transfer: the restore's completion went unanswered (%s); asked again",
                                     response.errorText.c_str());
                completeTransfer(id, key, playerId, done, attemptsLeft - 1);
                return;
            }
            if (response.statusCode != 200) {
                GameApplication::discardTransferArchive(m_config.writableDir);
                TransferAnswer failed = response.statusCode == 403
                                            ? transferError(kTransferFailedText,
                                                            "the service refused the restore key (too late, or the "
                                                            "transfer was downloaded again meanwhile)")
                                            : transferFailure(response);
                failed.detail += "; nothing was replaced";
                done(failed);
                return;
            }
            const json answer = json::parse(response.getBodyAsString(), nullptr, false);
            const std::string answeredId = answer.is_object() ? answer.value("playerId", std::string()) : "";
            const std::string token = answer.is_object() ? answer.value("token", std::string()) : "";
            if (answeredId != playerId || !isHex(token, 32)) {
                GameApplication::discardTransferArchive(m_config.writableDir);
                done(transferError(kTransferFailedText,
                                   "the service's answer to the restore's completion is malformed"));
                return;
            }
            // The new identity goes into the account file that replaces this one, with the other services' entries,
            // as part of the switch: a kill from here on finishes the switch, identity and all, at the next start.
            json accounts = readAccounts(m_accountPath);
            accounts["accounts"][m_config.baseUrl] = {{"id", playerId}, {"token", token}};
            const auto committed = GameApplication::commitTransferArchive(m_config.writableDir,
                                                                          dumpAnswer(accounts) + "\n");
            if (!committed.ok) {
                engine::Log::error("transfer: the restored game was not put in place: %s", committed.detail.c_str());
                done(transferError(committed.message.c_str(), committed.detail));
                return;
            }
            m_account = Account{playerId, token};
            m_revoked = false;
            m_pendingName.reset();
            engine::Log::info("transfer: restored as player %s", playerId.c_str());
            TransferAnswer ok;
            ok.ok = true;
            done(ok);
        },
        kMaxRetries);
}

}  // namespace host
