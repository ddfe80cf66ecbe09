/*
 * Exercises an asynchronous HTTP client against a scripted test server and local files, with the
 * test thread acting as the engine thread. A request is carried by a worker, its response is
 * posted to the shared EngineThreadQueue, and the callback runs when the test drains or pumps that
 * queue. Tests that only need an answer go through fetch; others stop between completion and
 * callback to check counts, cancelling and ownership. The queue outlives a single test, so the
 * fixture empties it on both sides and stops the client before the last drain.
 */
#include "engine/HttpClient.h"

#include "engine/EngineThreadQueue.h"
#include "engine/Ref.h"

#include "EngineQueuePump.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using engine::EngineThreadQueue;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using sprout::test::HttpTestServer;
using sprout::test::LogCapture;
using sprout::test::pumpEngineQueueUntil;
using sprout::test::TempDir;
using Response = HttpTestServer::Response;
using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
protected:
    // Tasks left in the queue by an earlier test are run off first, then the thread running this
    // test is registered as the engine thread, so drain and pump calls below happen on it.
    void SetUp() override {
        EngineThreadQueue::getInstance().drain();
        EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    }
    // The order matters: once the client is shut down its worker can post nothing more, so the
    // drain leaves the queue empty for the next test. Callbacks here capture locals of the test
    // body, which are gone by now, so pending requests must be dropped before the queue runs.
    void TearDown() override {
        client.shutdown();
        EngineThreadQueue::getInstance().drain();
    }

    // Sends and pumps the engine queue until the callback ran.
    HttpResponse fetch(HttpRequest request) {
        // Doubles as the completion flag. Failures also arrive as a response, so it is filled for
        // a refused or timed-out request just as for a successful one.
        std::optional<HttpResponse> result;
        client.send(std::move(request), [&](const HttpResponse& r) { result = r; });
        EXPECT_TRUE(pumpEngineQueueUntil([&] { return result.has_value(); }));
        // If the pump gave up, a default response lets the caller's own checks fail instead of
        // throwing out of the test.
        return result.value_or(HttpResponse{});
    }
    HttpResponse fetch(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return fetch(std::move(request));
    }

    // Members are destroyed in reverse order: the client goes before the server it talks to, and
    // the log capture goes last.
    LogCapture log;
    HttpTestServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, SuccessGivesStatusBodyAndHeadersOnTheEngineThread) {
    server.setResponse(
        "/prd/version.json",
        Response::ok("{\"game\":3}", "application/json").withHeader("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    std::optional<HttpResponse> result;
    // A default thread id belongs to no running thread, so the comparison below cannot pass unless
    // the callback stored one.
    std::thread::id callbackThread;
    client.get(server.url("/prd/version.json"), [&](const HttpResponse& r) {
        result = r;
        callbackThread = std::this_thread::get_id();
    });
    // The worker finishes on its own thread but only posts: nothing runs until the engine thread drains.
    for (int i = 0; i < 10000 && EngineThreadQueue::getInstance().pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    // The loop above gives up quietly after 10000 naps of 1 ms, so this line is what reports a
    // response that never came.
    ASSERT_GT(EngineThreadQueue::getInstance().pending(), 0u);
    EXPECT_FALSE(result);
    // A request counts as pending until its callback has run, not merely until its transfer has
    // ended.
    EXPECT_EQ(client.getPendingCount(), 1u);
    EngineThreadQueue::getInstance().drain();
    ASSERT_TRUE(result);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(client.getPendingCount(), 0u);

    EXPECT_TRUE(result->isSuccess());
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->getBodyAsString(), "{\"game\":3}");
    EXPECT_EQ(result->errorText, "");
    // The server sent "Date"; asking for "date" shows that header names are matched without regard
    // to case.
    EXPECT_EQ(result->getHeader("date"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(result->getHeader("Content-Type"), "application/json");
    EXPECT_EQ(result->getHeader("X-Absent"), "");
    EXPECT_EQ(result->url, server.url("/prd/version.json"));
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{"/prd/version.json"}));
}

// An HTTP error is still a full answer: status and body stay readable, while isSuccess is false
// and errorText is built from the code, as in "HTTP 404".
TEST_F(HttpClientTest, NotFoundAndServerErrorCarryStatusBodyAndErrorText) {
    server.setResponse("/gone", Response::withStatus(404, "nope"));
    server.setResponse("/broken", Response::withStatus(500, "oops"));
    const HttpResponse notFound = fetch(server.url("/gone"));
    EXPECT_FALSE(notFound.isSuccess());
    EXPECT_EQ(notFound.statusCode, 404);
    EXPECT_EQ(notFound.getBodyAsString(), "nope");
    EXPECT_EQ(notFound.errorText, "HTTP 404");
    const HttpResponse broken = fetch(server.url("/broken"));
    EXPECT_EQ(broken.statusCode, 500);
    EXPECT_FALSE(broken.isSuccess());
    // The failure must also reach the log, not just the caller.
    EXPECT_TRUE(log.contains("HTTP 500"));
}

// Status 0 means that no HTTP answer arrived at all. Only the presence of an error text is
// checked, not its wording.
TEST_F(HttpClientTest, ClosedPortFailsWithoutAStatus) {
    const HttpResponse r = fetch("http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()) + "/x");
    EXPECT_FALSE(r.isSuccess());
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_NE(r.errorText, "");
}

// A listener whose accept queue is full and never drained: the kernel drops further connection attempts, so a
// client's connect hangs until its connect timeout.
class StalledListener {
public:
    StalledListener() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-initialising leaves the port at 0, which lets the kernel pick a free one;
        // getsockname then writes the chosen port back into the same struct for the connects
        // below.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 0);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // With a backlog of 0 and nobody calling accept, a few connections are enough to fill the
        // queue.
        for (int& fd : m_fillers) {
            // The fillers are non-blocking so that connect returns at once. A blocking one would
            // hang this constructor in the very state it sets up.
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    }
    ~StalledListener() {
        for (int fd : m_fillers) ::close(fd);
        ::close(m_listen);
    }
    // The destructor closes the descriptors, so a copy would close them a second time.
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    uint16_t port() const { return m_port; }

private:
    int m_listen = -1;
    int m_fillers[4] = {-1, -1, -1, -1};
    uint16_t m_port = 0;
};

TEST_F(HttpClientTest, ConnectTimeoutEndsAHangingConnect) {
    StalledListener stalled;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(stalled.port()) + "/x";
    // The total limit of 60 is far above the connect limit of 0.3, so an early end can only come
    // from the connect limit.
    request.connectTimeout = 0.3;
    request.timeout = 60;
    const HttpResponse r = fetch(std::move(request));
    EXPECT_FALSE(r.isSuccess());
    EXPECT_EQ(r.statusCode, 0);
    // Leaving out the first letter accepts both "Timeout" and "timeout".
    EXPECT_NE(r.errorText.find("imeout"), std::string::npos) << r.errorText;
}

TEST_F(HttpClientTest, TotalTimeoutEndsASlowResponse) {
    // The 60 s delay lies far beyond the 0.3 limit, so the reply cannot win the race on a slow
    // machine.
    server.setResponse("/slow", Response::ok("late").delayedBy(60s));
    client.setTimeout(0.3);
    EXPECT_DOUBLE_EQ(client.getTimeout(), 0.3);
    const HttpResponse r = fetch(server.url("/slow"));
    EXPECT_FALSE(r.isSuccess());
    EXPECT_NE(r.errorText.find("imeout"), std::string::npos) << r.errorText;

    // A per-request timeout overrides the client's default.
    server.setResponse("/bitslow", Response::ok("ok").delayedBy(500ms));
    HttpRequest patient;
    patient.url = server.url("/bitslow");
    // A 500 ms reply would overrun the client's 0.3 default, so success proves that the request's
    // own value of 30 was used.
    patient.timeout = 30;
    EXPECT_TRUE(fetch(std::move(patient)).isSuccess());
}

TEST_F(HttpClientTest, TruncatedAndDroppedResponsesAreFailures) {
    server.setResponse("/cut", Response::ok(std::string(1000, 'x')).truncatedAfter(10));
    server.setResponse("/drop", Response::dropped());
    const HttpResponse cut = fetch(server.url("/cut"));
    EXPECT_FALSE(cut.isSuccess());
    // The status had arrived before the body broke off after 10 of its 1000 bytes. Callers must
    // therefore test isSuccess and not rely on a status of 200.
    EXPECT_EQ(cut.statusCode, 200);
    EXPECT_NE(cut.errorText.find("cut short"), std::string::npos) << cut.errorText;
    const HttpResponse dropped = fetch(server.url("/drop"));
    EXPECT_FALSE(dropped.isSuccess());
    // Here the connection went away before any status was read.
    EXPECT_EQ(dropped.statusCode, 0);
}

TEST_F(HttpClientTest, FileAddressesReadLocalFiles) {
    TempDir dir;
    std::ofstream(dir.file("game ver3.zip"), std::ios::binary) << std::string("PK\x03\x04 data", 9);
    // The address must be split before the file is opened: "?cache=1" is cut off and "%20" becomes
    // a space, giving "game ver3.zip". dir.path() already ends in a slash, so the name is appended
    // directly. A local read reports 200 like a web answer, so callers need no special case.
    const HttpResponse r = fetch("file://" + dir.path() + "game%20ver3.zip?cache=1");
    EXPECT_TRUE(r.isSuccess()) << r.errorText;
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.getBodyAsString(), std::string("PK\x03\x04 data", 9));

    // A host part of "localhost" means this machine and reads the same file.
    const HttpResponse viaLocalhost = fetch("file://localhost" + dir.path() + "game%20ver3.zip");
    EXPECT_TRUE(viaLocalhost.isSuccess());

    const HttpResponse missing = fetch("file://" + dir.path() + "absent.json");
    EXPECT_FALSE(missing.isSuccess());
    EXPECT_EQ(missing.statusCode, 404);
    // A directory is no readable document and gets the same 404 as an absent file.
    const HttpResponse directory = fetch("file://" + dir.path());
    EXPECT_EQ(directory.statusCode, 404);
    // "server" stands in the host position. A file on another host is refused with status 0, which
    // sets it apart from a local file that is absent.
    const HttpResponse otherHost = fetch("file://server/share/x");
    EXPECT_FALSE(otherHost.isSuccess());
    EXPECT_EQ(otherHost.statusCode, 0);
}

TEST_F(HttpClientTest, UnsupportedAddressesCompleteWithAnError) {
    // A bad address must still complete through the callback; if it were merely dropped, fetch
    // would wait until its pump gave up.
    for (const char* url : {"", "ftp://127.0.0.1/x", "gopher://x", "not a url"}) {
        SCOPED_TRACE(url);
        const HttpResponse r = fetch(url);
        EXPECT_FALSE(r.isSuccess());
        EXPECT_NE(r.errorText, "");
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedButNeverToFiles) {
    // The Location is relative, so the client has to resolve it against the address it just asked.
    server.setResponse("/old", Response::withStatus(302).withHeader("Location", "/new"));
    server.setResponse("/new", Response::ok("moved here"));
    // The client does read file addresses when asked directly, so redirects need a rule of their
    // own; otherwise a server could make it read local files.
    server.setResponse("/sneaky", Response::withStatus(302).withHeader("Location", "file:///etc/passwd"));
    const HttpResponse moved = fetch(server.url("/old"));
    EXPECT_TRUE(moved.isSuccess());
    EXPECT_EQ(moved.getBodyAsString(), "moved here");
    // Both hops reached the server, in this order.
    EXPECT_EQ(server.requestedPaths(), (std::vector<std::string>{"/old", "/new"}));
    const HttpResponse sneaky = fetch(server.url("/sneaky"));
    EXPECT_FALSE(sneaky.isSuccess());
    // A passwd file normally has a "root:" entry, so its absence shows the file's content was not
    // handed over as the body.
    EXPECT_EQ(sneaky.getBodyAsString().find("root:"), std::string::npos);
}

TEST_F(HttpClientTest, ServesAFolderAndManyRequestsAtOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("prd"));
    for (int i = 0; i < 20; ++i) std::ofstream(dir.file("prd/doc" + std::to_string(i))) << "body " << i;
    server.serveDirectory(dir.path());
    // A scripted response takes precedence over the folder's file, so doc3 answers "slow three"
    // rather than "body 3". Its delay also lets later requests overtake it.
    server.setResponse("/prd/doc3", Response::ok("slow three").delayedBy(300ms));

    // Answers may come back in any order, so they are stored by request id and matched to their
    // document number afterwards.
    std::map<uint64_t, HttpResponse> results;
    std::map<uint64_t, int> index;
    for (int i = 0; i < 20; ++i) {
        // Filling index after get returns is early enough: callbacks run on this thread and only
        // inside the pump below, so neither map needs a lock.
        const uint64_t id = client.get(server.url("/prd/doc" + std::to_string(i)),
                                       [&](const HttpResponse& r) { results[r.requestId] = r; });
        index[id] = i;
    }
    ASSERT_TRUE(pumpEngineQueueUntil([&] { return results.size() == 20; }));
    for (const auto& [id, r] : results) {
        const int i = index.at(id);
        EXPECT_EQ(r.getBodyAsString(), i == 3 ? "slow three" : "body " + std::to_string(i));
    }
    // One request per document, with no repeats. This count has to be taken before the two extra
    // fetches below.
    EXPECT_EQ(server.requests().size(), 20u);
    EXPECT_EQ(server.requestCount("/prd/doc7"), 1u);
    // "%2e%2e" decodes to "..", so this path tries to step out of the served part of the folder.
    // The test server answers 403 for it and 404 for a file that is simply absent.
    EXPECT_EQ(fetch(server.url("/prd/%2e%2e/etc")).statusCode, 403);
    EXPECT_EQ(fetch(server.url("/prd/none")).statusCode, 404);
}

TEST_F(HttpClientTest, RequestHeadersAreSent) {
    // The handler returns the header it received as the body, which makes what was sent visible in
    // the response.
    server.setHandler("/echo", [](const HttpTestServer::Request& r) { return Response::ok(r.header("X-Sprout")); });
    HttpRequest request;
    // The handler is registered for "/echo" alone: the query plays no part in finding it and is
    // recorded separately, without the question mark.
    request.url = server.url("/echo?sid=12");
    request.headers = {{"X-Sprout", "moyashi"}};
    EXPECT_EQ(fetch(std::move(request)).getBodyAsString(), "moyashi");
    EXPECT_EQ(server.requests().at(0).query, "sid=12");
}

TEST_F(HttpClientTest, PostAndPutSendTheirBodiesAndOtherMethodsAreRefused) {
    // The answer is method, space, body, so a PUT of {"score":"12"} comes back as PUT
    // {"score":"12"}.
    server.setHandler("/echo", [](const HttpTestServer::Request& r) { return Response::ok(r.method + " " + r.body); });
    for (const std::string method : {"POST", "PUT"}) {
        HttpRequest request;
        request.url = server.url("/echo");
        request.method = method;
        request.body = "{\"score\":\"12\"}";
        request.headers = {{"Content-Type", "application/json"}};
        EXPECT_EQ(fetch(std::move(request)).getBodyAsString(), method + " {\"score\":\"12\"}");
    }
    // A POST without a body is still valid and is sent; nothing follows the space in the echo.
    HttpRequest empty;
    empty.url = server.url("/echo");
    empty.method = "POST";
    EXPECT_EQ(fetch(std::move(empty)).getBodyAsString(), "POST ");
    HttpRequest odd;
    odd.url = server.url("/echo");
    odd.method = "DELETE";
    const HttpResponse refused = fetch(std::move(odd));
    EXPECT_FALSE(refused.isSuccess());
    EXPECT_NE(refused.errorText.find("unsupported method"), std::string::npos);
    // The three are the POST, the PUT and the POST without a body. The DELETE was refused before
    // anything was sent.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(HttpClientTest, OversizedResponsesFail) {
    server.setResponse("/big", Response::ok(std::string(100000, 'b')));
    // The reply is 100000 bytes against a limit of 1000. Going over the limit fails the request
    // instead of handing over a shortened body.
    client.setMaxResponseSize(1000);
    const HttpResponse r = fetch(server.url("/big"));
    EXPECT_FALSE(r.isSuccess());
    EXPECT_NE(r.errorText.find("larger than"), std::string::npos);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    server.setResponse("/slow", Response::ok("late").delayedBy(60s));
    server.setResponse("/fast", Response::ok("soon"));
    bool slowCalled = false;
    const uint64_t slow = client.get(server.url("/slow"), [&](const HttpResponse&) { slowCalled = true; });
    // Waiting until the server has seen the request makes sure the cancel hits a transfer in
    // flight, not one still waiting to start.
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    // Cancel reports whether it found a pending request: true the first time, false for an id
    // already cancelled or never issued.
    EXPECT_TRUE(client.cancel(slow));
    EXPECT_FALSE(client.cancel(slow));
    EXPECT_FALSE(client.cancel(987654));

    // Cancelled after completion but before the engine thread ran the callback.
    bool fastCalled = false;
    const uint64_t fast = client.get(server.url("/fast"), [&](const HttpResponse&) { fastCalled = true; });
    for (int i = 0; i < 10000 && EngineThreadQueue::getInstance().pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    // The response is already queued here, yet cancel still succeeds. The queued task must look
    // the request up again when it runs and find nothing to call.
    EXPECT_TRUE(client.cancel(fast));
    EngineThreadQueue::getInstance().drain();
    EXPECT_FALSE(fastCalled);

    // The client keeps working.
    EXPECT_EQ(fetch(server.url("/fast")).getBodyAsString(), "soon");
    // Checked last, after several drains, so that a late callback of the cancelled request would
    // have had its chance to show.
    EXPECT_FALSE(slowCalled);
    EXPECT_EQ(client.getPendingCount(), 0u);
}

// What a callback holds is let go on the engine thread once the callback has run, whichever holder of the finished
// request lets go last: engine reference counts are not atomic, and a scene that keeps itself for its answer must
// neither be released on the worker (racing the engine thread, which may lose a count and keep the scene's whole
// tree for good) nor deleted there.
TEST_F(HttpClientTest, WhatACallbackHoldsGoesOnTheEngineThreadOnceItRan) {
    // Where the held object went, kept apart from it so that a late release on the worker still finds it.
    struct Sighting {
        // Atomic because the destructor that writes these fields might run on the worker while the
        // test thread reads them.
        std::atomic<bool> gone{false};
        std::atomic<std::thread::id> by{};
    };
    class Held : public engine::Ref {
    public:
        explicit Held(std::shared_ptr<Sighting> sighting) : m_sighting(std::move(sighting)) {}
        ~Held() override {
            // The thread id is stored before the flag, so whoever sees gone as true also reads the
            // right id.
            m_sighting->by = std::this_thread::get_id();
            m_sighting->gone = true;
        }

    private:
        std::shared_ptr<Sighting> m_sighting;
    };

    TempDir dir;
    std::ofstream(dir.file("version.json"), std::ios::binary) << "{\"game\":3}";
    server.setResponse("/version.json", Response::ok("{\"game\":3}"));
    // The four addresses end in different ways: a local file, a web answer, an unsupported scheme
    // and a refused connection. Each way of finishing has to release the callback correctly.
    for (const std::string& url :
         {"file://" + dir.path() + "version.json", server.url("/version.json"), std::string("gopher://x"),
          "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()) + "/x"}) {
        SCOPED_TRACE(url);
        auto sighting = std::make_shared<Sighting>();
        bool called = false;
        // The lambda takes over the only reference. A count of 1 inside the callback shows that no
        // second copy of the callable is alive with its own hold on the object.
        client.get(url, [&called, held = engine::adoptRef(new Held(sighting))](const HttpResponse&) {
            EXPECT_EQ(held->getReferenceCount(), 1u);
            called = true;
        });
        ASSERT_TRUE(client.waitForTransfers(30.0));
        // The transfer is over but the callback has not run, so its object must still be alive.
        EXPECT_FALSE(sighting->gone);
        EngineThreadQueue::getInstance().drain();
        EXPECT_TRUE(called);
        EXPECT_TRUE(sighting->gone) << "still held after its callback ran";
        // A release left to the worker would come when it wakes next.
        client.shutdown();
        EXPECT_TRUE(sighting->gone);
        // Shutdown has stopped the worker, so the recorded thread is final and must be this one.
        EXPECT_EQ(sighting->by.load(), std::this_thread::get_id());
    }
}

// Headless play waits between frames until the worker has nothing left; the callbacks still wait for the engine
// thread, and a cancelled request no longer holds the wait.
TEST_F(HttpClientTest, WaitForTransfersReturnsOnceEveryResponseIsOnItsWayToTheEngineThread) {
    server.setResponse("/soon", Response::ok("soon").delayedBy(200ms));
    server.setResponse("/slow", Response::ok("late").delayedBy(60s));
    bool called = false;
    client.get(server.url("/soon"), [&](const HttpResponse&) { called = true; });
    EXPECT_TRUE(client.waitForTransfers(30.0));
    EXPECT_FALSE(called);
    // Finished transfers stay pending until their callbacks run, so this count and
    // waitForTransfers answer different questions.
    EXPECT_EQ(client.getPendingCount(), 1u);
    EngineThreadQueue::getInstance().drain();
    EXPECT_TRUE(called);

    const uint64_t slow = client.get(server.url("/slow"), [](const HttpResponse&) {});
    // The transfer takes 60 s, so the wait runs out and reports false without ending the request.
    EXPECT_FALSE(client.waitForTransfers(0.1));
    client.cancel(slow);
    // A zero timeout turns the wait into a plain poll of the current state.
    EXPECT_TRUE(client.waitForTransfers(0.0));
}

TEST_F(HttpClientTest, ShutdownCancelsPendingAndJoinsAndTheClientCanStartAgain) {
    server.setResponse("/slow", Response::ok("late").delayedBy(60s));
    int called = 0;
    for (int i = 0; i < 3; ++i) client.get(server.url("/slow"), [&](const HttpResponse&) { ++called; });
    // All three must be under way, so that shutdown is tested on running transfers.
    ASSERT_TRUE(server.waitForRequests(3, 10s));
    EXPECT_EQ(client.getPendingCount(), 3u);
    client.shutdown();
    // A second shutdown has to be a harmless repeat; TearDown calls it once more as well.
    client.shutdown();
    EXPECT_EQ(client.getPendingCount(), 0u);
    EngineThreadQueue::getInstance().drain();
    EXPECT_EQ(called, 0);

    server.setResponse("/fast", Response::ok("again"));
    // No explicit restart is needed: the next send brings the client back to work.
    EXPECT_EQ(fetch(server.url("/fast")).getBodyAsString(), "again");
}

TEST_F(HttpClientTest, DestroyingAClientWithRequestsInFlightIsClean) {
    server.setResponse("/slow", Response::ok("late").delayedBy(60s));
    bool called = false;
    {
        // A client of its own, since the fixture's would only be destroyed after the test body.
        // The flag is declared outside the block, so a stray callback would still write to a live
        // variable.
        HttpClient shortLived;
        shortLived.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
        ASSERT_TRUE(server.waitForRequests(1, 10s));
    }
    // Anything the dead client left in the queue runs here and must neither touch the client nor
    // call back.
    EngineThreadQueue::getInstance().drain();
    EXPECT_FALSE(called);
}

}  // namespace
