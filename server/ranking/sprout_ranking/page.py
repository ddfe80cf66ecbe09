"""The event pages a player's browser opens from the game: an event's top list, and the list of events."""

import datetime
import html

_STYLE = """
body{font-family:sans-serif;background:#f4f9ec;color:#2d3a1f;margin:0;padding:1.5em}
h1{font-size:1.4em;margin:0 0 .2em} p.period{margin:0 0 1em;color:#5b6b48}
table{border-collapse:collapse;min-width:18em} td,th{padding:.35em .8em;text-align:left}
tr:nth-child(even){background:#e6f0d6} tr.self{background:#ffe9a8;font-weight:bold} td.n{text-align:right}
"""


def _date(seconds, zone):
    return datetime.datetime.fromtimestamp(seconds, zone).strftime("%Y-%m-%d %H:%M")


def _state(event, now):
    if now < event.start:
        return "開始前"
    if now <= event.end:
        return "開催中"
    return "終了"


def _document(title, body):
    return ("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
            f"<meta name=\"viewport\" content=\"width=device-width\"><title>{html.escape(title)}</title>"
            f"<style>{_STYLE}</style></head><body>{body}</body></html>\n")


def event_page(event, rows, player, now):
    title = event.name
    lines = [f"<h1>{html.escape(title)}</h1>",
             f"<p class=\"period\">{_date(event.start, event.zone)} 〜 {_date(event.end, event.zone)}"
             f"（{_state(event, now)}）</p>"]
    shown = [r for r in rows if r[2] > 0]
    if not shown:
        lines.append("<p>まだ誰もランキングに参加していません。</p>")
    else:
        lines.append("<table><tr><th>順位</th><th>名前</th><th>収穫数</th></tr>")
        for rank, name, score, pid in shown:
            mark = " class=\"self\"" if player and pid == player else ""
            lines.append(f"<tr{mark}><td class=\"n\">{rank}位</td><td>{html.escape(name)}</td>"
                         f"<td class=\"n\">{score}</td></tr>")
        lines.append("</table>")
    return _document(title, "\n".join(lines))


def index_page(events, now):
    lines = ["<h1>ランキング</h1>"]
    if not events:
        lines.append("<p>ランキングイベントはありません。</p>")
    else:
        lines.append("<ul>")
        for e in sorted(events, key=lambda e: e.id):
            lines.append(f"<li><a href=\"/events/{html.escape(e.lobi_id)}\">{html.escape(e.name)}</a> "
                         f"{_date(e.start, e.zone)} 〜 {_date(e.end, e.zone)}（{_state(e, now)}）</li>")
        lines.append("</ul>")
    return _document("ランキング", "\n".join(lines))


def not_found():
    return _document("ランキング", "<h1>ランキング</h1><p>このランキングイベントはありません。</p>")
