"""Players and scores in Redis, on one server or a Redis Cluster.

Keys (every key carries a hash tag, so each event's keys share one cluster slot and events spread over the nodes):
  sprout:event:{LOBI_ID}:scores   sorted set, member a player id, score the player's best; written with ZADD GT,
                                  so a repeated or late send never lowers a score
  sprout:player:{ID}              hash: "token" (SHA-256 of the player's token, hex), "name", "created"
  sprout:token:{SHA256}           the player id a token hash belongs to

Only hashes of tokens are stored. Every call raises StoreUnavailable when Redis cannot answer in time.
"""

import asyncio
import hashlib
import secrets
import time

import redis.asyncio as aioredis
import redis.exceptions
from redis.asyncio.cluster import ClusterNode, RedisCluster

from .names import DEFAULT_NAME

# One round trip for a score: raise it (never lower it) and read back what is kept.
_POST_SCORE = """
redis.call('ZADD', KEYS[1], 'GT', ARGV[1], ARGV[2])
return redis.call('ZSCORE', KEYS[1], ARGV[2])
"""


_POST_SCORE_SHA = hashlib.sha1(_POST_SCORE.encode("utf-8")).hexdigest()


class StoreUnavailable(Exception):
    pass


def event_key(lobi_id):
    return f"sprout:event:{{{lobi_id}}}:scores"


def player_key(player_id):
    return f"sprout:player:{{{player_id}}}"


def token_key(token_hash):
    return f"sprout:token:{{{token_hash}}}"


def hash_token(token):
    return hashlib.sha256(token.encode("ascii")).hexdigest()


class Store:
    def __init__(self, redis_url=None, cluster_nodes=None, timeout=1.0):
        """One of redis_url ("redis://host:port/0") or cluster_nodes ([(host, port), ...])."""
        self._timeout = timeout
        self._cluster_nodes = cluster_nodes
        self._client = None
        self._lock = asyncio.Lock()
        # Token hash -> (player id, until when): a player's token never changes, so a score post needs one round
        # trip to Redis, not two. Bounded; entries live a few minutes.
        self._owners = {}
        if redis_url:
            self._client = aioredis.Redis.from_url(
                redis_url, socket_connect_timeout=timeout, socket_timeout=timeout, decode_responses=True)

    async def _redis(self):
        if self._client is not None:
            return self._client
        # A cluster client needs the cluster's slot map; built at first use, so the service starts (and answers
        # 503) while the cluster is still down.
        async with self._lock:
            if self._client is None:
                client = RedisCluster(
                    startup_nodes=[ClusterNode(h, p) for h, p in self._cluster_nodes],
                    socket_connect_timeout=self._timeout, socket_timeout=self._timeout, decode_responses=True)
                try:
                    await client.initialize()
                except Exception:
                    await client.close()
                    raise
                self._client = client
        return self._client

    async def _run(self, work):
        try:
            # asyncio.timeout (Python 3.11) bounds the whole call without a task of its own per command.
            if hasattr(asyncio, "timeout"):
                async with asyncio.timeout(3 * self._timeout):
                    return await work(await self._redis())
            return await asyncio.wait_for(work(await self._redis()), timeout=3 * self._timeout)
        except (redis.exceptions.RedisError, OSError, asyncio.TimeoutError) as e:
            raise StoreUnavailable(str(e) or type(e).__name__) from None

    async def close(self):
        if self._client is not None:
            await self._client.close()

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

    OWNER_CACHE_SIZE = 100_000
    OWNER_CACHE_SECONDS = 300

    async def player_for_token(self, token):
        digest = hash_token(token)
        now = time.monotonic()
        cached = self._owners.get(digest)
        if cached is not None and cached[1] > now:
            return cached[0]

        async def work(r):
            return await r.get(token_key(digest))
        owner = await self._run(work)
        if owner is not None:
            if len(self._owners) >= self.OWNER_CACHE_SIZE:
                self._owners.clear()
            self._owners[digest] = (owner, now + self.OWNER_CACHE_SECONDS)
        return owner

    async def set_name(self, player_id, name):
        async def work(r):
            await r.hset(player_key(player_id), "name", name)
        await self._run(work)

    async def post_score(self, lobi_id, player_id, score):
        """The player's score in the event after this send (the best of the stored and the sent one)."""
        async def work(r):
            key = event_key(lobi_id)
            try:
                kept = await r.evalsha(_POST_SCORE_SHA, 1, key, score, player_id)
            except redis.exceptions.NoScriptError:
                # A node that has not seen the script yet (new, restarted, or a slot moved to it) gets it whole.
                kept = await r.eval(_POST_SCORE, 1, key, score, player_id)
            return int(float(kept))
        return await self._run(work)

    @staticmethod
    async def _batch(r, calls):
        """Single-key commands, [(command, args), ...], in one round trip where the client allows it. On a cluster
        they go out side by side instead: the cluster pipeline of the packaged redis-py loses replies under
        concurrent use."""
        if not calls:
            return []
        if isinstance(r, RedisCluster):
            return await asyncio.gather(*(getattr(r, command)(*args) for command, args in calls))
        pipe = r.pipeline(transaction=False)
        for command, args in calls:
            getattr(pipe, command)(*args)
        return await pipe.execute()

    @classmethod
    async def _each(cls, r, command, argument_lists):
        return await cls._batch(r, [(command, a) for a in argument_lists])

    async def _names(self, r, player_ids):
        if not player_ids:
            return {}
        names = await self._each(r, "hget", [(player_key(pid), "name") for pid in player_ids])
        return {pid: (n if n is not None else DEFAULT_NAME) for pid, n in zip(player_ids, names)}

    async def places(self, player_id, lobi_ids):
        """{lobiId: (rank, name, score) or None} for the player, or None when there is no such player. Equal
        scores share a rank. Two round trips: the player and its scores, then the counts above them."""
        async def work(r):
            found = await self._batch(r, [("hmget", (player_key(player_id), ["token", "name"]))] +
                                      [("zscore", (event_key(lid), player_id)) for lid in lobi_ids])
            token, name = found[0]
            if token is None:
                return None
            name = name if name is not None else DEFAULT_NAME
            held = [(lid, s) for lid, s in zip(lobi_ids, found[1:]) if s is not None]
            above = await self._each(r, "zcount", [(event_key(lid), f"({s}", "+inf") for lid, s in held])
            out = {lid: None for lid in lobi_ids}
            for (lobi_id, score), count in zip(held, above):
                out[lobi_id] = (int(count) + 1, name, int(score))
            return out
        return await self._run(work)

    async def top(self, lobi_id, limit):
        """[(rank, name, score, player id)] best first; equal scores share a rank."""
        async def work(r):
            rows = await r.zrevrange(event_key(lobi_id), 0, limit - 1, withscores=True)
            names = await self._names(r, [pid for pid, _ in rows])
            out, rank, last = [], 0, None
            for i, (pid, score) in enumerate(rows):
                score = int(score)
                if score != last:
                    rank, last = i + 1, score
                out.append((rank, names[pid], score, pid))
            return out
        return await self._run(work)
