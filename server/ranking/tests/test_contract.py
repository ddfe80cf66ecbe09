"""The service's contract against one Redis: players and tokens, scores that only rise, ranks and top lists in the
game's answer formats, names, the event page, events from the master data, refused bodies, Redis going away."""

import json
import os
import signal
import socket
import time

import pytest

from conftest import EVENTS
from support import LocalRedis, Service, free_port, running, write_master


def test_register_keeps_only_a_hash_of_the_token(service, redis_server):
    player_id, token = service.http.register()
    assert len(player_id) == 16 and len(token) == 32 and int(token, 16) >= 0
    other_id, other_token = service.http.register()
    assert other_id != player_id and other_token != token
    r = redis_server.client()
    stored = [json.dumps([k, r.dump(k) and r.type(k)]) for k in r.scan_iter("sprout:*")]
    everything = " ".join(stored) + " ".join(str(r.hgetall(k)) for k in r.scan_iter("sprout:player:*"))
    everything += " ".join(str(r.get(k)) for k in r.scan_iter("sprout:token:*"))
    assert token not in everything and other_token not in everything
    assert r.hget(f"sprout:player:{{{player_id}}}", "name") == "プレイヤー"


def test_scores_only_rise_and_ranks_follow(service):
    http = service.http
    a, ta = http.register("あや")
    b, tb = http.register("ぼく")
    c, tc = http.register("ちえ")
    status, answer = http.score("ev_open", ta, 30)
    assert status == 200 and abs(int(answer.pop("now")) - time.time()) < 60, answer
    assert answer == {"result": "ok", "ranking": {"id": "ev_open"}, "score": "30", "phase": "running"}
    # A repeated or late send with a lower score changes nothing.
    assert http.score("ev_open", ta, 12)[1]["score"] == "30"
    assert http.score("ev_open", tb, 30)[0] == 200
    assert http.score("ev_open", tc, 7)[0] == 200
    assert http.score("ev_second", tc, 3)[0] == 200

    status, top = http.call("GET", "/v1/events/ev_open/top?limit=10")
    assert status == 200 and top["ranking"] == {"id": "ev_open"}
    rows = [(o["rank"], o["name"], o["score"]) for o in top["orders"]]
    # Equal scores share a rank; the next one counts the places above it.
    assert sorted(rows[:2]) == [("1", "あや", "30"), ("1", "ぼく", "30")]
    assert rows[2] == ("3", "ちえ", "7")
    assert len(http.call("GET", "/v1/events/ev_open/top?limit=1")[1]["orders"]) == 1

    status, ranks = http.call("GET", f"/v1/players/{c}/ranks")
    assert status == 200
    by_event = {e["ranking"]["id"]: e["order"] for e in ranks["rankings"]}
    assert by_event["ev_open"] == {"rank": "3", "name": "ちえ", "score": "7"}
    assert by_event["ev_second"] == {"rank": "1", "name": "ちえ", "score": "3"}
    # Events past their results period, or not begun, are not listed.
    assert set(by_event) == {"ev_open", "ev_second"}
    status, ranks = http.call("GET", f"/v1/players/{a}/ranks")
    assert {e["ranking"]["id"]: e["order"] for e in ranks["rankings"]}["ev_second"] == {}
    assert http.call("GET", "/v1/players/00000000deadbeef/ranks")[0] == 404


@pytest.mark.parametrize("days_ago, phases", [
    # ev_closed ran from 20 to 10 days ago, its results until 5 days ago; ev_open began an hour ago.
    (15, {"ev_closed": "running"}),
    (7, {"ev_closed": "results"}),
    (0, {"ev_open": "running", "ev_second": "running"}),
])
def test_answers_carry_the_services_clock_and_each_events_phase(tmp_path, redis_server, master, days_ago, phases):
    # The service's clock, not the caller's, decides: a service whose clock stands days back says so.
    clock = time.time() - days_ago * 86400
    s = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                                "--workers", "1", "--clock", str(clock)]).wait_ready()
    try:
        http = s.http
        player, token = http.register()
        lobi_id = next(iter(phases))
        status, posted = http.score(lobi_id, token, 1)
        if phases[lobi_id] == "running":
            assert status == 200 and posted["phase"] == "running", posted
        else:
            assert status == 409, posted
            posted = None
        status, ranks = http.call("GET", f"/v1/players/{player}/ranks")
        assert status == 200
        assert {e["ranking"]["id"]: e["phase"] for e in ranks["rankings"]} == phases
        status, top = http.call("GET", f"/v1/events/{lobi_id}/top")
        assert top["phase"] == phases[lobi_id]
        status, over = http.call("GET", "/v1/events/ev_closed/top")
        assert status == 200 and over["phase"] == {15: "running", 7: "results", 0: "over"}[days_ago]
        assert http.call("GET", "/v1/events/ev_future/top")[1]["phase"] == "upcoming"
        for answer in (a for a in (posted, ranks, top) if a is not None):
            assert isinstance(answer["now"], str) and abs(int(answer["now"]) - clock) < 60, answer
    finally:
        assert s.stop() == 0, s.output()


