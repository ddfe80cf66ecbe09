/*
 * Runs HTTP and file requests on one worker thread and hands the answers back on the engine
 * thread. send() puts a Job into State, where queue holds it until the worker takes it and pending
 * holds it until its callback is taken or dropped. workerLoop() reads the file or drives a curl
 * transfer, then post() queues the completion. Cancelling takes the callback under State::mutex,
 * so a finished job that was not delivered yet stays silent too. The first request starts the
 * worker, shutdown() joins it, and a later request starts another.
 */
#include "engine/HttpClient.h"

#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>

namespace engine {
namespace {

// curl_easy_cleanup must not meet a handle that is still in the multi handle, so workerLoop()
// detaches a transfer before its job lets go of it.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, MultiDeleter>;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds to the nearest millisecond: 0.0126 gives 13. Zero or negative seconds become 0, which
// curl takes as no limit for the whole transfer and as its own default for connecting.
long toMilliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0; }

bool startsWithNoCase(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Broken escapes are copied as they are: "a%20b%zz" becomes "a b%zz". Both digits are checked
// first, so std::stoi cannot throw here. A plus sign stays a plus.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string HttpResponse::getHeader(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    }
    return {};
}

// One request, from send() to its callback. State, the worker and the completion closure share it,
// so it stays at one address while curl holds raw pointers into it. Once the job is queued the
// worker alone writes response, and the engine thread reads it after post() has queued the
// completion.
struct HttpClient::Job {
    uint64_t id = 0;
    HttpRequest request;
    Callback callback;
    double connectTimeout = 0;
    double timeout = 0;
    std::size_t maxResponseSize = 0;
    // Set under State::mutex, yet atomic, because the worker also reads it without the lock when
    // it goes through new jobs and active transfers.
    std::atomic<bool> cancelled{false};
    bool posted = false;  // the completion is on its way to the engine thread (under State::mutex)
    HttpResponse response;

    // Worker-only transfer state.
    CurlEasy easy;
    CurlSlist headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
};

// What callers and the worker share, guarded by mutex. Completion closures hold it by shared_ptr,
// as they may still be queued when the client is gone.
struct HttpClient::State {
    std::mutex mutex;
    std::deque<std::shared_ptr<Job>> queue;                      // sent, not picked up by the worker yet
    std::unordered_map<uint64_t, std::shared_ptr<Job>> pending;  // every job whose callback has not run
    uint64_t nextId = 1;
    double connectTimeout = 10.0;
    double timeout = 30.0;
    std::size_t maxResponseSize = 64u * 1024u * 1024u;
    // True from the moment send() decides to start a worker until that worker gives up or
    // shutdown() has joined it. While it is true, send() just queues.
    bool workerRunning = false;
    bool stopping = false;
    CURLM* multi = nullptr;           // set while the worker runs, for wake-ups
    std::condition_variable settled;  // a job was posted or cancelled (waitForTransfers)

    // The caller holds mutex. The worker clears multi under the same lock before the handle is
    // destroyed, so a wake-up from another thread cannot reach a dead handle.
    void wakeLocked() {
        if (multi) curl_multi_wakeup(multi);
    }
};

namespace {

using Job = HttpClient::Job;
using State = HttpClient::State;

// A body of exactly the limit is accepted. With a limit of 10, 8 bytes held and 3 arriving, 11 >
// 10 aborts the transfer and the 8 bytes stay in body.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    if (job.response.body.size() + bytes > job.maxResponseSize) {
        job.tooLarge = true;
        return 0;  // aborts the transfer
    }
    job.response.body.insert(job.response.body.end(), data, data + bytes);
    return bytes;
}

// curl calls this once per header line. The split is at the first colon, so "X-Time: 10:20" keeps
// "10:20" as its value. The blank line that ends the headers has no colon and is passed over.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        job.response.headers.clear();  // a new response (after a redirect or a 100 Continue)
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon != std::string::npos)
        job.response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return bytes;
}

