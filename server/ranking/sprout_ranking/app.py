"""The HTTP side of the service: paths, bodies, authentication and the answers the game's host passes on.

Answers mirror what the game reads from its ranking host (numbers as JSON strings of decimal integers):
  ranks  {"now":"T","rankings":[{"ranking":{"id":ID},"order":{"rank":"1","name":"N","score":"12"},
          "phase":"running"}]}  (order {} if no place)
  top    {"ranking":{"id":ID},"orders":[{"rank":"1","name":"N","score":"12"}, ...],"now":"T","phase":"running"}
  score  {"result":"ok","ranking":{"id":ID},"score":"12","now":"T","phase":"running"}  the kept (best) score
"now" is the service's clock (seconds since the epoch) and "phase" where the event stands by it, so the game
decides an event's results by the service's time, not by its device's.
Errors are {"error": "what is wrong"} with the status saying why.
"""

import asyncio
import concurrent.futures
import csv
import hashlib
import hmac
import io
import json
import logging
import random
import re
import time

from aiohttp import web

from . import page
from .events import LOBI_ID, MasterDataError, load_events
from .names import NameRefused, clean_name
from . import transfer
from .store import Offered, PostBound, Restored, StoreUnavailable

log = logging.getLogger("ranking")

MAX_BODY = 4096
TOP_CAP = 200
DEFAULT_TOP = 100
# A game that could not send for a while (offline, a send queued behind a retry) sends a score counted since its
# last accepted post; its clock and the service's may differ too. A later post may rise by the bound over the time
# since the player's last accepted post and this many seconds more.
DEFAULT_OFFLINE_ALLOWANCE = 600
# Clocks of phones and of the service differ a little, and a send started in an event's last second arrives after.
DEFAULT_GRACE = 60
MAX_SCORE = 2 ** 31 - 1
SCORE = re.compile(r"^(0|[1-9][0-9]{0,9})$")
PLAYER_ID = re.compile(r"^[0-9a-f]{16}$")
TOKEN = re.compile(r"^[0-9a-f]{32}$")
# A save on its way to another machine is a megabyte or so: it is given longer to arrive than other bodies.
DEFAULT_TRANSFER_BODY_TIMEOUT = 60.0
# Password checks at once per worker; each takes up to 128 MiB for a few tenths of a second.
DEFAULT_PASSWORD_CHECKS = 2

STORE = web.AppKey("store") if hasattr(web, "AppKey") else "store"


class Config:
    def __init__(self, master, rise_per_second=None, grace=DEFAULT_GRACE, clock=time.time,
                 refresh_seconds=300, offline_allowance=DEFAULT_OFFLINE_ALLOWANCE, admin_token=None,
                 body_timeout=10.0, max_registrations=32, transfer_lifetime=transfer.DEFAULT_LIFETIME,
                 transfer_tries_per_address=transfer.DEFAULT_TRIES_PER_ADDRESS,
                 transfer_tries_window=transfer.DEFAULT_TRIES_WINDOW,
                 transfer_body_timeout=DEFAULT_TRANSFER_BODY_TIMEOUT, password_checks=DEFAULT_PASSWORD_CHECKS,
                 restore_key_lifetime=transfer.DEFAULT_RESTORE_KEY_LIFETIME):
        self.master = master
        # None: each event's bound from the catalogue; a number: that bound for every event (rehearsals, loads).
        self.rise_per_second = rise_per_second
        self.offline_allowance = offline_allowance
        # The operator's token (a secret: never logged); None: no operator's view.
        self.admin_token = admin_token
        self.body_timeout = body_timeout
        self.max_registrations = max_registrations
        self.grace = grace
        self.clock = clock
        self.refresh_seconds = refresh_seconds
        self.transfer_lifetime = transfer_lifetime
        self.transfer_tries_per_address = transfer_tries_per_address
        self.transfer_tries_window = transfer_tries_window
        self.transfer_body_timeout = transfer_body_timeout
        self.restore_key_lifetime = restore_key_lifetime
        self.password_checks = password_checks


