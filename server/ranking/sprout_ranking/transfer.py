"""Moving a game to another machine (引き継ぎ): what a transfer is made of and how its password is checked.

A restore has two steps, so that a transfer is spent only once the new machine has checked the save it carries:
the right password answers the save and a restore key (random, held 15 minutes, only its SHA-256 stored; a new
right password gives a new key in its place), and the key finishes the restore: the transfer is used up and the
player gets a new token, the old one revoked. The new token is derived from the key, so a completion asked again
with the same key (its answer lost on the way) answers the same token, and no token is stored.

The old machine sends its save and the scrypt hash of a password the player chose (its verifier: salt,
parameters, hash); the password never leaves the machine then. The new machine sends the transfer's ID and the
password; the service computes scrypt of it with the stored salt and parameters and compares. Only the verifier
is stored, and nothing of a transfer (password, verifier, save, token) is ever logged.
"""

import base64
import binascii
import hashlib
import hmac
import json
import secrets

# Easy to read aloud and to type: no 0/O, no 1/l/I.
ID_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"
ID_LENGTH = 12

SALT_BYTES = 16
HASH_BYTES = 32
MIN_N, MAX_N = 16384, 131072
R, P = 8, 1
MAX_SAVE = 1024 * 1024  # decoded bytes
# The body of an issue: the save in base64 (4/3 of it) and the verifier's few fields around it.
MAX_ISSUE_BODY = (MAX_SAVE + 2) // 3 * 4 + 1024

MAX_WRONG_PASSWORDS = 10
RESTORE_KEY_BYTES = 32
DEFAULT_RESTORE_KEY_LIFETIME = 15 * 60
DEFAULT_LIFETIME = 30 * 86400
# Wrong tries (a wrong password or an unknown ID) one client address may make in a window, over every transfer.
DEFAULT_TRIES_PER_ADDRESS = 20
DEFAULT_TRIES_WINDOW = 3600


class Refused(Exception):
    """A transfer body the service does not take: status (400 or 413) and the reason."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def new_id():
    return "".join(secrets.choice(ID_ALPHABET) for _ in range(ID_LENGTH))


def new_restore_key():
    return secrets.token_hex(RESTORE_KEY_BYTES)


def read_restore_key(text):
    """The restore key as the game sent it, or None when it cannot be one (64 hex digits)."""
    if len(text) != 2 * RESTORE_KEY_BYTES or any(c not in "0123456789abcdef" for c in text):
        return None
    return text


def hash_restore_key(key):
    return hashlib.sha256(key.encode("ascii")).hexdigest()


def restore_token(key):
    """The player's new token that a restore key gives (32 hex digits, as a registration's)."""
    return hmac.new(bytes.fromhex(key), b"sprout transfer token", hashlib.sha256).hexdigest()[:32]


def read_id(text):
    """The transfer ID as a player typed it (any case, spaces and hyphens anywhere), or None when it cannot be
    one."""
    cleaned = text.replace(" ", "").replace("-", "").upper()
    if len(cleaned) != ID_LENGTH or any(c not in ID_ALPHABET for c in cleaned):
        return None
    return cleaned


def _b64(text, what):
    try:
        return base64.b64decode(text.encode("ascii"), validate=True)
    except (UnicodeEncodeError, binascii.Error, ValueError):
        raise Refused(400, f"\"{what}\" is not base64") from None


def _integer(verifier, key):
    value = verifier.get(key)
    if not isinstance(value, int) or isinstance(value, bool):
        raise Refused(400, f"\"verifier\".\"{key}\" must be an integer")
    return value


class Verifier:
    """The password's scrypt hash as the game made it, with its parameters checked: nothing weaker than
    n = 16384, r = 8, p = 1 with a 16-byte salt is taken, nor more than n = 131072 (128 MiB a check)."""

    FIELDS = ("salt", "n", "r", "p", "hash")

    def __init__(self, salt, n, r, p, digest):
        self.salt, self.n, self.r, self.p, self.digest = salt, n, r, p, digest

    @classmethod
    def from_body(cls, verifier):
        for key in verifier:
            if key not in cls.FIELDS:
                raise Refused(400, f"unknown field \"verifier\".{_short(key)}")
        for key in cls.FIELDS:
            if key not in verifier:
                raise Refused(400, f"\"verifier\".\"{key}\" is missing")
        for key in ("salt", "hash"):
            if not isinstance(verifier[key], str):
                raise Refused(400, f"\"verifier\".\"{key}\" must be a string")
        n, r, p = (_integer(verifier, k) for k in ("n", "r", "p"))
        if n < MIN_N or n > MAX_N or n & (n - 1):
            raise Refused(400, f"\"verifier\".\"n\" must be a power of two from {MIN_N} to {MAX_N}")
        if r != R or p != P:
            raise Refused(400, f"\"verifier\" must have r = {R} and p = {P}")
        salt = _b64(verifier["salt"], "verifier.salt")
        digest = _b64(verifier["hash"], "verifier.hash")
        if len(salt) != SALT_BYTES:
            raise Refused(400, f"\"verifier\".\"salt\" must be {SALT_BYTES} bytes")
        if len(digest) != HASH_BYTES:
            raise Refused(400, f"\"verifier\".\"hash\" must be {HASH_BYTES} bytes")
        return cls(salt, n, r, p, digest)

    @classmethod
    def from_stored(cls, fields):
        return cls(base64.b64decode(fields["salt"]), int(fields["n"]), int(fields["r"]), int(fields["p"]),
                   base64.b64decode(fields["hash"]))

    def stored(self):
        return {"salt": base64.b64encode(self.salt).decode("ascii"), "n": str(self.n), "r": str(self.r),
                "p": str(self.p), "hash": base64.b64encode(self.digest).decode("ascii")}

    def matches(self, password):
        """True when scrypt of the password gives the stored hash (compared in constant time). Slow on purpose
        (tens to hundreds of milliseconds, up to 128 MiB): run it off the event loop."""
        # scrypt needs 128 * r * (n + p + 2) bytes; OpenSSL's default cap (32 MiB) is below what n = 131072 takes.
        needed = 128 * self.r * (self.n + self.p + 2)
        computed = hashlib.scrypt(password.encode("utf-8"), salt=self.salt, n=self.n, r=self.r, p=self.p,
                                  maxmem=needed + (1 << 20), dklen=len(self.digest))
        return hmac.compare_digest(computed, self.digest)


def _short(key):
    return json.dumps(key[:64])


def read_save(text):
    """The save's bytes checked (base64, not empty, at most MAX_SAVE); the service keeps it as it came (its
    base64 text) and never looks inside."""
    if len(text) > (MAX_SAVE + 2) // 3 * 4:
        raise Refused(413, f"the save is larger than {MAX_SAVE} bytes")
    data = _b64(text, "save")
    if not data:
        raise Refused(400, "\"save\" is empty")
    if len(data) > MAX_SAVE:
        raise Refused(413, f"the save is larger than {MAX_SAVE} bytes")
    return data
