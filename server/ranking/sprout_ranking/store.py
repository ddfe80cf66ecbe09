"""Players and scores in Redis, on one server or a Redis Cluster.

Keys (every key carries a hash tag, so each event's keys share one cluster slot and events spread over the nodes):
  sprout:event:{LOBI_ID}:scores   sorted set, member a player id, score the player's best; written with ZADD GT,
                                  so a repeated or late send never lowers a score
  sprout:player:{ID}              hash: "token" (SHA-256 of the player's token, hex), "name", "created"
  sprout:token:{SHA256}           the player id a token hash belongs to
  sprout:event:{LOBI_ID}:tokens   hash: token hash -> "PLAYER_ID TIME", for the players who have posted to the
                                  event: the player and the service's time of its last accepted post, from which
                                  the next post's bound counts (beside the scores, in the event's slot, so a post
                                  checks its token and writes its score in one script)
  sprout:event:{LOBI_ID}:posted   hash: player id -> the time of its last accepted post, for a player whose field
                                  of the tokens hash is of the older form (the player id alone, from a store
                                  written before the time moved there) or whose token was revoked (a restore);
                                  moved into the tokens hash at the player's next accepted post
  sprout:event:{LOBI_ID}:flagged  list, newest first (the last 10,000): the posts taken above half their bound,
                                  as JSON {"player", "score", "previous", "seconds", "allowed", "at"}
  sprout:transfer:{ID}            hash: a transfer of a game to another machine, expiring with the transfer:
                                  "state" (open, used, ended), "player", "tries" (passwords tried), "expires", and
                                  while open the password's verifier ("salt", "n", "r", "p", "hash") and "save"
                                  (base64); once the right password was given, "restore" (SHA-256 of the restore
                                  key that finishes the restore, hex) and "restore-until" (the service's time it
                                  holds until); a used one keeps the first four and the key (a completion asked
                                  again answers again), an ended one only the first four, so a second try is told
                                  it is gone rather than unknown
  sprout:transfer-tries:{ADDRESS} the wrong tries (a wrong password, an unknown ID) of one client address in the
                                  current window, expiring with it
The player's hash also holds "transfer", the ID of its last issued transfer (a new one ends it).

Only hashes of tokens are stored. Every call raises StoreUnavailable when Redis cannot answer in time.
"""

import asyncio
import hashlib
import json
import secrets
import time
from dataclasses import dataclass

import redis.asyncio as aioredis
import redis.exceptions
from redis.asyncio.cluster import ClusterNode, RedisCluster

from .names import DEFAULT_NAME

# One round trip for a score: the token is checked against the event's own copy of the token index (in the event's
# slot), the rise checked against the player's bound, the score raised (never lowered) and what is kept answered.
# A token the event has not seen yet answers nil; the caller checks it against the token index and sends it along
# (ARGV[3]) to be remembered.
#   KEYS: scores, tokens, flagged, posted (the last posts of players not yet moved to the tokens hash)
#   ARGV: score, token hash, owner or '', now, pulls a second, allowance seconds, first post counts from, standing
# The event's tokens hash keeps, for each token, its player and the time of the player's last accepted post
# ("PLAYER TIME"), so a post reads and writes one field beside the score. The posted hash keeps the time of a player
# whose field is of the older form (the player id alone) or whose token was revoked (_REVOKE); it is moved over at
# the player's next accepted post.
# The bound: a first post rises from 0 by the rate over the time since the event began (less the grace); a later
# one from the kept score by the rate over the time since the player's last accepted post plus the allowance; both
# may add the sprouts that stood grown in the field. Above it: refused, nothing written. Above half the rate's
# part: taken and flagged for review. A score that does not rise writes only the time.
_POST_SCORE = """
local entry = redis.call('HGET', KEYS[2], ARGV[2])
local owner, last, moved
if entry then
  local cut = string.find(entry, ' ', 1, true)
  if cut then
    owner, last = string.sub(entry, 1, cut - 1), tonumber(string.sub(entry, cut + 1))
  else
    owner, moved = entry, true
    last = redis.call('HGET', KEYS[4], owner)
    if last then last = tonumber(last) end
  end
else
  if ARGV[3] == '' then return false end
  owner, moved = ARGV[3], true
  -- A player new to the event's index may have posted with a token revoked since (a restore on another machine):
  -- the revocation kept that post's time in the posted hash.
  last = redis.call('HGET', KEYS[4], owner)
  if last then last = tonumber(last) end
end
local score, now, rate = tonumber(ARGV[1]), tonumber(ARGV[4]), tonumber(ARGV[5])
local kept = redis.call('ZSCORE', KEYS[1], owner)
local base = kept and tonumber(kept) or 0
local since = last and (now - last + tonumber(ARGV[6])) or (now - tonumber(ARGV[7]))
if since < 0 then since = 0 end
local played = rate * since
local allowed = math.floor(base + played + tonumber(ARGV[8]))
if score > allowed then return {owner, kept or '0', 'refused', tostring(allowed)} end
redis.call('HSET', KEYS[2], ARGV[2], owner .. ' ' .. ARGV[4])
if moved then redis.call('HDEL', KEYS[4], owner) end
local mark = ''
if score - base - tonumber(ARGV[8]) > played / 2 then
  mark = 'flagged'
  redis.call('LPUSH', KEYS[3], cjson.encode({player = owner, score = score, previous = base,
    seconds = math.floor(since), allowed = allowed, at = math.floor(now)}))
  redis.call('LTRIM', KEYS[3], 0, 9999)
end
if not kept or score > base then
  redis.call('ZADD', KEYS[1], ARGV[1], owner)
  kept = ARGV[1]
end
return {owner, kept, mark, tostring(allowed)}
"""

