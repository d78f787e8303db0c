#!/usr/bin/python3
"""Checks a dictionary that `folion --mdx` made of a mirrored site: every local src value of its
entries, every href of a kept style sheet link, and every url(...) of the style sheets it packs
names a key of its .mdd. Prints one line of counts; exits 1 when a reference names no key.

usage: mirror_check.py MDXDATA_DIR NAME
"""
import re
import sys

from pyglossary.plugin_lib.readmdict import MDD

SRC = re.compile(r'src="([^"]*)"', re.IGNORECASE)
STYLE_LINK = re.compile(r'<link\b[^>]*stylesheet[^>]*>', re.IGNORECASE)
HREF = re.compile(r'href="([^"]*)"', re.IGNORECASE)
URL = re.compile(r'url\(\s*([\'"]?)(.*?)\1\s*\)', re.IGNORECASE)
COMMENT = re.compile(r'/\*.*?\*/', re.DOTALL)


def is_local(value):
    return value and not value.startswith(("#", "//")) and not re.match(r"[A-Za-z][A-Za-z0-9+.-]*:", value)


def key_of(value):
    """The .mdd key a reader looks a value up by: up to its query or fragment, with "\\"."""
    return "\\" + re.split(r"[?#]", value, 1)[0].replace("/", "\\")


def unescape_css(value):
    return re.sub(r"\\(.)", r"\1", value)


def main():
    folder, name = sys.argv[1], sys.argv[2]
    keys = {}
    for key, record in MDD(f"{folder}/{name}.mdd").items():
        keys[key.decode("utf-8")] = record
    with open(f"{folder}/txt/coverted.txt", "rb") as f:
        raw = f.read()
    text = raw[2:].decode("utf-16-le") if raw.startswith(b"\xff\xfe") else raw.decode("utf-8")

    values = {"src": [], "style sheet link": [], "url() in a packed style sheet": []}
    values["src"] = [v for v in SRC.findall(text) if is_local(v)]
    for link in STYLE_LINK.findall(text):
        values["style sheet link"] += [v for v in HREF.findall(link) if is_local(v)]
    for key, record in keys.items():
        if key.lower().endswith(".css"):
            css = COMMENT.sub("", record.decode("utf-8", "replace"))
            values["url() in a packed style sheet"] += [
                unescape_css(v) for _, v in URL.findall(css) if is_local(unescape_css(v))
            ]
    missing = []
    counts = []
    for kind, found in values.items():
        unnamed = sorted({v for v in found if key_of(v) not in keys})
        missing += [f"{kind}: {v}" for v in unnamed]
        counts.append(f"{kind}: {len(found)} ({len(set(found))} different), {len(unnamed)} name no key")
    print("; ".join(counts) + f"; .mdd keys: {len(keys)}")
    for line in missing[:20]:
        print("  names no key of the .mdd:", line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
