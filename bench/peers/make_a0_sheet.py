#!/usr/bin/env python3
"""Writes an A0 landscape sheet as PDF: a frame with grid references, a title
block, a plate with 400 bolt circles and their centre marks, a hatched section, a
polyline contour of 8,000 points and lettering in Helvetica.

    python3 make_a0_sheet.py OUT.pdf
"""

import math
import sys
import zlib

MM = 72 / 25.4
W, H = 1189 * MM, 841 * MM


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def content():
    out = []
    e = out.append
    # Frame and border zones.
    e("1.4 w 0 G")
    e("%s %s %s %s re S" % (f(10 * MM), f(10 * MM), f(W - 20 * MM), f(H - 20 * MM)))
    e("0.5 w")
    e("%s %s %s %s re S" % (f(20 * MM), f(20 * MM), f(W - 40 * MM), f(H - 40 * MM)))
    e("BT /F1 %s Tf ET" % f(5 * MM))
    for i in range(16):
        x = 20 * MM + (W - 40 * MM) * i / 16
        e("%s %s m %s %s l S" % (f(x), f(10 * MM), f(x), f(20 * MM)))
        e("%s %s m %s %s l S" % (f(x), f(H - 20 * MM), f(x), f(H - 10 * MM)))
        e("BT /F1 %s Tf %s %s Td (%d) Tj ET" % (f(4 * MM), f(x + 25 * MM), f(13 * MM), i + 1))
    for j in range(12):
        y = 20 * MM + (H - 40 * MM) * j / 12
        e("%s %s m %s %s l S" % (f(10 * MM), f(y), f(20 * MM), f(y)))
        e("BT /F1 %s Tf %s %s Td (%s) Tj ET" % (f(4 * MM), f(13 * MM), f(y + 25 * MM),
                                                 "ABCDEFGHJKLM"[j]))
    # Title block.
    tx, ty = W - 200 * MM, 20 * MM
    e("0.7 w %s %s %s %s re S" % (f(tx), f(ty), f(180 * MM), f(60 * MM)))
    for k in range(1, 4):
        e("%s %s m %s %s l S" % (f(tx), f(ty + k * 15 * MM), f(tx + 180 * MM), f(ty + k * 15 * MM)))
    for k, text in enumerate(["SUPPORT PLATE SP-4400", "MATERIAL S355", "SCALE 1:1",
                              "SHEET 1 OF 1"]):
        e("BT /F1 %s Tf %s %s Td (%s) Tj ET" % (f(7 * MM), f(tx + 5 * MM),
                                                f(ty + 4 * MM + (3 - k) * 15 * MM), text))
    # The plate: 20 x 20 bolt holes with centre marks and dimension text.
    e("0.35 w 0 0 0.6 RG")
    for i in range(20):
        for j in range(20):
            cx = 120 * MM + i * 40 * MM
            cy = 120 * MM + j * 30 * MM
            r = 6 * MM
            c = 0.5523 * r
            e("%s %s m %s %s %s %s %s %s c %s %s %s %s %s %s c %s %s %s %s %s %s c "
              "%s %s %s %s %s %s c S" % tuple(f(v) for v in (
                  cx + r, cy, cx + r, cy + c, cx + c, cy + r, cx, cy + r,
                  cx - c, cy + r, cx - r, cy + c, cx - r, cy,
                  cx - r, cy - c, cx - c, cy - r, cx, cy - r,
                  cx + c, cy - r, cx + r, cy - c, cx + r, cy)))
            e("[%s %s] 0 d %s %s m %s %s l %s %s m %s %s l S [] 0 d" % (
                f(3 * MM), f(1 * MM), f(cx - 9 * MM), f(cy), f(cx + 9 * MM), f(cy),
                f(cx), f(cy - 9 * MM), f(cx), f(cy + 9 * MM)))
            if (i + j) % 5 == 0:
                e("BT /F1 %s Tf %s %s Td (M10) Tj ET" % (f(3 * MM), f(cx + 7 * MM),
                                                         f(cy + 7 * MM)))
    # A hatched section.
    e("0 G 0.25 w")
    hx, hy = 950 * MM, 250 * MM
    e("q %s %s %s %s re W n" % (f(hx), f(hy), f(150 * MM), f(300 * MM)))
    for k in range(-60, 60):
        x0 = hx + k * 5 * MM
        e("%s %s m %s %s l S" % (f(x0), f(hy), f(x0 + 300 * MM), f(hy + 300 * MM)))
    e("Q 0.7 w %s %s %s %s re S" % (f(hx), f(hy), f(150 * MM), f(300 * MM)))
    # A contour of 8,000 points.
    pts = []
    for k in range(8000):
        t = 2 * math.pi * k / 8000
        r = 90 * MM * (1 + 0.15 * math.sin(12 * t) + 0.05 * math.sin(77 * t))
        pts.append((1025 * MM + r * math.cos(t), 650 * MM + r * math.sin(t) * 0.6))
    e("0.5 w 0.6 0 0 RG %s %s m" % (f(pts[0][0]), f(pts[0][1])))
    for x, y in pts[1:]:
        e("%s %s l" % (f(x), f(y)))
    e("h S")
    return "\n".join(out).encode()


def main(path):
    data = zlib.compress(content())
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>" % (f(W).encode(), f(H).encode()),
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(path, "wb") as fh:
        fh.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