def test_top_limit_is_checked_and_capped(service):
    http = service.http
    for text in ["0", "-1", "x", "1.5", "9999999"]:
        status, body = http.call("GET", f"/v1/events/ev_open/top?limit={text}")
        assert status == 400, (text, body)
    assert http.call("GET", "/v1/events/ev_open/top?limit=100000")[0] == 200
    assert http.call("GET", "/v1/events/nope/top")[0] == 404
    assert http.call("GET", "/v1/events/..%2F..%2Fetc/top")[0] == 404


def test_writes_need_the_players_own_token(service):
    http = service.http
    a, ta = http.register("本人")
    b, tb = http.register("他人")
    http.score("ev_second", ta, 5)
    wrong = "0" * 32
    cases = [
        ("POST", "/v1/events/ev_second/scores", None),
        ("POST", "/v1/events/ev_second/scores", wrong),
        ("POST", "/v1/events/ev_second/scores", "not-a-token"),
        ("PUT", f"/v1/players/{a}/name", None),
        ("PUT", f"/v1/players/{a}/name", wrong),
        ("PUT", f"/v1/players/{a}/name", tb),  # another player's token
    ]
    for method, path, token in cases:
        body = {"score": "99"} if method == "POST" else {"name": "なりすまし"}
        status, answer = http.call(method, path, body, token=token)
        assert status == 401, (method, path, token, answer)
    status, answer = http.call("POST", "/v1/events/ev_second/scores", {"score": "1"},
                               headers={"Authorization": f"Basic {ta}"})
    assert status == 401
    order = {e["ranking"]["id"]: e["order"] for e in http.call("GET", f"/v1/players/{a}/ranks")[1]["rankings"]}
    assert order["ev_second"]["name"] == "本人" and order["ev_second"]["score"] == "5"


@pytest.mark.parametrize("raw, why", [
    (b"x" * 5000, "larger than"),
    (b'{"score": "1"' + b" " * 5000 + b"}", "larger than"),
    (b"{not json", "not JSON"),
    (b"\xff\xfe", "not UTF-8"),
    (b'["1"]', "object"),
    (b"{}", "missing"),
    (b'{"score": 5}', "string"),
    (b'{"score": null}', "string"),
    (b'{"score": NaN}', "JSON value"),
    (b'{"score": "5", "extra": 1}', "unknown field"),
    (b'{"score": "5", "score": "6"}', "twice"),
    (b'{"score": "-5"}', "decimal integer"),
    (b'{"score": "+5"}', "decimal integer"),
    (b'{"score": "05"}', "decimal integer"),
    (b'{"score": " 5"}', "decimal integer"),
    (b'{"score": "2147483648"}', "decimal integer"),
    (b'{"score": "1\\u0000"}', "decimal integer"),
    # Nesting: deep nesting is refused before it is parsed, a little gets its type error.
    (b"[" * 2000 + b"]" * 2000, "nests deeper"),
    (b"[" * 4096, "nests deeper"),
    (b'{"score": ' + b'{"a": ' * 400 + b"1" + b"}" * 401, "nests deeper"),
    (b'{"score": "[[[[[[[[[[[[[[[["}', "decimal integer"),
    (b'{"score": {"a": ["1"]}}', "string"),
    (b'{"score": 1' + b"0" * 4000 + b"}", "string"),
    (b'{"score": 1e999}', "string"),
    (b'{"\\ud800": "1"}', "unknown field"),
], ids=lambda value: repr(value)[:48])
def test_bad_score_bodies_are_refused_and_store_nothing(service, raw, why):
    http = service.http
    player, token = http.register()
    status, body = http.call("POST", "/v1/events/ev_open/scores", raw=raw, token=token)
    assert status == 400 and why in body["error"], body
    ranks = http.call("GET", f"/v1/players/{player}/ranks")[1]["rankings"]
    assert all(e["order"] == {} for e in ranks)


