#!/usr/bin/python3
"""Score posts beside a burst of transfer restores: the password checks (scrypt, a few tenths of a second and up
to 128 MiB each at the strongest parameters the game may send) run on threads of their own, so the posts should
keep their latency while restores queue for those threads. Figures are printed, never asserted.

Runs one Redis and the service (2 workers) on 127.0.0.1 in a temporary folder: a few players post scores without
pause for --seconds alone, then as long again while --restorers clients send wrong passwords to transfers made
with n = 131072 (each address limit raised so the burst is not turned away).

  bench/transfer_burst.py [--seconds 5] [--posters 8] [--restorers 16] [--workers 2]
"""

import argparse
import base64
import hashlib
import os
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "server", "ranking")
sys.path.insert(0, os.path.join(SERVICE, "tests"))

from support import LocalRedis, Service, free_port, running, write_master  # noqa: E402


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))] if values else float("nan")


def strong_verifier(password):
    salt = os.urandom(16)
    n = 131072
    digest = hashlib.scrypt(password.encode(), salt=salt, n=n, r=8, p=1, maxmem=256 << 20, dklen=32)
    return {"salt": base64.b64encode(salt).decode(), "n": n, "r": 8, "p": 1, "hash": base64.b64encode(digest).decode()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--posters", type=int, default=8)
    parser.add_argument("--restorers", type=int, default=16)
    parser.add_argument("--workers", type=int, default=2)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="transfer-burst-") as folder:
        redis = LocalRedis(os.path.join(folder, "redis"), free_port()).start()
        master = write_master(os.path.join(folder, "master"), [running("bench_event")])
        service = Service(folder, ["--redis", f"redis://127.0.0.1:{redis.port}/0", "--master", master,
                                   "--workers", str(args.workers), "--rise-per-second", "1000000",
                                   "--transfer-tries-per-address", "1000000"]).wait_ready()
        try:
            http = service.http
            posters = [http.register() for _ in range(args.posters)]
            verifier = strong_verifier("the right one")
            transfers = []
            while len(transfers) < args.restorers:
                pid, token = http.register()
                status, issued = http.call("POST", f"/v1/players/{pid}/transfer",
                                           {"verifier": verifier, "save": base64.b64encode(b"s" * 1000).decode()},
                                           token=token)
                assert status == 201, issued
                transfers.append(issued["transferId"])

            def post_for(seconds, out):
                def loop(token):
                    score, end = 0, time.monotonic() + seconds
                    while time.monotonic() < end:
                        score += 1
                        started = time.monotonic()
                        status, _ = http.score("bench_event", token, score)
                        out.append((time.monotonic() - started, status))
                threads = [threading.Thread(target=loop, args=(token,)) for _, token in posters]
                for t in threads:
                    t.start()
                return threads

            alone = []
            for t in post_for(args.seconds, alone):
                t.join()

            stop = time.monotonic() + args.seconds
            restores = []

            def restore(transfer_id):
                while time.monotonic() < stop:
                    started = time.monotonic()
                    status, _ = http.call("POST", f"/v1/transfers/{transfer_id}", {"password": "wrong"})
                    restores.append((time.monotonic() - started, status))
                    if status == 410:  # ten wrong passwords ended it: nothing more to check there
                        break
            burst = [threading.Thread(target=restore, args=(t,)) for t in transfers]
            for t in burst:
                t.start()
            beside = []
            for t in post_for(args.seconds, beside):
                t.join()
            for t in burst:
                t.join()

            for name, rows in (("posts alone", alone), ("posts beside the restores", beside),
                               ("restores (wrong passwords, n = 131072)", restores)):
                ms = [d * 1000 for d, _ in rows]
                statuses = sorted({s for _, s in rows})
                print(f"{name}: {len(rows)} in {args.seconds:g} s, p50 {percentile(ms, 50):.2f} ms, "
                      f"p99 {percentile(ms, 99):.2f} ms, statuses {statuses}")
        finally:
            service.stop()
            redis.kill()


if __name__ == "__main__":
    main()