_dumps = json.JSONEncoder(ensure_ascii=False).encode


def _json(data, status=200, headers=None):
    return web.Response(body=_dumps(data).encode("utf-8"), status=status, content_type="application/json",
                        charset="utf-8", headers=headers)


def _fail(status, message, headers=None):
    return _json({"error": message}, status, headers)


def _seconds(now):
    """The service's clock as the answers carry it: whole seconds since the epoch, as a string."""
    return str(int(now))


def _needs_token():
    return _fail(401, "a valid \"Authorization: Bearer TOKEN\" is needed")


class BadRequest(Exception):
    pass


def _no_constants(name):
    raise BadRequest(f"{name} is not a JSON value here")


def _quoted(text):
    """A field name from a body, quoted for a message: escaped, so that no character of it can break the answer."""
    return json.dumps(text[:64])


def _unique(pairs):
    out = {}
    for k, v in pairs:
        if k in out:
            raise BadRequest(f"{_quoted(k)} appears twice")
        out[k] = v
    return out


class TooSlow(Exception):
    pass


async def _read_body(request, limit=MAX_BODY, timeout=None):
    """The body, at most limit + 1 bytes of it, within the body timeout (TooSlow after it)."""
    content = request.content
    # Nearly every body has arrived with its headers: taken as it is, without a timer.
    data = content.read_nowait(limit + 1)
    if content.at_eof() or len(data) > limit:
        return data
    try:
        async with asyncio.timeout(timeout or request.app[STORE].config.body_timeout):
            return await _read_rest(content, data, limit)
    except TimeoutError:
        raise TooSlow() from None


async def _read_rest(content, data, limit):
    """A read gives what has arrived so far, so a body that comes in several pieces is read until its end."""
    if not data:
        data = await content.read(limit + 1)
    while data and len(data) <= limit and not content.at_eof():
        more = await content.read(limit + 1 - len(data))
        if not more:
            break
        data += more
    return data


# The score post as every game sends it; anything else goes through the full check of _body.
_PLAIN_SCORE = re.compile(rb'[ \t\n\r]*\{[ \t\n\r]*"score"[ \t\n\r]*:[ \t\n\r]*"(0|[1-9][0-9]{0,9})"'
                          rb'[ \t\n\r]*\}[ \t\n\r]*\Z')


# Bodies are flat objects; a little nesting still gets its type error, deep nesting is refused before parsing.
MAX_DEPTH = 8
# A string is skipped a run of plain characters at a time: a transfer's save (1.4 MB of one string) is passed in
# milliseconds, where a character at a time held the worker's loop for a tenth of a second.
_BRACKETS = re.compile(rb'"[^"\\]*(?:\\.[^"\\]*)*"|[\[\]{}]')


def _too_deep(data):
    depth = 0
    for m in _BRACKETS.finditer(data):
        c = m.group(0)
        if c in (b"[", b"{"):
            depth += 1
            if depth > MAX_DEPTH:
                return True
        elif c in (b"]", b"}"):
            depth -= 1
    return False


_TYPE_NAMES = {str: "string", dict: "object"}


async def _body(request, fields, required, data=None, limit=MAX_BODY):
    """The request's JSON object with only `fields` (name -> type); BadRequest otherwise."""
    if data is None:
        data = await _read_body(request)
    if len(data) > limit:
        raise BadRequest(f"the body is larger than {limit} bytes")
    if not data.strip() and not required:
        return {}
    if _too_deep(data):
        raise BadRequest(f"the body nests deeper than {MAX_DEPTH} levels")
    try:
        obj = json.loads(data.decode("utf-8"), object_pairs_hook=_unique, parse_constant=_no_constants)
    except UnicodeDecodeError:
        raise BadRequest("the body is not UTF-8") from None
    except RecursionError:
        raise BadRequest(f"the body nests deeper than {MAX_DEPTH} levels") from None
    except ValueError as e:
        if isinstance(e, BadRequest):
            raise
        raise BadRequest(f"the body is not JSON ({e})") from None
    if not isinstance(obj, dict):
        raise BadRequest("the body must be a JSON object")
    for key, value in obj.items():
        if key not in fields:
            raise BadRequest(f"unknown field {_quoted(key)}")
        if not isinstance(value, fields[key]):
            raise BadRequest(f"\"{key}\" must be a{'n' if fields[key] is dict else ''} "
                             f"{_TYPE_NAMES.get(fields[key], fields[key].__name__)}")
    for key in required:
        if key not in obj:
            raise BadRequest(f"\"{key}\" is missing")
    return obj