// Hands the finished job to the engine thread, unless it was cancelled meanwhile.
void post(const std::shared_ptr<State>& state, const std::shared_ptr<Job>& job) {
    job->easy.reset();
    job->headerList.reset();
    const HttpResponse& r = job->response;
    const char* method = job->request.method.c_str();
    if (!r.isSuccess() && job->request.logFailure) {
        Log::warning("HttpClient: %s %s%s%s failed: %s", method, r.url.c_str(), job->request.tag.empty() ? "" : " for ",
                     job->request.tag.c_str(), r.errorText.c_str());
    } else if (r.isSuccess()) {
        Log::debug("HttpClient: %s %s -> %ld (%zu bytes)", method, r.url.c_str(), r.statusCode, r.body.size());
    }
    EngineThreadQueue::getInstance().post([state, job] {
        // The callback leaves the job here and is destroyed at the end of this closure, on the engine thread. Left
        // in the job, it would go with whichever holder of the job let go last, often this worker (which keeps a
        // finished job until its next wake-up): what the callback holds, such as a scene that keeps itself alive
        // for its answer, would then be released on the worker, racing the engine thread's own reference counting
        // (a lost count keeps the scene's whole tree for the session) or deleting the tree off the engine thread.
        HttpClient::Callback callback;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Checked under the lock that cancel() also takes: either cancel() gets the callback
            // and the pending entry or this closure does, never both.
            if (job->cancelled) return;
            state->pending.erase(job->id);
            callback = std::move(job->callback);
        }
        // Called with the lock released, so the callback may itself call send() or cancel(), which
        // lock the same mutex.
        if (callback) callback(job->response);
    });
    // Only now that the completion is in the engine thread's queue may a waiter let the next frame drain it.
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        job->posted = true;
    }
    state->settled.notify_all();
}

void failJob(Job& job, std::string why) { job.response.errorText = std::move(why); }

void statusToError(Job& job) {
    const long status = job.response.statusCode;
    if (status < 200 || status >= 300) job.response.errorText = "HTTP " + std::to_string(status);
}

// Answers a file address in the form of an HTTP response; transfers wait while it reads. The
// caller has matched the prefix. A rest of "localhost/tmp/a%20b.txt?x=1" is cut to
// "/tmp/a%20b.txt" and decoded to the path "/tmp/a b.txt".
void readFile(Job& job) {
    // file:///abs/path or file://localhost/abs/path; the query and fragment are not part of the file name.
    std::string rest = job.request.url.substr(std::strlen("file://"));
    if (startsWithNoCase(rest, "localhost/")) rest = rest.substr(std::strlen("localhost"));
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest.front() != '/') {
        failJob(job, "unsupported file address (only file:///path is read)");
        return;
    }
    // Decoded after the query is cut off, so an encoded %3F remains part of the file name.
    const std::string path = percentDecode(rest);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        job.response.statusCode = 404;
        failJob(job, "HTTP 404 (no such file: " + path + ")");
        return;
    }
    if (static_cast<unsigned long long>(st.st_size) > job.maxResponseSize) {
        failJob(job, "response larger than " + std::to_string(job.maxResponseSize) + " bytes");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed and bytes empty; without this test
    // it would pass as an empty 200 answer.
    if (!in.good() && !in.eof()) {
        failJob(job, "cannot read " + path);
        return;
    }
    job.response.statusCode = 200;
    job.response.body = std::move(bytes);
    job.response.headers.emplace_back("Content-Length", std::to_string(job.response.body.size()));
}

// Prepares the curl handle; false (with the error set) when it cannot.
bool setUpTransfer(Job& job) {
    job.easy.reset(curl_easy_init());
    CURL* easy = job.easy.get();
    if (!easy) {
        failJob(job, "cannot create a transfer");
        return false;
    }
    for (const auto& [name, value] : job.request.headers) {
        const std::string line = name + ": " + value;
        // The head of the list comes back, which is the same pointer as before once the list has
        // an entry. Hence release() before reset(), which would otherwise free the list it is
        // given. On failure headerList still owns the old list.
        curl_slist* grown = curl_slist_append(job.headerList.get(), line.c_str());
        if (!grown) {
            failJob(job, "cannot add request headers");
            return false;
        }
        job.headerList.release();
        job.headerList.reset(grown);
    }
    const std::string& method = job.request.method;
    bool ok = true;
    if (method == "POST" || method == "PUT") {
        // curl does not copy this body but reads it from the job's request during the transfer.
        // PUT goes the same way with the method name replaced.
        ok = curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.request.body.data()) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.request.body.size())) ==
                 CURLE_OK &&
             (method == "POST" || curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK);
    } else if (method != "GET") {
        failJob(job, "unsupported method " + method);
        return false;
    }
    // The first setting that fails skips the rest. Redirects, at most 5, are held to http and
    // https, so they cannot lead to a file address. NOSIGNAL keeps curl from using signals for
    // timeouts, which a program with several threads needs. The worker's active list keeps the job
    // alive behind these raw pointers.
    ok = ok && curl_easy_setopt(easy, CURLOPT_URL, job.request.url.c_str()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(job.connectTimeout)) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(job.timeout)) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_USERAGENT, "Sprout") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job.headerList.get()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorBuffer) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PRIVATE, &job) == CURLE_OK;
    if (!ok) {
        failJob(job, "cannot set up the transfer");
        return false;
    }
    return true;
}

