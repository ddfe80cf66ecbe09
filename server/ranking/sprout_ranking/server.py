"""Running the service: worker processes that share one port (SO_REUSEPORT, the kernel spreads connections over
them) and a supervisor that starts them, restarts one that dies, and stops them all on SIGTERM or SIGINT.

Each worker is a whole service (aiohttp, its own Redis connections, its own copy of the events), so the service
is stateless: more machines go behind any HTTP load balancer.
"""

import argparse
import asyncio
import logging
import multiprocessing
import os
import queue
import signal
import sys
import time

from aiohttp import web

from . import transfer
from .app import (DEFAULT_GRACE, DEFAULT_OFFLINE_ALLOWANCE, DEFAULT_PASSWORD_CHECKS, DEFAULT_TRANSFER_BODY_TIMEOUT,
                  Config, make_app)
from .events import MasterDataError, load_events
from .guard import ConnectionGuard
from .store import Store

log = logging.getLogger("ranking")


def parse_cluster(text):
    nodes = []
    for part in text.split(","):
        host, sep, port = part.strip().rpartition(":")
        if not sep or not host or not port.isdigit():
            raise argparse.ArgumentTypeError(f"\"{part}\" is not host:port")
        nodes.append((host, int(port)))
    return nodes


# A game holds one or two connections; a home behind one address a few games. Loads from one address (a bench, a
# proxy in front of the service) raise it.
DEFAULT_PER_ADDRESS = 64
DEFAULT_HEADER_TIMEOUT = 10.0
DEFAULT_BODY_TIMEOUT = 10.0
DEFAULT_KEEPALIVE = 15.0
DEFAULT_REGISTRATIONS = 32


def add_service_arguments(parser):
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, required=True, help="port to listen on")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes sharing the port (default: one per core)")
    parser.add_argument("--master", help="published master-data folder or its address (file://, http://, https://)")
    parser.add_argument("--rise-per-second", type=float,
                        help="the most a score may rise a second, for every event (default: each event's bound "
                             "from the catalogue's rules, see README.md)")
    parser.add_argument("--offline-allowance", type=float, default=DEFAULT_OFFLINE_ALLOWANCE,
                        help=f"seconds of play a later post may add beyond the time since the player's last "
                             f"accepted post (default {DEFAULT_OFFLINE_ALLOWANCE})")
    parser.add_argument("--grace", type=float, default=DEFAULT_GRACE,
                        help=f"seconds a send is still taken before an event's start and after its end "
                             f"(default {DEFAULT_GRACE})")
    parser.add_argument("--master-refresh", type=float, default=300,
                        help="seconds between reloads of the master data (default 300)")
    parser.add_argument("--clock", type=float,
                        help="start the service's clock at these seconds since the epoch (rehearsals, tests)")
    parser.add_argument("--max-connections-per-address", type=int, default=DEFAULT_PER_ADDRESS,
                        help=f"connections one client address may hold open at once, over all workers (default "
                             f"{DEFAULT_PER_ADDRESS}; 0: no cap); more are answered 429 and closed")
    parser.add_argument("--header-timeout", type=float, default=DEFAULT_HEADER_TIMEOUT,
                        help=f"seconds a new connection has to send its request's headers (default "
                             f"{DEFAULT_HEADER_TIMEOUT:g})")
    parser.add_argument("--body-timeout", type=float, default=DEFAULT_BODY_TIMEOUT,
                        help=f"seconds a request has to send its body once its headers are in (default "
                             f"{DEFAULT_BODY_TIMEOUT:g}; 408 after)")
    parser.add_argument("--keepalive-timeout", type=float, default=DEFAULT_KEEPALIVE,
                        help=f"seconds an idle kept-alive connection stays open (default {DEFAULT_KEEPALIVE:g})")
    parser.add_argument("--max-registrations", type=int, default=DEFAULT_REGISTRATIONS,
                        help=f"registrations each worker handles at once (default {DEFAULT_REGISTRATIONS}); more "
                             f"are answered 429 with Retry-After")
    parser.add_argument("--transfer-lifetime", type=float, default=transfer.DEFAULT_LIFETIME,
                        help=f"seconds a transfer of a game to another machine stays open (default "
                             f"{transfer.DEFAULT_LIFETIME}, 30 days)")
    parser.add_argument("--transfer-restore-key-lifetime", type=float, default=transfer.DEFAULT_RESTORE_KEY_LIFETIME,
                        help=f"seconds the new machine has to finish a restore after the right password (default "
                             f"{transfer.DEFAULT_RESTORE_KEY_LIFETIME}); past them it gives the password again")
    parser.add_argument("--transfer-tries-per-address", type=int, default=transfer.DEFAULT_TRIES_PER_ADDRESS,
                        help=f"wrong tries at transfers (wrong passwords, unknown IDs) one client address may make "
                             f"in a window (default {transfer.DEFAULT_TRIES_PER_ADDRESS}); more are answered 429")
    parser.add_argument("--transfer-tries-window", type=float, default=transfer.DEFAULT_TRIES_WINDOW,
                        help=f"seconds of that window (default {transfer.DEFAULT_TRIES_WINDOW})")
    parser.add_argument("--transfer-body-timeout", type=float, default=DEFAULT_TRANSFER_BODY_TIMEOUT,
                        help=f"seconds a transfer's upload (a save of up to 1 MiB) has to arrive (default "
                             f"{DEFAULT_TRANSFER_BODY_TIMEOUT:g}; 408 after)")
    parser.add_argument("--password-checks", type=int, default=DEFAULT_PASSWORD_CHECKS,
                        help=f"transfer passwords each worker checks at once (default {DEFAULT_PASSWORD_CHECKS}; "
                             f"each takes up to 128 MiB for a few tenths of a second); more wait their turn")
    parser.add_argument("--no-replica-wait", action="store_true",
                        help="on a cluster with replicas, acknowledge a post without waiting for a replica to have "
                             "it (faster; a master's death can lose the last acknowledged scores)")
    parser.add_argument("--admin-token-file",
                        help="file holding the operator's token, read once at start (the operator's view, see "
                             "README.md; without it there is none)")
    parser.add_argument("--log-level", default="info")
    parser.add_argument("--no-accelerators", action="store_true",
                        help="use neither uvloop nor hiredis even when installed (to compare)")