# Tokens revoked in one event's copy of the token index: each field goes, its last post's time kept for the player
# in the posted hash (unless a later one is there), so that the player's next post, with a new token, is bounded
# from that post and not from the event's start.
#   KEYS: tokens, posted   ARGV: token hashes
_REVOKE = """
for _, digest in ipairs(ARGV) do
  local entry = redis.call('HGET', KEYS[1], digest)
  if entry then
    local cut = string.find(entry, ' ', 1, true)
    if cut then
      local owner, at = string.sub(entry, 1, cut - 1), string.sub(entry, cut + 1)
      local kept = redis.call('HGET', KEYS[2], owner)
      if not kept or tonumber(kept) < tonumber(at) then redis.call('HSET', KEYS[2], owner, at) end
    end
    redis.call('HDEL', KEYS[1], digest)
  end
end
return 0
"""

# A player's place in one event: its score and how many players are above it (equal scores share a place).
_PLACE = """
local score = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not score then return false end
return {score, redis.call('ZCOUNT', KEYS[1], '(' .. score, '+inf')}
"""


# A transfer is made once under its ID (an ID drawn twice is drawn again) and expires with the transfer.
#   ARGV: expires at (the service's clock, seconds since the epoch), seconds until then, player, salt, n, r, p,
#         hash, save
_CREATE_TRANSFER = """
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'state', 'open', 'player', ARGV[3], 'tries', 0, 'expires', ARGV[1],
  'salt', ARGV[4], 'n', ARGV[5], 'r', ARGV[6], 'p', ARGV[7], 'hash', ARGV[8], 'save', ARGV[9])
redis.call('EXPIRE', KEYS[1], ARGV[2])
return 1
"""

# The player's open transfer is the one just made; the one it replaces is answered (to be ended). Nothing for a
# player whose account was closed meanwhile.
_SWAP_TRANSFER = """
if redis.call('HEXISTS', KEYS[1], 'token') == 0 then return false end
local old = redis.call('HGET', KEYS[1], 'transfer')
redis.call('HSET', KEYS[1], 'transfer', ARGV[1])
return old or ''
"""

# A try at an open transfer, counted before its password is checked, so that workers checking at once cannot
# together go past the limit: {state} of a transfer that is not open, else its verifier and the tries so far
# with this one. A try beyond the limit (others in flight took the last ones) is refused as ended.
#   ARGV: the most tries
_TRY_TRANSFER = """
local f = redis.call('HMGET', KEYS[1], 'state', 'salt', 'n', 'r', 'p', 'hash', 'tries')
if not f[1] then return false end
if f[1] ~= 'open' then return {f[1]} end
local tries = tonumber(f[7]) + 1
if tries > tonumber(ARGV[1]) then return {'ended'} end
redis.call('HSET', KEYS[1], 'tries', tries)
return {'open', f[2], f[3], f[4], f[5], f[6], tostring(tries)}
"""

# An open transfer ends (too many wrong passwords, replaced, its player removed): it keeps its state and player
# until it expires, the verifier and the save go.
_END_TRANSFER = """
if redis.call('HGET', KEYS[1], 'state') ~= 'open' then return 0 end
redis.call('HDEL', KEYS[1], 'salt', 'n', 'r', 'p', 'hash', 'save', 'restore', 'restore-until')
redis.call('HSET', KEYS[1], 'state', 'ended')
return 1
"""

# The right password: a restore key is given for the new machine to finish the restore with once it has checked
# the save (a newer key replaces an earlier one). The try the password took is given back: a right password never
# counts towards the wrong ones. The player and the save are answered; nil for a transfer that is not open.
#   ARGV: the key's hash, the service's time until which it holds
_OFFER_TRANSFER = """
local state = redis.call('HGET', KEYS[1], 'state')
if state ~= 'open' then return {state or ''} end
redis.call('HSET', KEYS[1], 'restore', ARGV[1], 'restore-until', ARGV[2])
if tonumber(redis.call('HGET', KEYS[1], 'tries')) > 0 then redis.call('HINCRBY', KEYS[1], 'tries', -1) end
return {'open', redis.call('HGET', KEYS[1], 'player'), redis.call('HGET', KEYS[1], 'save')}
"""

# The restore key, checked: an open transfer with its current key in time is used (no second completion gets past
# this) and its player answered ("claimed"); a used one whose key this is, within its time, answers its player
# again ("again", with whether its save is still there, i.e. the token was never put in place) so that a
# completion whose answer was lost can be asked again; a wrong or late key of an open transfer is "wrong"; else
# the transfer's state.
#   ARGV: the key's hash, the service's time now
_CLAIM_TRANSFER = """
local f = redis.call('HMGET', KEYS[1], 'state', 'restore', 'restore-until', 'player')
if not f[1] then return {''} end
local right = f[2] ~= false and f[2] == ARGV[1] and tonumber(f[3]) >= tonumber(ARGV[2])
if f[1] == 'open' then
  if not right then return {'wrong'} end
  redis.call('HSET', KEYS[1], 'state', 'used')
  return {'claimed', f[4]}
end
if f[1] == 'used' and right then
  return {'again', f[4], tostring(redis.call('HEXISTS', KEYS[1], 'save'))}
end
return {f[1]}
"""

