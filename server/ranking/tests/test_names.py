"""Names by the shared table of cases (tests/fixtures/ranking/names.json, which the game's tests read too): each
name as the service keeps it, through registration and a name change; a name with nothing visible refused with 400
and the old name kept."""

import json
import os

import pytest

from support import SERVICE_DIR
from sprout_ranking.names import rank_name

TABLE = os.path.join(SERVICE_DIR, "..", "..", "tests", "fixtures", "ranking", "names.json")
with open(TABLE, encoding="utf-8") as f:
    NAMES = json.load(f)
CASES = [pytest.param(c["name"], c["kept"], id=c["why"]) for c in NAMES["cases"]]


@pytest.mark.parametrize("name, kept", CASES)
def test_the_rules_of_the_shared_table(name, kept):
    assert rank_name(name, NAMES["maxUnits"]) == (kept or "")


def test_the_service_keeps_names_as_the_table_says(service):
    http = service.http
    player, token = http.register("はじめ")
    assert http.score("ev_open", token, 1)[0] == 200

    def shown():
        ranks = http.call("GET", f"/v1/players/{player}/ranks")[1]["rankings"]
        return {e["ranking"]["id"]: e["order"] for e in ranks}["ev_open"]["name"]

    previous = "はじめ"
    for case in NAMES["cases"]:
        status, answer = http.call("PUT", f"/v1/players/{player}/name", {"name": case["name"]}, token=token)
        if case["kept"] is None:
            assert status == 400 and "nothing visible" in answer["error"], (case["why"], answer)
            assert shown() == previous, case["why"]
            status, answer = http.call("POST", "/v1/players", {"name": case["name"]})
            assert status == 400, (case["why"], answer)
        else:
            assert (status, answer["name"]) == (200, case["kept"]), case["why"]
            assert shown() == case["kept"], case["why"]
            previous = case["kept"]
            status, answer = http.call("POST", "/v1/players", {"name": case["name"]})
            assert status == 201, (case["why"], answer)
