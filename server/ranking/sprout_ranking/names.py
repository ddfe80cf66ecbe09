"""The rules of a ranking name, the same as the game's (Classes/util/RankingUtil.cpp): both sides are tested
against one table of cases, tests/fixtures/ranking/names.json.

- Control characters, line and paragraph separators, direction marks, embeddings, overrides and isolates, the
  byte-order mark and the invisible characters (zero-width space and non-joiner, word joiner, invisible operators,
  soft hyphen, fillers) go; a zero-width joiner stays only between two characters it can join.
- Spaces at either end go (any of the Unicode spaces); spaces inside stay.
- A mark with no character before it goes; the name is cut to 10 UTF-16 units a whole character at a time: a
  character with its marks, skin tone and variation selector, a joined emoji sequence, a flag's pair.
- A name with nothing left is refused, and the player keeps the old one.
"""

MAX_UNITS = 10
DEFAULT_NAME = "プレイヤー"
ZWJ = 0x200D

_REMOVED_RANGES = [
    (0x0000, 0x001F), (0x007F, 0x009F), (0x00AD, 0x00AD), (0x034F, 0x034F), (0x061C, 0x061C),
    (0x115F, 0x1160), (0x17B4, 0x17B5), (0x180E, 0x180E), (0x200B, 0x200C), (0x200E, 0x200F),
    (0x2028, 0x202E), (0x2060, 0x2064), (0x2066, 0x206F), (0x3164, 0x3164), (0xD800, 0xDFFF),
    (0xFEFF, 0xFEFF), (0xFFA0, 0xFFA0), (0xFFF9, 0xFFFB), (0x1D173, 0x1D17A), (0xE0001, 0xE0001),
]
_SPACE_RANGES = [(0x0020, 0x0020), (0x00A0, 0x00A0), (0x1680, 0x1680), (0x2000, 0x200A), (0x202F, 0x202F),
                 (0x205F, 0x205F), (0x3000, 0x3000)]
# Marks that belong to the character before them (the joiner is handled on its own).
_EXTENDER_RANGES = [
    (0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF), (0x3099, 0x309A),
    (0xFE00, 0xFE0F), (0xFE20, 0xFE2F), (0x1F3FB, 0x1F3FF), (0xE0020, 0xE007F), (0xE0100, 0xE01EF),
]


class NameRefused(ValueError):
    pass


def _within(cp, ranges):
    return any(low <= cp <= high for low, high in ranges)


def _is_space(cp):
    return _within(cp, _SPACE_RANGES)


def _is_extender(cp):
    return _within(cp, _EXTENDER_RANGES)


def _is_regional(cp):
    return 0x1F1E6 <= cp <= 0x1F1FF


def _units(cp):
    return 2 if cp > 0xFFFF else 1


def rank_name(name, max_units=MAX_UNITS):
    """The name as kept (possibly empty: nothing visible was left)."""
    kept = [ord(c) for c in name if not _within(ord(c), _REMOVED_RANGES)]
    # A joiner joins two characters; anywhere else it shows nothing.
    joined = []
    for i, cp in enumerate(kept):
        if cp == ZWJ:
            before = joined[-1] if joined else None
            after = kept[i + 1] if i + 1 < len(kept) else None
            if before is None or after is None or _is_space(before) or _is_space(after) or after == ZWJ:
                continue
        joined.append(cp)
    begin, end = 0, len(joined)
    while begin < end and (_is_space(joined[begin]) or _is_extender(joined[begin]) or joined[begin] == ZWJ):
        begin += 1
    while end > begin and _is_space(joined[end - 1]):
        end -= 1
    out, used, i = [], 0, begin
    while i < end:
        j = i + 1
        if _is_regional(joined[i]) and j < end and _is_regional(joined[j]):
            j += 1
        while j < end and (_is_extender(joined[j]) or joined[j] == ZWJ or joined[j - 1] == ZWJ):
            j += 1
        units = sum(_units(cp) for cp in joined[i:j])
        if used + units > max_units:
            break
        out.extend(joined[i:j])
        used += units
        i = j
    while out and _is_space(out[-1]):
        out.pop()
    return "".join(chr(cp) for cp in out)


def clean_name(name):
    """The name as stored, or NameRefused with the reason it is refused."""
    if not isinstance(name, str):
        raise NameRefused("\"name\" must be a string")
    kept = rank_name(name)
    if not kept:
        raise NameRefused("\"name\" has nothing visible in it")
    return kept
