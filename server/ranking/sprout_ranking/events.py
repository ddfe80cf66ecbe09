"""Ranking events as the game knows them: the "ranking" table of the published master data.

The service reads the same documents the game downloads (a folder of published files, or the address they are
served from): "prd/sproutEvent-ver3.json.encrypted.zip" for the events, "prd/game-ver3.json.encrypted.zip" for
the "timezone" parameter their dates are written in, and with "prd/sprout-ver3.json.encrypted.zip" the catalogue
each event's score bound is found from (bound.py). A document is one zip entry of JSON text whose every byte is
combined by exclusive-or with the scramble byte; a document is a JSON object, so its first byte gives the key.
"""

import asyncio
import datetime
import io
import json
import os
import re
import urllib.parse
import zipfile
from dataclasses import dataclass

import aiohttp

from .bound import CatalogueError, pulls_per_second

EVENT_DOCUMENT = "prd/sproutEvent-ver3.json.encrypted.zip"
GAME_DOCUMENT = "prd/game-ver3.json.encrypted.zip"
SPROUT_DOCUMENT = "prd/sprout-ver3.json.encrypted.zip"
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
# Event ids appear in paths and Redis keys: plain letters, digits and a few marks.
LOBI_ID = re.compile(r"^[A-Za-z0-9_.\-]{1,64}$")
MAX_DOCUMENT_BYTES = 16 * 1024 * 1024


class MasterDataError(Exception):
    """The master data could not be read; the message says what and where."""


@dataclass(frozen=True)
class Event:
    id: int
    lobi_id: str
    name: str
    sprout_id: int
    start: float      # seconds since the epoch
    end: float
    after_start: float
    after_end: float
    zone: datetime.tzinfo = datetime.timezone.utc  # the master data's time zone, for showing dates
    pulls_per_second: float = 0.0  # the most the score can honestly rise a second (bound.py)
    holes: int = 17                # sprouts that can stand grown in the field, pulled at once

    def is_open(self, now, grace):
        return self.start - grace <= now <= self.end + grace

    def phase(self, now):
        """Where the event stands by the service's clock: "upcoming" before its start, "running" up to its end,
        "results" until its results period ends, "over" after that. No grace: the grace only lets a send in
        flight at the end still count; the results are decided by the phase."""
        if now < self.start:
            return "upcoming"
        if now <= self.end:
            return "running"
        if now <= max(self.end, self.after_end):
            return "results"
        return "over"

    def is_listed(self, now, grace):
        """Running or in its results period: the player's place in it is part of the ranks answer."""
        return self.start - grace <= now <= max(self.end, self.after_end)


