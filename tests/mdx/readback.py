#!/usr/bin/python3
"""Reads the dictionary that `folion --mdx` writes back with Debian's independent readers:
readmdict (bundled with PyGlossary) must give every entry, alias and data file byte for byte,
and PyGlossary's converter must list every headword with its aliases and every resource.

usage: readback.py FOLION SAMPLE_SITE
Runs on the sample site and on a generated site with what tends to break writers: keys in
mixed case and punctuation, no-break spaces, repeated keys, backtick-digit runs, entries over
one record block, and pictures that do not compress. Those two are built with the titles alone
and must read back exactly as the source text says.

Then the keys people type, on all of them and on a site made of pages as documentation
generators write them: every page entry reads back as its source entry with the twin anchors
(<a name>) the build adds; no key is there twice, not even as readers fold keys; every key
leads to headwords and anchors that are there; the terms of the site lead where they should;
and `--pack` of the source text gives the very same .mdx.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import html.parser
from collections import Counter, defaultdict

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
    subprocess.run([folion, "--mdx", "--titles-only", "-q", site], check=True)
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


TWIN = re.compile(r'<a name="[^"]*"></a>')
PUNCTUATION = set("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")


def fold(key):
    """A key as the readers compare it with what is typed: case, white space and ASCII
    punctuation do not count (a key of nothing but punctuation keeps it)."""
    spaced = "".join(key.split()).casefold()
    return "".join(c for c in spaced if c not in PUNCTUATION) or spaced


class Anchors(html.parser.HTMLParser):
    """The names and ids of the <a> elements of a record: where readers can scroll to."""

    def __init__(self, record):
        super().__init__(convert_charrefs=True)
        self.found = set()
        self.hrefs = []
        self.feed(record)

    def handle_starttag(self, tag, attrs):
        if tag != "a":
            return
        for name, value in attrs:
            if name in ("name", "id") and value:
                self.found.add(value)
            if name == "href" and value and value.startswith("entry://"):
                self.hrefs.append(value[len("entry://"):])


def make_keys_site(folder):
    """Pages as documentation generators write them: a module page with a long sidebar first
    (Sphinx), a function section (Texinfo), a numbered tool page with a glossary term
    (DocBook), sixty tool pages that all have an "Options" heading, a page that only sends the
    reader on, and the site's own index."""
    def write(path, title, body):
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("<html><head><title>%s</title></head>\n<body>\n%s\n</body></html>\n" % (title, body))

    suffix = " \u2014 Keys Docs"
    sidebar = "<div class='sidebar'><h3>Contents</h3>" + "".join(
        "<p><a href='../tools/t%02d.html'>Tool number %d</a></p>" % (i, i) for i in range(40)) + "</div>"
    write("library/os.path.html", "os.path \u2014 Pathname manipulations" + suffix,
          sidebar + '\n<section id="module-os.path">\n<h1>os.path \u2014 Pathname manipulations'
          '<a class="headerlink" href="#module-os.path">\u00b6</a></h1>\n<p>Paths.</p>\n'
          '<dl class="py function">\n<dt class="sig" id="os.path.join">os.path.join(<em>path</em>)'
          '</dt>\n<dd><p>Joins.</p></dd>\n</dl>\n</section>')
    write("octave/Utility-Functions.html", "Utility Functions" + suffix,
          '<span id="Utility-Functions-1"></span><h3 class="section">17.5 Utility Functions</h3>\n'
          '<span id="XREFabs"></span><dl class="def">\n<dt id="index-abs"><strong>abs</strong> '
          '<em>(<var>z</var>)</em></dt>\n<dd><p>Absolute value.</p></dd></dl>')
    write("gimp/paintbrush.html", "3.7.\u00a0Paintbrush" + suffix,
          '<div class="sect1" id="gimp-tool-paintbrush"><div class="titlepage"><h2 class="title">'
          '3.7.\u00a0Paintbrush</h2></div>\n<p>The <span class="glossterm">brush</span> paints'
          ' with <code>`12`</code>.</p></div>')
    for i in range(60):
        write("tools/t%02d.html" % i, "Tool %d" % i + suffix,
              '<h1 id="top">Tool %d</h1>\n<p>Tool text.</p>\n<h2 id="options">Options</h2>\n'
              '<dl><dt id="tool%d.frob">frob</dt><dd>x</dd></dl>' % (i, i))
    write("old.html", "Old Page" + suffix,
          '<p>This page has moved to <a href="library/os.path.html#os.path.join">here</a>.</p>')
    items = "".join('<li><a href="tools/t%02d.html#options">setting %d (tool %d)</a></li>\n' % (i, i, i)
                    for i in range(60))
    items += '<li>frobnicate<ul>' + "".join(
        '<li><a href="tools/t%02d.html#tool%d.frob">(tool %d)</a></li>' % (i, i, i) for i in range(60)) + '</ul></li>\n'
    items += '<li>legacy name, <a href="old.html">Old Page</a></li>\n'
    write("genindex.html", "Index" + suffix, "<h1>Index</h1>\n<ul>\n" + items + "</ul>")
    write("index.html", "Keys Docs", '<p><a href="genindex.html">Index</a></p>')
    # Where typed terms must lead: (headword, anchor); an empty anchor is the page's top.
    return {
        "os.path.join": ("os.path \u2014 Pathname manipulations" + suffix, "os.path.join"),
        "join": ("os.path \u2014 Pathname manipulations" + suffix, "os.path.join"),
        "os.path": ("os.path \u2014 Pathname manipulations" + suffix, "module-os.path"),
        "abs": ("Utility Functions" + suffix, "index-abs"),
        "Utility Functions": ("Utility Functions" + suffix, ""),
        "Paintbrush": ("3.7.\u00a0Paintbrush" + suffix, ""),
        "brush": ("3.7.\u00a0Paintbrush" + suffix, ""),  # the heading the page begins with
        "setting 7": ("Tool 7" + suffix, "options"),
        "frobnicate": ("Tool 42" + suffix, "tool42.frob"),
        "tool42.frob": ("Tool 42" + suffix, "tool42.frob"),
        "Old Page": ("os.path \u2014 Pathname manipulations" + suffix, "os.path.join"),
        "legacy name": ("os.path \u2014 Pathname manipulations" + suffix, "os.path.join"),
    }


