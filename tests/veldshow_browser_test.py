#!/usr/bin/env python3
"""veldshow --html in a real browser.

Renders the page of a header file (every colour code the headers use), a
small complete list and a file full of markup in headless Chromium, then:
- in a screenshot, checks the colours of known character cells: the title
  line, the box lines, the texts of each colour, the uploader's blue
  background, a cell of spaces and the page's background, and that the
  colour carries on into the next file;
- in the DOM Chromium built, checks that the text of the files (tags
  stripped, entities decoded, headings left out) is `veldshow --plain` of
  the same files line for line, that markup in a file, the title and a
  name stays text, and that the contents list links once to each file's
  section, whose heading is the file's name without its directory.

    veldshow_browser_test.py VELDSHOW

Exit status 0 passed, 1 failed, 77 skipped (Chromium is not on the PATH).
"""
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SKIPPED = 77
WINDOW = (1000, 720)

BLACK = (0x00, 0x00, 0x00)
BLUE = (0x00, 0x00, 0xAA)
MAGENTA = (0xAA, 0x00, 0xAA)
CYAN = (0x00, 0xAA, 0xAA)
LIGHT_BLUE = (0x55, 0x55, 0xFF)
LIGHT_GREEN = (0x55, 0xFF, 0x55)
LIGHT_CYAN = (0x55, 0xFF, 0xFF)
LIGHT_MAGENTA = (0xFF, 0x55, 0xFF)
YELLOW = (0xFF, 0xFF, 0x55)
WHITE = (0xFF, 0xFF, 0xFF)


def code(digits):
    """A colour code: 0x0B, "b", background digit, foreground digit."""
    return b"\x0bb" + digits.encode()


def cp437(text):
    return text.encode("cp437")


def fill(line, width):
    return line + b" " * (width - len(line))


# An area header as the generator writes it, with every colour code headers use.
HEADER_LINES = [
    code("0f") + b" ---> This header was produced by: Veldorin v1.20 by the Veldorin team <---",
    code("09") + cp437("┌" + "─" * 46 + "┬" + "─" * 30 + "┐"),
    fill(fill(code("09") + cp437("│") + code("0e") + b" Area: " + code("0d") + b"Games", 59)
         + code("09") + cp437("│") + b"      " + code("0a") + b"Area number: 004", 98)
    + code("09") + cp437("│"),
    code("09") + cp437("├" + "─" * 46 + "┴" + "─" * 30 + "┤"),
    fill(cp437("│ ") + code("0a") + b"Most popular file in this area (which was downloaded " + code("0f") + b"987"
         + code("0a") + b" times) is:", 90) + code("09") + cp437("│"),
    fill(cp437("│ ") + code("0b") + b"DOOM19S.ZIP  " + code("05") + b"2394914  " + code("0e")
         + b"Shareware episode, version 1.9", 90) + code("09") + cp437("│"),
    fill(cp437("│ ") + code("0a") + b"Thanks goes to " + code("1a") + b"Pat Moreau" + code("0a")
         + b" for uploading this file", 90) + code("09") + cp437("│"),
    code("09") + cp437("├" + "─" * 77 + "┤"),
    fill(fill(cp437("│ ") + code("03") + b"  Total files in area: 4", 49) + b"Total size of files: 3066kb", 82)
    + code("09") + cp437("│"),
    code("09") + cp437("└" + "─" * 77 + "┘"),
]

# A small complete list: no colour codes of its own.
LIST_LINES = [
    cp437("┌" + "─" * 78 + "┐"),
    cp437("│" + "File area 001: Utilities".ljust(60) + "Sec. level: 10".ljust(18) + "│"),
    cp437("└" + "─" * 78 + "┘"),
    b"PKZ204G.EXE   198Kb 17-11-125PKZip 2.04g archiver",
    b"LIST90H.ZIP    89Kb 20-12-126Text file browser, version 9.0h",
    b"",
    b"Total number of files in area: 2  Total bytes in area: 293274",
    cp437("Ported to Linux by the Veldorin developers"),
    cp437("─" * 80),
]

# Markup, entities, quotes and malformed colour codes, all of which must stay text.
MARKUP_LINES = [
    b"<script>document.body.innerHTML = 'broken'</script>",
    b"&amp; &lt;b&gt; &#65; & <b>bold?</b> </pre><h2>not a heading</h2>",
    b"\"double\" 'single' `back`",
    b"\x0bbxy \x0bb0F \x0bcaf \x0bb0",
    b"\x00\x07\x1b[31m\x7f\xb3\xff",
]

