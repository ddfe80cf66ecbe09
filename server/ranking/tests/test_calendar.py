"""The service reads the shipped calendar from the same documents the game downloads: every event of it, with an
event running in every month of 2027 and no two events sharing a moment from their start to the end of their
results."""

import asyncio
import datetime
import os

import pytest

from support import SERVICE_DIR  # noqa: F401 (puts the service on the path)
from sprout_ranking.events import load_events


def test_the_service_serves_every_event_of_the_shipped_calendar():
    published = os.environ.get("SPROUT_BUILD_MASTER_DIR")
    if not published:
        pytest.skip("needs the build's published master data (run under CTest)")
    events, skipped, _ = asyncio.run(load_events(published))
    assert not skipped, skipped
    assert len(events) >= 13

    ordered = sorted(events.values(), key=lambda e: e.start)
    for earlier, later in zip(ordered, ordered[1:]):
        assert later.start > earlier.after_end, f"{later.lobi_id} starts inside {earlier.lobi_id}"
    for month in range(1, 13):
        zone = ordered[0].zone
        first = datetime.datetime(2027, month, 1, tzinfo=zone).timestamp()
        last = datetime.datetime(2027 + month // 12, month % 12 + 1, 1, tzinfo=zone).timestamp()
        running = [e.lobi_id for e in ordered if e.start < last and e.end >= first]
        assert running, f"no event runs in 2027-{month:02d}"
