"""Small documents for the printed-page checks.

  print_fixtures.py paged PATH LINES BREAK [--blank]
      layout 2, margins at columns 11 and 71, the header "Running header"
      and the footer "Running footer": LINES paragraphs "Line N of the
      body." (a blank line after each with --blank) and a new-page command
      before line BREAK
  print_fixtures.py boxes PATH
      layout 6 in code page 437: BOX_ROWS, rows of box drawing whose
      vertical strokes join from the first row to the last
"""
import struct
import sys

BOX_ROWS = ["┌──┬──┐", "│██│  │", "├──┼──┤", "│  │██│", "├──┼──┤", "│██│  │", "└──┴──┘"]


def paged(lines, break_at, blank=False, header=b"Running header", footer=b"Running footer"):
    end = b"\r\r" if blank else b"\r"
    d = bytearray(1024)
    struct.pack_into("<HH", d, 10, 11, 71)
    for at, text in ((328, header), (484, footer)):
        d[at] = len(text)
        d[at + 1:at + 1 + len(text)] = text
    d[641:647] = b"WRD PC"
    d[649] = ord("2")
    body = b"\r" + b"".join(b"Line %d of the body." % i + end for i in range(lines))
    body = body.replace(b"Line %d " % break_at, b"*NEW PAGE*\rLine %d " % break_at) + b"\x0e"
    return bytes(d) + b"\x0c" + body


def boxes():
    d = bytearray(512)
    struct.pack_into("<HH", d, 0, 11, 71)
    d[9:18] = b"GERBILDOC"
    d[18] = ord("3")
    d[356:358] = b"LL"
    # A character from 0x80 up is its byte and an attribute byte saying so.
    def line(text):
        return b"\x50\x01" + b"".join(bytes([c]) if c < 0x80 else bytes([c, 0x08])
                                      for c in text.encode("cp437")) + b"\r"
    return bytes(d) + b"".join(line(row) for row in BOX_ROWS) + b"\x0e"


if __name__ == "__main__":
    kind, path = sys.argv[1:3]
    if kind == "paged":
        data = paged(int(sys.argv[3]), int(sys.argv[4]), "--blank" in sys.argv[5:])
    else:
        data = boxes()
    with open(path, "wb") as out:
        out.write(data)
