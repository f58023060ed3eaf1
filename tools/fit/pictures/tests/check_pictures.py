#!/usr/bin/env python3
"""Runs the picture driver under Wine and checks what it wrote.

- every PNG decodes with netpbm's pngtopnm (a real decoder: it rejects bad
  chunk checks and bad compressed data);
- each outline lies exactly along the inside of its control's rectangle,
  and controls whose text fits have none;
- each dialog's PNG shows, outside the outlines, the very pixels the screen
  showed while the dialog was shown normally (left to right, right to left,
  a font that is not the system's);
- a dialog larger than the screen is pictured whole;
- a dialog with tab pages has a picture of each page that matches the
  screen while the page is shown (its tab selected, only its controls
  shown), each finding outlined on its own page's picture alone;
- each menu's PNG holds one frame for every pop-up menu of its bar;
- tidy reads index.html as HTML5 without a warning;
- Chromium, headless, opens index.html from the folder: every image loads,
  the page is one table with a row per dialog or menu and a column per
  language, and the findings' texts read back as written (escaped right).
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

COLOURS = {"red": (255, 0, 0), "orange": (255, 140, 0)}
BAND = 2
FRAME_GAP = 8

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_ppm(data):
    """(width, height, rows of (r, g, b) tuples) of a binary PPM or PGM."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    kind, width, height, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if top != 255 or kind not in (b"P6", b"P5"):
        raise ValueError("unexpected netpbm form %r max %d" % (kind, top))
    channels = 3 if kind == b"P6" else 1
    body = data[at:at + width * height * channels]
    if len(body) != width * height * channels:
        raise ValueError("short pixel data")
    pixels = []
    for y in range(height):
        row = body[y * width * channels:(y + 1) * width * channels]
        if channels == 3:
            pixels.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
        else:
            pixels.append([(v, v, v) for v in row])
    return width, height, pixels


def decode_png(path):
    result = subprocess.run(["pngtopnm", path], capture_output=True)
    if result.returncode != 0 or result.stderr.strip():
        raise ValueError("pngtopnm: status %d: %s" % (result.returncode, result.stderr.decode(errors="replace").strip()))
    return read_ppm(result.stdout)


def band_pixels(left, top, right, bottom):
    for y in range(top, bottom):
        for x in range(left, right):
            if x < left + BAND or x >= right - BAND or y < top + BAND or y >= bottom - BAND:
                yield x, y


def check_outline(name, image, rect, colour):
    width, height, pixels = image
    left, top, right, bottom = rect
    inside = [(x, y) for x, y in band_pixels(left, top, right, bottom) if 0 <= x < width and 0 <= y < height]
    if not inside:
        fail("%s: the control %s lies outside the picture (%dx%d)" % (name, rect, width, height))
        return
    if colour == "none":
        marked = [p for p in inside if pixels[p[1]][p[0]] in COLOURS.values()]
        if len(marked) > len(inside) // 4:
            fail("%s: the control at %s, whose text fits, is outlined" % (name, rect))
        return
    wanted = COLOURS[colour]
    wrong = [p for p in inside if pixels[p[1]][p[0]] != wanted]
    if wrong:
        fail("%s: %d of the %d pixels along the inside of %s are not %s (first at %s: %s)"
             % (name, len(wrong), len(inside), rect, colour, wrong[0], pixels[wrong[0][1]][wrong[0][0]]))
    # Just outside the rectangle and just inside the band: not the outline's
    # colour all round, or the outline is larger or thicker than the control.
    for label, (l, t, r, b) in (("outside", (left - 1, top - 1, right + 1, bottom + 1)),
                                ("inside the band", (left + BAND, top + BAND, right - BAND, bottom - BAND))):
        ring = [(x, y) for x, y in band_pixels(l, t, r, b) if 0 <= x < width and 0 <= y < height
                and (x < l + 1 or x >= r - 1 or y < t + 1 or y >= b - 1)]
        if ring and all(pixels[y][x] == wanted for x, y in ring):
            fail("%s: the ring %s %s is all %s too: the outline is not where the control is" % (name, label, rect, colour))


def check_shown(name, image, truth_path, outlines, kept):
    width, height, pixels = image
    with open(truth_path, "rb") as f:
        _, _, truth = read_ppm(f.read())
    left, top, right, bottom = kept
    truth = [row[left:right] for row in truth[top:bottom]]
    t_width, t_height = (len(truth[0]) if truth else 0), len(truth)
    if (width, height) != (t_width, t_height):
        fail("%s: %dx%d, but the shown dialog is %dx%d" % (name, width, height, t_width, t_height))
        return
    covered = set()
    for rect, colour in outlines:
        if colour != "none":
            covered.update(band_pixels(*rect))
    differing = [(x, y) for y in range(height) for x in range(width)
                 if (x, y) not in covered and pixels[y][x] != truth[y][x]]
    if differing:
        x, y = differing[0]
        fail("%s: %d pixels differ from the shown dialog's (first at %d,%d: %s, shown %s)"
             % (name, len(differing), x, y, pixels[y][x], truth[y][x]))
    if all(p == pixels[0][0] for row in pixels for p in row):
        fail("%s: the picture is one colour" % name)


