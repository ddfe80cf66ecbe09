#!/usr/bin/python3
"""Load on the ranking service: simulated players posting scores and reading their ranks for a fixed time,
against the service with one worker per core, first on one Redis, then on a three-master Redis Cluster, each
beside `redis-benchmark -t zadd` on the same Redis in the same run. Figures are printed, never asserted.

The load comes from wrk (Debian's `wrk`, a C load generator scripted by bench/ranking_load.lua): one wrk posts
scores on three quarters of the connections, another reads ranks on the rest, each request as a random registered
player with that player's token. Without wrk a small asyncio generator of our own does the same, at a higher cost
in CPU. The cores each part used during the load (service workers, Redis, the generator) are measured from
/proc and printed beside the rates, since they all share the machine's cores.

Everything runs on 127.0.0.1 in a temporary folder and is stopped at the end; every phase is bounded in time
(at most 60 s of load) and in requests.

With --events N, N ranking events run side by side: each post goes to one of them, each ranks read answers for
all. An event lives on one cluster node, so only several events let a cluster spread the posts.

With --setups replicated,nowait, a cluster of three masters with a replica each is loaded with the service
waiting for a replica to have every post before acknowledging it (WAIT) and without, to show what WAIT costs.

  bench/ranking_load.py [--seconds 10] [--clients 64] [--players 2000] [--events 1] [--workers N]
                        [--setups single,cluster,replicated,nowait] [--generator wrk|python] [--wrk-threads 2]
                        [--no-accelerators] [--script-ceiling]
"""

import argparse
import asyncio
import json
import multiprocessing
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "server", "ranking")
sys.path.insert(0, os.path.join(SERVICE, "tests"))
sys.path.insert(0, SERVICE)

from redis.crc import key_slot  # noqa: E402
from sprout_ranking.store import POST_SCORE, event_flagged_key, event_key, event_posted_key, event_tokens_key  # noqa: E402
from support import LocalRedis, Service, free_port, running, write_master  # noqa: E402

EVENT = "bench_event"
THIRDS = (0, 5461, 10923, 16384)  # the slot ranges `redis-cli --cluster create` gives three masters
WRK_SCRIPT = os.path.join(HERE, "ranking_load.lua")
MAX_REQUESTS_PER_PROC = 2_000_000
TICKS = os.sysconf("SC_CLK_TCK")


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))]


# --- CPU accounting ---

