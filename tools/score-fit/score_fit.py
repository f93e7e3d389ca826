#!/usr/bin/env python3
"""Fits a melody written in numbered notation to a song's row of the catalogue.

  score_fit.py MELODY (--position N | --lines L --keys K --chars C --range X-Y [--final-blank])
               [--top N]

MELODY is a text file of numbered notation in the form the catalogue's comments use: degrees
1 to 7, each ' raising a note by an octave and each , lowering it, notes separated by blanks.
A | marks a breath point inside a lyric line, the end of a text line marks the end of a lyric
line, and an empty line the end of a section. Write repeats out in full, in the order they are
sung; lines starting with # are ignored.

With --position the figures are read from the catalogue test's table, so there is one source
for them. The tool looks for every stretch of the melody that starts and ends at a breath
point and holds exactly the row's number of key letters, places it so that its lowest and
highest notes land on the row's lowest and highest keys with do on a key that sounds do (A, H,
O or V; on any other key the tune would play in another mode), and then spreads the row's line
breaks, empty lines and blanks over the melody's own breath points: line breaks preferably at
lyric line ends, empty lines only at section ends, blanks at breath points. It never adds,
drops or moves a note. The best fits are printed with their cost (0 when every break falls on
a breath point of its own kind), the notation comment for the catalogue and the score lines.
"""

import argparse
import re
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = ROOT / "tests" / "unit" / "songbook" / "catalogue_test.cpp"

# Breath points between two notes, weakest first.
NONE, BREATH, LINE_END, SECTION_END = range(4)

# What a break costs at each kind of breath point: (join, blank, line break, empty line).
# None means the break cannot go there.
COSTS = {
    NONE: (0, None, None, None),
    BREATH: (2, 0, 3, None),
    LINE_END: (4, 1, 0, None),
    SECTION_END: (6, 3, 1, 0),
}
JOIN, BLANK, NEWLINE, SECTION = range(4)

# Starting or ending a stretch anywhere but at a section's edge costs this much.
EDGE_COSTS = {BREATH: 3, LINE_END: 1, SECTION_END: 0}

NOTE = re.compile(r"^([1-7])(['’]*|,*)$")

# The keys climb the C major scale from A, so only these keys sound do.
DO_KEYS = "AHOV"


@dataclass
class Target:
    lines: int
    keys: int
    chars: int
    low: str
    high: str
    final_blank: bool


@dataclass
class Melody:
    pitches: list  # scale steps from the middle do (1 is 0, 1' is 7, 5, is -3)
    spellings: list  # each note as written
    after: list  # the breath point after each note; the last note ends the melody


def parse_melody(text):
    pitches, spellings, after = [], [], []
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("#"):
            continue
        if not line:
            if after:
                after[-1] = SECTION_END
            continue
        for token in line.replace("|", " | ").split():
            if token == "|":
                if after and after[-1] < BREATH:
                    after[-1] = BREATH
                continue
            match = NOTE.match(token)
            if not match:
                raise ValueError(f"not a note: {token!r}")
            degree, marks = match.groups()
            octave = len(marks) if marks[:1] in ("'", "’") else -len(marks)
            pitches.append(7 * octave + int(degree) - 1)
            spellings.append(token.replace("’", "'"))
            after.append(NONE)
        if after and after[-1] < LINE_END:
            after[-1] = LINE_END
    return Melody(pitches, spellings, after)


def read_target(position):
    row = re.compile(
        r"\{\s*(\d+)\s*,\s*\"[^\"]*\"\s*,\s*\"[^\"]*\"\s*,\s*\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,"
        r"\s*(true|false)\s*,\s*'([A-Z])'\s*,\s*'([A-Z])'\s*\}"
    )
    for match in row.finditer(TABLE.read_text(encoding="utf-8")):
        if int(match.group(1)) == position:
            lines, keys, chars = (int(match.group(i)) for i in (2, 3, 4))
            return Target(lines, keys, chars, match.group(6), match.group(7),
                          match.group(5) == "true")
    raise ValueError(f"position {position} is not in {TABLE}")


