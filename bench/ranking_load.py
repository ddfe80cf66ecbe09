#!/usr/bin/python3
"""Load on the ranking service: simulated players posting scores and reading their ranks for a fixed time,
against the service with one worker per core, first on one Redis, then on a three-master Redis Cluster, each
beside `redis-benchmark -t zadd` on the same Redis in the same run. Figures are printed, never asserted.

Everything runs on 127.0.0.1 in a temporary folder and is stopped at the end; every phase is bounded in time
and in requests.

  bench/ranking_load.py [--seconds 10] [--clients 64] [--players 2000] [--workers N] [--load-procs 4]
"""

import argparse
import asyncio
import json
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "server", "ranking")
sys.path.insert(0, os.path.join(SERVICE, "tests"))
sys.path.insert(0, SERVICE)

import aiohttp  # noqa: E402

from support import LocalRedis, Service, free_port, running, write_master  # noqa: E402

EVENT = "bench_event"
MAX_REQUESTS_PER_PROC = 2_000_000


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))]


def redis_benchmark(port, cluster, requests, clients=50):
    cmd = ["redis-benchmark", "-h", "127.0.0.1", "-p", str(port), "-t", "zadd", "-n", str(requests),
           "-c", str(clients), "-q", "--csv"]
    if cluster:
        cmd.insert(1, "--cluster")
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=120).stdout
    for line in out.splitlines():
        cells = [c.strip('"') for c in line.split(",")]
        if cells and cells[0].upper().startswith("ZADD") and len(cells) > 1:
            return float(cells[1])
    raise RuntimeError(f"redis-benchmark gave no ZADD figure:\n{out}")


class _Connection:
    """One keep-alive HTTP/1.1 connection with hand-made requests: a load generator far lighter than a full
    client, so the figures are the service's, not the generator's."""

    def __init__(self, port):
        self.port = port
        self.reader = self.writer = None

    async def request(self, method, path, body=b"", token=None):
        if self.writer is None:
            self.reader, self.writer = await asyncio.open_connection("127.0.0.1", self.port)
        head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {len(body)}\r\n"
        if token:
            head += f"Authorization: Bearer {token}\r\nContent-Type: application/json\r\n"
        self.writer.write(head.encode() + b"\r\n" + body)
        status_line = await self.reader.readline()
        length, close = 0, False
        while True:
            line = await self.reader.readline()
            if line in (b"\r\n", b""):
                break
            name, _, value = line.partition(b":")
            name = name.strip().lower()
            if name == b"content-length":
                length = int(value)
            elif name == b"connection" and value.strip().lower() == b"close":
                close = True
        if length:
            await self.reader.readexactly(length)
        if close or not status_line:
            self.writer.close()
            self.writer = None
        return int(status_line.split()[1]) if status_line else 0


def _load_proc(port, players, clients, seconds, start_at, results):
    async def main():
        latencies = {"post": [], "ranks": []}
        counts = {"errors": 0, "done": 0}
        deadline = start_at + seconds
        rng = random.Random(os.getpid())
        scores = {}

        async def client():
            conn = _Connection(port)
            n = 0
            while time.time() < deadline and counts["done"] < MAX_REQUESTS_PER_PROC:
                pid, token = players[rng.randrange(len(players))]
                n += 1
                t0 = time.perf_counter()
                try:
                    if n % 4 == 0:
                        kind = "ranks"
                        status = await conn.request("GET", f"/v1/players/{pid}/ranks")
                    else:
                        kind = "post"
                        scores[pid] = scores.get(pid, 0) + 1
                        body = ('{"score": "%d"}' % scores[pid]).encode()
                        status = await conn.request("POST", f"/v1/events/{EVENT}/scores", body, token)
                except (OSError, asyncio.IncompleteReadError, ValueError, IndexError):
                    conn = _Connection(port)
                    status = 0
                latencies[kind].append(time.perf_counter() - t0)
                counts["done"] += 1
                if status != 200:
                    counts["errors"] += 1

        while time.time() < start_at:
            await asyncio.sleep(0.005)
        await asyncio.gather(*(client() for _ in range(clients)))
        results.put((latencies, counts["errors"]))

    asyncio.run(main())


