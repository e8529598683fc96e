"""A printed PDF read back as the page it shows: each word at its column and
row of the fixed pitch, beside the pages of pfsconv's --layout text, and how
far the page's lines run down without a gap.

Used by the PDF, Chromium and LibreOffice checks; from the shell:
  printed_pdf.py rows PDF LAYOUT_TEXT LEFT TOP   the PDF's words where the
      --layout text has them (margins in points); the first difference
  printed_pdf.py run PDF                         the longest vertical line on
      page 1, in points
"""
import html
import re
import subprocess
import sys

COLUMN, ROW = 7.2, 12.0  # points: ten characters and six lines to the inch


def layout_pages(text):
    """The --layout text's pages, trailing spaces and blank rows off."""
    pages = []
    for page in text.split("\f"):
        rows = [row.rstrip() for row in page.split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        pages.append(rows)
    return pages


def bbox_pages(pdf, margin_left, margin_top):
    """Each page's words put back at their column and row."""
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True,
                           capture_output=True).stdout.decode()
    pages = []
    for page in re.findall(r"<page [^>]*>(.*?)</page>", boxes, re.S):
        grid = {}
        for x0, y0, y1, word in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">(.*?)</word>', page
        ):
            word = html.unescape(word)
            column = round((float(x0) - margin_left) / COLUMN)
            row = int(((float(y0) + float(y1)) / 2 - margin_top) // ROW)
            line = grid.setdefault(row, [])
            line.append((column, word))
        rows = []
        for row in range(max(grid, default=-1) + 1):
            text = ""
            for column, word in sorted(grid.get(row, [])):
                text = text.ljust(column) + word
            rows.append(text.rstrip())
        pages.append(rows)
    return pages


def page_differences(pdf, layout_text, left, top):
    """Where the PDF's pages differ from the --layout text's: a list of
    messages, empty when every word stands where the text has it."""
    want = layout_pages(layout_text)
    got = bbox_pages(pdf, left, top)
    while len(want) > len(got) and not want[-1]:
        want.pop()
    found = []
    if len(got) != len(want):
        found.append(f"{len(got)} pages in the PDF, {len(want)} in the --layout text")
    for number, (g, w) in enumerate(zip(got, want), 1):
        if g != w:
            diff = next(i for i in range(max(len(g), len(w))) if (g[i:i+1] or [""]) != (w[i:i+1] or [""]))
            found.append(f"page {number} row {diff + 1}: PDF {g[diff:diff+1]} text {w[diff:diff+1]}")
            break
    return found


def pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    return int(header[1]), int(header[2]), data[header.end():]


def longest_vertical_run(pdf, work, dpi=200):
    """The longest unbroken vertical line of dark pixels on page 1, in points:
    where rows of box drawing join, their vertical strokes make one line."""
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", "-singlefile", "-gray",
                    pdf, f"{work}/run"], check=True)
    width, height, pixels = pgm(f"{work}/run.pgm")
    runs, best = [0] * width, 0
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        for x in range(width):
            runs[x] = runs[x] + 1 if row[x] < 128 else 0
        best = max(best, max(runs))
    return best * 72 / dpi


if __name__ == "__main__":
    if sys.argv[1] == "rows":
        pdf, text, left, top = sys.argv[2:6]
        with open(text, encoding="utf-8") as f:
            differences = page_differences(pdf, f.read(), float(left), float(top))
        for difference in differences:
            print(difference)
        sys.exit(1 if differences else 0)
    if sys.argv[1] == "run":
        import tempfile
        with tempfile.TemporaryDirectory() as work:
            print("%.2f" % longest_vertical_run(sys.argv[2], work))
