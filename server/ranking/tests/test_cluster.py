"""The service on a three-master Redis Cluster made with `redis-cli --cluster create`: events whose keys live on
different nodes answered together, and an event's slot moved to another node while the service runs (the old node
answers MOVED, the service follows)."""

import subprocess
import time

import pytest
import redis

from support import LocalRedis, Service, free_port, running, write_master


def _wait_ok(nodes, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if all(n.client().cluster("info").get("cluster_state") == "ok" for n in nodes):
            return
        time.sleep(0.1)
    raise AssertionError("the cluster did not come up")


def _slot_owner(nodes, slot):
    client = nodes[0].client()
    for row in client.execute_command("CLUSTER", "SLOTS"):
        start, end, master = row[0], row[1], row[2]
        if start <= slot <= end:
            return int(master[1])
    raise AssertionError(f"slot {slot} has no owner")


def _node_id(node):
    return node.client().execute_command("CLUSTER", "MYID")


def _key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:scores"


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    folder = tmp_path_factory.mktemp("cluster")
    nodes = []
    try:
        for i in range(3):
            nodes.append(LocalRedis(str(folder / f"n{i}"), free_port(also_plus=10000), cluster=True).start())
        subprocess.run(["redis-cli", "--cluster", "create"] + [f"127.0.0.1:{n.port}" for n in nodes] +
                       ["--cluster-replicas", "0", "--cluster-yes"], check=True, capture_output=True, timeout=60)
        _wait_ok(nodes)
        yield nodes
    finally:
        for n in nodes:
            n.kill()


@pytest.fixture(scope="module")
def spread(cluster):
    """Three event ids whose keys sit on three different nodes."""
    client = cluster[0].client()
    chosen = {}
    for i in range(1000):
        lobi_id = f"ev_c{i}"
        owner = _slot_owner(cluster, client.execute_command("CLUSTER", "KEYSLOT", _key(lobi_id)))
        chosen.setdefault(owner, lobi_id)
        if len(chosen) == 3:
            break
    assert len(chosen) == 3
    return chosen  # node port -> lobiId


@pytest.fixture(scope="module")
def service(tmp_path_factory, cluster, spread):
    folder = tmp_path_factory.mktemp("service")
    master = write_master(str(folder / "master"), [running(lobi_id) for lobi_id in spread.values()])
    # One node is enough to start from: the client learns the others.
    s = Service(str(folder), ["--redis-cluster", f"127.0.0.1:{cluster[0].port}", "--master", master,
                              "--workers", "2"]).wait_ready()
    yield s
    assert s.stop() == 0, s.output()


def test_events_on_different_nodes_are_served_together(cluster, spread, service):
    http = service.http
    a, ta = http.register("北")
    b, tb = http.register("南")
    events = list(spread.values())
    for i, lobi_id in enumerate(events):
        assert http.score(lobi_id, ta, 10 + i)[0] == 200
        assert http.score(lobi_id, tb, 20 - i)[0] == 200
    for port, lobi_id in spread.items():
        holders = [n.port for n in cluster if _owns(n, lobi_id)]
        assert holders == [port]
    ranks = {e["ranking"]["id"]: e["order"] for e in http.call("GET", f"/v1/players/{a}/ranks")[1]["rankings"]}
    assert ranks == {lobi_id: {"rank": "2", "name": "北", "score": str(10 + i)} for i, lobi_id in enumerate(events)}
    top = http.call("GET", f"/v1/events/{events[2]}/top")[1]["orders"]
    assert [(o["name"], o["score"]) for o in top] == [("南", "18"), ("北", "12")]
    # The player hashes are spread too; names come back from whichever node holds them.
    assert http.call("PUT", f"/v1/players/{b}/name", {"name": "みなみ"}, token=tb)[0] == 200
    assert http.call("GET", f"/v1/events/{events[0]}/top")[1]["orders"][0]["name"] == "みなみ"


def test_many_requests_at_once_all_land(spread, service):
    import threading
    http = service.http
    players = [http.register() for _ in range(16)]
    lobi_id = list(spread.values())[2]
    failures = []

    def play(player):
        pid, token = player
        for score in range(1, 16):
            for answer in (http.score(lobi_id, token, score), http.call("GET", f"/v1/players/{pid}/ranks"),
                           http.call("GET", f"/v1/events/{lobi_id}/top")):
                if answer[0] != 200:
                    failures.append(answer)

    threads = [threading.Thread(target=play, args=(p,)) for p in players]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    assert failures == []
    top = http.call("GET", f"/v1/events/{lobi_id}/top?limit=200")[1]["orders"]
    assert sum(1 for o in top if o["score"] == "15") == 16


def _owns(node, lobi_id):
    """The key is stored on this node (asked of the node itself, no redirection)."""
    raw = redis.Redis(host="127.0.0.1", port=node.port, decode_responses=True)
    try:
        return bool(raw.exists(_key(lobi_id)))
    except redis.exceptions.ResponseError as e:
        assert str(e).startswith("MOVED")
        return False


def test_a_moved_slot_is_followed(cluster, spread, service):
    http = service.http
    (from_port, lobi_id), (to_port, _) = list(spread.items())[0], list(spread.items())[1]
    source = next(n for n in cluster if n.port == from_port)
    target = next(n for n in cluster if n.port == to_port)
    player, token = http.register("移動")
    assert http.score(lobi_id, token, 50)[0] == 200
    slot = source.client().execute_command("CLUSTER", "KEYSLOT", _key(lobi_id))

    # One resharding step, by hand as `redis-cli --cluster reshard` does it: import, migrate the keys, hand over.
    target.client().execute_command("CLUSTER", "SETSLOT", slot, "IMPORTING", _node_id(source))
    source.client().execute_command("CLUSTER", "SETSLOT", slot, "MIGRATING", _node_id(target))
    keys = source.client().execute_command("CLUSTER", "GETKEYSINSLOT", slot, 1000)
    assert _key(lobi_id) in keys
    source.client().execute_command("MIGRATE", "127.0.0.1", target.port, "", 0, 5000, "KEYS", *keys)
    for n in cluster:
        n.client().execute_command("CLUSTER", "SETSLOT", slot, "NODE", _node_id(target))
    _wait_ok(cluster)

    raw = redis.Redis(host="127.0.0.1", port=source.port, decode_responses=True)
    with pytest.raises(redis.exceptions.ResponseError, match=f"MOVED {slot} 127.0.0.1:{target.port}"):
        raw.zscore(_key(lobi_id), player)
    # Both workers still hold the old slot map; every request must land right anyway.
    for score in range(51, 61):
        assert http.score(lobi_id, token, score)[1]["score"] == str(score)
    orders = http.call("GET", f"/v1/events/{lobi_id}/top")[1]["orders"]
    assert orders[0] == {"rank": "1", "name": "移動", "score": "60"}
    assert _owns(target, lobi_id) and not _owns(source, lobi_id)


def test_a_game_moves_to_another_machine_on_the_cluster(spread, service):
    from test_transfer import issue, restore
    http = service.http
    player, old_token = http.register("旅")
    events = list(spread.values())
    for lobi_id in events:
        assert http.score(lobi_id, old_token, 5)[0] == 200
    status, issued = issue(http, player, old_token)
    assert status == 201, issued
    assert restore(http, issued["transferId"], "wrong")[0] == 403
    status, restored = restore(http, issued["transferId"])
    assert status == 200 and restored["playerId"] == player, restored
    assert restore(http, issued["transferId"])[0] == 410
    # The old token is refused in every event, on every node; the new one raises the player's one row.
    for lobi_id in events:
        assert http.score(lobi_id, old_token, 6)[0] == 401
        assert http.score(lobi_id, restored["token"], 7)[1]["score"] == "7"
        rows = http.call("GET", f"/v1/events/{lobi_id}/top")[1]["orders"]
        assert [o["score"] for o in rows if o["name"] == "旅"] == ["7"]