# A completion that failed on the way (Redis away) leaves the transfer open again, its key still good.
_REOPEN_TRANSFER = """
if redis.call('HGET', KEYS[1], 'state') ~= 'used' or redis.call('HEXISTS', KEYS[1], 'save') == 0 then return 0 end
redis.call('HSET', KEYS[1], 'state', 'open')
return 1
"""

# A try from one client address, counted before it is made: {0, the tries in the window with this one} when
# taken, else {the seconds until the window ends, the tries}.
#   ARGV: the most tries in a window, the window in seconds
_ADDRESS_TRY = """
local count = tonumber(redis.call('GET', KEYS[1]) or '0')
if count >= tonumber(ARGV[1]) then
  local ttl = redis.call('TTL', KEYS[1])
  if ttl < 1 then redis.call('EXPIRE', KEYS[1], ARGV[2]); ttl = tonumber(ARGV[2]) end
  return {ttl, count}
end
count = redis.call('INCR', KEYS[1])
if redis.call('TTL', KEYS[1]) < 0 then redis.call('EXPIRE', KEYS[1], ARGV[2]) end
return {0, count}
"""

# A try that turned out not to be a guess (the right password, a transfer already used) is given back.
_ADDRESS_REFUND = """
local count = tonumber(redis.call('GET', KEYS[1]) or '0')
if count > 0 then redis.call('DECR', KEYS[1]) end
return 0
"""

# The player's token replaced, if it is still the one its old tokens were revoked for: the player's name, or nil.
#   ARGV: the old token's hash, the new one's
_SWAP_TOKEN = """
if redis.call('HGET', KEYS[1], 'token') ~= ARGV[1] then return false end
redis.call('HSET', KEYS[1], 'token', ARGV[2])
return redis.call('HGET', KEYS[1], 'name') or ''
"""


class _Script:
    def __init__(self, text):
        self.text = text
        self.sha = hashlib.sha1(text.encode("utf-8")).hexdigest()


POST_SCORE = _Script(_POST_SCORE)
REVOKE = _Script(_REVOKE)
PLACE = _Script(_PLACE)
CREATE_TRANSFER = _Script(_CREATE_TRANSFER)
SWAP_TRANSFER = _Script(_SWAP_TRANSFER)
TRY_TRANSFER = _Script(_TRY_TRANSFER)
END_TRANSFER = _Script(_END_TRANSFER)
OFFER_TRANSFER = _Script(_OFFER_TRANSFER)
CLAIM_TRANSFER = _Script(_CLAIM_TRANSFER)
REOPEN_TRANSFER = _Script(_REOPEN_TRANSFER)
ADDRESS_TRY = _Script(_ADDRESS_TRY)
ADDRESS_REFUND = _Script(_ADDRESS_REFUND)
SWAP_TOKEN = _Script(_SWAP_TOKEN)


def _script_command(item, whole):
    """The command of a batch's script item, (key, script, keys, args)."""
    _, script, keys, args = item
    return (("EVAL", script.text) if whole else ("EVALSHA", script.sha)) + (len(keys), *keys, *args)


class StoreUnavailable(Exception):
    pass


class PostBound:
    """An event's bound as the post script takes it (its arguments made once per event)."""

    def __init__(self, pulls_per_second, first_since, allowance_seconds, standing):
        self.pulls_per_second = pulls_per_second
        self.first_since = first_since          # a first post's bound counts from here (start less the grace)
        self.allowance_seconds = allowance_seconds
        self.standing = standing                # sprouts that can stand grown at once
        self.arguments = (repr(float(pulls_per_second)), repr(float(allowance_seconds)),
                          repr(float(first_since)), str(int(standing)))


@dataclass(frozen=True)
class Posted:
    player: str
    kept: int          # the player's score after this post (the best of the stored and the sent one)
    refused: bool      # above the bound: nothing written
    flagged: bool      # taken, above half the bound
    allowed: int


@dataclass(frozen=True)
class TransferTry:
    """What a try at a transfer found: its state ("open", "used", "ended", or "unknown" for no such transfer or
    one that has expired); for an open one its verifier's stored fields and the tries with this one."""
    state: str
    verifier: dict = None
    tries: int = 0


@dataclass(frozen=True)
class Offered:
    """A transfer's player and save, answered to the right password (the transfer still open)."""
    player: str
    name: str
    save: str


@dataclass(frozen=True)
class Restored:
    player: str
    token: str


def event_key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:scores"


def player_key(player_id):
    return f"sprout:player:{{{player_id}}}"


def token_key(token_hash):
    return f"sprout:token:{{{token_hash}}}"


def event_tokens_key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:tokens"


def event_posted_key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:posted"


def event_flagged_key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:flagged"