def check_whole(name, image):
    """No row or column all black: every part of a window larger than the
    screen was read."""
    width, height, pixels = image
    black = (0, 0, 0)
    rows = [y for y in range(height) if all(p == black for p in pixels[y])]
    columns = [x for x in range(width) if all(pixels[y][x] == black for y in range(height))]
    if rows or columns:
        fail("%s: %d rows and %d columns are all black: parts of the window were not read" % (name, len(rows), len(columns)))
    if all(p == pixels[0][0] for row in pixels for p in row):
        fail("%s: the picture is one colour" % name)


def check_menu(name, image, popups):
    width, height, pixels = image
    white = (255, 255, 255)
    blank = [all(pixels[y][x] == white for y in range(height)) for x in range(width)]
    frames = 0
    x = 0
    while x < width:
        if blank[x]:
            x += 1
            continue
        frames += 1
        while x < width and not (all(blank[x:x + FRAME_GAP]) and x + FRAME_GAP <= width):
            x += 1
    if frames != popups:
        fail("%s: %d frames, not one for each of the %d pop-up menus" % (name, frames, popups))


PROBE = """<script>
window.addEventListener('load', function () {
  var images = Array.prototype.slice.call(document.images);
  var tables = document.getElementsByTagName('table');
  var table = tables[0];
  var rows = table && table.tBodies.length === 1 ? Array.prototype.slice.call(table.tBodies[0].rows) : [];
  var report = {
    images: images.length,
    notLoaded: images.filter(function (i) { return !(i.complete && i.naturalWidth > 0); })
                     .map(function (i) { return i.getAttribute('src'); }),
    tables: tables.length,
    rows: rows.length,
    columns: table && table.tHead ? table.tHead.rows[0].cells.length - 1 : -1,
    cellsPerRow: rows.map(function (r) { return r.cells.length - 1; }),
    rowHeaders: rows.filter(function (r) { return r.cells[0].tagName === 'TH'; }).length,
    findings: Array.prototype.slice.call(document.querySelectorAll('ol.findings q.text'))
                   .map(function (q) { return q.textContent; })
  };
  var out = document.createElement('pre');
  out.id = 'fit-check';
  out.textContent = JSON.stringify(report);
  document.body.appendChild(out);
});
</script>
"""