// A size abort arrives here as a write error, so tooLarge is tested before result. The status is
// judged only after a transfer that went well; it is 0 when no answer came at all.
void completeTransfer(Job& job, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(job.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    job.response.statusCode = status;
    if (job.tooLarge) {
        failJob(job, "response larger than " + std::to_string(job.maxResponseSize) + " bytes");
    } else if (result == CURLE_PARTIAL_FILE) {
        failJob(job, "response cut short (" + std::to_string(job.response.body.size()) + " bytes arrived)");
    } else if (result != CURLE_OK) {
        std::string text = curl_easy_strerror(result);
        if (job.errorBuffer[0]) text += std::string(": ") + job.errorBuffer;
        failJob(job, text);
    } else {
        statusToError(job);
    }
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient() : m_state(std::make_shared<State>()) {
    initCurlOnce();
    // Completions are posted to the queue (made first, so it outlives this client at exit). Headless frames wait
    // for every transfer; they come last, as other sources' work may send a request.
    m_answerSource = EngineThreadQueue::getInstance().addAnswerSource(
        "downloads", [this](double maxSeconds) { return waitForTransfers(maxSeconds); },
        EngineThreadQueue::kSettleLast);
}

HttpClient::~HttpClient() {
    // Removed first, because the source's function captures this and calls waitForTransfers() on
    // it.
    EngineThreadQueue::getInstance().removeAnswerSource(m_answerSource);
    shutdown();
}

uint64_t HttpClient::get(const std::string& url, Callback callback) {
    HttpRequest request;
    request.url = url;
    return send(std::move(request), std::move(callback));
}

uint64_t HttpClient::send(HttpRequest request, Callback callback) {
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->callback = std::move(callback);
    job->response.url = job->request.url;

    // Taken before State::mutex, here and in shutdown(), so the two cannot deadlock, nor start and
    // join the worker at the same time.
    std::lock_guard<std::mutex> workerLock(m_workerMutex);
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        job->id = m_state->nextId++;
        job->response.requestId = job->id;
        job->connectTimeout = job->request.connectTimeout.value_or(m_state->connectTimeout);
        job->timeout = job->request.timeout.value_or(m_state->timeout);
        job->maxResponseSize = job->request.maxResponseSize.value_or(m_state->maxResponseSize);
        m_state->pending[job->id] = job;
        m_state->queue.push_back(job);
        m_state->wakeLocked();
        if (m_state->workerRunning) return job->id;
        m_state->workerRunning = true;
        m_state->stopping = false;
    }
    // A worker that gave up leaves its thread joinable, and assigning over a joinable std::thread
    // ends the program. State::mutex is free here, as that worker may still need it to finish.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([this] { workerLoop(); });
    return job->id;
}

// Returns false when the id is unknown or the callback was already taken for delivery. The worker
// drops the job or its transfer later, when it sees the flag.
bool HttpClient::cancel(uint64_t requestId) {
    // The callback goes with the request, here on the caller's thread: whatever it holds (a scene that keeps itself
    // alive for the answer) is let go now, not whenever and wherever the last reference to the job goes.
    Callback dropped;
    // Declared after dropped, so the lock is released before the callback is destroyed; a
    // destructor that calls into the client would otherwise block on it.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->pending.find(requestId);
    if (it == m_state->pending.end()) return false;
    it->second->cancelled = true;
    dropped = std::move(it->second->callback);
    m_state->pending.erase(it);
    m_state->wakeLocked();
    m_state->settled.notify_all();
    return true;
}

// True once each pending job is posted, at once when there is none; false when time runs out. It
// does not wait for pending to become empty: entries leave it on the engine thread, which would
// wait for itself if it were the caller.
bool HttpClient::waitForTransfers(double maxSeconds) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    const auto none = [this] {
        for (const auto& entry : m_state->pending)
            if (!entry.second->posted) return false;
        return true;
    };
    return m_state->settled.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)), none);
}

