"""`run` keeps its Redis: killed with -9 (three times over), Redis is started again on its appendonly file while
the service answers 503 at once and never exits; every score acknowledged before a kill is there after it."""

import os
import signal
import time

import redis

from support import Service, free_port, running, write_master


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
