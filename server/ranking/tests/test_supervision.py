"""`run` keeps its Redis: killed with -9 (three times over), Redis is started again on its appendonly file while
the service answers 503 at once and never exits; every score acknowledged before a kill is there after it."""

import os
import re
import signal
import subprocess
import time

import redis

from support import Service, free_port, running, write_master

# Each test runs alone.


def test_run_starts_its_redis_again_and_never_exits(tmp_path):
    master = write_master(str(tmp_path / "master"), [running("ev_kept")])
    redis_port = free_port()
    service = Service(str(tmp_path), ["--data", str(tmp_path / "data"), "--master", master, "--workers", "2",
                                      "--redis-port", str(redis_port)], program="run").wait_ready()
    try:
        http = service.http
        player, token = http.register("つよい")
        # Redis holds its appendonly writes back for up to 2 s while the disk is slow to sync (a busy machine):
        # the registration is on disk before the first kill. The scores are sent again whole after each kill.
        time.sleep(2.5)
        score = 0
        for kill in range(3):
            for _ in range(5):
                score += 1
                assert http.score("ev_kept", token, score)[0] == 200
            pid = redis.Redis(port=redis_port, socket_timeout=5).info("server")["process_id"]
            os.kill(pid, signal.SIGKILL)
            # While it is down: 503 at once, never a hang, and `run` stays.
            answers, deadline = [], time.monotonic() + 60
            while time.monotonic() < deadline:
                began = time.monotonic()
                status, answer = http.score("ev_kept", token, score)
                answers.append((status, time.monotonic() - began))
                if status == 200:
                    break
                assert status == 503 and "unavailable" in answer["error"], answer
                assert service.proc.poll() is None, service.output()
                time.sleep(0.05)
            assert answers[-1][0] == 200, (kill, answers[-5:], service.output())
            # A loaded machine may be slow; an answer that waited on a dead Redis would take far longer.
            outage = [t for s, t in answers if s == 503]
            assert not outage or max(outage) < 3.0, answers
            assert answer["score"] == str(score), answer
        ranks = http.call("GET", f"/v1/players/{player}/ranks")[1]["rankings"]
        assert ranks[0]["order"]["score"] == str(score)
        assert service.output().count("starting it again on its files") == 3, service.output()
        assert service.proc.poll() is None
    finally:
        assert service.stop() == 0, service.output()


def _ends(pid, within=10):
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        try:  # a child of ours that ended waits for us to reap it
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return True
        except ChildProcessError:
            pass
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rpartition(")")[2].split()[0] == "Z":
                return True
        time.sleep(0.05)
    return False


def test_a_supervisor_killed_with_9_takes_its_redis_servers_with_it(tmp_path):
    # `run` and `cluster` start their Redis servers in sessions of their own (Ctrl-C in a terminal reaches only the
    # supervisor, which stops them in order); killed outright, or a test killed at its time limit, they must not
    # leave the servers running.
    import sys
    from support import SERVICE_DIR
    master = write_master(str(tmp_path / "master"), [running("ev_kept")])
    redis_port = free_port()
    service = Service(str(tmp_path), ["--data", str(tmp_path / "data"), "--master", master, "--workers", "1",
                                      "--redis-port", str(redis_port)], program="run").wait_ready()
    pid = redis.Redis(port=redis_port, socket_timeout=5).info("server")["process_id"]
    os.kill(service.proc.pid, signal.SIGKILL)
    service.proc.wait()
    assert _ends(pid), "run's redis-server outlived it"
    service.stop()

    log = open(tmp_path / "cluster.log", "w")
    cluster = subprocess.Popen([sys.executable, os.path.join(SERVICE_DIR, "cluster"), "--data", str(tmp_path / "c"),
                                "--masters", "3", "--replicas", "0"], stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 60
        while "cluster: ready" not in open(tmp_path / "cluster.log").read():
            assert cluster.poll() is None and time.monotonic() < deadline, open(tmp_path / "cluster.log").read()
            time.sleep(0.05)
        ports = re.search(r"--redis-cluster (\S+)", open(tmp_path / "cluster.log").read()).group(1)
        pids = [redis.Redis(port=int(a.rsplit(":", 1)[1]), socket_timeout=5).info("server")["process_id"]
                for a in ports.split(",")]
        cluster.kill()
        cluster.wait()
        assert all(_ends(p) for p in pids), "the cluster's nodes outlived it"
    finally:
        if cluster.poll() is None:
            cluster.kill()
        log.close()