def load(port, players, clients, seconds, procs):
    ctx = multiprocessing.get_context("fork")
    results = ctx.Queue()
    per = [clients // procs + (1 if i < clients % procs else 0) for i in range(procs)]
    start_at = time.time() + 1.0
    ps = [ctx.Process(target=_load_proc, args=(port, players, n, seconds, start_at, results)) for n in per if n]
    for p in ps:
        p.start()
    merged = {"post": [], "ranks": []}
    errors = 0
    for _ in ps:
        lat, err = results.get(timeout=seconds + 120)
        for k in merged:
            merged[k] += lat[k]
        errors += err
    for p in ps:
        p.join(30)
    return merged, errors


async def _register(port, count):
    players = []
    async with aiohttp.ClientSession() as session:
        async def one():
            async with session.post(f"http://127.0.0.1:{port}/v1/players") as r:
                body = await r.json()
                players.append((body["id"], body["token"]))
        for i in range(0, count, 100):
            await asyncio.gather(*(one() for _ in range(min(100, count - i))))
    return players


def phase(name, folder, redis_args, zadd_rate, args):
    service = Service(folder, redis_args + ["--master", args.master, "--workers", str(args.workers)]).wait_ready()
    try:
        players = asyncio.run(_register(service.port, args.players))
        lat, errors = load(service.port, players, args.clients, args.seconds, args.load_procs)
    finally:
        service.stop()
    posts, ranks = len(lat["post"]), len(lat["ranks"])
    post_rate = posts / args.seconds
    row = {
        "setup": name, "redis_benchmark_zadd_per_s": round(zadd_rate),
        "requests_per_s": round((posts + ranks) / args.seconds), "posts_per_s": round(post_rate),
        "ranks_per_s": round(ranks / args.seconds),
        "post_p50_ms": round(percentile(lat["post"], 50) * 1000, 2),
        "post_p99_ms": round(percentile(lat["post"], 99) * 1000, 2),
        "ranks_p50_ms": round(percentile(lat["ranks"], 50) * 1000, 2),
        "ranks_p99_ms": round(percentile(lat["ranks"], 99) * 1000, 2),
        "posts_vs_zadd_percent": round(100 * post_rate / zadd_rate, 1), "errors": errors,
    }
    print(json.dumps(row, ensure_ascii=False), flush=True)
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each load phase (at most 60)")
    parser.add_argument("--clients", type=int, default=64, help="concurrent simulated clients")
    parser.add_argument("--players", type=int, default=2000, help="registered players the clients act as")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="service workers (default: cores)")
    parser.add_argument("--load-procs", type=int, default=4, help="processes that generate the load")
    parser.add_argument("--zadd-requests", type=int, default=300000, help="requests of redis-benchmark")
    args = parser.parse_args()
    args.seconds = min(max(args.seconds, 1.0), 60.0)
    args.clients = max(1, min(args.clients, 1024))

    folder = tempfile.mkdtemp(prefix="ranking-bench-")
    args.master = write_master(os.path.join(folder, "master"), [running(EVENT, started_ago=30 * 86400)])
    rows, servers = [], []
    try:
        single = LocalRedis(os.path.join(folder, "single"), free_port()).start()
        servers.append(single)
        zadd = redis_benchmark(single.port, False, args.zadd_requests)
        single.client().flushall()
        rows.append(phase("one Redis", folder, ["--redis", f"redis://127.0.0.1:{single.port}/0"], zadd, args))
        single.kill()

        nodes = [LocalRedis(os.path.join(folder, f"node{i}"), free_port(also_plus=10000), cluster=True).start()
                 for i in range(3)]
        servers += nodes
        subprocess.run(["redis-cli", "--cluster", "create"] + [f"127.0.0.1:{n.port}" for n in nodes] +
                       ["--cluster-replicas", "0", "--cluster-yes"], check=True, capture_output=True, timeout=60)
        deadline = time.monotonic() + 30
        while not all(n.client().cluster("info").get("cluster_state") == "ok" for n in nodes):
            if time.monotonic() > deadline:
                raise RuntimeError("the cluster did not come up")
            time.sleep(0.1)
        zadd = redis_benchmark(nodes[0].port, True, args.zadd_requests)
        for n in nodes:
            n.client().flushall()
        rows.append(phase("3-master cluster", folder,
                          ["--redis-cluster", ",".join(f"127.0.0.1:{n.port}" for n in nodes)], zadd, args))
    finally:
        for s in servers:
            s.kill()
        shutil.rmtree(folder, ignore_errors=True)

    print()
    print(f"{args.clients} clients, {args.workers} service workers, {args.seconds:.0f} s per phase, "
          f"3 posts to 1 ranks read")
    print(f"{'setup':18} {'ZADD/s':>9} {'req/s':>8} {'posts/s':>8} {'post%':>6} {'p50 ms':>7} {'p99 ms':>7} "
          f"{'ranks p99':>9} {'errors':>6}")
    for r in rows:
        print(f"{r['setup']:18} {r['redis_benchmark_zadd_per_s']:>9} {r['requests_per_s']:>8} {r['posts_per_s']:>8} "
              f"{r['posts_vs_zadd_percent']:>6} {r['post_p50_ms']:>7} {r['post_p99_ms']:>7} "
              f"{r['ranks_p99_ms']:>9} {r['errors']:>6}")


if __name__ == "__main__":
    main()
