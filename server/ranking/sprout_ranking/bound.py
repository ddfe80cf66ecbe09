"""How fast an event's score can honestly rise: the most pulls of the event's sprout a player can make per second,
from the game's rules and the catalogue the game plays (the same published documents the service reads).

A score is a count of pulls of one sprout kind. A pull needs a mature sprout, and a sprout matures when it has
drunk its water:
  - the least water a sprout needs is "minGrowthWater" (a hole draws from "minGrowthWater" to "maxGrowthWater");
  - a hole drinks at most the wettest humidity level's rate (water a minute), and during a fever "waterIntake" a
    minute; a fever lasts "feverTime" ms and the next random one comes at the soonest "randomFeverInterval"
    seconds after it ends, or a fever condition's shorter "feverInterval": fevers at their most frequent take
    feverTime / (feverTime + the shortest interval) of the time;
  - the field has "maxFarmCount" holes.
So the whole field matures at most holes x (the fever share x the fever rate + the rest x the wettest rate) /
minGrowthWater sprouts a second. Of those, the lottery gives the event's kind:
  - through its special rows (date, time-of-day, standing-kind and device conditions): each maturing wins a row
    with its probability, and a row with a "nextGrowIntervalTime" gives the kind at most once in that many
    seconds (the interval counts from the kind's last maturing, whatever gave it, so all such rows together give
    it at most once in the shortest of their intervals); a date row counts when its period meets the event's;
  - through the weighted draw: its best share at any laboratory grade, its weight against its own and those of
    the kinds that every player has at that grade (no unlock condition).
The bound is the sum. Anything not counted (the soonest a player can pull, the time of day a row needs, the kinds
drawn before the weighted draw) only makes honest play slower, never faster.
"""

import datetime
from dataclasses import dataclass

GRADES = 14


class CatalogueError(ValueError):
    pass


@dataclass(frozen=True)
class Field:
    holes: int
    maturings_per_second: float  # of the whole field, every kind
    explained: str


def _number(value, what):
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise CatalogueError(f"{what} is not a number ({value!r})") from None
    if number != number or number in (float("inf"), float("-inf")):
        raise CatalogueError(f"{what} is not a number ({value!r})")
    return number


def field_rate(parameters, humidity, fever_conditions):
    """The most maturings a second of the whole field. parameters: {key: value}; humidity and fever_conditions:
    rows as dicts."""
    def parameter(key):
        if key not in parameters:
            raise CatalogueError(f"no \"{key}\" parameter")
        return _number(parameters[key], f"parameter \"{key}\"")

    holes = int(parameter("maxFarmCount"))
    least_water = parameter("minGrowthWater")
    fever_seconds = max(0.0, parameter("feverTime") / 1000)
    fever_rate = max(0.0, parameter("waterIntake") / 60)
    intervals = [parameter("randomFeverInterval")]
    intervals += [_number(r.get("feverInterval"), "feverCondition.feverInterval") for r in fever_conditions]
    shortest = max(0.0, min(intervals))
    wettest = max((_number(r.get("water"), "humidity.water") for r in humidity), default=0.0) / 60
    if holes < 1 or least_water <= 0:
        raise CatalogueError("\"maxFarmCount\" and \"minGrowthWater\" must be above 0")
    fever_share = fever_seconds / (fever_seconds + shortest) if fever_seconds + shortest > 0 else 1.0
    per_hole = (fever_share * fever_rate + (1 - fever_share) * wettest) / least_water
    explained = (f"{holes} holes, {least_water:g} water a sprout, fevers {fever_share:.1%} of the time at "
                 f"{fever_rate:g} water/s, else {wettest:g} water/s")
    return Field(holes, holes * per_hole, explained)


def _meets(row, start, end, zone):
    """Whether a date row's period meets [start, end]: both dates empty is always, one alone never."""
    first, last = row.get("start") or "", row.get("end") or ""
    if not first and not last:
        return True
    if not first or not last:
        return False
    try:
        begins = datetime.datetime.strptime(first, "%Y-%m-%d %H:%M:%S").replace(tzinfo=zone).timestamp()
        ends = datetime.datetime.strptime(last, "%Y-%m-%d %H:%M:%S").replace(tzinfo=zone).timestamp()
    except (TypeError, ValueError):
        raise CatalogueError(f"dateCondition {row.get('id')!r} has unreadable dates") from None
    return begins <= end and start <= ends


def pulls_per_second(tables, sprout_id, start, end, zone):
    """(the most pulls of `sprout_id` a second during [start, end], the field's holes, how it was found). tables: table name ->
    rows as dicts, of parameter (as {key: value} under "parameter"), humidity, feverCondition, dateCondition,
    timeCondition, existingSproutCondition, deviceCondition, relativeFrequency, base, unlockCondition."""
    field = field_rate(tables["parameter"], tables["humidity"], tables["feverCondition"])
    capped_share, intervals, free_share = 0.0, [], 0.0
    special = [r for r in tables["dateCondition"] if _meets(r, start, end, zone)]
    for table in ("timeCondition", "existingSproutCondition", "deviceCondition"):
        special += tables[table]
    for row in special:
        if row.get("sproutId") != sprout_id:
            continue
        share = min(1.0, max(0.0, _number(row.get("probability"), "a condition's probability") / 100))
        interval = _number(row.get("nextGrowIntervalTime"), "a condition's nextGrowIntervalTime")
        if share <= 0:
            continue
        if interval > 0:
            capped_share += share
            intervals.append(interval)
        else:
            free_share += share

    locked = {r.get("sproutId") for r in tables["unlockCondition"]}
    min_grade = {r.get("sproutId"): _number(r.get("minLaboratoryGrade"), "base.minLaboratoryGrade")
                 for r in tables["base"]}
    weights = {r.get("sproutId"): r for r in tables["relativeFrequency"]}
    drawn = 0.0
    own = weights.get(sprout_id)
    for grade in range(1, GRADES + 1):
        column = f"grade{grade}"
        mine = _number(own.get(column, 0), "relativeFrequency weight") if own else 0.0
        if mine <= 0 or min_grade.get(sprout_id, 1) > grade:
            continue
        others = sum(max(0.0, _number(r.get(column, 0), "relativeFrequency weight"))
                     for kind, r in weights.items()
                     if kind != sprout_id and kind not in locked and min_grade.get(kind, 1) <= grade)
        drawn = max(drawn, mine / (mine + others))

    rate = field.maturings_per_second * (drawn + free_share)
    if intervals:
        rate += min(field.maturings_per_second * capped_share, 1 / min(intervals))
    explained = (f"{rate:.4g} pulls/s of sprout {sprout_id} ({field.explained}; the field matures "
                 f"{field.maturings_per_second:.3g}/s; weighted share {drawn:.2%}, special rows "
                 f"{capped_share + free_share:.0%}" +
                 (f" at most once in {min(intervals):g} s" if intervals else "") + ")")
    return rate, field.holes, explained