def transfer_key(transfer_id):
    return f"sprout:transfer:{{{transfer_id}}}"


def address_tries_key(address):
    return f"sprout:transfer-tries:{{{address}}}"


def hash_token(token):
    return hashlib.sha256(token.encode("ascii")).hexdigest()


class _Together:
    """Commands of the requests a worker serves at once, sent to one Redis together: every call made in one turn of
    the event loop goes out in one pipeline (one write, one read of the replies), which spares Redis a read and a
    write of its own for each (most of what a short command costs it). A call waits at most for the end of the
    turn it was made in, never for a timer. Each call gets its own replies; an error reply comes back as the
    exception in its place; a connection that fails or a pipeline that takes longer than `timeout` fails every
    call in it (the connection is dropped, so no late reply is read as another's)."""

    def __init__(self, client, timeout):
        self._client = client
        self._timeout = timeout
        self._waiting = []
        self._sending = set()

    def run(self, commands):
        """A future of the replies of commands, [(args, options), ...]."""
        loop = asyncio.get_running_loop()
        done = loop.create_future()
        if not self._waiting:
            loop.call_soon(self._send)
        self._waiting.append((commands, done))
        return done

    def _send(self):
        waiting, self._waiting = self._waiting, []
        task = asyncio.ensure_future(self._pipeline(waiting))
        self._sending.add(task)  # held until it ends: the loop keeps only weak references to tasks
        task.add_done_callback(self._sending.discard)

    async def _pipeline(self, waiting):
        pipe = self._client.pipeline(transaction=False)
        for commands, _ in waiting:
            for args, options in commands:
                pipe.execute_command(*args, **options)
        try:
            replies = await asyncio.wait_for(pipe.execute(raise_on_error=False), self._timeout)
        except BaseException as e:
            failed = e if isinstance(e, Exception) else redis.exceptions.ConnectionError("the store is closing")
            for _, done in waiting:
                if not done.done():
                    done.set_exception(failed)
            if not isinstance(e, Exception):
                raise
            return
        at = 0
        for commands, done in waiting:
            if not done.done():  # a caller that gave up is not answered
                done.set_result(replies[at:at + len(commands)])
            at += len(commands)

    async def close(self):
        for task in list(self._sending):
            task.cancel()
        await asyncio.gather(*self._sending, return_exceptions=True)