def spread_breaks(strengths, newlines, sections, blanks):
    """Chooses a break for each boundary so that the counts come out exactly; returns the
    cheapest choice as (cost, [break per boundary]) or None."""
    # States: (newlines, sections, blanks) used so far -> (cost, choices).
    states = {(0, 0, 0): (0, [])}
    for strength in strengths:
        following = {}
        for (nl, sec, bl), (cost, choices) in states.items():
            for kind, extra in enumerate(COSTS[strength]):
                if extra is None:
                    continue
                state = (nl + (kind == NEWLINE), sec + (kind == SECTION), bl + (kind == BLANK))
                if state[0] > newlines or state[1] > sections or state[2] > blanks:
                    continue
                best = following.get(state)
                if best is None or cost + extra < best[0]:
                    following[state] = (cost + extra, choices + [kind])
        states = following
    return states.get((newlines, sections, blanks))


@dataclass
class Fit:
    cost: int
    start: int
    end: int
    do_letter: str
    breaks: list


def fits(melody, target):
    n = len(melody.pitches)
    span = ord(target.high) - ord(target.low)
    starts = [0] + [i + 1 for i in range(n - 1) if melody.after[i] >= BREATH]
    line_breaks = target.lines - 1
    blanks = target.chars - target.keys - 2 * line_breaks - int(target.final_blank)
    found = []
    for start in starts:
        end = start + target.keys
        if end > n or (end < n and melody.after[end - 1] < BREATH):
            continue
        pitches = melody.pitches[start:end]
        if max(pitches) - min(pitches) != span:
            continue
        do_letter = chr(ord(target.low) - min(pitches))
        if do_letter not in DO_KEYS:
            continue
        strengths = melody.after[start:end - 1]
        edge = (EDGE_COSTS[melody.after[start - 1]] if start > 0 else 0) + (
            EDGE_COSTS[melody.after[end - 1]] if end < n else 0)
        for sections in range(line_breaks // 2 + 1):
            best = spread_breaks(strengths, line_breaks - 2 * sections, sections, blanks)
            if best is not None:
                found.append(Fit(best[0] + edge, start, end, do_letter, best[1]))
    return sorted(found, key=lambda fit: (fit.cost, fit.start))


def render(melody, target, fit):
    low = min(melody.pitches[fit.start:fit.end])
    letters, notation = [""], [""]
    for offset, index in enumerate(range(fit.start, fit.end)):
        letters[-1] += chr(ord(target.low) + melody.pitches[index] - low)
        notation[-1] += melody.spellings[index]
        kind = fit.breaks[offset] if offset < len(fit.breaks) else None
        if kind == BLANK:
            letters[-1] += " "
            notation[-1] += " | "
        elif kind in (NEWLINE, SECTION):
            letters.append("")
            notation.append("")
            if kind == SECTION:
                letters.append("")
                notation.append("")
        elif kind == JOIN:
            notation[-1] += " "
    if target.final_blank:
        letters[-1] += " "
    return letters, notation


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("melody", type=Path)
    parser.add_argument("--position", type=int)
    parser.add_argument("--lines", type=int)
    parser.add_argument("--keys", type=int)
    parser.add_argument("--chars", type=int)
    parser.add_argument("--range", dest="key_range")
    parser.add_argument("--final-blank", action="store_true")
    parser.add_argument("--top", type=int, default=3)
    args = parser.parse_args()

    if args.position is not None:
        target = read_target(args.position)
    elif None not in (args.lines, args.keys, args.chars, args.key_range):
        low, _, high = args.key_range.partition("-")
        target = Target(args.lines, args.keys, args.chars, low, high, args.final_blank)
    else:
        parser.error("give --position, or --lines, --keys, --chars and --range")

    melody = parse_melody(args.melody.read_text(encoding="utf-8"))
    found = fits(melody, target)
    if not found:
        print(f"no stretch of {target.keys} notes spans {target.low} to {target.high} and takes "
              f"{target.lines} lines and {target.chars} characters at the breath points")
        return 1
    for fit in found[:args.top]:
        letters, notation = render(melody, target, fit)
        print(f"cost {fit.cost}, notes {fit.start + 1} to {fit.end}")
        comment = f"  // 1={fit.do_letter}: " + "\n  //      ".join(notation)
        print("\n".join(line.rstrip() for line in comment.splitlines()))
        print("  " + "\\r\\n\"\n  ".join(f'"{line}' for line in letters) + '"')
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
