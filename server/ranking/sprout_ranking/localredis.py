"""A redis-server of our own on 127.0.0.1, its files in one folder: for `run` and for the tests.

Appendonly with a write to the file for every command and an fsync every second: a killed Redis loses nothing it
acknowledged, a machine that loses power at most the last second.
"""

import os
import socket
import subprocess
import time

import redis


def free_port(also_plus=None):
    """A port nobody listens on now (and, with also_plus, port+also_plus free too: a cluster's bus port)."""
    for _ in range(200):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if also_plus is None:
            return port
        if port + also_plus > 65535:
            continue
        try:
            with socket.socket() as s:
                s.bind(("127.0.0.1", port + also_plus))
            return port
        except OSError:
            continue
    raise RuntimeError("no free port pair")


class LocalRedis:
    def __init__(self, folder, port, cluster=False, log_name="redis.log", node_timeout_ms=5000):
        self.folder = os.path.abspath(folder)
        self.port = port
        self.cluster = cluster
        self.node_timeout_ms = node_timeout_ms
        self.proc = None
        self.log_path = os.path.join(self.folder, log_name)
        os.makedirs(self.folder, mode=0o700, exist_ok=True)

    def _config(self):
        lines = [
            "bind 127.0.0.1", "protected-mode yes", f"port {self.port}", "daemonize no",
            f"dir {self.folder}", f"logfile {self.log_path}",
            "appendonly yes", "appendfsync everysec", "appendfilename appendonly.aof",
            "save 3600 1 300 100 60 10000",
        ]
        if self.cluster:
            lines += ["cluster-enabled yes", f"cluster-config-file nodes-{self.port}.conf",
                      f"cluster-node-timeout {self.node_timeout_ms}", "cluster-require-full-coverage yes"]
        path = os.path.join(self.folder, f"redis-{self.port}.conf")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def start(self, timeout=20):
        self.proc = subprocess.Popen(["redis-server", self._config()], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        client = redis.Redis(host="127.0.0.1", port=self.port, socket_connect_timeout=0.5, socket_timeout=2)
        deadline = time.monotonic() + timeout
        while True:
            if self.proc.poll() is not None:
                raise RuntimeError(f"redis-server on port {self.port} ended at start; see {self.log_path}")
            try:
                # Loading a long appendonly file answers LOADING until done.
                if client.ping():
                    return self
            except redis.exceptions.BusyLoadingError:
                pass
            except redis.exceptions.ConnectionError:
                pass
            if time.monotonic() > deadline:
                self.kill()
                raise RuntimeError(f"redis-server on port {self.port} did not answer within {timeout} s")
            time.sleep(0.05)

    def client(self):
        return redis.Redis(host="127.0.0.1", port=self.port, decode_responses=True, socket_timeout=5)

    def stop(self, timeout=15):
        """A clean stop: Redis writes what it holds and ends."""
        if self.proc is None or self.proc.poll() is not None:
            return
        self.proc.terminate()
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()

    def kill(self):
        """kill -9: no chance to write anything more."""
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
