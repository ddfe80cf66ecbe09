"""Failover on the local cluster with replicas (`server/ranking/cluster`): under a load of score posts a master is
killed with -9 ten times over, in five parts that run side by side on clusters of their own; in each part one
event's master is killed, then the replica that took its place, so the first node, back as a replica, takes over
again. Each time the service serves again, and in the end the cluster holds every score the service acknowledged
(a post is acknowledged only once a replica has it)."""

import os
import re
import signal
import subprocess
import sys
import threading
import time

import pytest
import redis
from redis.crc import key_slot

from support import SERVICE_DIR, Service, die_with_parent, running, write_master
from sprout_ranking.store import event_key

PARTS = 5
KILLS = 10
PART_KILLS = KILLS // PARTS
# A silent master is failed over after this many milliseconds; short, so that the test spends its time on kills
# rather than on waits (the cluster's default for operators is longer).
NODE_TIMEOUT_MS = 500
# A killed master is started again once its replica has taken its slots over (a failover takes the node timeout and
# an election of about a second), so it comes back as a replica; this is the longest the cluster waits for that.
RESTART_DELAY_MS = 20000


class Cluster:
    def __init__(self, folder):
        self.log = os.path.join(folder, "cluster.log")
        self.out = open(self.log, "w")
        self.proc = subprocess.Popen([sys.executable, os.path.join(SERVICE_DIR, "cluster"), "--data",
                                      os.path.join(folder, "cluster"), "--masters", "3", "--replicas", "1",
                                      "--node-timeout", str(NODE_TIMEOUT_MS),
                                      "--restart-delay", str(RESTART_DELAY_MS)], stdout=self.out, stderr=subprocess.STDOUT,
                                     start_new_session=True, preexec_fn=die_with_parent)
        deadline = time.monotonic() + 90
        try:
            while "cluster: ready" not in self.output():
                assert self.proc.poll() is None and time.monotonic() < deadline, self.output()
                time.sleep(0.05)
        except BaseException:
            self.stop()
            raise
        self.addresses = re.search(r"--redis-cluster (\S+)", self.output()).group(1)
        self.ports = [int(a.rsplit(":", 1)[1]) for a in self.addresses.split(",")]

    def output(self):
        with open(self.log) as f:
            return f.read()

    def client(self, port):
        return redis.Redis(port=port, socket_timeout=2, socket_connect_timeout=1, decode_responses=True)

    def masters(self):
        """{slot range start: (port, [replica ports])} as a live node sees the cluster."""
        for port in self.ports:
            try:
                slots = self.client(port).execute_command("CLUSTER", "SLOTS")
            except redis.exceptions.RedisError:
                continue
            return [(row[0], row[1], int(row[2][1]), [int(r[1]) for r in row[3:]]) for row in slots]
        raise AssertionError("no node answers")

    def master_of(self, slot):
        for start, end, port, _ in self.masters():
            if start <= slot <= end:
                return port
        raise AssertionError(f"slot {slot} has no master")

    def healthy(self):
        """Every master has a replica in step with it, and every node answers."""
        try:
            for _, _, port, _ in self.masters():
                info = self.client(port).info("replication")
                if info.get("role") != "master" or info.get("connected_slaves", 0) < 1:
                    return False
                if info["slave0"].get("state") != "online":
                    return False
            return all(self.client(p).ping() for p in self.ports)
        except (redis.exceptions.RedisError, KeyError):
            return False

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.out.close()


def spread_events(cluster):
    """Three event ids whose keys live on three different masters."""
    chosen, i = {}, 0
    while len(chosen) < 3:
        name = f"ev_fail{i}"
        i += 1
        owner = cluster.master_of(key_slot(event_key(name).encode()))
        chosen.setdefault(owner, name)
    return list(chosen.values())


