"""A redis-server of our own on 127.0.0.1, its files in one folder: for `run` and for the tests.

Appendonly with a write to the file for every command and an fsync every second: a killed Redis loses nothing it
acknowledged, a machine that loses power at most the last second.
"""

import ctypes
import fcntl
import os
import signal
import socket
import subprocess
import tempfile
import threading
import time

import redis


# Ports are handed out from blocks below the kernel's range of ports for outgoing connections (so a node started
# again on its port never finds it taken by a client's connection), each block held by one process through a lock
# file for as long as it lives: processes side by side (parallel tests, a test's cluster and service) never pick
# the same port. A cluster node's bus port (the port + 10000) lies in a range no block gives out.
PORT_BLOCKS = (12000, 22000)
PORT_BLOCK_SIZE = 16
_LOCKS = os.path.join(tempfile.gettempdir(), f"sprout-ports-{os.getuid()}")
_held = {"block": None, "next": 0, "files": []}


def _outgoing_ports():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split())
        return low, high
    except (OSError, ValueError):
        return 32768, 60999


def _bindable(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def _take_block():
    os.makedirs(_LOCKS, mode=0o700, exist_ok=True)
    blocks = (PORT_BLOCKS[1] - PORT_BLOCKS[0]) // PORT_BLOCK_SIZE
    first = os.getpid() % blocks
    for i in range(blocks):
        block = (first + i) % blocks
        fd = os.open(os.path.join(_LOCKS, f"{block}.lock"), os.O_RDWR | os.O_CREAT, 0o600)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        _held["files"].append(fd)  # held until the process ends
        _held["block"], _held["next"] = block, 0
        return
    raise RuntimeError("every block of local ports is taken")


def _kernel_port(also_plus):
    for _ in range(200):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if also_plus is None or (port + also_plus <= 65535 and _bindable(port + also_plus)):
            return port
    raise RuntimeError("no free port pair")


def free_port(also_plus=None):
    """A port nobody listens on now and no other process of ours will be given (and, with also_plus, port+also_plus
    free too: a cluster's bus port)."""
    if _outgoing_ports()[0] < PORT_BLOCKS[1] + (also_plus or 0):
        return _kernel_port(also_plus)  # a machine whose outgoing ports start low: let the kernel choose
    with _lock:
        while True:
            if _held["block"] is None or _held["next"] >= PORT_BLOCK_SIZE:
                _take_block()
            port = PORT_BLOCKS[0] + _held["block"] * PORT_BLOCK_SIZE + _held["next"]
            _held["next"] += 1
            if _bindable(port) and (also_plus is None or _bindable(port + also_plus)):
                return port


def die_with_parent():
    """For Popen's preexec_fn: the child is sent SIGTERM when the thread that started it ends, however it ends (a
    test killed at its timeout, a supervisor killed with -9), so no Redis or service is left running alone."""
    if _prctl(PR_SET_PDEATHSIG, signal.SIGTERM) != 0:
        return
    if os.getppid() == 1:  # the parent ended before the request was made
        os._exit(1)


PR_SET_PDEATHSIG = 1
try:
    _prctl = ctypes.CDLL(None, use_errno=True).prctl
except (OSError, AttributeError):  # not Linux: children are stopped only by their owner
    def _prctl(*_):
        return 0
_lock = threading.Lock()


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
                      f"cluster-node-timeout {self.node_timeout_ms}", "cluster-require-full-coverage yes",
                      # A replica that comes back (or a master's new replica) is sent the data at once, not after
                      # waiting 5 s for others to share the transfer: until then a post that waits for a replica
                      # is answered 503.
                      "repl-diskless-sync-delay 0"]
        path = os.path.join(self.folder, f"redis-{self.port}.conf")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def start(self, timeout=20):
        self.proc = subprocess.Popen(["redis-server", self._config()], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                     start_new_session=True, preexec_fn=die_with_parent)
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