def _setup_logging(level):
    logging.basicConfig(level=getattr(logging, level.upper(), logging.INFO), stream=sys.stderr,
                        format="%(asctime)s ranking[%(process)d] %(levelname)s %(message)s")
    logging.getLogger("aiohttp.access").setLevel(logging.WARNING)


def accelerators(enabled=True):
    """(the event loop policy to use or None, redis-py's reply parser class or None, names of those in use).
    uvloop (python3-uvloop) runs aiohttp's loop and hiredis (python3-hiredis) parses Redis's replies when they
    are installed; without them the service runs on the standard library's loop and redis-py's own parser."""
    from redis.asyncio.connection import PythonParser
    if not enabled:
        return None, PythonParser, []
    policy, used = None, []
    try:
        import uvloop
        policy = uvloop.EventLoopPolicy()
        used.append("uvloop")
    except ImportError:
        pass
    from redis.asyncio.connection import HIREDIS_AVAILABLE
    if HIREDIS_AVAILABLE:
        used.append("hiredis")
    return policy, None, used


class GuardedSite(web.TCPSite):
    """aiohttp's TCP site with every connection passing the guard (guard.py)."""

    def __init__(self, runner, guard, *args, **kwargs):
        super().__init__(runner, *args, **kwargs)
        self._guard = guard

    async def start(self):
        await web.BaseSite.start(self)
        server = self._runner.server
        self._server = await asyncio.get_running_loop().create_server(
            lambda: self._guard.protocol(server()), self._host, self._port, backlog=self._backlog,
            reuse_address=self._reuse_address, reuse_port=self._reuse_port)