@pytest.mark.parametrize("name, status, kept", [
    # The name rules' own cases are the shared table's (test_names.py); these are what only JSON can carry.
    ("もやし", 200, "もやし"),
    ("\ud800", 400, None),
    ("\udfff\u200b", 400, None),
    (12, 400, None),
    (None, 400, None),
])
def test_names_follow_the_ranking_name_rules(service, name, status, kept):
    http = service.http
    player, token = http.register("はじめ")
    http.score("ev_open", token, 1)
    answer = http.call("PUT", f"/v1/players/{player}/name", {"name": name}, token=token)
    assert answer[0] == status, answer
    shown = {e["ranking"]["id"]: e["order"] for e in http.call("GET", f"/v1/players/{player}/ranks")[1]["rankings"]}
    assert shown["ev_open"]["name"] == (kept if status == 200 else "はじめ")
    for raw in [b'{"name": "x", "more": 1}', b'{}', b"[]", b'{"name": ' + b"[" * 3000 + b"]" * 1000]:
        assert http.call("PUT", f"/v1/players/{player}/name", raw=raw, token=token)[0] == 400
    status, answer = http.call("POST", "/v1/players", raw=b'{"name": ' + b"[" * 4000 + b"}")
    assert status == 400 and "nests deeper" in answer["error"], answer


def test_events_come_from_the_master_data(service):
    http = service.http
    player, token = http.register()
    assert http.score("nope", token, 1)[0] == 404
    assert http.score("ev_closed", token, 1)[0] == 409
    assert http.score("ev_future", token, 1)[0] == 409
    # A score no play could have reached is refused: the bound's own cases are in test_bound.py.
    assert http.score("ev_second", token, 2_000_000_000)[0] == 422
    status, page = http.call("GET", "/events")
    assert status == 200 and "/events/ev_open" in page and "/events/ev_closed" in page


def test_event_page_lists_the_top_with_names_escaped(service):
    http = service.http
    player, token = http.register("<b>x</b>&")
    http.score("ev_open", token, 40)
    status, page = http.call("GET", f"/events/ev_open?player={player}")
    assert status == 200 and page.startswith("<!DOCTYPE html>")
    assert "&lt;b&gt;x&lt;/b&gt;&amp;" in page and "<b>x</b>" not in page
    assert "class=\"self\"" in page and "40" in page and "イベント1" in page
    assert http.call("GET", "/events/nope")[0] == 404


# Runs alone.
def test_redis_down_answers_503_at_once_and_recovers(tmp_path, master):
    server = LocalRedis(str(tmp_path / "redis"), free_port()).start()
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                      "--workers", "1"]).wait_ready()
    try:
        player, token = service.http.register()
        assert service.http.score("ev_open", token, 9)[0] == 200
        # A Redis that hangs (stopped, not gone) is given up after its timeout, not waited for: the answer comes
        # while the Redis is still stopped, as it stays until the answer is in.
        os.kill(server.proc.pid, signal.SIGSTOP)
        try:
            status, answer = service.http.score("ev_open", token, 10)
            assert status == 503, answer
        finally:
            os.kill(server.proc.pid, signal.SIGCONT)
        # Redis holds its appendonly writes back for up to 2 s while the disk is slow to sync (a busy machine):
        # what it acknowledged that long before a kill is on disk.
        time.sleep(2.5)
        server.kill()
        for method, path, body in [("POST", "/v1/events/ev_open/scores", {"score": "10"}),
                                   ("GET", f"/v1/players/{player}/ranks", None),
                                   ("GET", "/v1/events/ev_open/top", None),
                                   ("POST", "/v1/players", None),
                                   ("GET", "/healthz", None)]:
            status, answer = service.http.call(method, path, body, token=token)
            assert status == 503 and "unavailable" in answer["error"], (path, answer)
        server.start()
        # The game sends its whole score again later: nothing is lost. Its first sends may still find the
        # service reconnecting (each Redis call is given up after a second, which a loaded machine can take).
        deadline = time.monotonic() + 30
        while True:
            status, answer = service.http.score("ev_open", token, 10)
            if status != 503 or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        assert status == 200 and answer["score"] == "10", answer
    finally:
        service.stop()
        server.kill()