# (line, first column, last column, foreground, background) of cells in the
# header's screen, lines and columns counted from 1.
HEADER_CELLS = [
    (1, 2, 75, WHITE, BLACK),            # the title line
    (2, 2, 78, LIGHT_BLUE, BLACK),       # the box top
    (3, 1, 1, LIGHT_BLUE, BLACK),
    (3, 3, 7, YELLOW, BLACK),            # "Area:"
    (3, 9, 13, LIGHT_MAGENTA, BLACK),    # the area name
    (3, 48, 48, LIGHT_BLUE, BLACK),
    (3, 55, 70, LIGHT_GREEN, BLACK),     # "Area number: 004"
    (5, 1, 1, LIGHT_BLUE, BLACK),        # a bare "│": the colour of the line before
    (5, 3, 54, LIGHT_GREEN, BLACK),
    (5, 56, 58, WHITE, BLACK),           # the download count
    (6, 3, 13, LIGHT_CYAN, BLACK),       # the file's name
    (6, 16, 22, MAGENTA, BLACK),         # its size
    (6, 25, 54, YELLOW, BLACK),          # its description
    (7, 3, 16, LIGHT_GREEN, BLACK),
    (7, 18, 27, LIGHT_GREEN, BLUE),      # the uploader on blue
    (9, 5, 26, CYAN, BLACK),             # the totals
    (10, 2, 78, LIGHT_BLUE, BLACK),      # the box bottom
]
# Cells of spaces: nothing but the background.
BLANK_CELLS = [(3, 20, 40), (5, 70, 78), (9, 30, 44)]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(arguments, **options):
    return subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, **options)


def run_chromium(chromium, scratch, arguments):
    """One headless Chromium run with an empty profile of its own, offline."""
    profile = tempfile.mkdtemp(dir=scratch, prefix="profile-")
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
               "--window-size=%d,%d" % WINDOW]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to run as root inside its sandbox
    result = run(command + arguments)
    if result.returncode != 0:
        sys.exit("chromium failed with %d: %s" % (result.returncode, result.stderr.decode(errors="replace")[-2000:]))
    return result.stdout


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG without interlacing, as rows of (r, g, b)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("the screenshot is not a PNG")
    at, compressed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                sys.exit("unexpected PNG format: depth %d, colour type %d" % (depth, colour_type))
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - up_left
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - up_left), 2, up_left))
                line[i] = (line[i] + near[2]) & 0xFF
        pixels.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return pixels


def coverage(pixel, foreground, background):
    """How much of `foreground` over `background` the pixel is (0 to 1), or None
    when it is no mix of the two: the channels disagree by more than rounding."""
    spread = [f - b for f, b in zip(foreground, background)]
    widest = max(range(3), key=lambda i: abs(spread[i]))
    alpha = (pixel[widest] - background[widest]) / spread[widest]
    for p, f, b in zip(pixel, foreground, background):
        if abs(p - (b + alpha * (f - b))) > 12:
            return None
    return alpha


def find_box_lines(pixels):
    """The rows of long light blue strokes (the box lines), each as (y, first x, last x)."""
    strokes = []
    for y, row in enumerate(pixels):
        run = longest = end = 0
        for x, pixel in enumerate(row):
            alpha = coverage(pixel, LIGHT_BLUE, BLACK)
            run = run + 1 if alpha is not None and alpha > 0.5 else 0
            if run > longest:
                longest, end = run, x
        if longest >= 400:
            if strokes and strokes[-1][0] == y - 1:
                continue  # the same stroke, a row further down
            strokes.append((y, end - longest + 1, end))
    return strokes