def _spreadsheet_safe(text):
    """A player's name as a cell of the operator's CSV: a name that a spreadsheet would take for a formula is
    written as text."""
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t", "\r") else text


def _bearer(request):
    header = request.headers.get("Authorization", "")
    scheme, _, token = header.partition(" ")
    if scheme.lower() != "bearer" or not TOKEN.match(token.strip()):
        return None
    return token.strip()


def _gone(state):
    if state == "used":
        return _fail(410, "this transfer has been used already")
    return _fail(410, "this transfer has ended (too many wrong passwords, or a newer transfer replaced it)")


class _AddressTry:
    """One try of a client address at a transfer (a password or a restore key). It is counted before the check, so
    that two workers cannot race past the address's limit, and given back once the check turns out not to be a
    guess (the right password or key, or a transfer that is gone); the try that uses the address's last one is
    logged."""

    def __init__(self, service, request, guesses):
        self.store = service.store
        self.address = request.remote or "unknown"
        self.limit, self.window = service.config.transfer_tries_per_address, service.config.transfer_tries_window
        self.guesses = guesses
        self.guessed = True
        self.count = 0

    async def refused(self):
        """The 429 answer when the address has no try left, else None (the try is taken)."""
        wait, self.count = await self.store.try_address(self.address, self.limit, self.window)
        if not wait:
            return None
        return _fail(429, "too many wrong tries from this address; try again after the Retry-After seconds",
                     headers={"Retry-After": str(wait)})

    async def settle(self):
        if not self.guessed:
            try:
                await self.store.refund_address(self.address)
            except StoreUnavailable:
                pass
        elif self.count == self.limit:
            log.warning("transfer: %s made %d wrong tries (%s) within %g s; its tries wait for the rest of that "
                        "time", self.address, self.count, self.guesses, self.window)