def check_sheet(out, chromium, expected):
    with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
        page = f.read()
    if not page.startswith("<!DOCTYPE html>"):
        fail("index.html does not start with the HTML5 doctype")
    if "</body>" not in page:
        fail("index.html has no </body>")
        return
    # HTML5 as tidy reads it: neither errors nor warnings.
    tidy = subprocess.run(["tidy", "-q", "-e", os.path.join(out, "index.html")], capture_output=True)
    if tidy.returncode != 0:
        fail("tidy finds fault with index.html: " + (tidy.stdout + tidy.stderr).decode(errors="replace").strip())
    # Beside index.html, so that its relative paths are the page's.
    probe_path = os.path.join(out, "check-probe.html")
    with open(probe_path, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", PROBE + "</body>"))
    profile = tempfile.mkdtemp(prefix="fit-chromium-")
    try:
        command = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--user-data-dir=" + profile, "--allow-file-access-from-files",
                   "--virtual-time-budget=10000", "--dump-dom", "file://" + os.path.abspath(probe_path)]
        result = subprocess.run(command, capture_output=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        os.remove(probe_path)
    dom = result.stdout.decode("utf-8", errors="replace")
    found = re.search(r'<pre id="fit-check">(.*?)</pre>', dom, re.S)
    if result.returncode != 0 or not found:
        fail("chromium gave no report (status %d): %s" % (result.returncode, result.stderr.decode(errors="replace")[-2000:]))
        return
    report = json.loads(html.unescape(found.group(1)))
    print("browser: " + json.dumps(report, ensure_ascii=False))
    if report["images"] != expected["images"]:
        fail("the page shows %d images, not %d" % (report["images"], expected["images"]))
    if report["notLoaded"]:
        fail("images that did not load: %s" % report["notLoaded"])
    if report["tables"] != 1:
        fail("the page has %d tables, not one" % report["tables"])
    if report["rows"] != expected["rows"] or report["rowHeaders"] != expected["rows"]:
        fail("%d rows (%d headed), not a row for each of the %d dialogs and menus"
             % (report["rows"], report["rowHeaders"], expected["rows"]))
    if report["columns"] != expected["columns"] or any(c != expected["columns"] for c in report["cellsPerRow"]):
        fail("columns %d, cells per row %s: not a column for each of the %d languages"
             % (report["columns"], report["cellsPerRow"], expected["columns"]))
    if sorted(report["findings"]) != sorted(expected["findings"]):
        fail("the findings read back as %s, not %s" % (sorted(report["findings"]), sorted(expected["findings"])))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", default="", help="the emulator's command, its words joined with |")
    parser.add_argument("--driver", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--frames-drawn-by-wine", action="store_true",
                        help="first set the prefix up so that Wine draws the window frames itself")
    args = parser.parse_args()

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    run = [word for word in args.run.split("|") if word]
    if args.frames_drawn_by_wine:
        setting = subprocess.run(run + ["reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Decorated",
                                        "/t", "REG_SZ", "/d", "N", "/f"], capture_output=True, timeout=120)
        if setting.returncode != 0:
            fail("cannot set the prefix up: " + setting.stderr.decode(errors="replace"))
            return 1
    driver = subprocess.run(run + [args.driver, windows_path(args.fixtures), windows_path(args.out)],
                            capture_output=True, timeout=240)
    sys.stderr.write(driver.stderr.decode(errors="replace"))
    if driver.returncode != 0:
        fail("the driver ended with status %d" % driver.returncode)

    check_path = os.path.join(args.out, "check.txt")
    if not os.path.exists(check_path):
        fail("the driver wrote no check.txt")
        return 1
    outlines, frames, shown, wholes, menus, findings, table = {}, {}, [], [], [], [], None
    differing = []
    with open(check_path, encoding="utf-8") as f:
        for line in f:
            words = line.rstrip("\n").split(" ")
            if words[0] == "outline":
                outlines.setdefault(words[1], []).append((tuple(int(w) for w in words[2:6]), words[6]))
            elif words[0] == "frame":
                frames[words[1]] = tuple(int(w) for w in words[2:8])
            elif words[0] == "shown":
                shown.append((words[1], words[2]))
            elif words[0] == "differ":
                differing.append(words[1:])
            elif words[0] == "whole":
                wholes.append(words[1])
            elif words[0] == "menu":
                menus.append((words[1], int(words[2])))
            elif words[0] == "finding":
                findings.append(line.rstrip("\n")[len("finding "):])
            elif words[0] == "table":
                table = (int(words[1]), int(words[2]))

    folder = os.path.join(args.out, "made", "by", "fit")
    if not os.path.isdir(folder):
        fail("the pictures' folder was not made")
        return 1
    pictures = sorted(set(outlines) | {m[0] for m in menus})
    on_disk = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    if pictures != on_disk:
        fail("PNGs on disk %s, expected %s" % (on_disk, pictures))
    images = {}
    for name in on_disk:
        try:
            images[name] = decode_png(os.path.join(folder, name))
        except (ValueError, OSError) as error:
            fail("%s does not decode: %s" % (name, error))
    # Window coordinates to the picture's: it is the whole window, or the
    # client area where the window's frame was not drawn.
    corners = {}
    for name, (left, top, right, bottom, width, height) in frames.items():
        if name not in images:
            continue
        size = images[name][:2]
        if size == (width, height):
            corners[name] = (0, 0, width, height)
        elif size == (right - left, bottom - top) and not args.frames_drawn_by_wine:
            corners[name] = (left, top, right, bottom)
        else:
            fail("%s: %dx%d, neither the window (%dx%d) nor, where Wine draws no frames, its client area (%dx%d)"
                 % ((name,) + size + (width, height, right - left, bottom - top)))
    moved = {name: [((l - corners[name][0], t - corners[name][1], r - corners[name][0], b - corners[name][1]), c)
                    for (l, t, r, b), c in marks]
             for name, marks in outlines.items() if name in corners}
    for name, marks in moved.items():
        for rect, colour in marks:
            check_outline(name, images[name], rect, colour)
    for name, truth in shown:
        if name in corners:
            check_shown(name, images[name], os.path.join(folder, truth), moved[name], corners[name])
    for name in wholes:
        if name in images:
            check_whole(name, images[name])
    if not wholes:
        fail("no picture of a window larger than the screen was made")
    for names in differing:
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                if first in images and second in images and images[first] == images[second]:
                    fail("%s and %s, pictures of different tab pages, are the same" % (first, second))
    if not differing:
        fail("no pictures of tab pages were made")
    for name, popups in menus:
        if name in images:
            check_menu(name, images[name], popups)
    if table is None:
        fail("check.txt gives no table shape")
    else:
        check_sheet(folder, args.chromium,
                    {"images": len(pictures), "rows": table[0], "columns": table[1], "findings": findings})
    print("%d pictures checked, %d failures" % (len(on_disk), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