// Drops the requests without calling back and stops the worker. The callbacks move to dropped,
// declared before the locks, so they are destroyed after both are released. The join is made
// without State::mutex, which the worker needs to leave.
void HttpClient::shutdown() {
    std::vector<Callback> dropped;
    std::lock_guard<std::mutex> workerLock(m_workerMutex);
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (auto& [id, job] : m_state->pending) {
            job->cancelled = true;
            dropped.push_back(std::move(job->callback));
        }
        m_state->pending.clear();
        m_state->queue.clear();
        m_state->stopping = true;
        m_state->wakeLocked();
    }
    m_state->settled.notify_all();
    if (m_worker.joinable()) m_worker.join();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // A worker that was told to stop leaves this flag set. Clearing it after the join lets the
    // next send() start another.
    m_state->workerRunning = false;
    m_state->stopping = false;
}

void HttpClient::setConnectTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->connectTimeout = seconds;
}

double HttpClient::getConnectTimeout() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->connectTimeout;
}

void HttpClient::setTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->timeout = seconds;
}

double HttpClient::getTimeout() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->timeout;
}

void HttpClient::setMaxResponseSize(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->maxResponseSize = bytes;
}

std::size_t HttpClient::getMaxResponseSize() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->maxResponseSize;
}

// Finished requests still count until the engine thread takes their callbacks; cancelled ones do
// not.
std::size_t HttpClient::getPendingCount() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->pending.size();
}

void HttpClient::workerLoop() {
    const std::shared_ptr<State> state = m_state;
    CurlMulti multi(curl_multi_init());
    if (!multi) {
        // Fail what is queued and stop; the next request tries again with a fresh worker.
        std::deque<std::shared_ptr<Job>> failed;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            failed.swap(state->queue);
            // Cleared under the same lock that empties the queue, so a request sent after this
            // starts a new worker instead of waiting in a queue nobody reads.
            state->workerRunning = false;
        }
        Log::error("HttpClient: cannot start the network worker");
        for (const std::shared_ptr<Job>& job : failed) {
            failJob(*job, "cannot start the network worker");
            post(state, job);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->multi = multi.get();
    }
    std::vector<std::shared_ptr<Job>> active;

    auto detach = [&](const std::shared_ptr<Job>& job) {
        if (job->easy) curl_multi_remove_handle(multi.get(), job->easy.get());
    };

    for (;;) {
        std::deque<std::shared_ptr<Job>> incoming;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // A stop that came before multi was set could not wake anything, so the flag is
            // checked here, ahead of the first poll.
            if (state->stopping) break;
            incoming.swap(state->queue);
        }
        for (const std::shared_ptr<Job>& job : incoming) {
            // cancel() leaves the job in the queue; it ends here with no completion posted.
            if (job->cancelled) continue;
            const std::string& url = job->request.url;
            if (startsWithNoCase(url, "file://")) {
                if (job->request.method == "GET") {
                    readFile(*job);
                } else {
                    failJob(*job, "file addresses are only read (GET)");
                }
                post(state, job);
            } else if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
                failJob(*job, url.empty() ? "empty address" : "unsupported address (http, https and file only)");
                post(state, job);
            } else if (!setUpTransfer(*job) || curl_multi_add_handle(multi.get(), job->easy.get()) != CURLM_OK) {
                if (job->response.errorText.empty()) failJob(*job, "cannot start the transfer");
                post(state, job);
            } else {
                active.push_back(job);
            }
        }
        // Cancelled transfers stop at once.
        for (auto it = active.begin(); it != active.end();) {
            if ((*it)->cancelled) {
                detach(*it);
                (*it)->easy.reset();
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(active.begin(), active.end(),
                                   [&](const std::shared_ptr<Job>& j) { return j->easy.get() == msg->easy_handle; });
            if (it == active.end()) continue;
            std::shared_ptr<Job> job = *it;
            active.erase(it);
            // Copied now, because msg is no longer valid once detach() has removed the handle.
            const CURLcode result = msg->data.result;
            completeTransfer(*job, result);
            detach(job);
            post(state, job);
        }
        // Sleeps up to 1000 ms, or until a socket is ready, a curl timeout is due or wakeLocked()
        // is called. A wake-up sent before the poll begins makes it return at once, so a job
        // queued since the swap is not delayed.
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }

    // Nothing is posted for these: shutdown() has already taken their callbacks.
    for (const std::shared_ptr<Job>& job : active) {
        detach(job);
        job->easy.reset();
    }
    active.clear();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->multi = nullptr;
}

}  // namespace engine
