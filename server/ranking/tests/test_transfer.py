"""Moving a game to another machine: the old machine issues a transfer (its save and its password's scrypt
verifier), the new one downloads it with the ID and the password, checks the save and finishes the restore with
the restore key it was given, taking the player over with a new token; the old token is refused everywhere from
then on. Wrong passwords end a transfer, one address may try only so often, a transfer is used once and expires;
until the restore is finished, the transfer stays open and the old token works."""

import base64
import hashlib
import os
import re
import threading
import time
from http.client import HTTPConnection
from urllib.parse import quote

import pytest

from support import LocalRedis, Service, free_port, running, write_master

ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"
PASSWORD = "もやし育成2027"
MIB = 1024 * 1024


def verifier(password=PASSWORD, n=16384, r=8, p=1, salt=None):
    salt = salt if salt is not None else os.urandom(16)
    digest = hashlib.scrypt(password.encode("utf-8"), salt=salt, n=n, r=r, p=p, maxmem=256 * MIB, dklen=32)
    return {"salt": base64.b64encode(salt).decode(), "n": n, "r": r, "p": p, "hash": base64.b64encode(digest).decode()}


# The verifier is the slow part of a test: made once, the salt random, as the game makes it.
VERIFIER = verifier()


def save_text(size=3000, seed=b"sprout"):
    data = (hashlib.sha256(seed).digest() * (size // 32 + 1))[:size]
    return base64.b64encode(data).decode()


def issue(http, player_id, token, save=None, v=None):
    return http.call("POST", f"/v1/players/{player_id}/transfer", {"verifier": v or VERIFIER,
                                                                  "save": save or save_text()}, token=token)


def download(http, transfer_id, password=PASSWORD):
    return http.call("POST", f"/v1/transfers/{quote(transfer_id, safe='%')}", {"password": password})


def complete(http, transfer_id, key):
    return http.call("POST", f"/v1/transfers/{quote(transfer_id, safe='%')}/complete", {"restoreKey": key})


def restore(http, transfer_id, password=PASSWORD):
    """Both steps, as a game whose check of the save passed makes them: the download's answer with the token the
    completion gave, or the first refusal."""
    status, offered = download(http, transfer_id, password)
    if status != 200:
        return status, offered
    status, completed = complete(http, transfer_id, offered["restoreKey"])
    if status != 200:
        return status, completed
    assert completed["playerId"] == offered["playerId"], (offered, completed)
    return status, {**offered, **completed}


@pytest.fixture(scope="module")
def redis_server(tmp_path_factory):
    server = LocalRedis(str(tmp_path_factory.mktemp("redis")), free_port()).start()
    yield server
    server.kill()


@pytest.fixture(scope="module")
def master(tmp_path_factory):
    return write_master(str(tmp_path_factory.mktemp("master")), [running("ev_open"), running("ev_other")])


def start(folder, redis_server, master, *more, db=0):
    return Service(str(folder), ["--redis", f"redis://127.0.0.1:{redis_server.port}/{db}", "--master", master,
                                 "--workers", "2", *more]).wait_ready()


@pytest.fixture(scope="module")
def service(tmp_path_factory, redis_server, master):
    # Every test comes from 127.0.0.1: the address's limit is raised here and tested on a service of its own.
    s = start(tmp_path_factory.mktemp("service"), redis_server, master, "--transfer-tries-per-address", "10000")
    yield s
    assert s.stop() == 0, s.output()


def test_a_game_moves_to_another_machine_and_the_old_token_is_refused(service, redis_server):
    http = service.http
    player, old_token = http.register("ゆうき")
    assert http.score("ev_open", old_token, 12)[0] == 200
    save = save_text(50_000)
    status, issued = issue(http, player, old_token, save=save)
    assert status == 201, issued
    transfer_id = issued["transferId"]
    assert len(transfer_id) == 12 and all(c in ALPHABET for c in transfer_id), transfer_id
    expires = time.mktime(time.strptime(issued["expiresAt"], "%Y-%m-%dT%H:%M:%SZ")) - time.timezone
    assert abs(expires - (time.time() + 30 * 86400)) < 120, issued
    r = redis_server.client()
    key = f"sprout:transfer:{{{transfer_id}}}"
    assert abs(r.ttl(key) - 30 * 86400) < 120

    # Typed on the new machine in small letters, in groups, as a player reads it out.
    typed = " - ".join(transfer_id[i:i + 4] for i in range(0, 12, 4)).lower()
    status, restored = restore(http, typed)
    assert status == 200, restored
    assert restored["playerId"] == player and restored["name"] == "ゆうき" and restored["save"] == save
    new_token = restored["token"]
    assert re.fullmatch(r"[0-9a-f]{32}", new_token) and new_token != old_token

    # The old machine can do nothing for the player any more: not in an event it had posted to, not in one it
    # had not, not a rename, not a new transfer.
    refused = [http.score("ev_open", old_token, 13), http.score("ev_other", old_token, 1),
               http.call("PUT", f"/v1/players/{player}/name", {"name": "のっとり"}, token=old_token),
               issue(http, player, old_token)]
    assert [status for status, _ in refused] == [401] * 4, refused

    # The new machine is the same player: its score raises the one row the player has.
    assert http.score("ev_open", new_token, 14)[1]["score"] == "14"
    assert http.score("ev_other", new_token, 2)[0] == 200
    assert http.call("PUT", f"/v1/players/{player}/name", {"name": "ゆうき2"}, token=new_token)[0] == 200
    rows = http.call("GET", "/v1/events/ev_open/top?limit=200")[1]["orders"]
    assert [(o["name"], o["score"]) for o in rows if o["name"].startswith("ゆうき")] == [("ゆうき2", "14")]

    # Used once: a second restore is told it is gone; the tombstone holds no save and lives out the expiry.
    assert restore(http, transfer_id)[0] == 410
    assert r.hget(key, "save") is None and r.hget(key, "hash") is None and r.ttl(key) > 29 * 86400
    # Nothing secret in the log: not the password, its hash, a token or the save.
    log = service.output()
    for secret in (PASSWORD, VERIFIER["hash"], old_token, new_token, save[:40]):
        assert secret not in log
    assert f"player {player} restored" in log


def test_a_download_spends_nothing_until_its_key_completes_the_restore(service, redis_server):
    http = service.http
    player, old_token = http.register("みのり")
    save = save_text(4000, seed=b"newer")
    transfer_id = issue(http, player, old_token, save=save)[1]["transferId"]
    key = f"sprout:transfer:{{{transfer_id}}}"

    # A new machine downloads the save, finds it made by a newer game and gives up; after updating it downloads
    # again (more often than ten wrong passwords would be allowed). Meanwhile the old machine plays on.
    keys = []
    for _ in range(11):
        status, offered = download(http, transfer_id)
        assert status == 200, offered
        assert set(offered) == {"playerId", "name", "save", "restoreKey"}, offered
        assert (offered["playerId"], offered["name"], offered["save"]) == (player, "みのり", save)
        assert re.fullmatch(r"[0-9a-f]{64}", offered["restoreKey"]), offered
        keys.append(offered["restoreKey"])
    assert len(set(keys)) == len(keys)
    assert http.score("ev_open", old_token, 5)[0] == 200
    assert redis_server.client().hget(key, "restore") == hashlib.sha256(keys[-1].encode()).hexdigest()
    assert keys[-1] not in str(redis_server.client().hgetall(key))

    # Only the latest key finishes it.
    assert complete(http, transfer_id, keys[0])[0] == 403
    assert http.score("ev_open", old_token, 6)[0] == 200
    status, completed = complete(http, transfer_id, keys[-1])
    assert status == 200 and set(completed) == {"playerId", "token"}, completed
    assert completed["playerId"] == player and re.fullmatch(r"[0-9a-f]{32}", completed["token"])
    assert http.score("ev_open", old_token, 7)[0] == 401
    assert http.score("ev_open", completed["token"], 7)[0] == 200

    # The answer was lost on the way: the same key asks again and gets the same player and a token that works.
    assert complete(http, transfer_id, keys[-1]) == (200, completed)
    assert http.call("PUT", f"/v1/players/{player}/name", {"name": "みのり2"}, token=completed["token"])[0] == 200
    # Used: an older key, the password and another key are told it is gone.
    assert complete(http, transfer_id, keys[0])[0] == 410
    assert complete(http, transfer_id, "cd" * 32)[0] == 410
    assert download(http, transfer_id)[0] == 410
    assert redis_server.client().hget(key, "save") is None
    log = service.output()
    assert not any(k in log for k in keys) and completed["token"] not in log


# Runs alone.
def test_a_restore_key_holds_fifteen_minutes_and_only_for_its_transfer(tmp_path, redis_server, master):
    from sprout_ranking.transfer import DEFAULT_RESTORE_KEY_LIFETIME
    assert DEFAULT_RESTORE_KEY_LIFETIME == 15 * 60
    s = start(tmp_path, redis_server, master, "--transfer-restore-key-lifetime", "2", db=3)
    try:
        http = s.http
        player, token = http.register()
        transfer_id = issue(http, player, token)[1]["transferId"]
        other = issue(http, *http.register())[1]["transferId"]
        stale = download(http, transfer_id)[1]["restoreKey"]
        assert complete(http, other, stale)[0] == 403
        for wrong in ("", "AB" * 32, "ab" * 31, "zz" * 32, stale[:-1] + "g"):
            status, answer = complete(http, transfer_id, wrong)
            assert status == 403 and answer["error"], (wrong, answer)
        time.sleep(3)
        assert complete(http, transfer_id, stale)[0] == 403
        assert http.score("ev_open", token, 1)[0] == 200
        # The password again: a fresh key, and the restore goes through.
        status, restored = restore(http, transfer_id)
        assert status == 200, restored
        assert http.score("ev_open", token, 2)[0] == 401
        # Past its time a key no longer answers even the completion it made.
        assert complete(http, transfer_id, restored["restoreKey"])[0] == 200
        time.sleep(3)
        assert complete(http, transfer_id, restored["restoreKey"])[0] == 410
        assert complete(http, "2345-6789-ABCD", stale)[0] == 404
    finally:
        s.stop()


def test_wrong_passwords_count_down_and_the_tenth_ends_the_transfer(service):
    http = service.http
    player, token = http.register()
    transfer_id = issue(http, player, token)[1]["transferId"]
    for left in range(9, 6, -1):
        status, answer = restore(http, transfer_id, "wrong")
        assert (status, answer.get("triesLeft")) == (403, left), answer
        assert answer["error"]
    # Two workers take the rest at once: together they cannot go past ten.
    answers = []
    threads = [threading.Thread(target=lambda: answers.append(restore(http, transfer_id, "wrong")))
               for _ in range(12)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    statuses = sorted(status for status, _ in answers)
    assert statuses.count(403) == 6 and statuses.count(410) == 6, answers
    assert sorted(a["triesLeft"] for s, a in answers if s == 403) == [1, 2, 3, 4, 5, 6]
    # Ended: even the right password is too late, and the player's token still works.
    assert restore(http, transfer_id)[0] == 410
    assert http.score("ev_open", token, 1)[0] == 200


def test_a_right_password_after_wrong_ones_restores(service):
    http = service.http
    player, token = http.register()
    transfer_id = issue(http, player, token)[1]["transferId"]
    for _ in range(9):
        assert restore(http, transfer_id, PASSWORD + " ")[0] == 403
    assert restore(http, transfer_id)[0] == 200


def test_two_restores_at_once_one_wins(service):
    http = service.http
    player, token = http.register()
    transfer_id = issue(http, player, token)[1]["transferId"]
    answers = []
    threads = [threading.Thread(target=lambda: answers.append(restore(http, transfer_id))) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    # A later right password replaces an earlier one's key: the others are told their key is stale or the
    # transfer used.
    statuses = sorted(status for status, _ in answers)
    assert statuses[0] == 200 and statuses.count(200) == 1 and set(statuses[1:]) <= {403, 410}, answers
    winner = next(a for s, a in answers if s == 200)
    assert http.score("ev_open", winner["token"], 1)[0] == 200


def test_unknown_expired_and_replaced_transfers(service, redis_server):
    http = service.http
    player, token = http.register()
    assert restore(http, "ZZZZ-ZZZZ-ZZZZ")[0] == 404
    for malformed in ("0OIl23456789", "ABC", "ABCD%2F..%2FEFGH"):
        assert restore(http, malformed)[0] == 404
    first = issue(http, player, token)[1]["transferId"]
    second = issue(http, player, token)[1]["transferId"]
    # A new transfer replaces the open one.
    assert restore(http, first)[0] == 410
    redis_server.client().pexpire(f"sprout:transfer:{{{second}}}", 1)
    time.sleep(0.05)
    assert restore(http, second)[0] == 404


# Runs alone.
def test_a_transfer_expires_after_its_lifetime(tmp_path, redis_server, master):
    s = start(tmp_path, redis_server, master, "--transfer-lifetime", "2", db=1)
    try:
        player, token = s.http.register()
        status, issued = issue(s.http, player, token)
        assert status == 201
        expires = time.mktime(time.strptime(issued["expiresAt"], "%Y-%m-%dT%H:%M:%SZ")) - time.timezone
        assert abs(expires - time.time()) < 10
        time.sleep(3)
        assert restore(s.http, issued["transferId"])[0] == 404
    finally:
        s.stop()


@pytest.mark.parametrize("change, status, why", [
    ({"n": 8192}, 400, "power of two"),
    ({"n": 20000}, 400, "power of two"),
    ({"n": 262144}, 400, "power of two"),
    ({"n": True}, 400, "integer"),
    ({"r": 4}, 400, "r = 8"),
    ({"p": 2}, 400, "p = 1"),
    ({"salt": base64.b64encode(b"s" * 8).decode()}, 400, "16 bytes"),
    ({"hash": base64.b64encode(b"h" * 16).decode()}, 400, "32 bytes"),
    ({"salt": "not base64!"}, 400, "base64"),
    ({"hash": None}, 400, "missing"),
    ({"extra": 1}, 400, "unknown field"),
    ({"save": "%%%%"}, 400, "base64"),
    ({"save": ""}, 400, "empty"),
    ({"save": base64.b64encode(b"x" * (MIB + 1)).decode()}, 413, "larger than"),
    ({"save": "A" * 2_000_000}, 413, "larger than"),
])
def test_refused_transfers_store_nothing(service, redis_server, change, status, why):
    http = service.http
    player, token = http.register()
    v = {k: val for k, val in {**VERIFIER, **change}.items() if k != "save" and val is not None}
    body = {"verifier": v, "save": change.get("save", save_text())}
    before = set(redis_server.client().scan_iter("sprout:transfer:*"))
    got, answer = http.call("POST", f"/v1/players/{player}/transfer", body, token=token)
    assert got == status and why in answer["error"], answer
    assert set(redis_server.client().scan_iter("sprout:transfer:*")) == before


def test_a_save_of_one_mebibyte_goes_through_and_the_token_is_checked(service):
    http = service.http
    player, token = http.register()
    other, other_token = http.register()
    save = base64.b64encode(os.urandom(MIB)).decode()
    for who in (None, "0" * 32, other_token):
        assert issue(http, player, who)[0] == 401
    # A bad token is told before a body too large.
    assert issue(http, player, None, save=save + "AAAA")[0] == 401
    status, issued = issue(http, player, token, save=save)
    assert status == 201, issued
    status, restored = restore(http, issued["transferId"])
    assert status == 200 and restored["save"] == save
    # The one endpoint takes big bodies; the others keep their small limit.
    assert http.call("PUT", f"/v1/players/{player}/name", raw=b'{"name": "' + b"a" * 5000 + b'"}',
                     token=restored["token"])[0] == 400


def test_too_many_wrong_tries_from_one_address_wait(tmp_path, redis_server, master):
    s = start(tmp_path, redis_server, master, "--transfer-tries-per-address", "4",
              "--transfer-tries-window", "120", db=2)
    try:
        http = s.http
        player, token = http.register()
        transfer_id = issue(http, player, token)[1]["transferId"]
        other = issue(http, *http.register())[1]["transferId"]
        # A right password, its key or a used transfer is no guess and costs nothing.
        assert restore(http, other)[0] == 200 and restore(http, other)[0] == 410
        # A wrong restore key is one.
        assert [restore(http, "2345-6789-ABCD")[0], restore(http, transfer_id, "x")[0],
                complete(http, transfer_id, "ab" * 32)[0], restore(http, transfer_id, "y")[0]] == [404, 403, 403, 403]
        # Now even the right password waits.
        status, answer = restore(http, transfer_id)
        assert status == 429, answer
        assert restore(http, "2345-6789-ABCD")[0] == 429
        conn = HTTPConnection("127.0.0.1", s.port, timeout=30)
        conn.request("POST", f"/v1/transfers/{transfer_id}", body=b'{"password": "z"}',
                     headers={"Content-Type": "application/json"})
        answer = conn.getresponse()
        answer.read()
        assert answer.status == 429 and 60 < int(answer.getheader("Retry-After")) <= 120
        conn.close()
        assert "made 4 wrong tries" in s.output()
    finally:
        s.stop()


def test_bad_restore_bodies(service):
    http = service.http
    for raw in (b"", b"{}", b'{"password": 5}', b'{"password": "a", "token": "b"}', b'{"password": "\\ud800"}'):
        status, answer = http.call("POST", "/v1/transfers/2345-6789-ABCD", raw=raw)
        assert status == 400 and answer["error"], (raw, answer)
    for raw in (b"", b"{}", b'{"restoreKey": 5}', b'{"restoreKey": "a", "password": "b"}'):
        status, answer = http.call("POST", "/v1/transfers/2345-6789-ABCD/complete", raw=raw)
        assert status == 400 and answer["error"], (raw, answer)


def test_redis_gone_during_a_restore_answers_503_and_the_transfer_still_works(tmp_path, master):
    server = LocalRedis(str(tmp_path / "redis"), free_port()).start()
    s = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                "--workers", "1"]).wait_ready()
    try:
        http = s.http
        player, token = http.register("ねむり")
        # The strongest parameters: the password check takes long enough for Redis to go away meanwhile.
        save = save_text(10_000, seed=b"kept")
        status, issued = issue(http, player, token, save=save, v=verifier(n=131072))
        assert status == 201, issued
        answers = []
        restoring = threading.Thread(target=lambda: answers.append(restore(http, issued["transferId"])))
        restoring.start()
        time.sleep(0.1)
        server.kill()
        restoring.join(60)
        assert answers[0][0] == 503, answers
        server.start()
        status, restored = restore(http, issued["transferId"])
        assert status == 200 and restored["save"] == save, restored
        assert http.score("ev_open", token, 1)[0] == 401
        assert http.score("ev_open", restored["token"], 1)[0] == 200
    finally:
        s.stop()
        server.kill()


def test_a_restored_players_next_post_is_bounded_from_its_last_post_with_the_old_token(service):
    # A post counts its rise from the player's last accepted post, whichever of the player's tokens sent it: a
    # restore must not give the new machine the whole time since the event began.
    from sprout_ranking.app import DEFAULT_OFFLINE_ALLOWANCE
    http = service.http
    player, old_token = http.register()
    assert http.score("ev_open", old_token, 50)[0] == 200
    status, issued = issue(http, player, old_token)
    assert status == 201, issued
    status, restored = restore(http, issued["transferId"])
    assert status == 200, restored
    later = int(DEFAULT_OFFLINE_ALLOWANCE / 20 + 17)  # the fixture's sprout: once in 20 s; 17 holes
    status, answer = http.score("ev_open", restored["token"], 50 + later + 3)
    assert status == 422, answer  # an hour since the event began would allow it
    assert http.score("ev_open", restored["token"], 50 + later - 3)[0] == 200