def check_keys(folion, site, expected_places=None):
    """The dictionary with its extra keys, read back with readmdict."""
    subprocess.run([folion, "--mdx", "-q", site], check=True)
    mdx_data = os.path.join(os.path.dirname(site), "mdxData")
    name = os.path.basename(site)
    with open(os.path.join(mdx_data, "txt", "coverted.txt"), "rb") as f:
        entries = source_entries(f.read()[2:].decode("utf-16-le"))
    mdx_path = os.path.join(mdx_data, name + ".mdx")
    records = defaultdict(list)
    for key, record in MDX(mdx_path).items():
        records[key.decode("utf-8")].append(record.rstrip(b"\0").decode("utf-8"))
    ok = True

    def fail(*message):
        nonlocal ok
        ok = False
        print(name + ":", *message)

    headwords = {key for key, _ in entries}
    aliases = {key.replace(NBSP, " ").strip(" ") for key in headwords if NBSP in key}
    expected = Counter((key, escape_backticks(body)) for key, body in entries)
    got = Counter((key, TWIN.sub("", record)) for key in headwords for record in records[key])
    if got != expected:
        fail("page entries differ from the source text:", list((expected - got).keys())[:3])
    anchors = {key: set().union(*(Anchors(r).found for r in records[key])) for key in headwords}
    extra = [key for key in records if key not in headwords and key not in aliases]
    folded = Counter(fold(key) for key in extra)
    for key in extra:
        if len(records[key]) != 1 or folded[fold(key)] != 1:
            fail("a key twice:", key)
    taken = {fold(key) for key in headwords | aliases}
    places = {}
    for key in extra:
        record = records[key][0]
        if fold(key) in taken:
            fail("a key that is a headword already:", key)
        if record.startswith("@@@LINK="):
            targets = [(record[len("@@@LINK="):], "")]
        else:
            targets = []
            for href in Anchors(record).hrefs:
                head, _, anchor = href.partition("#")
                while head not in headwords and "#" in anchor:
                    more, _, anchor = anchor.partition("#")
                    head += "#" + more
                targets.append((head, anchor))
        for head, anchor in targets:
            if head not in headwords:
                fail("a key leads to no headword:", key, head)
            elif anchor and anchor not in anchors[head]:
                fail("a key leads to no <a> in its page:", key, head, anchor)
        places[fold(key)] = targets
    for term, place in (expected_places or {}).items():
        if place not in places.get(fold(term), []):
            fail("%r does not lead to %r: %r" % (term, place, places.get(fold(term))))
    # The source text packed again gives the same dictionary, keys and all: the same bytes after
    # the header, which names the dictionary.
    subprocess.run([folion, "--pack", mdx_data, "--name", "packed", "-q"], check=True)

    def after_header(path):
        with open(path, "rb") as f:
            data = f.read()
        return data[4 + int.from_bytes(data[:4], "big") + 4:]
    if after_header(mdx_path) != after_header(os.path.join(mdx_data, "packed.mdx")):
        fail("--pack of the source text gives another .mdx")
    if ok:
        print("%s: %d extra keys read back" % (name, len(extra)))
    return ok


