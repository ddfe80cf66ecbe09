"""The rules of a ranking name, as the game shows it: the first 10 UTF-16 units, an emoji never cut in half."""

import unicodedata

MAX_UNITS = 10
DEFAULT_NAME = "プレイヤー"


class NameRefused(ValueError):
    pass


def clean_name(name):
    """The name as stored, or NameRefused with the reason it is refused."""
    if not isinstance(name, str):
        raise NameRefused("\"name\" must be a string")
    if not name.strip():
        raise NameRefused("\"name\" is empty")
    for c in name:
        if unicodedata.category(c) in ("Cc", "Cs", "Zl", "Zp"):
            raise NameRefused("\"name\" holds a control character")
    out, units = [], 0
    for c in name:
        width = 2 if ord(c) > 0xFFFF else 1
        if units + width > MAX_UNITS:
            break
        out.append(c)
        units += width
    return "".join(out)
