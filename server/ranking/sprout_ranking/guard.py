"""Each worker's door: a cap of connections per client address, and a time within which a new connection's
request headers must have arrived. A client that opens connections by the thousand, or trickles a request a byte
at a time, then holds a handful of the worker's descriptors for a few seconds instead of all of them for ever.

Wraps aiohttp's protocol (one per connection) without changing it: the guard sees the bytes go by and the
connection's end. Keep-alive connections after their first request are aiohttp's: idle ones end after the
keep-alive timeout.
"""

import asyncio
import random

REFUSAL_BODY = b'{"error": "too many connections from one address; send again later"}'


def refusal(retry_after):
    return (b"HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json; charset=utf-8\r\n"
            b"Retry-After: " + str(retry_after).encode() + b"\r\nConnection: close\r\n"
            b"Content-Length: " + str(len(REFUSAL_BODY)).encode() + b"\r\n\r\n" + REFUSAL_BODY)


class ConnectionGuard:
    def __init__(self, per_address, header_timeout):
        self.per_address = per_address  # 0: no cap
        self.header_timeout = header_timeout
        self.open = {}
        self.refused = 0
        self.timed_out = 0

    def admit(self, address):
        count = self.open.get(address, 0)
        if self.per_address and count >= self.per_address:
            self.refused += 1
            return False
        self.open[address] = count + 1
        return True

    def release(self, address):
        count = self.open.get(address, 0) - 1
        if count > 0:
            self.open[address] = count
        else:
            self.open.pop(address, None)

    def protocol(self, handler):
        return _Guarded(self, handler)


class _Guarded(asyncio.Protocol):
    def __init__(self, guard, handler):
        self.guard = guard
        self.handler = handler
        self.address = None
        self.admitted = False
        self.transport = None
        self.timer = None
        self.tail = b""      # the last bytes seen, to find the end of the first request's headers across reads
        self.headed = False  # the first request's headers are complete

    def connection_made(self, transport):
        self.transport = transport
        peer = transport.get_extra_info("peername")
        self.address = peer[0] if peer else None
        if not self.guard.admit(self.address):
            transport.write(refusal(random.randint(1, 3)))
            transport.close()
            return
        self.admitted = True
        self.handler.connection_made(transport)
        if self.guard.header_timeout:
            self.timer = asyncio.get_running_loop().call_later(self.guard.header_timeout, self._too_slow)

    def _too_slow(self):
        self.timer = None
        if not self.headed and self.transport is not None:
            self.guard.timed_out += 1
            self.transport.abort()

    def data_received(self, data):
        if not self.admitted:
            return
        if not self.headed:
            seen = self.tail + data
            if b"\r\n\r\n" in seen:
                self.headed = True
                if self.timer is not None:
                    self.timer.cancel()
                    self.timer = None
            self.tail = seen[-3:]
        self.handler.data_received(data)

    def eof_received(self):
        return self.handler.eof_received() if self.admitted else None

    def connection_lost(self, exc):
        if self.timer is not None:
            self.timer.cancel()
            self.timer = None
        if self.admitted:
            self.admitted = False
            self.guard.release(self.address)
            self.handler.connection_lost(exc)
        self.transport = None

    def pause_writing(self):
        if self.admitted:
            self.handler.pause_writing()

    def resume_writing(self):
        if self.admitted:
            self.handler.resume_writing()
