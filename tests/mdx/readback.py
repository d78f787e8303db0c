#!/usr/bin/python3
"""Reads the dictionary that `folion --mdx` writes back with Debian's independent readers:
readmdict (bundled with PyGlossary) must give every entry, alias and data file byte for byte,
and PyGlossary's converter must list every headword with its aliases and every resource.

usage: readback.py FOLION SAMPLE_SITE
Runs on the sample site and on a generated site with what tends to break writers: keys in
mixed case and punctuation, no-break spaces, repeated keys, backtick-digit runs, entries over
one record block, and pictures that do not compress.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

from pyglossary.plugin_lib.readmdict import MDD, MDX

NBSP = "\u00a0"


def make_site(folder):
    os.makedirs(os.path.join(folder, "img"))
    rng = random.Random(7)
    pages = []
    for i in range(400):
        title = rng.choice(["Word", "word", "co-op", "coop", "A.B", "ÆON", "中文", "x y"]) + str(i % 150)
        if i % 37 == 0:
            title = "New" + NBSP + "York " + str(i)
        if i % 50 == 0:
            title = "repeated"
        body = "<p>entry %d: see `%d` and `a%d`</p>" % (i, i, i)
        if i % 90 == 5:
            body += "\n" + "\n".join("<p>long line %d %s</p>" % (k, "z" * 60) for k in range(2000))
        if i % 40 == 3:
            body += '\n<p><img src="img/p%d.png"></p>' % i
            with open(os.path.join(folder, "img", "p%d.png" % i), "wb") as f:
                f.write(bytes(rng.getrandbits(8) for _ in range(rng.randint(1000, 90000))))
        pages.append((i, title, body))
    for i, title, body in pages:
        with open(os.path.join(folder, "p%03d.html" % i), "w", encoding="utf-8") as f:
            f.write("<html><head><title>%s</title></head>\n<body>\n%s\n</body></html>\n" % (title, body))
    with open(os.path.join(folder, "img", "style.css"), "w") as f:
        f.write("p { margin: 0 }\n" * 50)


def source_entries(text):
    """(key, body) of each entry of the source text, as every builder reads it."""
    entries = []
    lines = text.split("\r\n")
    i = 0
    while i < len(lines):
        if not lines[i].strip():
            i += 1
            continue
        key = lines[i].strip(" \t")
        end = lines.index("</>", i + 1)
        entries.append((key, "\r\n".join(lines[i + 1:end])))
        i = end + 1
    return entries


def escape_backticks(body):
    if re.search(r"<(script|style)", body, re.I):
        raise AssertionError("the fixture has no code: this check does not follow it")
    return re.sub(r"`(\d+)`", r"&#96;\1&#96;", body)


def check(folion, site, work):
    subprocess.run([folion, "--mdx", "-q", site], check=True)
    mdx_data = os.path.join(os.path.dirname(site), "mdxData")
    name = os.path.basename(site)
    with open(os.path.join(mdx_data, "txt", "coverted.txt"), "rb") as f:
        raw = f.read()
    assert raw.startswith(b"\xff\xfe")
    entries = source_entries(raw[2:].decode("utf-16-le"))

    expected = Counter()
    aliases = {}
    for key, body in entries:
        expected[(key, escape_backticks(body))] += 1
        if NBSP in key:
            alias = key.replace(NBSP, " ").strip(" ")
            aliases[key] = alias
    for key, alias in aliases.items():
        expected[(alias, "@@@LINK=" + key)] += 1

    mdx_path = os.path.join(mdx_data, name + ".mdx")
    got = Counter()
    for key, record in MDX(mdx_path).items():
        assert record.endswith(b"\0") or b"\0" not in record
        got[(key.decode("utf-8"), record.rstrip(b"\0").decode("utf-8"))] += 1
    if got != expected:
        print("readmdict entries differ:", len(got), "read,", len(expected), "expected")
        print("missing:", list((expected - got).keys())[:5])
        print("extra:", list((got - expected).keys())[:5])
        return False

    data = {}
    data_folder = os.path.join(mdx_data, "data")
    for file in os.listdir(data_folder):
        with open(os.path.join(data_folder, file), "rb") as f:
            content = f.read()
        if content:
            data["\\" + file] = content
    files = {key.decode("utf-8"): record for key, record in MDD(os.path.join(mdx_data, name + ".mdd")).items()}
    if files != data:
        print("readmdict data files differ:", sorted(files), sorted(data))
        return False

    tab = os.path.join(work, name + ".tab")
    subprocess.run(["pyglossary", mdx_path, tab, "--ui=cmd", "--write-format=Tabfile"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    words = Counter()
    with open(tab, encoding="utf-8") as f:
        for line in f:
            if "\t" in line and not line.startswith("##"):
                words[line.split("\t", 1)[0]] += 1
    expected_words = Counter()
    for key, _ in entries:
        expected_words[key + ("|" + aliases[key] if key in aliases else "")] += 1
    if words != expected_words:
        print("PyGlossary headwords differ:")
        print("missing:", list((expected_words - words).keys())[:5])
        print("extra:", list((words - expected_words).keys())[:5])
        return False
    resources = {}
    res = tab + "_res"
    for root, _, names in os.walk(res):
        for file in names:
            with open(os.path.join(root, file), "rb") as f:
                resources["\\" + os.path.relpath(os.path.join(root, file), res).replace("/", "\\")] = f.read()
    if resources != data:
        print("PyGlossary resources differ:", sorted(resources), sorted(data))
        return False
    print("%s: %d entries, %d aliases, %d data files read back" % (name, len(entries), len(aliases), len(data)))
    return True


def main():
    folion, sample = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="folion-readback-")
    try:
        sample_copy = os.path.join(work, "sample", "site")
        shutil.copytree(sample, sample_copy)
        generated = os.path.join(work, "generated", "words")
        make_site(generated)
        ok = all([check(folion, sample_copy, work), check(folion, generated, work)])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