class Store:
    def __init__(self, redis_url=None, cluster_nodes=None, timeout=1.0, parser_class=None, replica_wait=True):
        """One of redis_url ("redis://host:port/0") or cluster_nodes ([(host, port), ...]). parser_class picks
        redis-py's reply parser (by default hiredis's when it is installed)."""
        self._timeout = timeout
        self._replica_wait = replica_wait
        self._cluster_nodes = cluster_nodes
        self._client = None
        self._lock = asyncio.Lock()
        self._relearning = asyncio.Lock()
        # Key -> cluster slot: the slot of a key never changes (the node that holds it may), so each is computed
        # once. Bounded: the keys looked up often are a few events' and the players' being served.
        self._slots = {}
        # No socket timeout of redis-py's own: every call is bounded as a whole in _run (a cancelled command drops
        # its connection, so no reply is left behind for the next one), which spares two timers per read and a
        # task per send.
        self._options = {"socket_connect_timeout": timeout, "socket_timeout": None, "decode_responses": True}
        if parser_class is not None:
            self._options["parser_class"] = parser_class
        self._together = None
        if redis_url:
            self._client = aioredis.Redis.from_url(redis_url, **self._options)
            self._together = _Together(self._client, timeout)

    async def _redis(self):
        if self._client is not None:
            return self._client
        # A cluster client needs the cluster's slot map; built at first use, so the service starts (and answers
        # 503) while the cluster is still down.
        async with self._lock:
            if self._client is None:
                client = RedisCluster(startup_nodes=[ClusterNode(h, p) for h, p in self._cluster_nodes],
                                      **self._options)
                try:
                    await client.initialize()
                except BaseException:  # also a cancelled start: no half-made client is left open
                    await client.close()
                    raise
                self._client = client
        return self._client

    async def _run(self, work, timeout=None):
        try:
            # The call runs as a task of its own that is cancelled when the time is up: redis-py drops the
            # connection of a cancelled command, and the caller gets a timeout however redis-py took the
            # cancellation (asyncio.timeout around redis-py's own awaits can let a CancelledError through).
            # Learning a cluster's slot map and command table comes first once: it is given longer.
            if timeout is None:
                timeout = self._timeout if self._client is not None else 5 * self._timeout
            return await asyncio.wait_for(self._call(work), timeout=timeout)
        except (redis.exceptions.RedisError, redis.exceptions.RedisClusterException, OSError,
                asyncio.TimeoutError) as e:
            raise StoreUnavailable(str(e) or type(e).__name__) from None
        except (RuntimeError, AttributeError) as e:
            # A connection closed under the call when the cluster's slot map was learnt again after a failover:
            # uvloop refuses the send on its closed transport, redis-py's parser has lost its reader.
            if "closed" not in str(e) and "NoneType" not in str(e):
                raise
            raise StoreUnavailable(f"a connection closed under the call ({e})") from None

    async def _call(self, work):
        return await work(await self._redis())

    async def close(self):
        if self._together is not None:
            await self._together.close()
        if self._client is not None:
            await self._client.close()

    @property
    def cluster(self):
        return self._cluster_nodes is not None

    async def ping(self):
        async def work(r):
            if isinstance(r, RedisCluster):
                await r.ping(target_nodes=RedisCluster.PRIMARIES)
            else:
                await r.ping()
        await self._run(work)

    async def register(self, name=None):
        """A new player: (id, token). The token leaves here once and only its hash is kept."""
        async def work(r):
            for _ in range(5):
                player_id = secrets.token_hex(8)
                token = secrets.token_hex(16)  # 128 random bits
                digest = hash_token(token)
                if not await r.hsetnx(player_key(player_id), "token", digest):
                    continue  # an id drawn twice: draw again
                await r.hset(player_key(player_id), mapping={"name": name or DEFAULT_NAME,
                                                             "created": str(int(time.time()))})
                await r.set(token_key(digest), player_id)
                return player_id, token
            raise redis.exceptions.RedisError("no free player id")
        return await self._run(work)

    async def player_for_token(self, token):
        """The id of the player a token belongs to, or None."""
        async def work(r):
            return await r.get(token_key(hash_token(token)))
        return await self._run(work)

    async def set_name(self, player_id, name):
        async def work(r):
            await r.hset(player_key(player_id), "name", name)
        await self._run(work)

    SLOT_CACHE_SIZE = 100_000

    def _command(self, r, key, *command, **options):
        """A command about one key (or keys of one slot, key the first). On a cluster it goes straight to the node
        that holds the key's slot: the client's own routing would look the command's keys up in its command
        table and hash them again for every command. A slot that has moved still answers MOVED, which the
        client follows and remembers as it always does."""
        if not isinstance(r, RedisCluster):
            return self._alone(command, options)
        slot = self._slots.get(key)
        if slot is None:
            if len(self._slots) >= self.SLOT_CACHE_SIZE:
                self._slots.clear()
            slot = self._slots[key] = r.keyslot(key)
        return r.execute_command(*command, target_nodes=r.nodes_manager.get_node_from_slot(slot), **options)

    async def _alone(self, command, options):
        (reply,) = await self._together.run([(command, options)])
        if isinstance(reply, Exception):
            raise reply
        return reply

    def _script_call(self, r, script, keys, args, whole=False):
        if whole:
            return self._command(r, keys[0], "EVAL", script.text, len(keys), *keys, *args)
        return self._command(r, keys[0], "EVALSHA", script.sha, len(keys), *keys, *args)

    async def _script(self, r, script, keys, args):
        try:
            return await self._script_call(r, script, keys, args)
        except redis.exceptions.NoScriptError:
            # A node that has not seen the script yet (new, restarted, or a slot moved to it) gets it whole.
            return await self._script_call(r, script, keys, args, whole=True)

    # A post is acknowledged only once a replica has it, where the cluster has replicas: WAIT must follow the write
    # on the same connection (it waits for that connection's last write), so the two go out together on one
    # connection of the slot's node, not through the client's per-command routing.
    WAIT_MS = 500

    def _replicated(self, r, key):
        if not self._replica_wait or not isinstance(r, RedisCluster):
            return False
        slot = self._slots.get(key)
        if slot is None:
            slot = self._slots[key] = r.keyslot(key)
        return len(r.nodes_manager.slots_cache.get(slot, ())) > 1

    async def _relearn(self, r):
        """The cluster's slot map learnt again, once for all the posts that found their node gone at once."""
        if self._relearning.locked():
            async with self._relearning:
                return
        async with self._relearning:
            await r.nodes_manager.initialize()

    async def _on_one_connection(self, node, commands):
        connection = node.acquire_connection()
        try:
            await connection.send_packed_command(connection.pack_commands(commands), False)
            replies = []
            for command in commands:
                try:
                    replies.append(await node.parse_response(connection, command[0]))
                except redis.exceptions.ResponseError as e:
                    replies.append(e)
            return replies
        except (AttributeError, RuntimeError):
            # Learning the slot map again closes the connections of nodes that left, also one in use here (which
            # redis-py's parser or uvloop's closed transport then report as these).
            await connection.disconnect()
            raise redis.exceptions.ConnectionError("the connection was closed under the post") from None
        except BaseException:
            await connection.disconnect()  # a reply may still be on its way: never read it as the next one's
            raise
        finally:
            node._free.append(connection)

    async def _script_replicated(self, r, script, keys, args):
        """The script, then WAIT for one replica, on one connection of the node of the keys' slot. Follows a slot
        that moved or a node that failed over (the slot map is learnt again); StoreUnavailable when no replica
        has the write in time (it may be kept: the game sends its whole score again, and only rises count)."""
        slot = self._slots.get(keys[0]) or r.keyslot(keys[0])
        whole, asking = False, None
        for attempt in range(4):
            node = asking or r.nodes_manager.get_node_from_slot(slot)
            call = ("EVAL", script.text) if whole else ("EVALSHA", script.sha)
            commands = ([("ASKING",)] if asking else []) + [(*call, len(keys), *keys, *args),
                                                              ("WAIT", 1, self.WAIT_MS)]
            asking = None
            try:
                replies = await self._on_one_connection(node, commands)
            except (redis.exceptions.ConnectionError, redis.exceptions.TimeoutError, OSError):
                # The node is gone: a replica takes its slots over; learn the new map and try there.
                await asyncio.sleep(0.05 * (attempt + 1))
                await self._relearn(r)
                continue
            done, waited = replies[-2], replies[-1]
            if isinstance(done, redis.exceptions.NoScriptError):
                whole = True
                continue
            if isinstance(done, redis.exceptions.MovedError):
                await self._relearn(r)
                continue
            if isinstance(done, redis.exceptions.AskError):
                # A slot being moved: this key is already at the target, which takes it after ASKING.
                asking = r.nodes_manager.get_node(host=done.host, port=done.port)
                if asking is None:
                    await self._relearn(r)
                continue
            if isinstance(done, (redis.exceptions.TryAgainError, redis.exceptions.ClusterDownError)):
                await asyncio.sleep(0.05 * (attempt + 1))
                continue
            if isinstance(done, redis.exceptions.ResponseError):
                raise done
            if isinstance(waited, Exception):
                raise waited
            if waited < 1:
                raise redis.exceptions.TimeoutError("no replica has the score yet")
            return done
        raise redis.exceptions.ConnectionError("the slot's node could not be reached")

    async def post_score(self, lobi_id, token, score, now, bound):
        """Posted, or None when the token is nobody's. Nothing is written for a token that is nobody's, nor for a
        score above the bound (a PostBound) at `now`, the service's clock."""
        digest = hash_token(token)
        keys = (event_key(lobi_id), event_tokens_key(lobi_id), event_flagged_key(lobi_id), event_posted_key(lobi_id))
        limits = (repr(float(now)),) + bound.arguments

        async def work(r):
            post = self._script_replicated if self._replicated(r, keys[0]) else self._script
            done = await post(r, POST_SCORE, keys, (score, digest, "", *limits))
            if done is None:
                # The first post of this player to this event (or the event's data was reset): the token index
                # says whose the token is, and the event remembers it.
                key = token_key(digest)
                owner = await self._command(r, key, "GET", key)
                if owner is None:
                    return None
                done = await post(r, POST_SCORE, keys, (score, digest, owner, *limits))
                # A token revoked (a restore on another machine, the operator) between the look-up and the script
                # would stay in the event's copy, where the revocation has already looked: it is looked up once
                # more and taken out again.
                if await self._command(r, key, "GET", key) is None:
                    await self._script(r, REVOKE, (keys[1], keys[3]), (digest,))
                    return None
            owner, kept, mark, allowed = done
            return Posted(owner, int(float(kept)), mark == "refused", mark == "flagged", int(float(allowed)))
        return await self._run(work)

    async def _batch(self, r, calls):
        """Commands about one key each, [(key, command...), ...] (a script: (key, PLACE, keys, args)), in one
        round trip where the client allows it. On a cluster they go out side by side instead: the cluster
        pipeline of the packaged redis-py loses replies under concurrent use. A script a node does not have yet
        makes the whole batch go again with the scripts sent whole (every batch is of reads, so going again is
        harmless)."""
        if not calls:
            return []
        try:
            return await self._batch_once(r, calls, whole=False)
        except redis.exceptions.NoScriptError:
            return await self._batch_once(r, calls, whole=True)

    async def _batch_once(self, r, calls, whole):
        def call(target, item):
            if isinstance(item[1], _Script):
                key, script, keys, args = item
                return self._script_call(target, script, keys, args, whole)
            return self._command(target, item[0], *item[1:])

        if isinstance(r, RedisCluster):
            # The first command runs in this task, the others in tasks of their own beside it.
            others = [asyncio.ensure_future(call(r, item)) for item in calls[1:]]
            try:
                first = await call(r, calls[0])
                return [first] + [await task for task in others]
            except BaseException:
                for task in others:
                    task.cancel()  # a cancelled command drops its connection: no reply is left behind
                await asyncio.gather(*others, return_exceptions=True)
                raise
        replies = await self._together.run([(_script_command(item, whole), {}) if isinstance(item[1], _Script)
                                            else (item[1:], {}) for item in calls])
        for reply in replies:
            if isinstance(reply, Exception):
                raise reply
        return replies

    async def _names(self, r, player_ids):
        if not player_ids:
            return {}
        keys = [player_key(pid) for pid in player_ids]
        names = await self._batch(r, [(key, "HGET", key, "name") for key in keys])
        return {pid: (n if n is not None else DEFAULT_NAME) for pid, n in zip(player_ids, names)}

    async def places(self, player_id, lobi_ids):
        """{lobiId: (rank, name, score) or None} for the player, or None when there is no such player. Equal
        scores share a rank. One round trip: the player, and for each event its score and the count above it."""
        async def work(r):
            key = player_key(player_id)
            found = await self._batch(r, [(key, "HMGET", key, "token", "name")] +
                                      [(event_key(lid), PLACE, (event_key(lid),), (player_id,)) for lid in lobi_ids])
            token, name = found[0]
            if token is None:
                return None
            name = name if name is not None else DEFAULT_NAME
            out = {}
            for lobi_id, place in zip(lobi_ids, found[1:]):
                out[lobi_id] = None if place is None else (int(place[1]) + 1, name, int(float(place[0])))
            return out
        return await self._run(work)

    async def flagged(self, lobi_id, limit):
        """The event's flagged posts, newest first: [{"player", "name", "score", "previous", "seconds", "allowed",
        "at"}]."""
        async def work(r):
            key = event_flagged_key(lobi_id)
            entries = [json.loads(e) for e in await self._command(r, key, "LRANGE", key, 0, limit - 1)]
            names = await self._names(r, sorted({e.get("player") for e in entries if isinstance(e.get("player"), str)}))
            for e in entries:
                e["name"] = names.get(e.get("player"), DEFAULT_NAME)
            return entries
        return await self._run(work)

    async def _revoke(self, r, digests, lobi_ids):
        """Tokens (their hashes) refused from now on by every path that takes one: the token index, which
        registration, renames, transfers and a player's first post to an event look them up in, and each event's
        copy of it, which later posts are checked against."""
        await self._batch(r, [(token_key(d), "DEL", token_key(d)) for d in digests])
        await self._batch(r, [(event_tokens_key(lid), REVOKE, (event_tokens_key(lid), event_posted_key(lid)), digests)
                              for lid in lobi_ids])

    async def remove_player(self, player_id, lobi_ids):
        """Removes the player from every event of lobi_ids, drops its open transfer and closes its account (its
        token is refused from then on): the events it had a score in, or None when there is no such player."""
        async def work(r):
            key = player_key(player_id)
            digest, transfer_id = await self._command(r, key, "HMGET", key, "token", "transfer")
            if digest is None:
                return None
            # The account first: no new post of its token gets in while its rows go.
            await self._command(r, key, "DEL", key)
            await self._revoke(r, [digest], lobi_ids)
            if transfer_id:
                await self._script(r, END_TRANSFER, (transfer_key(transfer_id),), ())
            removed = await self._batch(r, [(event_key(lid), "ZREM", event_key(lid), player_id) for lid in lobi_ids])
            await self._batch(r, [(event_posted_key(lid), "HDEL", event_posted_key(lid), player_id)
                                  for lid in lobi_ids])
            return [lid for lid, n in zip(lobi_ids, removed) if n]
        return await self._run(work)

    # --- transfers of a game to another machine ---

    async def issue_transfer(self, player_id, verifier_fields, save, expires_at, lifetime, new_id):
        """Stores a transfer of the player's game (verifier_fields as Verifier.stored() gives them, save its
        base64 text) under a new ID (new_id() draws one) for lifetime seconds (until expires_at by the service's
        clock), and ends the player's earlier open transfer. The ID, or None when the player's account was
        closed meanwhile."""
        async def work(r):
            for _ in range(5):
                transfer_id = new_id()
                key = transfer_key(transfer_id)
                made = await self._script(r, CREATE_TRANSFER, (key,), (
                    str(int(expires_at)), str(max(1, int(lifetime))), player_id,
                    *(verifier_fields[k] for k in ("salt", "n", "r", "p", "hash")), save))
                if made:
                    break
            else:
                raise redis.exceptions.RedisError("no free transfer id")
            old = await self._script(r, SWAP_TRANSFER, (player_key(player_id),), (transfer_id,))
            if old is None:
                await self._script(r, END_TRANSFER, (key,), ())
                return None
            if old and old != transfer_id:
                await self._script(r, END_TRANSFER, (transfer_key(old),), ())
            return transfer_id
        # A save is a megabyte or so to send: given longer than one call.
        return await self._run(work, timeout=10 * self._timeout)

    async def try_address(self, address, limit, window):
        """(0, tries in the window with this one) when the client address may try a transfer now (the try is
        counted), else (the seconds until it may, tries in the window)."""
        async def work(r):
            wait, count = await self._script(r, ADDRESS_TRY, (address_tries_key(address),),
                                             (limit, max(1, int(window))))
            return int(wait), int(count)
        return await self._run(work)

    async def refund_address(self, address):
        async def work(r):
            await self._script(r, ADDRESS_REFUND, (address_tries_key(address),), ())
        await self._run(work)

    async def try_transfer(self, transfer_id, most_tries):
        """A TransferTry, counted for an open transfer."""
        async def work(r):
            found = await self._script(r, TRY_TRANSFER, (transfer_key(transfer_id),), (most_tries,))
            if found is None:
                return TransferTry("unknown")
            if found[0] != "open":
                return TransferTry(found[0])
            return TransferTry("open", dict(zip(("salt", "n", "r", "p", "hash"), found[1:6])), int(found[6]))
        return await self._run(work)

    async def end_transfer(self, transfer_id):
        async def work(r):
            await self._script(r, END_TRANSFER, (transfer_key(transfer_id),), ())
        await self._run(work)

    async def offer_transfer(self, transfer_id, key_hash, key_until):
        """The right password: the transfer's player and save (an Offered), with key_hash (SHA-256 hex of a restore
        key) its restore key until key_until by the service's clock, in place of an earlier one; or the state of a
        transfer that is not open ("used", "ended", "unknown"). Nothing is used up and no token changes."""
        async def work(r):
            key = transfer_key(transfer_id)
            found = await self._script(r, OFFER_TRANSFER, (key,), (key_hash, repr(float(key_until))))
            if found[0] != "open":
                return found[0] or "unknown"
            player_id, save = found[1], found[2]
            pkey = player_key(player_id)
            digest, name = await self._command(r, pkey, "HMGET", pkey, "token", "name")
            if digest is None:  # the player was removed meanwhile
                await self._script(r, END_TRANSFER, (key,), ())
                return "ended"
            return Offered(player_id, name or DEFAULT_NAME, save)
        # The save is a megabyte or so to answer: given longer than one call.
        return await self._run(work, timeout=10 * self._timeout)

    async def complete_transfer(self, transfer_id, key_hash, token, now, lobi_ids):
        """The restore finished with its key (key_hash, SHA-256 hex): the transfer used up and its player given
        `token` (the caller derives it from the key, so asking again with the same key gives the same token), the
        old one revoked (in the token index and in every event of lobi_ids): a Restored; "wrong" for a key that is
        not the transfer's current one or is past its time, else the state of a transfer that is not open
        ("used", "ended", "unknown"). A completion that fails on the way leaves the transfer open again where
        Redis lets it; where it does not, the same key finishes it."""
        async def work(r):
            key = transfer_key(transfer_id)
            claimed = await self._script(r, CLAIM_TRANSFER, (key,), (key_hash, repr(float(now))))
            state = claimed[0]
            digest = hash_token(token)
            if state == "again":
                player_id, unfinished = claimed[1], claimed[2] == "1"
                pkey = player_key(player_id)
                if await self._command(r, pkey, "HGET", pkey, "token") == digest:
                    return Restored(player_id, token)
                if not unfinished:
                    return "used"  # the player has moved on from this token since
            elif state != "claimed":
                return state or "unknown"
            player_id = claimed[1]
            try:
                replaced = await self._replace_token(r, player_id, lobi_ids, token)
            except BaseException:
                try:
                    await asyncio.wait_for(self._script(r, REOPEN_TRANSFER, (key,), ()), self._timeout)
                except Exception:
                    pass  # Redis is away: the transfer stays used; the same key finishes it later
                raise
            if replaced is None:  # the player was removed meanwhile
                await self._command(r, key, "HSET", key, "state", "ended")
                await self._command(r, key, "HDEL", key, "salt", "n", "r", "p", "hash", "save", "restore",
                                    "restore-until")
                return "ended"
            try:
                # The key stays until the transfer expires (its time says whether it still answers).
                await self._command(r, key, "HDEL", key, "salt", "n", "r", "p", "hash", "save")
            except (redis.exceptions.RedisError, OSError):
                pass  # the save waits for the transfer's expiry; the restore itself is done
            return Restored(player_id, token)
        return await self._run(work, timeout=10 * self._timeout)

    async def _replace_token(self, r, player_id, lobi_ids, token):
        """`token` made the player's, whose token until now is revoked: the player's name, or None when there is
        no such player.
        The old token is revoked before the new one is set: a restore that stops between the two leaves the
        player with its old token refused, never with two tokens, and the next restore revokes the same one."""
        key = player_key(player_id)
        for _ in range(5):
            old = await self._command(r, key, "HGET", key, "token")
            if old is None:
                return None
            digest = hash_token(token)
            if old == digest:
                return await self._command(r, key, "HGET", key, "name") or ""  # put in place by an earlier try
            await self._revoke(r, [old], lobi_ids)
            await self._command(r, token_key(digest), "SET", token_key(digest), player_id)
            name = await self._script(r, SWAP_TOKEN, (key,), (old, digest))
            if name is not None:
                return name
            if await self._command(r, key, "HGET", key, "token") == digest:
                return await self._command(r, key, "HGET", key, "name") or ""  # a completion beside this one
            await self._command(r, token_key(digest), "DEL", token_key(digest))  # changed meanwhile: again
        raise redis.exceptions.RedisError("the player's token kept changing")

    async def everyone(self, lobi_id, page=1000):
        """Every row of the event, best first, as top() gives them: [(rank, name, score, player id)]."""
        async def work(r):
            key = event_key(lobi_id)
            out, rank, last, start = [], 0, None, 0
            while True:
                rows = await self._command(r, key, "ZREVRANGE", key, start, start + page - 1, "WITHSCORES",
                                           withscores=True)
                names = await self._names(r, [pid for pid, _ in rows])
                for i, (pid, score) in enumerate(rows, start):
                    score = int(score)
                    if score != last:
                        rank, last = i + 1, score
                    out.append((rank, names[pid], score, pid))
                if len(rows) < page:
                    return out
                start += page
        # A long list is many calls: the whole is given longer than one call.
        return await self._run(work, timeout=30 * self._timeout)

    async def top(self, lobi_id, limit):
        """[(rank, name, score, player id)] best first; equal scores share a rank."""
        async def work(r):
            key = event_key(lobi_id)
            rows = await self._command(r, key, "ZREVRANGE", key, 0, limit - 1, "WITHSCORES", withscores=True)
            names = await self._names(r, [pid for pid, _ in rows])
            out, rank, last = [], 0, None
            for i, (pid, score) in enumerate(rows):
                score = int(score)
                if score != last:
                    rank, last = i + 1, score
                out.append((rank, names[pid], score, pid))
            return out
        return await self._run(work)
