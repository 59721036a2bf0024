#!/usr/bin/env python3
"""Writes the example drawings on layers from the example models.

For every example model (examples/NAME.qz1) it writes examples/NAME_layers.dxf
and examples/NAME_layers.txt: the model's cells as closed LWPOLYLINE
rectangles (runs of one material merged across rows), one layer per material,
the way CAD programs write a detail, with $INSUNITS, and the division lines
of the model's columns and rows on a layer without material; and the mapping
of those layers to the material symbols. The border strips of the model have no width;
the drawing gives them 10 mm.

    python3 scripts/make_layer_drawings.py

The drawings are committed; run this again only when the example models
change.
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"

# Layer names as a drafter would give them, one per symbol of the examples.
LAYERS = {
    "1": "コンクリート",
    "3": "モルタル",
    "7": "木材",
    "9": "石膏ボード",
    "D": "断熱材",
    "V": "室内空気",
    "X": "外気",
    "Z": "断熱境界",
}

BORDER_MM = 10.0
DIVISION_LAYER = "分割線"

# name: (units code of $INSUNITS, factor from mm to the drawing's unit)
DRAWINGS = {
    "plain_wall": (4, 1.0),     # millimetres
    "t_junction": (6, 0.001),   # metres
    "corner": (5, 0.1),         # centimetres
}


def read_model(path):
    lines = path.read_bytes().decode("cp932").replace("\r\n", "\n").split("\n")
    nx, ny = None, None
    i = 0
    xl, yl, rows = [], [], []
    while i < len(lines):
        line = lines[i]
        if line.startswith("nx="):
            parts = line.split()
            nx, ny = int(parts[1]), int(parts[3])
        elif "<xl>" in line:
            i += 1
            while len(xl) < nx:
                xl += [float(v) for v in lines[i].split()]
                i += 1
            continue
        elif "<yl>" in line:
            i += 1
            while len(yl) < ny:
                yl += [float(v) for v in lines[i].split()]
                i += 1
            continue
        elif "<model>" in line:
            i += 1
            while not lines[i].startswith("---"):
                rows.append(lines[i])
                i += 1
            continue
        i += 1
    return xl, yl, rows


def rectangles(rows):
    """Runs of one symbol along each row, merged with the identical runs of
    the rows below: (symbol, col0, col1, row0, row1), rows counted top-down,
    ends exclusive."""
    open_runs = {}
    done = []
    for r, text in enumerate(rows):
        runs = []
        c = 0
        while c < len(text):
            e = c
            while e < len(text) and text[e] == text[c]:
                e += 1
            runs.append((text[c], c, e))
            c = e
        now = {}
        for run in runs:
            if run in open_runs:
                now[run] = open_runs.pop(run)
            else:
                now[run] = r
        for (s, c0, c1), r0 in open_runs.items():
            done.append((s, c0, c1, r0, r))
        open_runs = now
    for (s, c0, c1), r0 in open_runs.items():
        done.append((s, c0, c1, r0, len(rows)))
    return sorted(done, key=lambda t: (t[3], t[1]))


def edges(widths_m):
    """Grid coordinates in mm: the border strip, the cells, the border strip."""
    out = [0.0, BORDER_MM]
    for w in widths_m:
        out.append(out[-1] + w * 1000.0)
    out.append(out[-1] + BORDER_MM)
    return out


def fmt(v):
    return repr(round(v, 6))


def pair(code, value):
    return f"{code:>3}\n{value}\n"


def line_entity(handle, layer, x1, y1, x2, y2):
    return (pair(0, "LINE") + pair(5, f"{handle:X}") + pair(100, "AcDbEntity") + pair(8, layer) +
            pair(100, "AcDbLine") + pair(10, fmt(x1)) + pair(20, fmt(y1)) + pair(30, "0.0") +
            pair(11, fmt(x2)) + pair(21, fmt(y2)) + pair(31, "0.0"))


def write_drawing(name, units, factor):
    xl, yl, rows = read_model(EXAMPLES / f"{name}.qz1")
    xs = edges(xl)
    ys_top_down = edges(yl)
    height = ys_top_down[-1]
    out = []
    out.append(pair(0, "SECTION") + pair(2, "HEADER"))
    out.append(pair(9, "$ACADVER") + pair(1, "AC1027"))
    out.append(pair(9, "$INSUNITS") + pair(70, units))
    out.append(pair(0, "ENDSEC"))
    used = sorted({s for row in rows for s in row})
    out.append(pair(0, "SECTION") + pair(2, "TABLES") + pair(0, "TABLE") + pair(2, "LAYER") + pair(70, len(used) + 2))
    for layer in ["0"] + [LAYERS[s] for s in used] + [DIVISION_LAYER]:
        out.append(pair(0, "LAYER") + pair(2, layer) + pair(70, 0) + pair(62, 7) + pair(6, "CONTINUOUS"))
    out.append(pair(0, "ENDTAB") + pair(0, "ENDSEC"))
    out.append(pair(0, "SECTION") + pair(2, "ENTITIES"))
    handle = 0x100
    for s, c0, c1, r0, r1 in rectangles(rows):
        x0, x1 = xs[c0] * factor, xs[c1] * factor
        # Rows are counted from the top; the drawing's y runs upwards.
        y1, y0 = (height - ys_top_down[r0]) * factor, (height - ys_top_down[r1]) * factor
        out.append(pair(0, "LWPOLYLINE") + pair(5, f"{handle:X}") + pair(100, "AcDbEntity") + pair(8, LAYERS[s]))
        out.append(pair(100, "AcDbPolyline") + pair(90, 4) + pair(70, 1) + pair(43, "0.0"))
        for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1)):
            out.append(pair(10, fmt(x)) + pair(20, fmt(y)))
        handle += 1
    # The division lines of the model's columns and rows, across the whole
    # section on a layer of their own: they give the drawing the cells of the
    # hand-made model, and with them its mesh.
    for x in xs:
        out.append(line_entity(handle, DIVISION_LAYER, x * factor, 0.0, x * factor, height * factor))
        handle += 1
    for y in ys_top_down:
        out.append(line_entity(handle, DIVISION_LAYER, 0.0, (height - y) * factor, xs[-1] * factor, (height - y) * factor))
        handle += 1
    out.append(pair(0, "ENDSEC") + pair(0, "EOF"))
    (EXAMPLES / f"{name}_layers.dxf").write_bytes("".join(out).replace("\n", "\r\n").encode("utf-8"))

    mapping = [f"# 画層と材料の記号の対応：{name}_layers.dxf 用", "# 画層名 = 記号（材料表の記号 0〜9、A〜Z）"]
    width = max(len(LAYERS[s]) for s in used)
    for s in used:
        mapping.append(f"{LAYERS[s]}{'　' * (width - len(LAYERS[s]))} = {s}")
    mapping.append(f"{DIVISION_LAYER}{'　' * (width - len(DIVISION_LAYER))} = -   # 列と行の分割線（材料なし）")
    (EXAMPLES / f"{name}_layers.txt").write_bytes(("\n".join(mapping) + "\n").encode("utf-8"))


def main():
    for name, (units, factor) in DRAWINGS.items():
        write_drawing(name, units, factor)
        print(f"examples/{name}_layers.dxf, examples/{name}_layers.txt")


if __name__ == "__main__":
    main()
