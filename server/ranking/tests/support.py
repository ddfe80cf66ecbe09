"""What the service's tests share: master-data folders written as the publisher writes them, a service process on
127.0.0.1, a small HTTP client."""

import datetime
import http.client
import io
import json
import os
import resource
import signal
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE_DIR = os.path.dirname(HERE)
sys.path.insert(0, SERVICE_DIR)

from sprout_ranking.localredis import LocalRedis, die_with_parent, free_port  # noqa: E402,F401

ZONE = datetime.timezone(datetime.timedelta(hours=9))
SCRAMBLE = 90
RANKING_COLUMNS = ["id", "lobiId", "sproutId", "rankingName", "popupRankingClassHeader", "start", "end",
                   "afterRankingStart", "afterRankingEnd", "getTrophyRanking1", "getTrophyRanking2",
                   "getTrophyRanking3", "getTrophyRanking4", "getRankingListLimit", "rankingFileId", "iOSVersion",
                   "androidVersion"]


DATE_COLUMNS = ["id", "sproutId", "overrideDescription", "overrideMinLaboratoryGrade", "overrideUrl",
                "overrideLinkButtonText", "start", "end", "installedApplication", "probability",
                "nextGrowIntervalTime", "newSproutPopupGroupId", "maxPickCount"]


def date_text(seconds):
    return datetime.datetime.fromtimestamp(seconds, ZONE).strftime("%Y-%m-%d %H:%M:%S")


def _table(columns, rows):
    head = {"num": len(columns), **{f"key_{i}": c for i, c in enumerate(columns)}}
    kinds = {"num": len(columns), **{f"key_{i}": "TEXT NOT NULL" for i in range(len(columns))}}
    return [head, kinds] + [{f"key_{i}": v for i, v in enumerate(r)} for r in rows]


def _archive(doc, entry):
    data = bytes(b ^ SCRAMBLE for b in json.dumps(doc, ensure_ascii=False).encode("utf-8"))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry, data)
    return out.getvalue()


# The catalogue's tunings as the game ships them; an event's score bound is found from these (bound.py).
PARAMETERS = {"maxFarmCount": 17, "minGrowthWater": 30, "feverTime": 20000, "waterIntake": 1800,
              "randomFeverInterval": 600}
EVENT_SPROUT = 66


def write_master(folder, events, zone_param=900, interval=20, probability=10):
    """events: [(lobiId, start, end, afterEnd)] in seconds since the epoch; ids in order. Every event is about
    EVENT_SPROUT, which the lottery gives with `probability` percent at most once in `interval` seconds (with the
    defaults, a score rises by at most one in 20 seconds)."""
    rows = []
    for i, (lobi_id, start, end, after_end) in enumerate(events, 1):
        rows.append([i, lobi_id, EVENT_SPROUT, f"イベント{i}", "", date_text(start), date_text(end),
                     date_text(end + 1), date_text(after_end), 10, 100, 1000, 0, 100, 1, "0.1.0", "0.1.0"])
    date_rows = [[1, EVENT_SPROUT, "", 0, "", "", "", "", "", probability, interval, 0, 0]]
    os.makedirs(os.path.join(folder, "prd"), exist_ok=True)
    with open(os.path.join(folder, "prd", "sproutEvent-ver3.json.encrypted.zip"), "wb") as f:
        f.write(_archive({"ranking": _table(RANKING_COLUMNS, rows),
                          "dateCondition": _table(DATE_COLUMNS, date_rows),
                          "feverCondition": _table(["id", "probability", "feverInterval", "start", "end"], [])},
                         "sproutEvent-ver3.json"))
    parameters = [[1, "timezone", zone_param]] + [[i, k, v] for i, (k, v) in enumerate(PARAMETERS.items(), 2)]
    humidity = [[1, "カラカラ", 60000, 0], [2, "しっとり", 600000, 60], [3, "びしょびしょ", 1800000, 300]]
    with open(os.path.join(folder, "prd", "game-ver3.json.encrypted.zip"), "wb") as f:
        f.write(_archive({"parameter": _table(["id", "key", "value"], parameters),
                          "humidity": _table(["id", "name", "runTime", "water"], humidity)}, "game-ver3.json"))
    grades = [f"grade{g}" for g in range(1, 15)]
    with open(os.path.join(folder, "prd", "sprout-ver3.json.encrypted.zip"), "wb") as f:
        f.write(_archive({"base": _table(["id", "sproutId", "minLaboratoryGrade"], [[1, 1, 1], [2, EVENT_SPROUT, 1]]),
                          "relativeFrequency": _table(["id", "sproutId"] + grades,
                                                      [[1, 1] + [100] * 14, [2, EVENT_SPROUT] + [0] * 14]),
                          "unlockCondition": _table(["id", "sproutId", "targetSproutId", "pickCount"], [])},
                         "sprout-ver3.json"))
    return folder


def running(lobi_id, started_ago=3600, lasts=86400):
    now = time.time()
    return (lobi_id, now - started_ago, now + lasts, now + lasts + 86400)


class Http:
    def __init__(self, port):
        self.port = port

    # The timeout only keeps a service that never answers from hanging the test; a loaded machine may take seconds.
    def call(self, method, path, body=None, token=None, raw=None, headers=None, timeout=120):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        h = dict(headers or {})
        if token is not None:
            h["Authorization"] = f"Bearer {token}"
        data = raw if raw is not None else (None if body is None else json.dumps(body).encode("utf-8"))
        if data is not None:
            h.setdefault("Content-Type", "application/json")
        conn.request(method, path, body=data, headers=h)
        r = conn.getresponse()
        text = r.read().decode("utf-8")
        conn.close()
        try:
            payload = json.loads(text)
        except ValueError:
            payload = text
        return r.status, payload

    def register(self, name=None):
        status, body = self.call("POST", "/v1/players", {"name": name} if name else None)
        assert status == 201, body
        return body["id"], body["token"]

    def score(self, lobi_id, token, score, timeout=120):
        return self.call("POST", f"/v1/events/{lobi_id}/scores", {"score": str(score)}, token=token,
                         timeout=timeout)


class Service:
    """`serve` (or `run`) as a child process; its output in a file beside the data."""

    def __init__(self, folder, args, program="serve", port=None, descriptors=None):
        """descriptors: the service's limit of open files (`ulimit -n`), when not the test's own."""
        self.port = port or free_port()
        self.log = os.path.join(folder, f"service-{self.port}.log")
        cmd = [sys.executable, os.path.join(SERVICE_DIR, program), "--port", str(self.port)] + args
        self.out = open(self.log, "w")

        def limits():
            die_with_parent()
            if descriptors is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

        self.proc = subprocess.Popen(cmd, stdout=self.out, stderr=subprocess.STDOUT, start_new_session=True,
                                     preexec_fn=limits)
        self.http = Http(self.port)

    def wait_ready(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"the service ended with {self.proc.returncode}:\n{self.output()}")
            if "ranking: serving" in self.output():
                return self
            time.sleep(0.05)
        raise AssertionError(f"the service did not start:\n{self.output()}")

    def output(self):
        with open(self.log) as f:
            return f.read()

    def stop(self, timeout=20):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.out.close()
        return self.proc.returncode
