-- wrk script for bench/ranking_load.py: simulated players of the ranking service.
--   wrk ... -s ranking_load.lua http://127.0.0.1:PORT -- MODE EVENT PLAYERS_FILE
-- MODE "post" sends score posts to EVENT (a comma-separated list: each post to one of them at random), each as a
-- random registered player with that player's token and a rising score; MODE "ranks" reads a random player's
-- ranks. PLAYERS_FILE has one "ID TOKEN" per line.
-- Each wrk thread has a Lua state of its own: the players are read once per thread, before the timed run.

local thread_number = 0

function setup(thread)
  thread_number = thread_number + 1
  thread:set("number", thread_number)
end

local players = {}
local mode
local events = {}
local sent = 0

function init(args)
  mode = args[1]
  for name in args[2]:gmatch("[^,]+") do
    events[#events + 1] = "/v1/events/" .. name .. "/scores"
  end
  for line in io.lines(args[3]) do
    local id, token = line:match("^(%x+) (%x+)$")
    if id then
      players[#players + 1] = {
        id = id,
        ranks = wrk.format("GET", "/v1/players/" .. id .. "/ranks"),
        headers = { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" },
      }
    end
  end
  math.randomseed(1000 + (number or 0))
end

function request()
  local p = players[math.random(#players)]
  if mode == "ranks" then
    return p.ranks
  end
  sent = sent + 1
  return wrk.format("POST", events[math.random(#events)], p.headers,
                    '{"score": "' .. sent .. '"}')
end

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
    'RESULT {"requests": %d, "duration_us": %d, "connect_errors": %d, "read_errors": %d, "write_errors": %d, ' ..
    '"status_errors": %d, "timeouts": %d, "p50_us": %d, "p99_us": %d, "max_us": %d}\n',
    summary.requests, summary.duration, e.connect, e.read, e.write, e.status, e.timeout,
    latency:percentile(50), latency:percentile(99), latency.max))
end