def _unpack(archive, where):
    try:
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            names = z.namelist()
            if not names:
                raise MasterDataError(f"{where}: the archive holds no entry")
            data = z.read(names[0])
    except (zipfile.BadZipFile, KeyError, OSError) as e:
        raise MasterDataError(f"{where}: not a readable zip archive ({e})") from None
    if not data:
        raise MasterDataError(f"{where}: the document is empty")
    key = data[0] ^ ord("{")
    text = bytes(b ^ key for b in data)
    try:
        doc = json.loads(text.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        raise MasterDataError(f"{where}: not a master-data document ({e})") from None
    if not isinstance(doc, dict):
        raise MasterDataError(f"{where}: not a master-data document")
    return doc


def _rows(doc, table, where, empty_ok=False):
    """The rows of a table as dicts from column name to value (a table that is not there: none, with empty_ok)."""
    array = doc.get(table)
    if array is None and empty_ok:
        return []
    if not isinstance(array, list) or len(array) < 2 or not isinstance(array[0], dict):
        raise MasterDataError(f"{where}: no table \"{table}\"")
    header = array[0]
    count = header.get("num")
    if not isinstance(count, int):
        raise MasterDataError(f"{where}: table \"{table}\" has no column count")
    names = [header.get(f"key_{i}") for i in range(count)]
    rows = []
    for row in array[2:]:
        if isinstance(row, dict):
            rows.append({n: row.get(f"key_{i}") for i, n in enumerate(names)})
    return rows


def _zone(parameters, where):
    """The "timezone" parameter (HHMM east of UTC, 900 is +09:00) as a time zone; a value that is no such offset
    (2400, -2400, 1e30, 9.5, a text) is a fault of the master data."""
    value = parameters.get("timezone")
    try:
        number = float(value)
    except (TypeError, ValueError):
        number = None
    if number is None or number != number or not number.is_integer() or abs(number) > 1400:
        raise MasterDataError(f"{where}: no usable \"timezone\" parameter ({value!r}; HHMM from -1400 to 1400)")
    zone = int(number)
    hours, minutes = divmod(abs(zone), 100)
    if minutes >= 60:
        raise MasterDataError(f"{where}: no usable \"timezone\" parameter ({value!r}; HHMM from -1400 to 1400)")
    sign = -1 if zone < 0 else 1
    return datetime.timezone(sign * datetime.timedelta(hours=hours, minutes=minutes))


def _parameters(game_doc, where):
    return {row.get("key"): row.get("value") for row in _rows(game_doc, "parameter", where)}


def _time(text, zone):
    return datetime.datetime.strptime(text, DATE_FORMAT).replace(tzinfo=zone).timestamp()


def parse_events(event_archive, game_archive, sprout_archive, where="master data"):
    """Events by lobiId from the three document archives. Rows the service cannot serve are skipped with a
    reason."""
    game_doc = _unpack(game_archive, f"{where}/{GAME_DOCUMENT}")
    parameters = _parameters(game_doc, f"{where}/{GAME_DOCUMENT}")
    zone = _zone(parameters, f"{where}/{GAME_DOCUMENT}")
    doc = _unpack(event_archive, f"{where}/{EVENT_DOCUMENT}")
    sprout_doc = _unpack(sprout_archive, f"{where}/{SPROUT_DOCUMENT}")
    tables = {"parameter": parameters}
    tables["humidity"] = _rows(game_doc, "humidity", f"{where}/{GAME_DOCUMENT}")
    for name, source, document in [("feverCondition", doc, EVENT_DOCUMENT),
                                   ("dateCondition", doc, EVENT_DOCUMENT)] + [
            (t, sprout_doc, SPROUT_DOCUMENT) for t in ("timeCondition", "existingSproutCondition",
                                                        "deviceCondition", "relativeFrequency", "base",
                                                        "unlockCondition")]:
        tables[name] = _rows(source, name, f"{where}/{document}", empty_ok=True)
    events, skipped, bounds = {}, [], []
    for row in _rows(doc, "ranking", f"{where}/{EVENT_DOCUMENT}"):
        lobi_id = row.get("lobiId")
        try:
            if not isinstance(lobi_id, str) or not LOBI_ID.match(lobi_id):
                raise ValueError(f"unusable lobiId {lobi_id!r}")
            if lobi_id in events:
                raise ValueError(f"lobiId {lobi_id} appears twice")
            sprout_id = int(row.get("sproutId") or 0)
            start, end = _time(row["start"], zone), _time(row["end"], zone)
            rate, holes, explained = pulls_per_second(tables, sprout_id, start, end, zone)
            event = Event(
                id=int(row["id"]), lobi_id=lobi_id, name=str(row.get("rankingName") or lobi_id),
                sprout_id=sprout_id, start=start, end=end,
                after_start=_time(row["afterRankingStart"], zone), after_end=_time(row["afterRankingEnd"], zone),
                zone=zone, pulls_per_second=rate, holes=holes)
            bounds.append(f"{lobi_id}: {explained}")
        except CatalogueError as e:
            raise MasterDataError(f"{where}: the catalogue cannot bound the scores of {lobi_id}: {e}") from None
        except (KeyError, TypeError, ValueError, OverflowError) as e:
            skipped.append(f"ranking row {row.get('id')!r}: {e}")
            continue
        events[lobi_id] = event
    return dict(sorted(events.items(), key=lambda item: item[1].id)), skipped, bounds


async def _read(source, path, session):
    if source.startswith(("http://", "https://")):
        url = source.rstrip("/") + "/" + path
        async with session.get(url, timeout=aiohttp.ClientTimeout(total=20)) as response:
            if response.status != 200:
                raise MasterDataError(f"{url}: HTTP {response.status}")
            data = await response.content.read(MAX_DOCUMENT_BYTES + 1)
            if len(data) > MAX_DOCUMENT_BYTES:
                raise MasterDataError(f"{url}: larger than {MAX_DOCUMENT_BYTES} bytes")
            return data
    folder = source
    if source.startswith("file://"):
        folder = urllib.parse.unquote(urllib.parse.urlparse(source).path)
    file = os.path.join(folder, path)
    try:
        with open(file, "rb") as f:
            return f.read(MAX_DOCUMENT_BYTES + 1)
    except OSError as e:
        raise MasterDataError(f"{file}: {e.strerror}") from None


async def load_events(source):
    """(events by lobiId, skipped-row reasons, each event's score bound in words) from a published folder, a file:// or an http(s) address."""
    try:
        async with aiohttp.ClientSession() as session:
            event_archive = await _read(source, EVENT_DOCUMENT, session)
            game_archive = await _read(source, GAME_DOCUMENT, session)
            sprout_archive = await _read(source, SPROUT_DOCUMENT, session)
    except (aiohttp.ClientError, asyncio.TimeoutError) as e:
        raise MasterDataError(f"{source}: {e or type(e).__name__}") from None
    return parse_events(event_archive, game_archive, sprout_archive, source)
