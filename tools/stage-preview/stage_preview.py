#!/usr/bin/env python3
"""Previews and checks the playable stage's artwork sources (assets/stage/).

  stage_preview.py check            subset check, and each placed object's box against its table
  stage_preview.py render OUTDIR    stage.png (550 x 400) and window.png (746 x 543)
  stage_preview.py svg FILE         the composed stage as one SVG, to zoom into

Objects, depths and placement matrices come from assets/stage/placements.json. The keys are
drawn here from the key table only to show the piano as it will look; they are not artwork
sources of their own.

The SVG files must stay inside what the movie builder converts into shapes: paths with
absolute M/L/Q/C/Z, rect (no rounded corners), circle, ellipse, polygon, groups with
transforms, solid colours with fill/stroke opacity, linear and radial gradients in user space
with a gradientTransform and stops, strokes with a width and round ends. No filters, masks,
clip paths, text, images, style sheets or style attributes.
"""

import copy
import json
import math
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

ROOT = Path(__file__).resolve().parents[2]
STAGE_DIR = ROOT / "assets" / "stage"

SHAPES = {"path", "rect", "circle", "ellipse", "polygon"}
CONTAINERS = {"svg", "g", "defs"}
PAINT_SERVERS = {"linearGradient", "radialGradient"}
ALLOWED_ATTRS = {
    "svg": {"width", "height", "viewBox", "version"},
    "g": {"transform", "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width",
          "stroke-opacity", "stroke-linejoin", "stroke-linecap", "id"},
    "defs": set(),
    "path": {"d"}, "rect": {"x", "y", "width", "height"}, "circle": {"cx", "cy", "r"},
    "ellipse": {"cx", "cy", "rx", "ry"}, "polygon": {"points"},
    "linearGradient": {"id", "gradientUnits", "x1", "y1", "x2", "y2", "gradientTransform"},
    "radialGradient": {"id", "gradientUnits", "cx", "cy", "r", "gradientTransform"},
    "stop": {"offset", "stop-color", "stop-opacity"},
    "title": set(), "desc": set(),
}
PAINT_ATTRS = {"fill", "fill-opacity", "fill-rule", "stroke", "stroke-width", "stroke-opacity",
               "stroke-linejoin", "stroke-linecap", "id"}
for _shape in SHAPES:
    ALLOWED_ATTRS[_shape] |= PAINT_ATTRS

# The key table: letter, light?, depth in the keyboard group, front face x, back edge x, side.
KEYS = [
    ("A", 1, 18, 31.4, 51.1, 67.7, 84.2, "R"), ("B", 0, 20, 50.8, 70.8, 84.1, 99.6, "R"),
    ("C", 1, 22, 70.6, 90.8, 99.7, 116.9, "R"), ("D", 0, 24, 90.8, 108.1, 116.9, 133.3, "R"),
    ("E", 1, 27, 108.1, 128.3, 133.4, 151.1, "R"), ("F", 0, 29, 128.2, 148.1, 151.1, 166.9, "R"),
    ("G", 1, 31, 148.0, 166.8, 166.9, 183.6, "R"), ("H", 0, 33, 166.8, 185.6, 183.6, 200.9, "R"),
    ("I", 1, 35, 185.2, 203.8, 200.8, 217.1, "R"), ("J", 0, 37, 203.6, 221.1, 217.2, 232.2, "R"),
    ("K", 1, 39, 221.1, 238.4, 232.2, 246.2, "R"), ("L", 0, 41, 238.3, 255.8, 246.1, 260.3, "R"),
    ("M", 1, 43, 255.6, 273.4, 260.4, 273.4, ""), ("N", 0, 69, 272.7, 291.9, 273.3, 287.9, ""),
    ("O", 1, 67, 291.9, 310.8, 288.0, 303.1, "L"), ("P", 0, 65, 310.8, 328.9, 303.1, 318.0, "L"),
    ("Q", 1, 63, 328.5, 347.0, 317.9, 332.8, "L"), ("R", 0, 61, 346.8, 366.3, 332.9, 348.8, "L"),
    ("S", 1, 59, 366.2, 386.0, 348.7, 364.9, "L"), ("T", 0, 57, 385.9, 406.0, 364.8, 381.6, "L"),
    ("U", 1, 55, 405.6, 424.6, 381.7, 398.6, "L"), ("V", 0, 53, 424.1, 442.1, 398.6, 415.6, "L"),
    ("W", 1, 51, 441.5, 460.2, 415.7, 432.6, "L"), ("X", 0, 49, 459.7, 479.3, 432.4, 449.4, "L"),
    ("Y", 1, 47, 479.1, 498.2, 449.5, 466.5, "L"), ("Z", 0, 45, 498.3, 518.6, 466.5, 484.8, "L"),
]
FRONT_TOP, FRONT_BOTTOM, BACK_Y, PRESS_DROP = 266.4, 279.2, 242.6, 6.85


