"""The plausible-score bound: from the catalogue's rules, per player (a first post against the time since the event
began, a later one against the time since the player's last accepted post), posts above half of it taken and
flagged; and the bound checked against the balance simulator's most active player on the shipped catalogue."""

import asyncio
import concurrent.futures
import csv
import datetime
import json
import os
import subprocess
import tempfile

import pytest

from support import SERVICE_DIR, LocalRedis, Service, free_port, running, write_master  # noqa: F401
from sprout_ranking import events as events_module
from sprout_ranking.app import DEFAULT_GRACE, DEFAULT_OFFLINE_ALLOWANCE

RATE = 1 / 20          # the fixture's event sprout: at most once in 20 seconds
STANDING = 17
DAYS = 86400


@pytest.fixture(scope="module")
def bounded(tmp_path_factory):
    folder = tmp_path_factory.mktemp("bound")
    master = write_master(str(folder / "master"), [running("ev_two_days", started_ago=2 * DAYS),
                                                   running("ev_fresh", started_ago=600)])
    server = LocalRedis(str(folder / "redis"), free_port()).start()
    service = Service(str(folder), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                    "--workers", "1"]).wait_ready()
    yield service, server
    service.stop()
    server.kill()


def first_post_bound(started_ago):
    return RATE * (started_ago + DEFAULT_GRACE) + STANDING


def test_the_bound_is_found_from_the_catalogue(bounded):
    service, _ = bounded
    events, _, bounds = asyncio.run(events_module.load_events(write_master(tempfile.mkdtemp(), [running("e")])))
    assert events["e"].pulls_per_second == pytest.approx(RATE) and events["e"].holes == STANDING
    # Without the interval the sprout is drawn by its probability from every maturing of the field: 17 holes, a
    # fever 20 s in every 620 s at 30 water/s, else 5 water/s, 30 water a sprout.
    events, _, _ = asyncio.run(events_module.load_events(
        write_master(tempfile.mkdtemp(), [running("e")], interval=0, probability=10)))
    field = 17 * (20 / 620 * 30 + 600 / 620 * 5) / 30
    assert events["e"].pulls_per_second == pytest.approx(field * 0.10)
    assert "score bound: ev_two_days: 0.05 pulls/s of sprout 66" in service.output()


def test_a_new_player_cannot_post_more_than_the_time_since_the_event_began_allows(bounded):
    service, server = bounded
    http = service.http
    player, token = http.register()
    # Registered a second ago, two days into the event: 2,000,000 is 17 pulls a second since its start.
    status, answer = http.score("ev_two_days", token, 2_000_000)
    assert status == 422 and "at most" in answer["error"], answer
    assert server.client().zscore("sprout:event:{ev_two_days}:scores", player) is None
    assert http.score("ev_fresh", token, int(first_post_bound(600)) + 30)[0] == 422
    # Just under the bound: taken (and flagged, being far above half of it).
    status, answer = http.score("ev_two_days", token, int(first_post_bound(2 * DAYS)) - 5)
    assert status == 200, answer


def test_later_posts_count_from_the_players_last_accepted_post(bounded):
    service, server = bounded
    http = service.http
    player, token = http.register()
    assert http.score("ev_two_days", token, 1000)[0] == 200
    # Right after, the rise is bounded by the allowance and the standing sprouts (30 + 17), not by two days.
    later = RATE * DEFAULT_OFFLINE_ALLOWANCE + STANDING
    assert http.score("ev_two_days", token, 1000 + int(later) + 3)[0] == 422
    status, answer = http.score("ev_two_days", token, 1000 + 20)
    assert status == 200 and answer["score"] == "1020", answer
    # A refused post changes nothing: the kept score and the time it counts from stay.
    assert int(server.client().zscore("sprout:event:{ev_two_days}:scores", player)) == 1020
    # Another player is bounded on its own.
    other, other_token = http.register()
    assert http.score("ev_two_days", other_token, 5000)[0] == 200


def test_posts_above_half_the_bound_are_taken_and_flagged(bounded):
    service, server = bounded
    http = service.http
    calm, calm_token = http.register()
    eager, eager_token = http.register()
    assert http.score("ev_fresh", calm_token, 5)[0] == 200
    assert http.score("ev_fresh", calm_token, 10)[0] == 200
    # A first post of 45 600 s into the event: 45 less the 17 standing sprouts is above half of 0.05 x 660 (a
    # first post's bound counts the grace too).
    assert http.score("ev_fresh", eager_token, 45)[0] == 200
    flagged = server.client().lrange("sprout:event:{ev_fresh}:flagged", 0, -1)
    players = [json.loads(f)["player"] for f in flagged]
    assert eager in players and calm not in players
    entry = next(json.loads(f) for f in flagged if json.loads(f)["player"] == eager)
    assert entry["score"] == 45 and entry["previous"] == 0 and entry["allowed"] >= 45


def _simulate(executable, catalogue, start, days, out):
    env = dict(os.environ, TZ="Asia/Tokyo")
    subprocess.run([executable, "--days", str(days), "--start", str(int(start)), "--models", "video",
                    catalogue, out], check=True, capture_output=True, env=env, timeout=600)
    with open(os.path.join(out, "pull_share.csv")) as f:
        shares = {int(row["sproutId"]): float(row["video"]) for row in csv.DictReader(f)}
    with open(os.path.join(out, "pulls.csv")) as f:
        pulls = sum(int(day["video"]) for day in csv.DictReader(f))
    return shares, pulls


SIMULATED_DAYS = 7


def test_the_simulators_most_active_player_stays_well_below_the_bound(tmp_path):
    # The most active model: it plays four sessions a day, keeps the field wet, pulls continuously and watches
    # every video the day allows. A week of each shipped event.
    simulate = os.environ.get("SPROUT_SIMULATE")
    published = os.environ.get("SPROUT_BUILD_MASTER_DIR")
    if not simulate or not published:
        pytest.skip("needs the build's simulator and published master data (run under CTest)")
    events, _, _ = asyncio.run(events_module.load_events(published))
    assert events
    repository_catalogue = os.path.join(SERVICE_DIR, "..", "..", "data", "master")
    # The simulations are independent: each event's week runs beside the others.
    runs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for event in events.values():
            # From local midnight of the event's first day (the simulator's day 0 starts at midnight).
            day0 = datetime.datetime.fromtimestamp(event.start, event.zone).replace(hour=0, minute=0, second=0)
            days = max(1, min(SIMULATED_DAYS, int((event.end - day0.timestamp()) // DAYS)))
            runs[event.lobi_id] = (event, day0, days, pool.submit(_simulate, simulate, repository_catalogue,
                                                                 day0.timestamp(), days,
                                                                 str(tmp_path / event.lobi_id)))
    checked = 0
    for event, day0, days, run in runs.values():
        shares, pulls = run.result()
        if event.sprout_id not in shares:
            continue
        score = pulls * shares[event.sprout_id] / 100
        played = days * 90 * 60  # four sessions, 90 minutes a day
        over_days = event.pulls_per_second * (day0.timestamp() + days * DAYS - event.start)
        print(f"{event.lobi_id}: {score:.0f} pulls of sprout {event.sprout_id} in {days} days; bound "
              f"{over_days:.0f}, over the hours of play alone {event.pulls_per_second * played:.0f}")
        # Well below the bound over the days, and below it even over the hours of play alone.
        assert score < over_days / 10, (event.lobi_id, score, over_days)
        assert score < event.pulls_per_second * played, (event.lobi_id, score, played)
        checked += 1
    assert checked, "no ranking event's sprout was pulled by the simulated player"
