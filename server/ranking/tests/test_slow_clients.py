"""Slow and many clients: thousands of half-open connections trickling a byte at a time from one address leave
the service to everyone else; a request's headers and body each have a time to arrive; a burst of registrations is
answered 429 with Retry-After, and a client that comes back then is registered, all within seconds."""

# Each test runs alone.

import asyncio
import socket
import threading
import time

import pytest

from support import Http, LocalRedis, Service, free_port, running, write_master


@pytest.fixture(scope="module")
def master(tmp_path_factory):
    return write_master(str(tmp_path_factory.mktemp("master")), [running("ev_busy")])


@pytest.fixture(scope="module")
def redis_server(tmp_path_factory):
    server = LocalRedis(str(tmp_path_factory.mktemp("redis")), free_port()).start()
    yield server
    server.kill()


def start(tmp_path, redis_server, master, *more, descriptors=None):
    return Service(str(tmp_path), ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                                   "--workers", "2", *more], descriptors=descriptors).wait_ready()


TRICKLE = b"X-Trickle: a\r\n"


class HalfOpen(threading.Thread):
    """`count` connections from `source`, each sending the start of a request and then one byte of a header every
    `every` seconds, never ending the headers; a connection the service closes is opened again."""

    def __init__(self, port, count, source="127.0.0.2", every=2.0):
        super().__init__(daemon=True)
        self.port, self.count, self.source, self.every = port, count, source, every
        self.stop = threading.Event()
        self.opened = threading.Event()  # every connection has sent the start of its request
        self.reopened = 0

    def _open(self):
        s = socket.socket()
        s.setblocking(False)
        s.bind((self.source, 0))
        s.connect_ex(("127.0.0.1", self.port))
        return [s, 0]  # the socket and the bytes of it sent

    def run(self):
        sockets = [self._open() for _ in range(self.count)]
        start = b"POST /v1/players HTTP/1.1\r\nHost: x\r\n"
        while not self.stop.is_set():
            for i, entry in enumerate(sockets):
                s, sent = entry
                data = start if sent == 0 else TRICKLE[(sent - len(start)) % len(TRICKLE):][:1]
                try:
                    entry[1] += s.send(data)
                except (BlockingIOError, InterruptedError):
                    pass
                except OSError:
                    s.close()
                    sockets[i] = self._open()
                    self.reopened += 1
            self.opened.set()
            self.stop.wait(self.every)
        for s, _ in sockets:
            s.close()


def test_half_open_connections_from_one_address_leave_the_service_to_the_others(tmp_path, redis_server, master):
    # 2 workers with 1,024 descriptors each against 2,000 connections that never finish their headers, each closed
    # after 2 s and opened again at once: the service is at its caps all along.
    service = start(tmp_path, redis_server, master, "--header-timeout", "2", descriptors=1024)
    attack = HalfOpen(service.port, 2000, every=0.5)
    attack.start()
    try:
        assert attack.opened.wait(30)
        http = Http(service.port)
        served = failed = 0
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline:
            try:
                status, _ = http.call("GET", "/v1/events/ev_busy/top", timeout=5)
                served += status == 200
                failed += status != 200
            except OSError:
                failed += 1
        print(f"served {served} of {served + failed} beside 2,000 half-open connections; "
              f"{attack.reopened} of those were closed and opened again")
        assert served + failed >= 50 and served >= 0.95 * (served + failed), (served, failed)
        assert attack.reopened > 0, "the service closed none of the trickling connections"
    finally:
        attack.stop.set()
        attack.join(30)
        assert service.stop() == 0, service.output()[-3000:]


def _read_all(s):
    data = b""
    while True:
        try:
            chunk = s.recv(4096)
        except ConnectionResetError:
            break
        if not chunk:
            break
        data += chunk
    return data


def test_headers_and_bodies_have_a_time_to_arrive(tmp_path, redis_server, master):
    service = start(tmp_path, redis_server, master, "--header-timeout", "1", "--body-timeout", "1")
    try:
        _, token = service.http.register()
        with socket.create_connection(("127.0.0.1", service.port), timeout=20) as s:
            began = time.monotonic()
            s.sendall(b"GET /v1/events/ev_busy/top HTTP/1.1\r\nHost: x\r\n")
            assert _read_all(s) == b"" and time.monotonic() - began < 10  # closed without an answer
        with socket.create_connection(("127.0.0.1", service.port), timeout=20) as s:
            s.sendall(f"POST /v1/events/ev_busy/scores HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
                      f"Content-Length: 15\r\n\r\n{{\"sco".encode())
            began = time.monotonic()
            answer = s.recv(4096)
            assert time.monotonic() - began < 10
            answer += _read_all(s)
            assert answer.startswith(b"HTTP/1.1 408") and b"in time" in answer, answer
        # Within the times, a slow client is served.
        assert service.http.score("ev_busy", token, 1)[0] == 200
    finally:
        assert service.stop() == 0


# Fifteen times what the two workers register at once (32 each).
BURST = 1000


async def _register(port, source, deadline, seen):
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
            writer.write(b"POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            answer = await reader.read()
            writer.close()
        except OSError:
            seen["refused"] = seen.get("refused", 0) + 1
            await asyncio.sleep(1)
            continue
        head = answer.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        status = int(head[0].split()[1]) if head and len(head[0].split()) > 1 else 0
        seen[status] = seen.get(status, 0) + 1
        if status == 201:
            return time.monotonic()
        retry = [line.split(":", 1)[1].strip() for line in head[1:] if line.lower().startswith("retry-after:")]
        if status != 429 or not retry:
            return None  # a client that is not told when to come back gives up, as the game's host does
        await asyncio.sleep(int(retry[0]))
    return None


def test_a_burst_of_registrations_is_told_when_to_come_back_and_all_get_in(tmp_path, redis_server, master):
    service = start(tmp_path, redis_server, master)
    try:
        async def burst():
            began = time.monotonic()
            seen = {}
            # New players from 250 addresses at once.
            done = await asyncio.gather(*[_register(service.port, f"127.0.1.{2 + i % 250}", began + 30, seen)
                                          for i in range(BURST)])
            return began, done, seen
        began, done, seen = asyncio.run(burst())
        finished = [t - began for t in done if t is not None]
        print(f"answers {seen}; all in after {max(finished, default=0):.1f} s")
        assert len(finished) == BURST, seen
        assert seen.get(429, 0) > 0 and not seen.get(503), seen
    finally:
        assert service.stop() == 0