# ---------------------------------------------------------------------------- affine maths

def mat_mul(a, b):
    """The product a*b: (a*b)(p) = a(b(p))."""
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def apply(m, x, y):
    return (m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5])


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def parse_transform(text):
    m = IDENTITY
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(a) for a in re.split(r"[\s,]+", args.strip()) if a]
        if name == "matrix":
            t = tuple(v)
        elif name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0.0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            a = math.radians(v[0])
            t = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), 0, 0)
            if len(v) == 3:
                t = mat_mul(mat_mul((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        else:
            raise ValueError(f"transform {name} is not supported")
        m = mat_mul(m, t)
    return m


# ---------------------------------------------------------------------------- geometry

def bezier_extent(points):
    """Exact x and y extent of a Bezier segment of degree 1 to 3."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    result = []
    for c in (xs, ys):
        lo, hi = min(c[0], c[-1]), max(c[0], c[-1])
        for t in _critical_ts(c):
            v = _bez(c, t)
            lo, hi = min(lo, v), max(hi, v)
        result.append((lo, hi))
    return result


def _bez(c, t):
    if len(c) == 2:
        return c[0] + (c[1] - c[0]) * t
    if len(c) == 3:
        return (1 - t) ** 2 * c[0] + 2 * (1 - t) * t * c[1] + t * t * c[2]
    return ((1 - t) ** 3 * c[0] + 3 * (1 - t) ** 2 * t * c[1] + 3 * (1 - t) * t * t * c[2]
            + t ** 3 * c[3])


def _critical_ts(c):
    if len(c) == 3:
        d = c[0] - 2 * c[1] + c[2]
        return [(c[0] - c[1]) / d] if abs(d) > 1e-12 and 0 < (c[0] - c[1]) / d < 1 else []
    if len(c) == 4:
        a = -c[0] + 3 * c[1] - 3 * c[2] + c[3]
        b = 2 * (c[0] - 2 * c[1] + c[2])
        k = c[1] - c[0]
        if abs(a) < 1e-12:
            return [-k / b] if abs(b) > 1e-12 and 0 < -k / b < 1 else []
        disc = b * b - 4 * a * k
        if disc < 0:
            return []
        r = math.sqrt(disc)
        return [t for t in ((-b + r) / (2 * a), (-b - r) / (2 * a)) if 0 < t < 1]
    return []


def parse_path(d):
    """Segments (lists of points) of a path with absolute M, L, Q, C and Z only."""
    tokens = re.findall(r"[A-Za-z]|-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    segs, i, cmd, cur, start = [], 0, None, None, None
    arity = {"M": 2, "L": 2, "Q": 4, "C": 6, "Z": 0}
    while i < len(tokens):
        tok = tokens[i]
        if tok.isalpha():
            if tok not in arity:
                raise ValueError(f"path command {tok} is outside the subset (M L Q C Z)")
            cmd = tok
            i += 1
            if cmd == "Z":
                if cur != start:
                    segs.append([cur, start])
                cur = start
                continue
        if cmd is None or cmd == "Z":
            raise ValueError("path data without a command")
        v = [float(t) for t in tokens[i:i + arity[cmd]]]
        i += arity[cmd]
        pts = [(v[j], v[j + 1]) for j in range(0, len(v), 2)]
        if cmd == "M":
            cur = start = pts[0]
            cmd = "L"
        else:
            segs.append([cur] + pts)
            cur = pts[-1]
    return segs


def ellipse_segments(cx, cy, rx, ry):
    k = 0.5522847498
    p = [(cx + rx, cy), (cx, cy + ry), (cx - rx, cy), (cx, cy - ry)]
    segs = []
    for q in range(4):
        a, b = p[q], p[(q + 1) % 4]
        # the tangent at each quarter point, scaled to the other radius
        da = (-(a[1] - cy) / ry * rx, (a[0] - cx) / rx * ry)
        db = (-(b[1] - cy) / ry * rx, (b[0] - cx) / rx * ry)
        segs.append([a, (a[0] + k * da[0], a[1] + k * da[1]),
                     (b[0] - k * db[0], b[1] - k * db[1]), b])
    return segs


def shape_segments(el, tag):
    f = lambda name: float(el.get(name, "0"))
    if tag == "path":
        return parse_path(el.get("d", ""))
    if tag == "rect":
        x, y, w, h = f("x"), f("y"), f("width"), f("height")
        c = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
        return [[c[i], c[(i + 1) % 4]] for i in range(4)]
    if tag == "circle":
        return ellipse_segments(f("cx"), f("cy"), f("r"), f("r"))
    if tag == "ellipse":
        return ellipse_segments(f("cx"), f("cy"), f("rx"), f("ry"))
    if tag == "polygon":
        v = [float(t) for t in re.split(r"[\s,]+", el.get("points", "").strip()) if t]
        c = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
        return [[c[i], c[(i + 1) % len(c)]] for i in range(len(c))]
    raise ValueError(tag)


# ---------------------------------------------------------------------------- SVG reading

def local(tag):
    return tag.split("}", 1)[1] if "}" in tag else tag


class Art:
    """One artwork file: its subset errors, its box and its segment count."""

    def __init__(self, path):
        self.path = path
        self.tree = ET.parse(path)
        self.errors = []
        self.ids = set()
        self._walk_defs(self.tree.getroot())
        for g in self.tree.getroot().iter():
            if local(g.tag) in PAINT_SERVERS:
                self.ids.add(g.get("id"))

    def _walk_defs(self, el):
        for e in el.iter():
            tag = local(e.tag)
            if tag not in ALLOWED_ATTRS:
                self.errors.append(f"<{tag}> is outside the subset")
                continue
            for name in e.attrib:
                if local(name) not in ALLOWED_ATTRS[tag]:
                    self.errors.append(f"<{tag} {local(name)}=...> is outside the subset")
            if tag in SHAPES:
                try:
                    shape_segments(e, tag)
                except ValueError as err:
                    self.errors.append(str(err))
            if tag in PAINT_SERVERS and e.get("gradientUnits") != "userSpaceOnUse":
                self.errors.append(f"gradient {e.get('id')} must use gradientUnits=userSpaceOnUse")
            for name in ("stroke-linejoin", "stroke-linecap"):
                if e.get(name) not in (None, "round"):
                    self.errors.append(f"{name}={e.get(name)}: strokes have round ends only")
            for name in ("fill", "stroke"):
                v = e.get(name)
                if v and v.startswith("url(") and v[5:-1] not in self._all_ids():
                    self.errors.append(f"{name}={v} refers to no gradient")

    def _all_ids(self):
        return {e.get("id") for e in self.tree.getroot().iter() if e.get("id")}

    def boxes(self, placement):
        """(fill box, box with strokes) after placement; each (x0, x1, y0, y1)."""
        fill_box = [math.inf, -math.inf, math.inf, -math.inf]
        ink_box = list(fill_box)
        self.segments = 0

        def grow(box, x0, x1, y0, y1):
            box[0], box[1] = min(box[0], x0), max(box[1], x1)
            box[2], box[3] = min(box[2], y0), max(box[3], y1)

        def visit(el, m, inherited):
            tag = local(el.tag)
            if tag in ("defs", "title", "desc") or tag in PAINT_SERVERS:
                return
            paint = dict(inherited)
            for name in ("fill", "stroke", "stroke-width"):
                if el.get(name) is not None:
                    paint[name] = el.get(name)
            if tag == "g":
                m = mat_mul(m, parse_transform(el.get("transform")))
            if tag in SHAPES:
                segs = shape_segments(el, tag)
                self.segments += len(segs)
                sw = 0.0
                if paint.get("stroke", "none") != "none":
                    sw = float(paint.get("stroke-width", "1")) * math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
                for seg in segs:
                    (x0, x1), (y0, y1) = bezier_extent([apply(m, *p) for p in seg])
                    if paint.get("fill", "black") != "none":
                        grow(fill_box, x0, x1, y0, y1)
                    grow(ink_box, x0 - sw / 2, x1 + sw / 2, y0 - sw / 2, y1 + sw / 2)
            for child in el:
                visit(child, m, paint)

        visit(self.tree.getroot(), placement, {})
        return tuple(fill_box), tuple(ink_box)

    def inline(self, prefix, placement):
        """The drawing as one group under `placement`, ids prefixed so files can share a page."""
        root = copy.deepcopy(self.tree.getroot())
        g = ET.Element(f"{{{SVG_NS}}}g", {"transform": "matrix(%s)" % ",".join(f"{v:.6f}" for v in placement)})
        for child in list(root):
            g.append(child)
        for e in g.iter():
            if e.get("id"):
                e.set("id", prefix + e.get("id"))
            for name in ("fill", "stroke"):
                v = e.get(name)
                if v and v.startswith("url(#"):
                    e.set(name, f"url(#{prefix}{v[5:-1]})")
        return g


# ---------------------------------------------------------------------------- the stage

def load_placements():
    data = json.loads((STAGE_DIR / "placements.json").read_text())
    return data


def placed_objects(data):
    """Every object with its full stage matrix, in drawing order."""
    parents = {"stage": IDENTITY}
    out = []
    for obj in sorted(data["stage"], key=lambda o: o["depth"]):
        m = tuple(obj["matrix"])
        if obj.get("children"):
            parents[obj["name"]] = m
            for child in sorted(obj["children"], key=lambda o: o["depth"]):
                out.append(dict(child, parent=obj["name"], full=mat_mul(m, tuple(child["matrix"])),
                                sort=(obj["depth"], child["depth"])))
            out.append(dict(name="keys", parent=obj["name"], full=m, keys=True,
                            sort=(obj["depth"], 18)))
        else:
            out.append(dict(obj, parent="stage", full=m, sort=(obj["depth"], 0)))
    out.sort(key=lambda o: o["sort"])
    return out


def check():
    data = load_placements()
    failures = 0
    total_segments = 0
    arts = {}
    print(f"{'object':<26}{'parent':<7}{'depth':>5}  {'placed box (with strokes)':<34}"
          f"{'tabled box':<34}{'worst':>6}")
    for obj in placed_objects(data):
        if obj.get("keys"):
            continue
        path = STAGE_DIR / obj["file"]
        if not path.exists():
            print(f"{obj['name']:<26}{obj['parent']:<7}{obj['depth']:>5}  {obj['file']} is missing  FAIL")
            failures += 1
            continue
        art = arts.get(path) or Art(path)
        if path not in arts:
            arts[path] = art
            for e in art.errors:
                print(f"  {obj['file']}: {e}")
                failures += 1
        if art.errors:
            continue
        _, ink = art.boxes(obj["full"])
        want = obj["box"]
        worst = max(abs(a - b) for a, b in zip(ink, want))
        ok = worst <= 1.0
        failures += 0 if ok else 1
        fmt = lambda b: f"{b[0]:7.1f}–{b[1]:6.1f} × {b[2]:6.1f}–{b[3]:6.1f}"
        print(f"{obj['name']:<26}{obj['parent']:<7}{obj['depth']:>5}  {fmt(ink):<34}{fmt(want):<34}"
              f"{worst:6.2f}{'' if ok else '  FAIL'}")
    # one drawing, one character id, both ways
    seen = {}
    for obj in placed_objects(data):
        if "file" in obj:
            seen.setdefault(obj["file"], set()).add(obj["id"])
    by_id = {}
    for file, file_ids in seen.items():
        for i in file_ids:
            by_id.setdefault(i, set()).add(file)
        if len(file_ids) > 1:
            print(f"  {file} is placed under several ids {sorted(file_ids)}")
            failures += 1
    for i, files in by_id.items():
        if len(files) > 1:
            print(f"  id {i} names several files {sorted(files)}")
            failures += 1
    for pair, want in data.get("pairs", {}).items():
        halves = [o for o in placed_objects(data) if o.get("pair") == pair]
        if any(STAGE_DIR / o["file"] not in arts or arts[STAGE_DIR / o["file"]].errors for o in halves):
            continue
        inks = [arts[STAGE_DIR / o["file"]].boxes(o["full"])[1] for o in halves]
        ink = (min(b[0] for b in inks), max(b[1] for b in inks), min(b[2] for b in inks),
               max(b[3] for b in inks))
        worst = max(abs(a - b) for a, b in zip(ink, want))
        failures += 0 if worst <= 1.0 else 1
        fmt = lambda b: f"{b[0]:7.1f}–{b[1]:6.1f} × {b[2]:6.1f}–{b[3]:6.1f}"
        depths = ", ".join(str(o["depth"]) for o in halves)
        print(f"{pair + ' (both halves)':<26}{halves[0]['parent']:<7}{depths:>5}  {fmt(ink):<34}"
              f"{fmt(want):<34}{worst:6.2f}{'' if worst <= 1.0 else '  FAIL'}")
    print()
    for path, art in sorted(arts.items()):
        if art.errors:
            continue
        art.boxes(IDENTITY)
        total_segments += art.segments
        print(f"{path.name:<22}{path.stat().st_size:>7} bytes {art.segments:>5} segments")
    print(f"{'all files':<22}{sum(p.stat().st_size for p in arts):>7} bytes {total_segments:>5} segments")
    # A shape record edge takes 4 to 8 bytes; styles and style changes add a little more.
    print(f"about {total_segments * 7 / 1024:.0f} KB of shape records once converted (at ~7 bytes an edge)")
    print("all boxes within 1 px" if failures == 0 else f"{failures} problem(s)")
    return 1 if failures else 0


def key_svg(parent):
    """The 26 keys, drawn from the key table in stage pixels (preview only)."""
    g = ET.SubElement(parent, f"{{{SVG_NS}}}g", {"stroke": "#333300", "stroke-width": "0.9",
                                                  "stroke-linejoin": "round"})
    defs = ET.SubElement(g, f"{{{SVG_NS}}}defs")
    grads = {
        "kfl": [(0, "#CCCCCC"), (126 / 255, "#FFFFFF"), (1, "#FFFFFF")],
        "kfl2": [(0, "#CCCCCC"), (149 / 255, "#FFFFFF"), (1, "#FFFFFF")],
        "kfd": [(0, "#000000"), (1, "#999999")],
        "ktl": [(0, "#CCCCCC"), (54 / 255, "#FFFFFF"), (134 / 255, "#CCCCCC"), (1, "#FFFFFF")],
        "ktd": [(0, "#000000"), (54 / 255, "#999999"), (134 / 255, "#333333"), (1, "#999999")],
    }
    for name, stops in grads.items():
        front = name.startswith("kf")
        lg = ET.SubElement(defs, f"{{{SVG_NS}}}linearGradient", {
            "id": "key_" + name, "gradientUnits": "userSpaceOnUse", "x1": "0", "x2": "0",
            "y1": str(FRONT_BOTTOM if front else FRONT_TOP), "y2": str(FRONT_TOP if front else BACK_Y)})
        for off, col in stops:
            ET.SubElement(lg, f"{{{SVG_NS}}}stop", {"offset": f"{off:.4f}", "stop-color": col})
    order = sorted(KEYS, key=lambda k: k[2])
    for letter, light, _, f0, f1, b0, b1, side in order:
        top = "key_ktl" if light else "key_ktd"
        front = ("key_kfl2" if letter in "AM" else "key_kfl") if light else "key_kfd"
        idx = ord(letter) - 65
        # the side face shows more of itself the further a key is from the middle
        dist = abs(idx - 12.5) / 12.5
        side_y = 250.9 + (256.2 - 250.9) * dist
        poly = lambda pts, fill: ET.SubElement(g, f"{{{SVG_NS}}}polygon", {
            "points": " ".join(f"{x:.2f},{y:.2f}" for x, y in pts), "fill": f"url(#{fill})"})
        if side == "R":
            poly([(f1, FRONT_TOP), (f1, FRONT_BOTTOM), (b1, side_y), (b1, BACK_Y)], top)
        elif side == "L":
            poly([(f0, FRONT_TOP), (f0, FRONT_BOTTOM), (b0, side_y), (b0, BACK_Y)], top)
        poly([(f0, FRONT_TOP), (f1, FRONT_TOP), (b1, BACK_Y), (b0, BACK_Y)], top)
        poly([(f0, FRONT_TOP), (f1, FRONT_TOP), (f1, FRONT_BOTTOM), (f0, FRONT_BOTTOM)], front)


def compose(height):
    data = load_placements()
    page = ET.Element(f"{{{SVG_NS}}}svg", {"width": "550", "height": f"{height}",
                                           "viewBox": f"0 0 550 {height}",
                                           "stroke-linejoin": "round", "stroke-linecap": "round"})
    ET.SubElement(page, f"{{{SVG_NS}}}rect", {"width": "550", "height": f"{height}", "fill": "#FFFFFF"})
    for n, obj in enumerate(placed_objects(data)):
        if obj.get("keys"):
            key_svg(page)
            continue
        if not (STAGE_DIR / obj["file"]).exists():
            print(f"stage_preview: {obj['file']} is missing, left out", file=sys.stderr)
            continue
        art = Art(STAGE_DIR / obj["file"])
        page.append(art.inline(f"o{n}_", obj["full"]))
    return ET.tostring(page, encoding="unicode")


def render(outdir):
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    # The window shows the stage scaled by 746/550, 542.5 rows of it in 543.
    for name, w, h, stage_h in (("stage.png", 550, 400, 400), ("window.png", 746, 543, 543 * 550 / 746)):
        svg = compose(f"{stage_h:.4f}".rstrip("0").rstrip("."))
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o",
                        str(outdir / name)], input=svg.encode(), check=True)
        print(f"wrote {outdir / name}")


def main(argv):
    if len(argv) >= 2 and argv[1] == "check":
        return check()
    if len(argv) == 3 and argv[1] == "render":
        render(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "svg":
        Path(argv[2]).write_text(compose("400"))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