def check_screenshot(pixels):
    height, width = len(pixels), len(pixels[0])
    for x, y in [(0, 0), (width - 1, 0), (width - 1, height - 1), (width // 2, height - 1)]:
        check(pixels[y][x] == BLACK, "page background at (%d, %d) is %s, not black" % (x, y, pixels[y][x]))

    strokes = find_box_lines(pixels)
    if not check(len(strokes) >= 4, "expected the header's four box lines, found %s" % strokes):
        return
    # The header's box top, dividers and bottom are its lines 2, 4, 8 and 10;
    # each stroke runs from the middle of column 1 to the middle of column 79.
    top, first, last = strokes[0]
    bottom = strokes[3][0]
    cell_width = (last - first) / 78
    line_height = (bottom - top) / 8
    left = first - cell_width / 2
    check(abs(strokes[1][0] - (top + 2 * line_height)) <= 1.5 and abs(strokes[2][0] - (top + 6 * line_height)) <= 1.5,
          "the header's box lines are not at lines 2, 4, 8 and 10: %s" % strokes[:4])
    check(8 <= cell_width <= 12 and 16 <= line_height <= 24,
          "odd character cells: %.2f x %.2f pixels" % (cell_width, line_height))

    def cell_pixels(line, first_column, last_column):
        middle = top + (line - 2) * line_height
        x0, x1 = int(left + (first_column - 1) * cell_width) + 1, int(left + last_column * cell_width) - 1
        y0, y1 = int(middle - 0.42 * line_height), int(middle + 0.42 * line_height)
        return [pixels[y][x] for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]

    for line, first_column, last_column, foreground, background in HEADER_CELLS:
        where = "line %d, columns %d-%d" % (line, first_column, last_column)
        cells = cell_pixels(line, first_column, last_column)
        alphas = [coverage(pixel, foreground, background) for pixel in cells]
        strange = [pixel for pixel, alpha in zip(cells, alphas) if alpha is None]
        check(not strange, "%s: colours that are no mix of %s on %s: %s" % (where, foreground, background,
                                                                        sorted(set(strange))[:8]))
        check(max((a for a in alphas if a is not None), default=0) > 0.9,
              "%s: no pixel in %s, brightest %s" % (where, foreground, max(cells)))
        check(background == BLACK or alphas.count(0) > len(cells) // 4,
              "%s: the background %s does not show" % (where, background))
    for line, first_column, last_column in BLANK_CELLS:
        cells = set(cell_pixels(line, first_column, last_column))
        check(cells == {BLACK}, "line %d, columns %d-%d: spaces show %s" % (line, first_column, last_column,
                                                                            sorted(cells)[:8]))
    # The list has no colour code: its box shows in the light blue the header ended with.
    check(len(strokes) >= 5 and strokes[4][0] > bottom + 2 * line_height,
          "no light blue box of the list below the header: %s" % strokes)


class PageText(html.parser.HTMLParser):
    """The text of the <pre> sections, the headings and their ids, the
    contents list's links, the title, and every element used."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.elements = set()
        self.sections, self.headings, self.title, self.stray = [], [], "", ""
        self.ids, self.links = [], []

    def handle_starttag(self, tag, attributes):
        self.elements.add(tag)
        if tag == "pre":
            self.sections.append("")
        elif tag in ("h1", "h2"):
            self.headings.append("")
            if tag == "h2":
                self.ids.append(dict(attributes).get("id"))
        elif tag == "a":
            self.links.append([dict(attributes).get("href"), ""])
        if tag not in ("meta",):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        inside = set(self.open)
        if "pre" in inside:
            self.sections[-1] += data
        elif inside & {"h1", "h2"}:
            self.headings[-1] += data
        elif "a" in inside:
            self.links[-1][1] += data
        elif "title" in inside:
            self.title += data
        elif "style" not in inside:
            self.stray += data


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: veldshow_browser_test.py VELDSHOW")
    veldshow = os.path.abspath(sys.argv[1])
    chromium = shutil.which("chromium")
    if chromium is None:
        print("SKIPPED: chromium is not on the PATH (Debian packages chromium and fonts-dejavu-core)")
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="veldshow-browser-") as scratch:
        files = {"File004.ASC": HEADER_LINES, "ALLFILES.LST": LIST_LINES, "odd <&> \"name\".txt": MARKUP_LINES}
        for name, lines in files.items():
            with open(os.path.join(scratch, name), "wb") as out:
                out.write(b"".join(line + b"\r\n" for line in lines))
        names = list(files)
        title = "Files & \"more\" <b>on</b> the Lantern Room"
        page = os.path.join(scratch, "page.html")
        # Named by their whole paths, as a crontab line names them.
        made = run([veldshow, "--html", "--title", title, "-o", page] + [os.path.join(scratch, n) for n in names],
                   cwd=scratch)
        if made.returncode != 0:
            sys.exit("veldshow --html failed with %d: %s" % (made.returncode, made.stderr.decode(errors="replace")))
        plain = run([veldshow, "--plain"] + names, cwd=scratch)
        if plain.returncode != 0:
            sys.exit("veldshow --plain failed with %d" % plain.returncode)

        url = "file://" + page
        dom = run_chromium(chromium, scratch, ["--dump-dom", url]).decode("utf-8")
        text = PageText()
        text.feed(dom)
        shown = "".join(text.sections).split("\n")
        wanted = plain.stdout.decode("utf-8").split("\n")
        check(len(shown) == len(wanted), "the page has %d lines of text, veldshow --plain %d" % (len(shown), len(wanted)))
        for number, (got, want) in enumerate(zip(shown, wanted), 1):
            check(got == want, "text line %d: the page shows %r, veldshow --plain %r" % (number, got, want))
        check(text.title == title, "the page's title is %r" % text.title)
        check(text.headings == [title] + names, "the headings are %r" % text.headings)
        check(scratch not in dom, "the page names the directory %s" % scratch)
        check(len(set(text.ids)) == len(names) and None not in text.ids, "the sections' ids are %r" % text.ids)
        check(text.links == [["#" + anchor, name] for anchor, name in zip(text.ids, names)],
              "the contents list is %r, the sections %r" % (text.links, text.ids))
        check(text.stray.strip() == "", "text outside the files, headings and contents: %r" % text.stray)
        check(text.elements <= {"html", "head", "meta", "title", "style", "body", "h1", "h2", "pre", "span",
                                "nav", "ul", "li", "a"},
              "unexpected elements in the page: %s" % sorted(text.elements))
        check("<script>document.body.innerHTML = 'broken'</script>" in shown, "the file's <script> is not shown as text")

        shot = os.path.join(scratch, "page.png")
        run_chromium(chromium, scratch, ["--screenshot=" + shot, url])
        check_screenshot(read_png(shot))

    for failure in failures:
        print("FAILED:", failure)
    print("%s: %d problems" % ("FAILED" if failures else "passed", len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
