"""Durability with appendonly on: Redis killed with -9 while scores pour in, started again on its files; every
acknowledged score is there, except at most those of the last two seconds."""

import os
import threading
import time

from support import LocalRedis, Service, free_port, running, write_master


def test_acknowledged_scores_survive_kill_9(tmp_path):
    master = write_master(str(tmp_path / "master"), [running("ev_durable")])
    server = LocalRedis(str(tmp_path / "redis"), free_port()).start()
    service = Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{server.port}/0", "--master", master,
                                      "--workers", "2"]).wait_ready()
    try:
        players = [service.http.register() for _ in range(6)]
        acked = {pid: [] for pid, _ in players}  # (time acknowledged, score)
        stop = threading.Event()

        def send(pid, token):
            score = 0
            deadline = time.monotonic() + 15  # bounded, whatever happens
            while not stop.is_set() and time.monotonic() < deadline:
                score += 1
                try:
                    status, body = service.http.score("ev_durable", token, score)
                except OSError:
                    continue
                if status == 200:
                    acked[pid].append((time.monotonic(), int(body["score"])))

        threads = [threading.Thread(target=send, args=p) for p in players]
        for t in threads:
            t.start()
        time.sleep(3.0)
        killed_at = time.monotonic()
        server.kill()
        time.sleep(0.3)
        stop.set()
        for t in threads:
            t.join(20)
        assert os.path.isdir(tmp_path / "redis" / "appendonlydir")

        server.start()
        client = server.client()
        lost_last_second = 0
        for pid, sends in acked.items():
            assert sends, "no score was acknowledged"
            kept = client.zscore("sprout:event:{ev_durable}:scores", pid)
            kept = int(kept) if kept is not None else -1
            # Redis holds appendonly writes back up to 2 s while the disk is slow to sync.
            safe = [s for t, s in sends if t < killed_at - 2.5]
            assert kept >= max(safe, default=0), (pid, kept, safe[-3:])
            lost_last_second += sum(1 for t, s in sends if s > kept)
        # appendfsync everysec: a killed process loses nothing it wrote, but Redis may hold its writes back for up to
        # 2 s while the disk syncs slowly.
        print(f"acknowledged: {sum(len(s) for s in acked.values())}, lost in the last second: {lost_last_second}")
        # The service answers from the restarted Redis again.
        pid, token = players[0]
        assert service.http.score("ev_durable", token, 100000)[0] in (200, 422)
        assert service.http.call("GET", f"/v1/players/{pid}/ranks")[0] == 200
    finally:
        service.stop()
        server.kill()