def test_a_reset_store_forgets_tokens_at_once_and_bodies_may_come_in_pieces(tmp_path, master):
    # The plain Python path (no uvloop, no hiredis) serves the same answers.
    server = LocalRedis(str(tmp_path / "redis"), free_port()).start()
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                      "--workers", "1", "--no-accelerators"]).wait_ready()
    try:
        assert "no accelerators" in service.output()
        http = service.http
        player, token = http.register("まえ")
        assert http.score("ev_open", token, 8)[1]["score"] == "8"
        # A wrong token is told before a bad body or an unknown event.
        assert http.call("POST", "/v1/events/ev_open/scores", raw=b"{", token="0" * 32)[0] == 401
        assert http.score("nope", "0" * 32, 1)[0] == 401
        assert http.score("nope", token, 1)[0] == 404

        # The headers, then the body a moment later, as a slow network delivers them.
        body = b'{"score": "11"}'
        with socket.create_connection(("127.0.0.1", service.port), timeout=30) as s:
            s.sendall(f"POST /v1/events/ev_open/scores HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
                      f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n".encode() + body[:5])
            time.sleep(0.3)
            s.sendall(body[5:])
            answer = b""
            while chunk := s.recv(4096):
                answer += chunk
        assert answer.startswith(b"HTTP/1.1 200") and b'"score": "11"' in answer, answer

        # The service's data is reset: the old token is nobody's from the next post on, and that post leaves no
        # row behind; the game registers again and sends its whole score.
        server.client().flushall()
        assert http.score("ev_open", token, 12)[0] == 401
        assert server.client().zcard("sprout:event:{ev_open}:scores") == 0
        assert http.call("GET", f"/v1/players/{player}/ranks")[0] == 404
        again, token2 = http.register("まえ")
        assert http.score("ev_open", token2, 12)[1]["score"] == "12"
        top = http.call("GET", "/v1/events/ev_open/top")[1]["orders"]
        assert top == [{"rank": "1", "name": "まえ", "score": "12"}]
    finally:
        service.stop()
        server.kill()


# Runs alone.
def test_run_starts_redis_and_the_service_and_stops_both(tmp_path, master):
    data = tmp_path / "data"
    redis_port = free_port()
    service = Service(str(tmp_path), ["--data", str(data), "--master", master, "--workers", "2",
                                      "--redis-port", str(redis_port)], program="run").wait_ready()
    player, token = service.http.register()
    assert service.http.score("ev_open", token, 3)[0] == 200
    assert (data / "appendonlydir").is_dir()
    assert service.stop() == 0, service.output()
    import socket
    for port in (service.port, redis_port):
        with socket.socket() as s:
            assert s.connect_ex(("127.0.0.1", port)) != 0, f"port {port} still answers"
    # Started again on the same folder, the score is still there.
    service = Service(str(tmp_path), ["--data", str(data), "--master", master, "--workers", "1",
                                      "--redis-port", str(redis_port)], program="run").wait_ready()
    try:
        ranks = service.http.call("GET", f"/v1/players/{player}/ranks")[1]["rankings"]
        assert {e["ranking"]["id"]: e["order"] for e in ranks}["ev_open"]["score"] == "3"
    finally:
        assert service.stop() == 0


@pytest.mark.parametrize("zone", [2400, -2400, 1e30, 960, "nine"])
def test_a_master_datas_bad_timezone_stops_the_start_with_a_message(tmp_path, redis_server, zone):
    master = write_master(str(tmp_path / "master"), [running("ev_zone")], zone_param=zone)
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                                      "--workers", "1"])
    assert service.proc.wait(30) == 2, service.output()
    assert "\"timezone\"" in service.output() and "Traceback" not in service.output(), service.output()
    service.stop()


# Runs alone.
def test_a_reload_that_fails_keeps_the_events_and_the_reloads_go_on(tmp_path, redis_server):
    master = write_master(str(tmp_path / "master"), [running("ev_kept")])
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                                      "--workers", "1", "--master-refresh", "0.2"]).wait_ready()
    try:
        http = service.http
        player, token = http.register()
        def publish(events, zone=900):
            # As a publisher puts documents in place: each file whole (a rename), the game document with the
            # timezone first, so no reload sees the new events with the old zone.
            staged = write_master(str(tmp_path / f"staged-{zone}"), events, zone_param=zone)
            for name in ("game-ver3.json.encrypted.zip", "sprout-ver3.json.encrypted.zip",
                         "sproutEvent-ver3.json.encrypted.zip"):
                os.replace(os.path.join(staged, "prd", name), os.path.join(master, "prd", name))

        for zone in (2400, -2400, 1e30):
            publish([running("ev_kept"), running("ev_new")], zone)
            # Each reload of it fails with the zone named, and logs so.
            deadline = time.monotonic() + 30
            while f"\"timezone\" parameter ({zone!r};" not in service.output():
                assert time.monotonic() < deadline, service.output()
                time.sleep(0.1)
            assert "master data not refreshed" in service.output()
            assert http.score("ev_kept", token, 1)[0] == 200
            assert http.score("ev_new", token, 1)[0] == 404
        assert "Traceback" not in service.output(), service.output()
        # A good document later is still picked up: the reloads did not stop at the faults.
        publish([running("ev_kept"), running("ev_new")])
        deadline = time.monotonic() + 30
        while http.score("ev_new", token, 1)[0] != 200:
            assert time.monotonic() < deadline, service.output()
            time.sleep(0.1)
    finally:
        assert service.stop() == 0


def test_unreadable_master_data_stops_the_start_with_a_message(tmp_path, redis_server):
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0",
                                      "--master", str(tmp_path / "missing"), "--workers", "1"])
    assert service.proc.wait(30) == 2
    assert "cannot read the master data" in service.output()
    service.stop()