class Service:
    def __init__(self, store, config):
        self.store = store
        self.config = config
        self.events = {}
        self._bounds = {}  # lobiId -> (the event, its PostBound), made once
        self._refresher = None
        self.registering = 0
        # Passwords are checked on threads of their own: a burst of restores waits there, never the event loop.
        self.password_checks = concurrent.futures.ThreadPoolExecutor(max_workers=max(1, config.password_checks),
                                                                     thread_name_prefix="password")

    # --- events ---

    async def load(self):
        events, skipped, bounds = await load_events(self.config.master)
        for reason in skipped:
            log.warning("master data: %s skipped", reason)
        if not events:
            log.warning("master data at %s has no ranking events", self.config.master)
        if [(e.lobi_id, e.pulls_per_second) for e in events.values()] != \
                [(e.lobi_id, e.pulls_per_second) for e in self.events.values()]:
            for line in bounds:
                log.info("score bound: %s", line)
        self.events = events

    async def _refresh_loop(self):
        while True:
            await asyncio.sleep(self.config.refresh_seconds)
            try:
                await self.load()
            except MasterDataError as e:
                log.warning("master data not refreshed, the events stay as they were: %s", e)
            except Exception:  # a fault of ours must not end the reloads for the rest of the worker's life
                log.exception("master data not refreshed, the events stay as they were")

    def rise_per_second(self, event):
        if self.config.rise_per_second is not None:
            return self.config.rise_per_second
        return event.pulls_per_second

    def _event(self, request):
        lobi_id = request.match_info["lobiId"]
        if not LOBI_ID.match(lobi_id):
            return None
        return self.events.get(lobi_id)

    # --- handlers ---

    async def register(self, request):
        # A burst of new players (a store feature, a new event's announcement) is taken a few at a time; the rest
        # are told when to come again, spread over a few seconds, instead of all waiting on Redis until their
        # calls time out.
        if self.registering >= self.config.max_registrations:
            return _fail(429, "too many new players at once; send again after the Retry-After seconds",
                         headers={"Retry-After": str(random.randint(1, 3))})
        self.registering += 1
        try:
            body = await _body(request, {"name": str}, required=())
            name = clean_name(body["name"]) if "name" in body else None
            player_id, token = await self.store.register(name)
        finally:
            self.registering -= 1
        return _json({"id": player_id, "token": token}, 201)

    async def _authorise(self, request, player_id=None):
        token = _bearer(request)
        if token is None:
            return None
        owner = await self.store.player_for_token(token)
        if owner is None or (player_id is not None and not hmac.compare_digest(owner, player_id)):
            return None
        return owner

    async def post_score(self, request):
        token = _bearer(request)
        if token is None:
            return _needs_token()
        try:
            score, event = await self._score_request(request)
        except BadRequest:
            # A bad token is told before a bad body, as for every write.
            if await self.store.player_for_token(token) is None:
                return _needs_token()
            raise
        if isinstance(event, web.Response):
            if await self.store.player_for_token(token) is None:
                return _needs_token()
            return event
        # The token and the score's bound are checked by the store in the same round trip as the write: nothing
        # is written for a token that is nobody's or a rise no play can make.
        now = self.config.clock()
        rate = self.rise_per_second(event)
        made = self._bounds.get(event.lobi_id)
        if made is None or made[0] is not event:  # a reload brings new events
            made = self._bounds[event.lobi_id] = (event, PostBound(
                pulls_per_second=rate, first_since=event.start - self.config.grace,
                allowance_seconds=self.config.offline_allowance, standing=event.holes))
        bound = made[1]
        done = await self.store.post_score(event.lobi_id, token, score, now, bound)
        if done is None:
            return _needs_token()
        if done.refused:
            return _fail(422, f"a score rises by at most {rate:.4g} a second (since the event began, or since the "
                              f"player's last accepted score and {self.config.offline_allowance:g} s more); at most "
                              f"{done.allowed} now")
        return _json({"result": "ok", "ranking": {"id": event.lobi_id}, "score": str(done.kept),
                      "now": _seconds(now), "phase": event.phase(now)})

    async def _score_request(self, request):
        """(score, event) of a score post, or (score, the refusal) for an event that takes no such score."""
        data = await _read_body(request)
        plain = _PLAIN_SCORE.match(data) if len(data) <= MAX_BODY else None
        if plain is not None:
            text = plain.group(1).decode("ascii")
        else:
            text = (await _body(request, {"score": str}, required=("score",), data=data))["score"]
        if not SCORE.match(text) or int(text) > MAX_SCORE:
            raise BadRequest(f"\"score\" must be a decimal integer from 0 to {MAX_SCORE}")
        score = int(text)
        event = self._event(request)
        if event is None:
            return score, _fail(404, "no such ranking event")
        now = self.config.clock()
        if not event.is_open(now, self.config.grace):
            return score, _fail(409, "the ranking event is not running")
        return score, event

    async def put_name(self, request):
        player_id = request.match_info["playerId"]
        if not PLAYER_ID.match(player_id) or await self._authorise(request, player_id) is None:
            return _fail(401, "a valid \"Authorization: Bearer TOKEN\" of this player is needed")
        body = await _body(request, {"name": str}, required=("name",))
        name = clean_name(body["name"])
        await self.store.set_name(player_id, name)
        return _json({"result": "ok", "name": name})

    async def ranks(self, request):
        player_id = request.match_info["playerId"]
        if not PLAYER_ID.match(player_id):
            return _fail(404, "no such player")
        now = self.config.clock()
        listed = [e.lobi_id for e in self.events.values() if e.is_listed(now, self.config.grace)]
        places = await self.store.places(player_id, listed)
        if places is None:
            return _fail(404, "no such player")
        rankings = []
        for lobi_id in listed:
            place = places.get(lobi_id)
            order = {} if place is None else {"rank": str(place[0]), "name": place[1], "score": str(place[2])}
            rankings.append({"ranking": {"id": lobi_id}, "order": order, "phase": self.events[lobi_id].phase(now)})
        return _json({"now": _seconds(now), "rankings": rankings})

    def _limit(self, request, default, cap=TOP_CAP):
        text = request.query.get("limit")
        if text is None:
            return default
        if not re.match(r"^[0-9]{1,6}$", text) or int(text) < 1:
            raise BadRequest("\"limit\" must be a positive integer")
        return min(int(text), cap)

    async def top(self, request):
        limit = self._limit(request, DEFAULT_TOP)
        event = self._event(request)
        if event is None:
            return _fail(404, "no such ranking event")
        rows = await self.store.top(event.lobi_id, limit)
        orders = [{"rank": str(rank), "name": name, "score": str(score)} for rank, name, score, _ in rows]
        now = self.config.clock()
        return _json({"ranking": {"id": event.lobi_id}, "orders": orders, "now": _seconds(now),
                      "phase": event.phase(now)})

    async def event_page(self, request):
        event = self._event(request)
        if event is None:
            return web.Response(status=404, text=page.not_found(), content_type="text/html", charset="utf-8")
        player = request.query.get("player", "")
        rows = await self.store.top(event.lobi_id, DEFAULT_TOP)
        html = page.event_page(event, rows, player if PLAYER_ID.match(player) else None, self.config.clock())
        return web.Response(text=html, content_type="text/html", charset="utf-8")

    async def index_page(self, request):
        html = page.index_page(list(self.events.values()), self.config.clock())
        return web.Response(text=html, content_type="text/html", charset="utf-8")

    # --- moving a game to another machine ---

    async def issue_transfer(self, request):
        player_id = request.match_info["playerId"]
        if not PLAYER_ID.match(player_id) or await self._authorise(request, player_id) is None:
            return _fail(401, "a valid \"Authorization: Bearer TOKEN\" of this player is needed")
        too_large = _fail(413, f"the body is larger than {transfer.MAX_ISSUE_BODY} bytes (a save of at most "
                               f"{transfer.MAX_SAVE} bytes)", headers={"Connection": "close"})
        if request.content_length is not None and request.content_length > transfer.MAX_ISSUE_BODY:
            return too_large
        data = await _read_body(request, transfer.MAX_ISSUE_BODY, self.config.transfer_body_timeout)
        if len(data) > transfer.MAX_ISSUE_BODY:
            return too_large
        body = await _body(request, {"verifier": dict, "save": str}, required=("verifier", "save"), data=data,
                           limit=transfer.MAX_ISSUE_BODY)
        try:
            verifier = transfer.Verifier.from_body(body["verifier"])
            transfer.read_save(body["save"])
        except transfer.Refused as e:
            return _fail(e.status, str(e))
        lifetime = self.config.transfer_lifetime
        expires = int(self.config.clock() + lifetime)
        transfer_id = await self.store.issue_transfer(player_id, verifier.stored(), body["save"], expires, lifetime,
                                                      transfer.new_id)
        if transfer_id is None:
            return _fail(401, "a valid \"Authorization: Bearer TOKEN\" of this player is needed")
        expires_at = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(expires))
        log.info("transfer: player %s issued a transfer of its game (%d bytes), open until %s", player_id,
                 len(body["save"]) * 3 // 4, expires_at)
        return _json({"transferId": transfer_id, "expiresAt": expires_at}, 201)

    async def restore_transfer(self, request):
        transfer_id = transfer.read_id(request.match_info["transferId"])
        body = await _body(request, {"password": str}, required=("password",))
        try:
            body["password"].encode("utf-8")
        except UnicodeEncodeError:
            raise BadRequest("\"password\" is not text (a lone surrogate)") from None
        if transfer_id is None:
            return _fail(404, "no such transfer (an ID is 12 letters and digits)")
        attempt = _AddressTry(self, request, "wrong passwords, unknown IDs")
        refused = await attempt.refused()
        if refused is not None:
            return refused
        # The address's try is kept for a wrong password or an unknown ID, given back otherwise.
        try:
            found = await self.store.try_transfer(transfer_id, transfer.MAX_WRONG_PASSWORDS)
            if found.state == "unknown":
                return _fail(404, "no such transfer, or it has expired")
            if found.state != "open":
                attempt.guessed = False
                return _gone(found.state)
            verifier = transfer.Verifier.from_stored(found.verifier)
            right = await asyncio.get_running_loop().run_in_executor(self.password_checks, verifier.matches,
                                                                     body["password"])
            if not right:
                return await self._wrong_password(transfer_id, found.tries, attempt.address)
            attempt.guessed = False
            key = transfer.new_restore_key()
            until = self.config.clock() + self.config.restore_key_lifetime
            offered = await self.store.offer_transfer(transfer_id, transfer.hash_restore_key(key), until)
            if not isinstance(offered, Offered):
                return _gone(offered) if offered != "unknown" else _fail(404, "no such transfer, or it has "
                                                                              "expired")
            log.info("transfer: player %s's game was downloaded to another machine; the transfer waits for its "
                     "completion", offered.player)
            return _json({"playerId": offered.player, "name": offered.name, "save": offered.save,
                          "restoreKey": key})
        finally:
            await attempt.settle()

    async def complete_transfer(self, request):
        transfer_id = transfer.read_id(request.match_info["transferId"])
        body = await _body(request, {"restoreKey": str}, required=("restoreKey",))
        if transfer_id is None:
            return _fail(404, "no such transfer (an ID is 12 letters and digits)")
        attempt = _AddressTry(self, request, "wrong passwords, restore keys, unknown IDs")
        refused = await attempt.refused()
        if refused is not None:
            return refused
        # The address's try is kept for a wrong key or an unknown ID, given back otherwise.
        try:
            key = transfer.read_restore_key(body["restoreKey"])
            if key is None:
                return _fail(403, "wrong or expired restore key")
            restored = await self.store.complete_transfer(transfer_id, transfer.hash_restore_key(key),
                                                          transfer.restore_token(key), self.config.clock(),
                                                          list(self.events))
            if restored == "wrong":
                return _fail(403, "wrong or expired restore key")
            if restored == "unknown":
                return _fail(404, "no such transfer, or it has expired")
            attempt.guessed = False
            if not isinstance(restored, Restored):
                return _gone(restored)
            log.info("transfer: player %s restored its game on another machine; its old token is revoked",
                     restored.player)
            return _json({"playerId": restored.player, "token": restored.token})
        finally:
            await attempt.settle()

    async def _wrong_password(self, transfer_id, tries, address):
        left = transfer.MAX_WRONG_PASSWORDS - tries
        if left <= 0:
            await self.store.end_transfer(transfer_id)
            log.warning("transfer: a transfer ended after %d wrong passwords (the last from %s)", tries, address)
            return _gone("ended")
        return _json({"error": "wrong password", "triesLeft": left}, 403)

    # --- the operator's view (Authorization: Bearer ADMIN_TOKEN) ---

    def _admin(self, request):
        header = request.headers.get("Authorization", "")
        scheme, _, token = header.partition(" ")
        token = token.strip().encode("utf-8", "replace")
        # Compared in constant time whatever the length: a digest of each side.
        return (self.config.admin_token is not None and scheme.lower() == "bearer" and
                hmac.compare_digest(hashlib.sha256(token).digest(),
                                    hashlib.sha256(self.config.admin_token.encode("utf-8")).digest()))

    def _admin_event(self, request):
        if not self._admin(request):
            return None, _fail(401, "the operator's token is needed")
        event = self._event(request)
        if event is None:
            return None, _fail(404, "no such ranking event")
        return event, None

    async def admin_flagged(self, request):
        event, refusal = self._admin_event(request)
        if refusal is not None:
            return refusal
        limit = self._limit(request, DEFAULT_TOP, cap=10_000)
        entries = await self.store.flagged(event.lobi_id, limit)
        return _json({"ranking": {"id": event.lobi_id}, "name": event.name, "flagged": entries})

    async def admin_remove_player(self, request):
        if not self._admin(request):
            return _fail(401, "the operator's token is needed")
        player_id = request.match_info["playerId"]
        if not PLAYER_ID.match(player_id):
            return _fail(404, "no such player")
        removed = await self.store.remove_player(player_id, list(self.events))
        if removed is None:
            return _fail(404, "no such player")
        log.warning("operator: player %s removed from %d events (%s) and its account closed", player_id,
                    len(removed), ", ".join(removed) or "none")
        return _json({"result": "ok", "removed": removed})

    async def admin_final_list(self, request):
        event, refusal = self._admin_event(request)
        if refusal is not None:
            return refusal
        rows = await self.store.everyone(event.lobi_id)
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(["rank", "player", "name", "score"])
        for rank, name, score, player_id in rows:
            writer.writerow([rank, player_id, _spreadsheet_safe(name), score])
        filename = f"{event.lobi_id}-{event.phase(self.config.clock())}.csv"
        return web.Response(body=out.getvalue().encode("utf-8-sig"), content_type="text/csv", charset="utf-8",
                            headers={"Content-Disposition": f"attachment; filename=\"{filename}\""})

    async def health(self, request):
        await self.store.ping()
        return _json({"result": "ok", "events": len(self.events)})


def _answering_errors(handler):
    """The handler, with the refusals and Redis failures of every path answered the same way (made once per path,
    not per request as a middleware is)."""
    async def handle(request):
        try:
            return await handler(request)
        except BadRequest as e:
            return _fail(400, str(e))
        except TooSlow:
            return _fail(408, "the body did not arrive in time", headers={"Connection": "close"})
        except NameRefused as e:
            return _fail(400, str(e))
        except StoreUnavailable as e:
            log.warning("%s %s: Redis unavailable: %s", request.method, request.path, e)
            return _fail(503, "the ranking store is unavailable; send again later")
    return handle


def make_app(store, config):
    service = Service(store, config)
    app = web.Application(client_max_size=MAX_BODY * 4)
    app[STORE] = service
    # The router tries the paths in this order: the busiest first.
    routes = [
        (web.post, "/v1/events/{lobiId}/scores", service.post_score),
        (web.get, "/v1/players/{playerId}/ranks", service.ranks),
        (web.get, "/v1/events/{lobiId}/top", service.top),
        (web.post, "/v1/players", service.register),
        (web.put, "/v1/players/{playerId}/name", service.put_name),
        (web.post, "/v1/players/{playerId}/transfer", service.issue_transfer),
        (web.post, "/v1/transfers/{transferId}", service.restore_transfer),
        (web.post, "/v1/transfers/{transferId}/complete", service.complete_transfer),
        (web.get, "/events/{lobiId}", service.event_page),
        (web.get, "/events", service.index_page),
        (web.get, "/healthz", service.health),
    ]
    if config.admin_token is not None:
        routes += [
            (web.get, "/admin/events/{lobiId}/flagged", service.admin_flagged),
            (web.get, "/admin/events/{lobiId}/final.csv", service.admin_final_list),
            (web.delete, "/admin/players/{playerId}", service.admin_remove_player),
        ]
    app.add_routes([route(path, _answering_errors(handler)) for route, path, handler in routes])

    async def start(app):
        await service.load()
        service._refresher = asyncio.get_running_loop().create_task(service._refresh_loop())

    async def stop(app):
        if service._refresher:
            service._refresher.cancel()
        await store.close()
        service.password_checks.shutdown(wait=False, cancel_futures=True)

    app.on_startup.append(start)
    app.on_cleanup.append(stop)
    return app