@pytest.mark.parametrize("part", range(1, PARTS + 1), ids=lambda part: f"part{part}of{PARTS}")
def test_no_acknowledged_score_is_lost_across_ten_master_kills(tmp_path, part):
    cluster, service = None, None
    try:
        cluster = Cluster(str(tmp_path))
        events = spread_events(cluster)
        master = write_master(str(tmp_path / "master"), [running(e) for e in events])
        service = Service(str(tmp_path), ["--redis-cluster", cluster.addresses, "--master", master,
                                          "--workers", "2"]).wait_ready()
        players = [service.http.register() for _ in range(9)]
        acked = {}          # (player, event) -> the highest acknowledged score
        last_ok = {e: 0.0 for e in events}  # when the latest acknowledged post to the event was sent
        counts = {"ok": 0, "refused": 0}
        unexpected = []
        stop = threading.Event()
        lock = threading.Lock()

        def post(player, token, event):
            score = 0
            while not stop.is_set():
                score += 1
                sent = time.monotonic()
                try:
                    status, answer = service.http.score(event, token, score, timeout=10)
                except OSError:
                    status, answer = 0, None
                with lock:
                    if status == 200:
                        kept = int(answer["score"])
                        acked[(player, event)] = max(acked.get((player, event), 0), kept)
                        last_ok[event] = max(last_ok[event], sent)
                        counts["ok"] += 1
                    else:
                        if status not in (0, 503):
                            unexpected.append((status, answer))
                        counts["refused"] += 1
                        score -= 1  # the game sends the same whole score again
                        time.sleep(0.05)

        threads = [threading.Thread(target=post, args=(pid, token, events[i % 3]), daemon=True)
                   for i, (pid, token) in enumerate(players)]
        for t in threads:
            t.start()
        recoveries = []
        event = events[part % 3]
        for kill in range(PART_KILLS):
            deadline = time.monotonic() + 60
            while not cluster.healthy():
                assert time.monotonic() < deadline, f"the cluster did not heal before kill {kill}\n" + \
                    cluster.output()[-2000:]
                time.sleep(0.05)
            # The load flows on the healed cluster: a post sent since is acknowledged.
            healed = time.monotonic()
            while last_ok[event] <= healed:
                assert time.monotonic() < healed + 60, f"no post to {event} succeeded before kill {kill}"
                time.sleep(0.02)
            port = cluster.master_of(key_slot(event_key(event).encode()))
            pid = cluster.client(port).info("server")["process_id"]
            killed = time.monotonic()
            os.kill(pid, signal.SIGKILL)
            # Serving again: a post sent after the kill is acknowledged.
            while last_ok[event] <= killed:
                assert time.monotonic() < killed + 60, f"no post to {event} succeeded after kill {kill}"
                time.sleep(0.02)
            recoveries.append(time.monotonic() - killed)
            assert cluster.master_of(key_slot(event_key(event).encode())) != port, \
                f"no replica took over from 127.0.0.1:{port} (kill {kill})"
        stop.set()
        for t in threads:
            t.join(30)
        print(f"posts acknowledged {counts['ok']}, answered 503 or cut {counts['refused']}; serving again after "
              f"{', '.join(f'{r:.1f}' for r in recoveries)} s (a master killed each time)")
        # Every acknowledged score is on the masters that serve now (the killed node need not be back).
        check = redis.RedisCluster(startup_nodes=[redis.cluster.ClusterNode("127.0.0.1", p) for p in cluster.ports],
                                   decode_responses=True)
        lost = [(key, score, check.zscore(event_key(key[1]), key[0])) for key, score in acked.items()
                if (check.zscore(event_key(key[1]), key[0]) or -1) < score]
        assert not lost, lost
        assert not unexpected, unexpected[:5]
        assert len(acked) == len(players) and counts["ok"] > 100
        assert cluster.output().count("starting it again") >= PART_KILLS
    finally:
        if service is not None:
            service.stop()
        if cluster is not None:
            cluster.stop()