def check_keys_in_text(folion, site):
    """--keys-in-text: the source text holds the same key entries after its page entries, and
    the anchors they lead to; the dictionary built from it is the one --mdx builds."""
    subprocess.run([folion, "--mdx", "--keys-in-text", "-q", site], check=True)
    mdx_data = os.path.join(os.path.dirname(site), "mdxData")
    name = os.path.basename(site)
    with open(os.path.join(mdx_data, "txt", "coverted.txt"), "rb") as f:
        entries = source_entries(f.read()[2:].decode("utf-16-le"))
    mdx = {}
    for key, record in MDX(os.path.join(mdx_data, name + ".mdx")).items():
        mdx.setdefault(key.decode("utf-8"), []).append(record.rstrip(b"\0").decode("utf-8"))
    ok = True
    in_text = Counter((key, escape_backticks(body)) for key, body in entries)
    aliases = {key.replace(NBSP, " ").strip(" "): "@@@LINK=" + key for key, _ in entries
               if NBSP in key}
    in_mdx = Counter((key, record) for key, records in mdx.items() for record in records
                     if aliases.get(key) != record)
    if in_text != in_mdx:
        print(name + ": the source text's entries are not the dictionary's:",
              list((in_text - in_mdx).keys())[:3], list((in_mdx - in_text).keys())[:3])
        ok = False
    subprocess.run([folion, "--pack", mdx_data, "--name", "packed", "-q"], check=True)

    def after_header(path):
        with open(path, "rb") as f:
            data = f.read()
        return data[4 + int.from_bytes(data[:4], "big") + 4:]
    if after_header(os.path.join(mdx_data, name + ".mdx")) != \
            after_header(os.path.join(mdx_data, "packed.mdx")):
        print(name + ": --pack of a text with its keys gives another .mdx")
        ok = False
    if ok:
        print("%s: the keys written into the source text give the same dictionary" % name)
    return ok


def main():
    folion, sample = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="folion-readback-")
    try:
        sample_copy = os.path.join(work, "sample", "site")
        shutil.copytree(sample, sample_copy)
        generated = os.path.join(work, "generated", "words")
        make_site(generated)
        keyed = os.path.join(work, "keyed", "docs")
        expected_places = make_keys_site(keyed)
        ok = all([check(folion, sample_copy, work), check(folion, generated, work),
                  check_keys(folion, sample_copy), check_keys(folion, generated),
                  check_keys(folion, keyed, expected_places),
                  check_keys_in_text(folion, keyed)])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