def _worker(settings, ready):
    _setup_logging(settings["log_level"])
    offset = settings["clock_offset"]
    policy, parser_class, _ = accelerators(not settings["no_accelerators"])
    if policy is not None:
        asyncio.set_event_loop_policy(policy)

    def clock():
        return time.time() + offset

    async def main():
        store = Store(redis_url=settings["redis_url"], cluster_nodes=settings["cluster_nodes"],
                      parser_class=parser_class, replica_wait=settings["replica_wait"])
        config = Config(settings["master"], settings["rise_per_second"], settings["grace"], clock,
                        settings["master_refresh"], settings["offline_allowance"], settings["admin_token"],
                        body_timeout=settings["body_timeout"], max_registrations=settings["max_registrations"],
                        transfer_lifetime=settings["transfer_lifetime"],
                        transfer_tries_per_address=settings["transfer_tries_per_address"],
                        transfer_tries_window=settings["transfer_tries_window"],
                        transfer_body_timeout=settings["transfer_body_timeout"],
                        password_checks=settings["password_checks"],
                        restore_key_lifetime=settings["restore_key_lifetime"])
        runner = web.AppRunner(make_app(store, config), access_log=None, handle_signals=False,
                               keepalive_timeout=settings["keepalive_timeout"],
                               # After an answer to a request whose body was not all read (408, 400), the rest
                               # is read and dropped for at most this long before the connection closes.
                               lingering_time=1.0)
        await runner.setup()
        # Each worker takes its share of the cap: the kernel spreads a client's connections over the workers.
        per_worker = -(-settings["max_connections_per_address"] // settings["workers"])
        guard = ConnectionGuard(per_worker, settings["header_timeout"])
        site = GuardedSite(runner, guard, settings["host"], settings["port"], reuse_port=True, backlog=1024)
        await site.start()
        stop = asyncio.Event()
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(sig, stop.set)
        ready.put(os.getpid())
        await stop.wait()
        await runner.cleanup()

    try:
        asyncio.run(main())
    except MasterDataError as e:
        log.error("%s", e)
        sys.exit(2)


class Supervisor:
    MAX_RESTARTS_PER_MINUTE = 10

    def __init__(self, settings, workers):
        self.settings = settings
        self.count = max(1, workers)
        self.context = multiprocessing.get_context("spawn")
        self.ready = self.context.Queue()
        self.procs = []
        self.restarts = []
        self.stopping = False

    def _spawn(self):
        p = self.context.Process(target=_worker, args=(self.settings, self.ready), daemon=False)
        p.start()
        return p

    def start(self, timeout=60):
        """True once every worker listens; False (workers stopped) when one died or the time ran out."""
        self.procs = [self._spawn() for _ in range(self.count)]
        up, deadline = 0, time.monotonic() + timeout
        while up < self.count and time.monotonic() < deadline:
            try:
                self.ready.get(timeout=0.1)
                up += 1
            except queue.Empty:
                if any(not p.is_alive() for p in self.procs):
                    break
        if up < self.count:
            self.stop()
            return False
        return True

    def watch(self, should_stop, tick=lambda: None):
        """Keeps the workers running until should_stop() is true; tick() runs every round as well."""
        while not should_stop():
            time.sleep(0.2)
            tick()
            for i, p in enumerate(self.procs):
                if p.is_alive() or should_stop():
                    continue
                now = time.monotonic()
                self.restarts = [t for t in self.restarts if now - t < 60] + [now]
                if len(self.restarts) > self.MAX_RESTARTS_PER_MINUTE:
                    log.error("workers keep dying (%d restarts in a minute); stopping", len(self.restarts))
                    return False
                log.warning("worker %d ended with %s; starting another", p.pid, p.exitcode)
                self.procs[i] = self._spawn()
        return True

    def stop(self):
        for p in self.procs:
            if p.is_alive():
                p.terminate()
        for p in self.procs:
            p.join(10)
            if p.is_alive():
                p.kill()
                p.join()


class SettingsError(Exception):
    pass


MIN_ADMIN_TOKEN = 16


def read_admin_token(path):
    """The operator's token from its file (surrounding white space dropped); SettingsError says what is wrong
    without ever showing the token."""
    if path is None:
        return None
    try:
        with open(path, "rb") as f:
            data = f.read(4097)
    except OSError as e:
        raise SettingsError(f"cannot read the admin token file {path}: {e.strerror}") from None
    try:
        token = data.decode("utf-8").strip()
    except UnicodeDecodeError:
        raise SettingsError(f"the admin token file {path} is not UTF-8 text") from None
    if len(data) > 4096 or len(token) < MIN_ADMIN_TOKEN or any(c.isspace() for c in token):
        raise SettingsError(f"the admin token in {path} must be one word of {MIN_ADMIN_TOKEN} to 4096 characters")
    return token


def settings_from(args, redis_url=None, cluster_nodes=None):
    return {
        "admin_token": read_admin_token(args.admin_token_file),
        "host": args.host, "port": args.port, "master": args.master, "redis_url": redis_url,
        "cluster_nodes": cluster_nodes, "rise_per_second": args.rise_per_second, "grace": args.grace,
        "offline_allowance": args.offline_allowance, "workers": max(1, args.workers),
        "replica_wait": not args.no_replica_wait,
        "max_connections_per_address": max(0, args.max_connections_per_address),
        "header_timeout": args.header_timeout, "body_timeout": args.body_timeout,
        "keepalive_timeout": args.keepalive_timeout, "max_registrations": max(1, args.max_registrations),
        "master_refresh": args.master_refresh, "log_level": args.log_level,
        "transfer_lifetime": max(1.0, args.transfer_lifetime),
        "transfer_tries_per_address": max(1, args.transfer_tries_per_address),
        "transfer_tries_window": max(1.0, args.transfer_tries_window),
        "transfer_body_timeout": args.transfer_body_timeout, "password_checks": max(1, args.password_checks),
        "restore_key_lifetime": max(1.0, args.transfer_restore_key_lifetime),
        "no_accelerators": args.no_accelerators,
        "clock_offset": (args.clock - time.time()) if args.clock is not None else 0.0,
    }


def run_service(settings, workers, tick=lambda: None):
    """Checks the master data, runs the workers until SIGTERM or SIGINT (tick() every fifth of a second); the
    process's exit code."""
    try:
        events, skipped, _ = asyncio.run(load_events(settings["master"]))
    except MasterDataError as e:
        print(f"ranking: cannot read the master data: {e}", file=sys.stderr)
        return 2
    stop = {"flag": False}

    def on_signal(*_):
        stop["flag"] = True

    old = {s: signal.signal(s, on_signal) for s in (signal.SIGTERM, signal.SIGINT)}
    supervisor = Supervisor(settings, workers)
    try:
        if not supervisor.start():
            print("ranking: the workers did not start (see the lines above)", file=sys.stderr)
            return 1
        used = accelerators(not settings["no_accelerators"])[2]
        print(f"ranking: serving http://{settings['host']}:{settings['port']}/ with {supervisor.count} workers, "
              f"{len(events)} ranking events ({' and '.join(used) if used else 'no accelerators'})", flush=True)
        ok = supervisor.watch(lambda: stop["flag"], tick)
        return 0 if ok else 1
    finally:
        supervisor.stop()
        for s, h in old.items():
            signal.signal(s, h)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="serve", description="The Sprout ranking service against a Redis "
                                                               "server or a Redis Cluster.")
    add_service_arguments(parser)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--redis", help="one Redis server, redis://[:PASSWORD@]HOST:PORT/DB (or rediss://)")
    where.add_argument("--redis-cluster", type=parse_cluster, help="Redis Cluster nodes, HOST:PORT,HOST:PORT,...")
    args = parser.parse_args(argv)
    if not args.master:
        parser.error("--master is needed")
    _setup_logging(args.log_level)
    try:
        settings = settings_from(args, args.redis, args.redis_cluster)
    except SettingsError as e:
        print(f"serve: {e}", file=sys.stderr)
        return 2
    return run_service(settings, args.workers)