def _descendants(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return out


def cpu_seconds(pids):
    """User + system CPU seconds the processes have used so far (those that are gone count nothing)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rpartition(")")[2].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / TICKS


def run_measured(cmd, timeout):
    """(stdout, stderr, exit code) of a command run to its end."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise
    return out, err, proc.returncode


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def event_slot(name):
    return key_slot(event_key(name).encode("utf-8"))


def event_names(count):
    """The running events the load posts to. One is the game's usual case. Each event's keys share one cluster slot,
    so one event lives on one node, and a cluster can only add rate when several events run side by side: their
    names are picked so that they take the three masters in turn, as many events would spread by their hashes."""
    if count == 1:
        return [EVENT]
    names, n = [], 0
    while len(names) < count:
        n += 1
        name = f"{EVENT}_{n}"
        slot = event_slot(name)
        if THIRDS[len(names) % 3] <= slot < THIRDS[len(names) % 3 + 1]:
            names.append(name)
    return names


# --- redis-benchmark ---

def redis_benchmark(port, cluster, requests, redis_pids, clients=50):
    cmd = ["redis-benchmark", "-h", "127.0.0.1", "-p", str(port), "-t", "zadd", "-n", str(requests),
           "-c", str(clients), "-q", "--csv"]
    if cluster:
        cmd.insert(1, "--cluster")
    redis_before, own_before, t0 = cpu_seconds(redis_pids), children_cpu(), time.monotonic()
    out, _, _ = run_measured(cmd, 120)
    wall = time.monotonic() - t0
    cores = {"redis": (cpu_seconds(redis_pids) - redis_before) / wall,
             "redis-benchmark": (children_cpu() - own_before) / wall}
    for line in out.splitlines():
        cells = [c.strip('"') for c in line.split(",")]
        if cells and cells[0].upper().startswith("ZADD") and len(cells) > 1:
            return float(cells[1]), cores
    raise RuntimeError(f"redis-benchmark gave no ZADD figure:\n{out}")


# --- the post script alone in Redis ---

def script_ceiling(folder, requests, rounds):
    """The rate at which one Redis runs the score post's script (EVALSHA, 2,000 players, every post allowed) beside
    its ZADD rate, both from redis-benchmark with 50 clients: the most posts the service could get from it, whatever
    the service's own cores. (ratio, rows)"""
    server = LocalRedis(os.path.join(folder, "ceiling"), free_port()).start()
    try:
        client = server.client()
        sha = client.script_load(POST_SCORE.text)
        keys = [event_key(EVENT), event_tokens_key(EVENT), event_flagged_key(EVENT), event_posted_key(EVENT)]
        post = ["EVALSHA", sha, str(len(keys))] + keys + ["__rand_int__", "t__rand_int__", "p__rand_int__",
                                                          repr(time.time()), "1e9", "60", "0", "17"]
        rows = []
        for _ in range(rounds):
            rates = {}
            for name, command in (("zadd", ["ZADD", "bench_zset", "__rand_int__", "m__rand_int__"]), ("post", post)):
                before = cpu_seconds([server.proc.pid])
                out, _, _ = run_measured(["redis-benchmark", "-p", str(server.port), "-c", "50", "-n", str(requests),
                                          "-r", "2000", "-q", "--csv"] + command, 120)
                rate = float(out.strip().splitlines()[-1].split(",")[1].strip('"'))
                rates[name] = (rate, 1e6 * (cpu_seconds([server.proc.pid]) - before) / requests)
            rows.append(rates)
        return rows
    finally:
        server.kill()


# --- the load: wrk ---

def load_wrk(port, players_file, events, clients, seconds, threads):
    """{"post": {...}, "ranks": {...}} from two wrk runs side by side, and the CPU seconds they used."""
    post_conns = max(1, clients * 3 // 4)
    rank_conns = max(1, clients - post_conns)
    post_threads = max(1, min(threads, post_conns))
    rank_threads = max(1, min(max(1, threads // 2), rank_conns))
    procs = {}
    before = children_cpu()
    for kind, conns, nthreads in (("post", post_conns, post_threads), ("ranks", rank_conns, rank_threads)):
        cmd = ["wrk", "-t", str(nthreads), "-c", str(conns), "-d", f"{seconds:g}s", "--timeout", "5s",
               "-s", WRK_SCRIPT, f"http://127.0.0.1:{port}", "--", kind, ",".join(events), players_file]
        procs[kind] = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    results = {}
    for kind, proc in procs.items():
        out, err = proc.communicate(timeout=seconds + 60)
        line = next((x for x in out.splitlines() if x.startswith("RESULT ")), None)
        if line is None:
            raise RuntimeError(f"wrk ({kind}) gave no result:\n{out}\n{err}")
        r = json.loads(line[len("RESULT "):])
        errors = r["connect_errors"] + r["read_errors"] + r["write_errors"] + r["status_errors"] + r["timeouts"]
        results[kind] = {"count": r["requests"], "seconds": r["duration_us"] / 1e6, "errors": errors,
                         "p50_ms": r["p50_us"] / 1000, "p99_ms": r["p99_us"] / 1000}
    return results, children_cpu() - before


# --- the load: our own asyncio generator, when wrk is missing ---

class _Connection:
    """One keep-alive HTTP/1.1 connection with hand-made requests."""

    def __init__(self, port):
        self.port = port
        self.reader = self.writer = None

    async def request(self, head, body=b""):
        if self.writer is None:
            self.reader, self.writer = await asyncio.open_connection("127.0.0.1", self.port)
        self.writer.write(head + body)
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


def _load_proc(port, players, events, kind, clients, seconds, start_at, results):
    async def main():
        latencies, counts = [], {"errors": 0}
        deadline = start_at + seconds
        rng = random.Random(os.getpid())
        sent = [0]
        ranks = [f"GET /v1/players/{pid}/ranks HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode() for pid, _ in players]
        posts = [[f"POST /v1/events/{event}/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {token}\r\n"
                  f"Content-Type: application/json\r\n".encode() for event in events] for _, token in players]

        async def client():
            conn = _Connection(port)
            while time.time() < deadline and len(latencies) < MAX_REQUESTS_PER_PROC:
                i = rng.randrange(len(players))
                t0 = time.perf_counter()
                try:
                    if kind == "ranks":
                        status = await conn.request(ranks[i])
                    else:
                        sent[0] += 1
                        body = b'{"score": "%d"}' % sent[0]
                        head = rng.choice(posts[i])
                        status = await conn.request(head + b"Content-Length: %d\r\n\r\n" % len(body), body)
                except (OSError, asyncio.IncompleteReadError, ValueError, IndexError):
                    conn = _Connection(port)
                    status = 0
                latencies.append(time.perf_counter() - t0)
                if status != 200:
                    counts["errors"] += 1

        while time.time() < start_at:
            await asyncio.sleep(0.005)
        await asyncio.gather(*(client() for _ in range(clients)))
        used = resource.getrusage(resource.RUSAGE_SELF)
        results.put((kind, latencies, counts["errors"], used.ru_utime + used.ru_stime))

    asyncio.run(main())


def load_python(port, players, events, clients, seconds, procs):
    ctx = multiprocessing.get_context("fork")
    queue = ctx.Queue()
    post_clients = max(1, clients * 3 // 4)
    plan = []
    for kind, n, nprocs in (("post", post_clients, max(1, procs * 3 // 4)),
                            ("ranks", max(1, clients - post_clients), max(1, procs - procs * 3 // 4))):
        nprocs = min(nprocs, n)
        plan += [(kind, n // nprocs + (1 if i < n % nprocs else 0)) for i in range(nprocs)]
    start_at = time.time() + 1.0
    ps = [ctx.Process(target=_load_proc, args=(port, players, events, kind, n, seconds, start_at, queue))
          for kind, n in plan]
    for p in ps:
        p.start()
    merged, errors, cpu = {"post": [], "ranks": []}, {"post": 0, "ranks": 0}, 0.0
    for _ in ps:
        kind, lat, err, used = queue.get(timeout=seconds + 120)
        merged[kind] += lat
        errors[kind] += err
        cpu += used
    for p in ps:
        p.join(30)
    results = {kind: {"count": len(lat), "seconds": seconds, "errors": errors[kind],
                      "p50_ms": percentile(lat, 50) * 1000, "p99_ms": percentile(lat, 99) * 1000}
               for kind, lat in merged.items()}
    return results, cpu


# --- one setup ---

def _register(port, count):
    import http.client
    players = []
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    for _ in range(count):
        conn.request("POST", "/v1/players", body=b"")
        r = conn.getresponse()
        body = json.loads(r.read())
        players.append((body["id"], body["token"]))
    conn.close()
    return players


def redis_reads(nodes):
    """Reads from clients the Redis nodes have made so far (each answers every command the read brought)."""
    total = 0
    for n in nodes:
        info = n.client().info("stats")
        total += info.get("total_reads_processed", 0)
    return total


def phase(name, folder, redis_args, nodes, zadd, args):
    redis_pids = [n.proc.pid for n in nodes]
    # Every simulated player posts far faster than any game: the bound is lifted for the load (its check costs
    # the same whatever it is), and all of them come from 127.0.0.1: no cap of connections per address.
    service_args = redis_args + ["--master", args.master, "--workers", str(args.workers), "--rise-per-second", "1e9",
                                 "--max-connections-per-address", "0"]
    if args.no_accelerators:
        service_args.append("--no-accelerators")
    service = Service(folder, service_args).wait_ready()
    try:
        players = _register(service.port, args.players)
        players_file = os.path.join(folder, "players.txt")
        with open(players_file, "w") as f:
            f.writelines(f"{pid} {token}\n" for pid, token in players)
        workers = _descendants(service.proc.pid)
        reads_before = redis_reads(nodes)
        service_before, redis_before, t0 = cpu_seconds(workers), cpu_seconds(redis_pids), time.monotonic()
        if args.generator == "wrk":
            result, generator_cpu = load_wrk(service.port, players_file, args.events, args.clients, args.seconds,
                                             args.wrk_threads)
        else:
            result, generator_cpu = load_python(service.port, players, args.events, args.clients, args.seconds,
                                                args.load_procs)
        wall = time.monotonic() - t0
        cores = {"service": (cpu_seconds(workers) - service_before) / wall,
                 "redis": (cpu_seconds(redis_pids) - redis_before) / wall,
                 "generator": generator_cpu / wall}
        reads = redis_reads(nodes) - reads_before
    finally:
        service.stop()
    post, ranks = result["post"], result["ranks"]
    post_rate = post["count"] / post["seconds"]
    ranks_rate = ranks["count"] / ranks["seconds"]
    row = {
        "setup": name, "redis_benchmark_zadd_per_s": round(zadd["rate"]),
        "requests_per_s": round(post_rate + ranks_rate), "posts_per_s": round(post_rate),
        "ranks_per_s": round(ranks_rate),
        "post_p50_ms": round(post["p50_ms"], 2), "post_p99_ms": round(post["p99_ms"], 2),
        "ranks_p50_ms": round(ranks["p50_ms"], 2), "ranks_p99_ms": round(ranks["p99_ms"], 2),
        "posts_vs_zadd_percent": round(100 * post_rate / zadd["rate"], 1),
        "errors": post["errors"] + ranks["errors"],
        "cores_service": round(cores["service"], 2), "cores_redis": round(cores["redis"], 2),
        "cores_generator": round(cores["generator"], 2),
        "service_cpu_us_per_request": round(1e6 * cores["service"] / max(1.0, post_rate + ranks_rate)),
        "redis_cpu_us_per_request": round(1e6 * cores["redis"] / max(1.0, post_rate + ranks_rate), 1),
        "redis_reads_per_request": round(reads / max(1, post["count"] + ranks["count"]), 2),
        "zadd_redis_cpu_us": round(1e6 * zadd["cores"]["redis"] / zadd["rate"], 1),
        "zadd_cores_redis": round(zadd["cores"]["redis"], 2),
        "zadd_cores_redis_benchmark": round(zadd["cores"]["redis-benchmark"], 2),
    }
    print(json.dumps(row, ensure_ascii=False), flush=True)
    return row


def start_cluster(folder, servers, replicas=0, name="node"):
    """Three masters (the first three nodes, as `redis-cli --cluster create` makes them), with `replicas` each."""
    nodes = [LocalRedis(os.path.join(folder, f"{name}{i}"), free_port(also_plus=10000), cluster=True).start()
             for i in range(3 * (1 + replicas))]
    servers += nodes
    subprocess.run(["redis-cli", "--cluster", "create"] + [f"127.0.0.1:{n.port}" for n in nodes] +
                   ["--cluster-replicas", str(replicas), "--cluster-yes"], check=True, capture_output=True,
                   timeout=60)
    deadline = time.monotonic() + 30
    while not all(n.client().cluster("info").get("cluster_state") == "ok" for n in nodes) or \
            (replicas and not all(n.client().info("replication").get("connected_slaves", 0) >= replicas
                                  for n in nodes[:3])):
        if time.monotonic() > deadline:
            raise RuntimeError("the cluster did not come up")
        time.sleep(0.1)
    return nodes


def events_per_master(nodes, events):
    """How many of the events each master of the cluster holds, as the cluster itself says."""
    ranges = nodes[0].client().execute_command("CLUSTER", "SLOTS")
    counts = {n.port: 0 for n in nodes}
    for name in events:
        slot = event_slot(name)
        counts[next(int(r[2][1]) for r in ranges if int(r[0]) <= slot <= int(r[1]))] += 1
    return [counts[n.port] for n in nodes]


def _median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def summary(rows):
    """The median of every figure over the rounds of one setup."""
    out = {"setup": rows[0]["setup"], "round": "median"}
    for key, value in rows[0].items():
        if isinstance(value, (int, float)) and key != "round":
            m = _median([r[key] for r in rows])
            out[key] = round(m, 2) if isinstance(m, float) else m
    return out


def print_table(rows, args):
    print(f"{'setup':17} {'round':>6} {'ZADD/s':>8} {'req/s':>7} {'posts/s':>7} {'post%':>6} {'p50 ms':>6} "
          f"{'p99 ms':>6} {'ranks/s':>7} {'rk p99':>6} {'err':>4}  cores: service redis generator "
          f"(ZADD: redis bench)  CPU µs/request: service redis (ZADD)  Redis reads/request")
    for r in rows:
        print(f"{r['setup']:17} {r['round']:>6} {round(r['redis_benchmark_zadd_per_s']):>8} "
              f"{round(r['requests_per_s']):>7} {round(r['posts_per_s']):>7} {r['posts_vs_zadd_percent']:>6} "
              f"{r['post_p50_ms']:>6} {r['post_p99_ms']:>6} {round(r['ranks_per_s']):>7} {r['ranks_p99_ms']:>6} "
              f"{r['errors']:>4}  {r['cores_service']:>5} {r['cores_redis']:>5} {r['cores_generator']:>5} "
              f"({r['zadd_cores_redis']} {r['zadd_cores_redis_benchmark']})  {r['service_cpu_us_per_request']} "
              f"{r['redis_cpu_us_per_request']} ({r['zadd_redis_cpu_us']})  {r['redis_reads_per_request']}")


SETUPS = ("single", "cluster", "replicated", "nowait")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each load phase (at most 60)")
    parser.add_argument("--rounds", type=int, default=1,
                        help="rounds of every setup, taken in turn (single, cluster, single, ...), so a machine "
                             "whose load drifts weighs on each alike; the median is printed (at most 5)")
    parser.add_argument("--clients", type=int, default=64, help="concurrent simulated clients (connections)")
    parser.add_argument("--players", type=int, default=2000, help="registered players the clients act as")
    parser.add_argument("--events", type=int, default=1,
                        help="ranking events running side by side; each post goes to one of them at random and "
                             "each ranks read answers for all (at most 12)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="service workers (default: cores)")
    parser.add_argument("--setups", default="single,cluster",
                        help="which Redis setups to load, in order: single, cluster, replicated (three masters "
                             "with a replica each, a post acknowledged after WAIT for its replica), nowait (the "
                             "same cluster, without WAIT) (default single,cluster)")
    parser.add_argument("--generator", choices=("wrk", "python"), default="wrk" if shutil.which("wrk") else "python",
                        help="the load generator (default wrk when installed)")
    parser.add_argument("--wrk-threads", type=int, default=2, help="threads of the posting wrk (ranks: half)")
    parser.add_argument("--load-procs", type=int, default=4, help="processes of the python generator")
    parser.add_argument("--zadd-requests", type=int, default=300000, help="requests of redis-benchmark")
    parser.add_argument("--script-ceiling", action="store_true",
                        help="also run the score post's script alone on one Redis with redis-benchmark beside its "
                             "ZADD: the most posts one Redis gives, whatever cores the service gets")
    parser.add_argument("--no-accelerators", action="store_true",
                        help="run the service without uvloop and hiredis (to compare)")
    args = parser.parse_args()
    args.seconds = min(max(args.seconds, 1.0), 60.0)
    args.rounds = min(max(args.rounds, 1), 5)
    args.clients = max(2, min(args.clients, 1024))
    args.players = max(1, min(args.players, 100_000))
    setups = [s.strip() for s in args.setups.split(",") if s.strip()]
    if not setups or any(s not in SETUPS for s in setups):
        parser.error(f"--setups takes {', '.join(SETUPS)}")

    folder = tempfile.mkdtemp(prefix="ranking-bench-")
    args.events = event_names(min(max(args.events, 1), 12))
    args.master = write_master(os.path.join(folder, "master"),
                               [running(name, started_ago=30 * 86400) for name in args.events])
    rows, servers = {s: [] for s in setups}, []
    try:
        redis = {}
        if "single" in setups:
            single = LocalRedis(os.path.join(folder, "single"), free_port()).start()
            servers.append(single)
            redis["single"] = ("one Redis", single.port, False, [single],
                               ["--redis", f"redis://127.0.0.1:{single.port}/0"])
        if "cluster" in setups:
            nodes = start_cluster(folder, servers)
            print(f"events per master: {' '.join(str(n) for n in events_per_master(nodes, args.events))}", flush=True)
            redis["cluster"] = ("3-master cluster", nodes[0].port, True, nodes,
                                ["--redis-cluster", ",".join(f"127.0.0.1:{n.port}" for n in nodes)])
        if "replicated" in setups or "nowait" in setups:
            nodes = start_cluster(folder, servers, replicas=1, name="replicated")
            where = ["--redis-cluster", ",".join(f"127.0.0.1:{n.port}" for n in nodes)]
            redis["replicated"] = ("replicas, WAIT", nodes[0].port, True, nodes, where)
            redis["nowait"] = ("replicas, no WAIT", nodes[0].port, True, nodes, where + ["--no-replica-wait"])
        for round_number in range(1, args.rounds + 1):
            for setup in setups:
                name, port, cluster, nodes, redis_args = redis[setup]
                pids = [n.proc.pid for n in nodes]
                rate, cores = redis_benchmark(port, cluster, args.zadd_requests, pids)
                for n in nodes:
                    if n.client().info("replication").get("role") == "master":
                        n.client().flushall()
                row = phase(name, folder, redis_args, nodes, {"rate": rate, "cores": cores}, args)
                row["round"] = round_number
                rows[setup].append(row)
        ceiling = script_ceiling(folder, args.zadd_requests, args.rounds) if args.script_ceiling else []
    finally:
        for s in servers:
            s.kill()
        shutil.rmtree(folder, ignore_errors=True)

    print()
    print(f"{args.clients} clients ({args.generator}), {args.workers} service workers"
          f"{' without accelerators' if args.no_accelerators else ''}, {args.seconds:g} s per setup and round, "
          f"3 posting connections to 1 reading ranks, {len(args.events)} running event"
          f"{'s' if len(args.events) > 1 else ''}; load average {os.getloadavg()[0]:.1f}")
    table = []
    for setup in setups:
        table += rows[setup]
        if args.rounds > 1:
            table.append(summary(rows[setup]))
    print_table(table, args)
    if "single" in setups and "cluster" in setups:
        single = summary(rows["single"])
        cluster = summary(rows["cluster"])
        print(f"cluster / one Redis: {cluster['requests_per_s'] / max(1, single['requests_per_s']):.2f} (requests, "
              f"medians); cluster posts vs one Redis's ZADD: "
              f"{100 * cluster['posts_per_s'] / single['redis_benchmark_zadd_per_s']:.1f} %")
    for i, rates in enumerate(ceiling, 1):
        (zadd, zadd_us), (post, post_us) = rates["zadd"], rates["post"]
        print(f"the post script alone in one Redis, round {i}: {post:.0f}/s against ZADD {zadd:.0f}/s "
              f"({100 * post / zadd:.1f} %); Redis CPU {post_us:.1f} µs a post, {zadd_us:.1f} µs a ZADD")
    if "replicated" in setups and "nowait" in setups:
        waited, unwaited = summary(rows["replicated"]), summary(rows["nowait"])
        print(f"the cost of WAIT: posts {waited['posts_per_s']}/s against {unwaited['posts_per_s']}/s without "
              f"({100 * waited['posts_per_s'] / max(1, unwaited['posts_per_s']):.0f} %), post p99 "
              f"{waited['post_p99_ms']} ms against {unwaited['post_p99_ms']} ms")


if __name__ == "__main__":
    main()
