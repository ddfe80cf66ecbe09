"""The operator's view: a token read from a file at start and never shown, the flagged posts of an event, a player
removed from every event (an account registered again after its file was lost leaves no second row), an event's
final list as CSV; and the event page under the event's own name from the shipped catalogue."""

import asyncio
import csv
import io
import os

import pytest

from support import LocalRedis, Service, free_port, running, write_master
from sprout_ranking.events import load_events

TOKEN = "op-" + "7f3a9c" * 6


@pytest.fixture(scope="module")
def operated(tmp_path_factory):
    folder = tmp_path_factory.mktemp("admin")
    token_file = folder / "admin-token"
    token_file.write_text(TOKEN + "\n")
    os.chmod(token_file, 0o600)
    master = write_master(str(folder / "master"), [running("ev_a", started_ago=600), running("ev_b")])
    server = LocalRedis(str(folder / "redis"), free_port()).start()
    service = Service(str(folder), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                    "--workers", "2", "--admin-token-file", str(token_file)]).wait_ready()
    yield service, server, master
    service.stop()
    server.kill()


def admin(http, method, path, token=TOKEN):
    return http.call(method, path, headers={"Authorization": f"Bearer {token}"} if token else None)


@pytest.mark.parametrize("method, path", [("GET", "/admin/events/ev_a/flagged"),
                                          ("GET", "/admin/events/ev_a/final.csv"),
                                          ("DELETE", "/admin/players/0123456789abcdef")])
@pytest.mark.parametrize("token", [None, "wrong", TOKEN + "x", TOKEN[:-1], "0" * 32])
def test_the_operators_view_needs_the_operators_token(operated, method, path, token):
    service, _, _ = operated
    status, answer = admin(service.http, method, path, token)
    assert status == 401, answer


def test_flagged_posts_and_the_final_list(operated):
    service, _, _ = operated
    http = service.http
    calm, calm_token = http.register("のんびり")
    eager, eager_token = http.register("=1+2")
    assert http.score("ev_a", calm_token, 3)[0] == 200
    assert http.score("ev_a", eager_token, 45)[0] == 200  # far above half of 600 s of play
    status, answer = admin(http, "GET", "/admin/events/ev_a/flagged")
    assert status == 200 and answer["name"] == "イベント1", answer
    flagged = [(f["player"], f["name"], f["score"]) for f in answer["flagged"]]
    assert (eager, "=1+2", 45) in flagged and all(f[0] != calm for f in flagged)
    assert admin(http, "GET", "/admin/events/nope/flagged")[0] == 404

    status, text = admin(http, "GET", "/admin/events/ev_a/final.csv")
    assert status == 200
    rows = list(csv.reader(io.StringIO(text.lstrip("\ufeff"))))
    assert rows[0] == ["rank", "player", "name", "score"]
    by_player = {r[1]: r for r in rows[1:]}
    assert by_player[eager] == ["1", eager, "'=1+2", "45"]  # a spreadsheet shows it, never runs it
    assert by_player[calm][2:] == ["のんびり", "3"]


def test_removing_a_player_takes_it_out_of_every_event_and_closes_its_account(operated):
    service, server, _ = operated
    http = service.http
    # A game whose account file was lost registers again and sends its whole score: two rows of one player.
    old, old_token = http.register("ゆき")
    assert http.score("ev_a", old_token, 20)[0] == 200
    assert http.score("ev_b", old_token, 20)[0] == 200
    new, new_token = http.register("ゆき")
    assert http.score("ev_a", new_token, 21)[0] == 200
    names = [o["name"] for o in http.call("GET", "/v1/events/ev_a/top")[1]["orders"]]
    assert names.count("ゆき") == 2

    status, answer = admin(http, "DELETE", f"/admin/players/{old}")
    assert status == 200 and sorted(answer["removed"]) == ["ev_a", "ev_b"], answer
    for lobi_id in ("ev_a", "ev_b"):
        rows = http.call("GET", f"/v1/events/{lobi_id}/top")[1]["orders"]
        assert [o["score"] for o in rows if o["name"] == "ゆき"] == (["21"] if lobi_id == "ev_a" else [])
    assert http.score("ev_a", old_token, 22)[0] == 401
    assert http.call("GET", f"/v1/players/{old}/ranks")[0] == 404
    assert server.client().zscore("sprout:event:{ev_a}:scores", old) is None
    assert admin(http, "DELETE", f"/admin/players/{old}")[0] == 404
    assert admin(http, "DELETE", "/admin/players/not-an-id")[0] == 404
    assert "removed from 2 events" in service.output() and TOKEN not in service.output()


def test_removing_a_player_drops_its_open_transfer(operated):
    from test_transfer import issue, restore
    service, server, _ = operated
    http = service.http
    player, token = http.register()
    status, issued = issue(http, player, token)
    assert status == 201, issued
    assert admin(http, "DELETE", f"/admin/players/{player}")[0] == 200
    assert restore(http, issued["transferId"])[0] == 410
    assert server.client().hget(f"sprout:transfer:{{{issued['transferId']}}}", "save") is None


def test_without_a_token_file_there_is_no_operators_view(service):
    assert service.http.call("GET", "/admin/events/ev_open/flagged",
                             headers={"Authorization": f"Bearer {TOKEN}"})[0] == 404


@pytest.mark.parametrize("content, why", [(None, "cannot read"), ("short", "must be one word"),
                                          ("two words " + "x" * 20, "must be one word"), ("", "must be one word")])
def test_a_bad_token_file_stops_the_start_without_showing_it(tmp_path, redis_server, master, content, why):
    path = tmp_path / "token"
    if content is not None:
        path.write_text(content)
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                                      "--workers", "1", "--admin-token-file", str(path)])
    assert service.proc.wait(30) == 2
    assert why in service.output() and (not content or content not in service.output()), service.output()
    service.stop()


def test_the_event_page_shows_the_events_name_from_the_shipped_catalogue(tmp_path, redis_server):
    published = os.environ.get("SPROUT_BUILD_MASTER_DIR")
    if not published:
        pytest.skip("needs the build's published master data (run under CTest)")
    events, _, _ = asyncio.run(load_events(published))
    event = next(iter(events.values()))
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", published,
                                      "--workers", "1", "--clock", str(event.start + 3600)]).wait_ready()
    try:
        status, page = service.http.call("GET", f"/events/{event.lobi_id}")
        assert status == 200
        assert f"<h1>{event.name}</h1>" in page and f"<title>{event.name}</title>" in page, page
        assert event.name != event.lobi_id
    finally:
        service.stop()
