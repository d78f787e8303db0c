#!/usr/bin/env python3
"""make_long_page.py OUT_DIR MEGABYTES: writes a site whose index page is one line of about
MEGABYTES MB, as sites that serve their pages minified save them, and the page and picture it
links to.

The line holds paragraphs of English and Chinese text, each with a link to the other page (with
a fragment), a link to the page itself and a picture: every kind of value the converter
rewrites, so the run does all its work on that one line.
"""

import os
import sys

PARAGRAPH = (
    '<p>Some words of text, 一些中文的文字, <a href="other.html#part">a link</a>, '
    '<a href="index.html">the page itself</a> and <img src="pictures/pic.png" alt="x">.</p>'
)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, megabytes = sys.argv[1], float(sys.argv[2])
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    paragraph = PARAGRAPH.encode("utf-8")
    count = int(megabytes * 1_000_000) // len(paragraph)
    with open(os.path.join(out, "index.html"), "wb") as page:
        page.write(b'<html><head><meta charset="utf-8"><title>One long line</title></head><body>')
        for _ in range(count // 1000):
            page.write(paragraph * 1000)
        page.write(paragraph * (count % 1000))
        page.write(b"</body></html>\n")
    with open(os.path.join(out, "other.html"), "w", encoding="utf-8") as page:
        page.write('<html><head><title>Other</title></head><body>\n<p id="part">x</p>\n'
                   "</body></html>\n")
    with open(os.path.join(out, "pictures", "pic.png"), "wb") as picture:
        picture.write(b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    main()
