import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from support import LocalRedis, Service, free_port, running, write_master  # noqa: E402

EVENTS = [running("ev_open"), running("ev_second", started_ago=600)]


@pytest.fixture(scope="module")
def redis_server(tmp_path_factory):
    server = LocalRedis(str(tmp_path_factory.mktemp("redis")), free_port()).start()
    yield server
    server.kill()


@pytest.fixture(scope="module")
def master(tmp_path_factory):
    import time
    now = time.time()
    events = EVENTS + [("ev_closed", now - 20 * 86400, now - 10 * 86400, now - 5 * 86400),
                       ("ev_future", now + 86400, now + 2 * 86400, now + 3 * 86400)]
    return write_master(str(tmp_path_factory.mktemp("master")), events)


@pytest.fixture(scope="module")
def service(tmp_path_factory, redis_server, master):
    folder = str(tmp_path_factory.mktemp("service"))
    s = Service(folder, ["--redis", f"redis://127.0.0.1:{redis_server.port}/0", "--master", master,
                         "--workers", "2"]).wait_ready()
    yield s
    assert s.stop() == 0, s.output()
