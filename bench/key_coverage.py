#!/usr/bin/python3
"""How well a dictionary's keys find what readers look up, measured against the site's own index.

usage:
  key_coverage.py --tree KIND TREE MDX [--baseline MDX] [--misses FILE] [--sample N]
  key_coverage.py --all [--folion PATH] [--titles-only-option OPT] [--keep DIR]
                  [--python DIR] [--octave DIR] [--gimp DIR] [--misses-dir DIR] [--sample N]

KIND names the tree's index format: python (or sphinx), octave (or texinfo), gimp (or docbook).
TREE is the folder of pages the dictionary MDX was built from. --all copies the three Debian
trees (python3.11-doc, octave-doc, gimp-help-en) into a temporary folder, builds each with
`folion --mdx`, once more with the option that leaves the extra keys out (default
"--titles-only", or $FOLION_TITLES_ONLY_OPTION) when the command takes it, and prints one
markdown table, then how the index links were mapped (and, with --sample N, N misses of each
measure). The exit status is 0 whenever the figures could be computed.

The list of terms
-----------------
Each list is a set of (term, page, anchor) places, taken from the tree's own index, which is
what its readers look things up by:

- python, genindex: `genindex-all.html` (else every `genindex-*.html`). Each top-level <li> of
  the index table is one entry. Its term is its own text before its first link or sub-list;
  when it has none, the text of its first link, with a trailing qualifier cut off when that text
  reads "term (qualifier)": "A (in module re)" gives "A", "str (built-in class)" gives "str".
  Then a trailing "()" goes, as readers type "print", not "print()": "abs() (built-in
  function)" gives "abs", and "abs()" and the entry "abs" above it are one term. (Keeping the
  "()" gives 9,693 terms instead of 9,395 on python3.11-doc.) Every link of the entry counts
  as a place of its term: the "[1]", "[2]" links beside it and the links of its sub-entries
  too (the sub-entry "(in module os)" under "abort()" is a place of "abort"; the sub-entry
  "module" under "abc" is a place of "abc").
- python, objects: `objects.inv` (Sphinx inventory version 2). Every object's name is a term,
  its uri (with "$" standing for the name) its place. Left out: std:label and std:doc (section
  labels and document names, which are ids, not terms), std:token (grammar productions,
  named "file:production") and c:functionParam (a C function's parameters, which point at the
  function itself).
- octave: every table whose class begins with "index-" (Texinfo's printindex: the concept,
  function, operator and graphics property indexes). In each row, the first link is the
  entry: its text is the term, its target the place. The section link beside it is not.
- gimp: every `<div class="index">` (DocBook). Each <dt> of the outer lists is an entry; its
  term is its own text before its first link, without the trailing ","; when that is empty,
  its first link's text. Its places are its links and those of the nested entries of the <dd>
  that follows it. No qualifier is cut ("Apply Layer Mask (command)" is the term).
- gimp, index entries: the same index counted as the site counts it: every <dt>, nested or
  not, with links of its own is an entry, its term its own text, its places its own links.

Terms and keys are compared as the readers compare what is typed with their keys: case folded,
without white space (no-break spaces included) and ASCII punctuation, so that a reader who types
".gif" finds the key "GIF" and one who types "os.path" finds "os.path" (GoldenDict folds both
away, MDict strips ASCII punctuation); a term of nothing but punctuation keeps it. Anchors are
compared after their %-escapes are decoded. A page is known by its headword, so pages that
share a title (python's two "Introduction" pages) count as one. Links that leave the tree (a scheme, a host) and links back into the index pages
themselves (letter bars, "see" references) are not places.

Reading the dictionary
----------------------
Every key of the .mdx is looked up as a reader would, folded as above: all keys that are equal
once folded lead to the union of their places.
- A page entry's headword leads to the top of its own entry.
- A record "@@@LINK=X" leads to the top of X's entry, if X is a headword; otherwise nowhere
  (readers do not follow "@@@LINK=X#anchor"): such links are counted as dangling.
- Any other record is a hit list: each href="entry://Headword#anchor" (character references
  decoded, the anchor may be absent) is one of the key's places. A link to a name that is not a
  headword but a key whose record is "@@@LINK=" is followed once; else it is dangling.

Which keys are page entries: each page of the tree is read for its <title> as a browser shows
it (character references decoded, white space collapsed), then as the converter reads it (after
the last "&nbsp;"), then its file name without extension; the first of these that is a key of
the .mdx whose record is not a "@@@LINK=" (exactly, else casefolded) is the page's headword.
The names that the index pages' own entries link to (see below) are headwords too.

Where an index link leads
-------------------------
An index link is resolved to a page of the tree (relative to the index page, %-escapes
decoded, a folder to its index.html), and the page to its headword in two independent ways: by
its title, as above; and by the index pages' own entries in the .mdx, whose links the converter
already rewrote to entry://Headword#anchor: each is aligned link by link (by anchor) with its
page in the tree, and every page an index page links to takes the headword that its links
there became. Where only one way gives a headword, it is taken; where both give one and they
differ, the link counts as a disagreement and takes the aligned one (what a reader's click on
the index gives). Links that neither gives a headword (a page missing from the tree or from the
dictionary) are counted as unmapped and left out of the shares below.

The figures
-----------
- terms: distinct terms with at least one link that has a headword (the details line also
  counts those without).
- exact key: the share of those terms that are a key of the .mdx (case-blind).
- pairs: of the distinct (term, headword) pairs, the share where looking the term up leads to
  that headword (at its top or at any anchor in it).
- at place: of the distinct (term, headword, anchor) places, the share where looking the term
  up leads to that exact anchor, or to the top of the entry when the index links to the top or
  to an anchor of the entry's first heading (which the top shows).
- keys/page: (records of the .mdx - page entries - the plain-space aliases of headwords that
  hold a no-break space) / page entries.
- growth: the .mdx's size against --baseline's, in percent.
"""
import argparse
import collections
import contextlib
import difflib
import glob
import html
import html.parser
import io
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

NBSP = "\u00a0"
LINK_PREFIX = "@@@LINK="


ASCII_PUNCTUATION = set("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")


def norm(text):
    """The form in which a reader's typed term and a key are compared: as the readers compare
    them, case folded, without white space and ASCII punctuation (GoldenDict folds both away,
    MDict strips ASCII punctuation from keys); a text of nothing but punctuation keeps it."""
    spaced = "".join(text.split()).casefold()
    folded = "".join(c for c in spaced if c not in ASCII_PUNCTUATION)
    return folded or spaced


class FirstHeadingAnchors(html.parser.HTMLParser):
    """The anchors at an entry's first heading: its own id, the ids and names inside it, and
    those of the elements that open right before it with no text between (the section it
    opens, an empty <a name>). A reader sent to the top of the entry sees that heading."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pending = set()
        self.anchors = None  # set once the first heading begins
        self.in_heading = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        ids = {v for k, v in attrs.items() if k == "id" or (tag == "a" and k == "name") if v}
        if self.anchors is None and re.fullmatch(r"h[1-6]", tag):
            self.anchors = self.pending | ids
            self.in_heading = True
        elif self.in_heading:
            self.anchors |= ids
        elif self.anchors is None:
            self.pending |= ids

    def handle_endtag(self, tag):
        if self.in_heading and re.fullmatch(r"h[1-6]", tag):
            self.in_heading = False

    def handle_data(self, data):
        if self.anchors is None and data.strip():
            self.pending = set()


def first_heading_anchors(record):
    parser = FirstHeadingAnchors()
    parser.feed(record)
    return parser.anchors or set()


def collapse(text):
    return " ".join(text.split())


# ---------------------------------------------------------------------------------------------
# A small DOM, enough for index pages: the stdlib parser gives tags and decoded text; the
# implied ends of li, dt, dd, tr, td and p are closed here so that unclosed items nest right.

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr"}
# An opening tag closes an open element of these names, up to (not past) the scope tags.
IMPLIED_END = {
    "li": ({"li"}, {"ul", "ol"}),
    "dt": ({"dt", "dd"}, {"dl"}),
    "dd": ({"dt", "dd"}, {"dl"}),
    "tr": ({"tr", "td", "th"}, {"table", "tbody", "thead", "tfoot"}),
    "td": ({"td", "th"}, {"tr", "table"}),
    "th": ({"td", "th"}, {"tr", "table"}),
}


class Element:
    __slots__ = ("tag", "attrs", "children", "parent")

    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = attrs
        self.children = []
        self.parent = parent

    def iter(self, tag=None):
        stack = [self]
        while stack:
            node = stack.pop()
            if isinstance(node, Element):
                if tag is None or node.tag == tag:
                    yield node
                stack.extend(reversed(node.children))

    def text(self):
        parts = []
        stack = [self]
        while stack:
            node = stack.pop()
            if isinstance(node, str):
                parts.append(node)
            else:
                stack.extend(reversed(node.children))
        return "".join(parts)

    def classes(self):
        return (self.attrs.get("class") or "").split()


class DomBuilder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", {}, None)
        self.stack = [self.root]

    def handle_starttag(self, tag, attrs):
        if tag in IMPLIED_END:
            closes, scope = IMPLIED_END[tag]
            for i in range(len(self.stack) - 1, 0, -1):
                name = self.stack[i].tag
                if name in scope:
                    break
                if name in closes:
                    del self.stack[i:]
                    break
        node = Element(tag, {k: (v if v is not None else "") for k, v in attrs}, self.stack[-1])
        self.stack[-1].children.append(node)
        if tag not in VOID:
            self.stack.append(node)

    def handle_startendtag(self, tag, attrs):
        node = Element(tag, {k: (v if v is not None else "") for k, v in attrs}, self.stack[-1])
        self.stack[-1].children.append(node)

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                del self.stack[i:]
                return

    def handle_data(self, data):
        self.stack[-1].children.append(data)


def decode_page(raw):
    """A page's text: by its byte-order mark, else the charset it declares, else UTF-8."""
    if raw.startswith(b"\xff\xfe"):
        return raw[2:].decode("utf-16-le", "replace")
    if raw.startswith(b"\xef\xbb\xbf"):
        return raw[3:].decode("utf-8", "replace")
    head = raw[:1024].decode("ascii", "replace")
    m = re.search(r"charset\s*=\s*[\"']?([A-Za-z0-9_-]+)", head, re.I)
    try:
        return raw.decode(m.group(1) if m else "utf-8", "replace")
    except LookupError:
        return raw.decode("utf-8", "replace")


def read_text(path):
    with open(path, "rb") as f:
        return decode_page(f.read())


def parse_html(text):
    builder = DomBuilder()
    builder.feed(text)
    builder.close()
    return builder.root


def body_links(root):
    """The href of every <a> in document order (the body's, or the whole page's without one)."""
    body = next(root.iter("body"), root)
    return [a.attrs["href"] for a in body.iter("a") if "href" in a.attrs]


# ---------------------------------------------------------------------------------------------
# The tree: its pages and the title each one shows.

def is_page(name):
    lower = name.lower()
    return lower.endswith(".html") or lower.endswith(".htm")


class Tree:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.pages = []  # paths relative to the root, "/"-separated
        for folder, dirs, files in os.walk(self.root):
            dirs.sort()
            rel = os.path.relpath(folder, self.root)
            for name in sorted(files):
                if is_page(name):
                    self.pages.append(name if rel == "." else posixpath.join(rel.replace(os.sep, "/"), name))
        self.page_set = set(self.pages)

    def path(self, rel):
        return os.path.join(self.root, *rel.split("/"))

    def title_candidates(self, rel):
        """What the page's headword may be, most likely first."""
        with open(self.path(rel), "rb") as f:
            raw = f.read(256 * 1024)
        text = decode_page(raw)
        m = re.search(r"<title[^>]*>(.*?)(?:</title|<body|</head)", text, re.I | re.S)
        candidates = []
        if m:
            raw_title = m.group(1)
            candidates.append(collapse(html.unescape(raw_title)))
            cut = raw_title.rsplit("&nbsp;", 1)[-1]
            candidates.append(re.sub(r"[\r\n\t]", " ", html.unescape(cut)).strip(" "))
        stem = rel.rsplit("/", 1)[-1]
        if "." in stem[1:]:
            stem = stem[:stem.rindex(".")]
        candidates.append(stem)
        return [c for c in candidates if c]

    def resolve(self, base_rel, href):
        """The page (relative to the root) and anchor that `href` on page `base_rel` names, or
        (None, reason) for a link that leaves the tree."""
        parts = urllib.parse.urlsplit(href)
        if parts.scheme or parts.netloc:
            return None, "outside"
        path = urllib.parse.unquote(parts.path)
        anchor = parts.fragment
        if not path:
            target = base_rel
        else:
            if path.startswith("/"):
                joined = path.lstrip("/")
            else:
                joined = posixpath.join(posixpath.dirname(base_rel), path)
            target = posixpath.normpath(joined)
            if target.startswith("../") or target == "..":
                return None, "outside"
            if target == ".":
                target = ""
            if target not in self.page_set:
                for index in ("index.html", "index.htm"):
                    candidate = posixpath.join(target, index) if target else index
                    if candidate in self.page_set:
                        target = candidate
                        break
        return target, anchor


# ---------------------------------------------------------------------------------------------
# The dictionary read back.

def split_entry_target(target, headwords):
    """Headword and anchor of "Headword#anchor", when the headword itself may hold a "#"."""
    if target in headwords:
        return target, ""
    at = target.rfind("#")
    while at >= 0:
        if target[:at] in headwords:
            return target[:at], target[at + 1:]
        at = target.rfind("#", 0, at)
    if "#" in target:
        head, anchor = target.split("#", 1)
        return head, anchor
    return target, ""


ENTRY_HREF = re.compile(r"""href\s*=\s*(?:"entry://([^"]*)"|'entry://([^']*)'|entry://([^\s>]*))""",
                        re.I)


def hit_list_targets(record):
    """The entry:// targets a record's links name, in order, character references decoded."""
    return [html.unescape(m.group(1) if m.group(1) is not None else
                          m.group(2) if m.group(2) is not None else m.group(3))
            for m in ENTRY_HREF.finditer(record)]


def link_target(record):
    """The headword a "@@@LINK=" record names, or None for any other record."""
    if not record.startswith(LINK_PREFIX):
        return None
    return record[len(LINK_PREFIX):].split("\r", 1)[0].split("\n", 1)[0].rstrip("\0").strip()


def read_mdx(path):
    # Imported here so that the record reading below can be tested without the reader.
    # The reader announces on stdout, at import, that it has no LZO: keep that out of the table.
    with contextlib.redirect_stdout(sys.stderr):
        from pyglossary.plugin_lib.readmdict import MDX
    items = []
    for key, record in MDX(path).items():
        items.append((key.decode("utf-8", "replace"),
                      record.decode("utf-8", "replace").rstrip("\0")))
    return items


class Dictionary:
    """The keys of one .mdx and the places each leads to."""

    def __init__(self, items, headwords):
        """`items`: (key, record) pairs; `headwords`: the keys that are page entries."""
        self.items = items
        self.headwords = headwords
        links = {k: link_target(r) for k, r in items if r.startswith(LINK_PREFIX)}
        self.page_entries = 0
        self.aliases = 0
        self.dangling = 0
        self.places = collections.defaultdict(set)  # norm(key) -> {(headword, anchor)}
        self.top_anchors = {}  # headword -> the anchors at its first heading
        for key, record in items:
            if key in headwords and key not in self.top_anchors:
                self.top_anchors[key] = first_heading_anchors(record)
        for key, record in items:
            nkey = norm(key)
            found = self.places[nkey]  # a key that leads nowhere is still a key
            if record.startswith(LINK_PREFIX):
                target = link_target(record)
                if target in headwords:
                    found.add((target, ""))
                    if NBSP in target and key == target.replace(NBSP, " "):
                        self.aliases += 1
                else:
                    self.dangling += 1
            elif key in headwords:
                self.page_entries += 1
                found.add((key, ""))
            else:
                for target in hit_list_targets(record):
                    head, anchor = split_entry_target(target, headwords)
                    if head not in headwords and links.get(head) in headwords:
                        head = links[head]
                    if head in headwords:
                        found.add((head, anchor))
                    else:
                        self.dangling += 1

    def extra_keys(self):
        return len(self.items) - self.page_entries - self.aliases


def headwords_by_title(tree, content_keys):
    """{page: headword} for the pages whose title names a key that is not "@@@LINK="."""
    by_norm = collections.defaultdict(list)
    for key in content_keys:
        by_norm[norm(key)].append(key)
    result = {}
    for rel in tree.pages:
        candidates = tree.title_candidates(rel)
        found = next((c for c in candidates if c in content_keys), None)
        if found is None:
            for c in candidates:
                same = by_norm.get(norm(c))
                if same and len(same) == 1:
                    found = same[0]
                    break
        if found is not None:
            result[rel] = found
    return result


# ---------------------------------------------------------------------------------------------
# The index lists. Each yields (term, index page, href) links; a list may also hold (term,
# None, page#anchor) links relative to the root (the inventory).

QUALIFIER = re.compile(r"^(.*?\S)\s+\(([^()]*(?:\([^()]*\)[^()]*)*)\)$", re.S)


# "print()" is typed "print": the parentheses only say that the name is called.
CALL_PARENTHESES = re.compile(r"(?<=\S)\(\)$")


def strip_qualifier(text):
    m = QUALIFIER.match(text)
    return m.group(1) if m else text


def own_text_before(element, stop_tags):
    """The element's text up to its first child element named in `stop_tags`."""
    parts = []
    stack = list(reversed(element.children))
    while stack:
        node = stack.pop()
        if isinstance(node, str):
            parts.append(node)
        elif node.tag in stop_tags:
            break
        else:
            stack.extend(reversed(node.children))
    return collapse("".join(parts))


def sphinx_genindex(tree):
    pages = ["genindex-all.html"] if "genindex-all.html" in tree.page_set else \
        sorted(p for p in tree.pages if re.fullmatch(r"genindex-[^/]+\.html", p))
    if not pages:
        return None
    links = []
    for page in pages:
        root = parse_html(read_text(tree.path(page)))
        for table in root.iter("table"):
            if "indextable" not in table.classes():
                continue
            for li in table.iter("li"):
                if any(p.tag == "li" for p in ancestors(li, table)):
                    continue
                term = own_text_before(li, {"a", "ul", "ol"})
                anchors = [a for a in li.iter("a") if "href" in a.attrs]
                if not term and anchors:
                    term = strip_qualifier(collapse(anchors[0].text()))
                term = CALL_PARENTHESES.sub("", term)
                if not term:
                    continue
                for a in anchors:
                    links.append((term, page, a.attrs["href"]))
    return pages, links


def ancestors(node, stop):
    node = node.parent
    while node is not None and node is not stop:
        yield node
        node = node.parent


INVENTORY_SKIPPED = {"std:label", "std:doc", "std:token", "c:functionParam"}
INVENTORY_LINE = re.compile(r"(.+?)\s+(\S+?):(\S+)\s+(-?\d+)\s+?(\S*)\s+(.*)")


def sphinx_inventory(tree):
    path = tree.path("objects.inv")
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    header = []
    for _ in range(4):
        end = data.index(b"\n", pos)
        header.append(data[pos:end].decode("utf-8", "replace"))
        pos = end + 1
    if "version 2" not in header[0]:
        raise SystemExit("objects.inv: not a Sphinx inventory version 2: " + header[0])
    links = []
    for line in zlib.decompress(data[pos:]).decode("utf-8").splitlines():
        m = INVENTORY_LINE.fullmatch(line.rstrip())
        if not m:
            continue
        name, domain, role, _priority, uri, _display = m.groups()
        if domain + ":" + role in INVENTORY_SKIPPED:
            continue
        if uri.endswith("$"):
            uri = uri[:-1] + name
        links.append((name, None, uri))
    return [], links


def texinfo_index(tree):
    pages, links = [], []
    for page in tree.pages:
        text = read_text(tree.path(page))
        if not re.search(r"<table[^>]*class=\"index-", text):
            continue
        root = parse_html(text)
        found = False
        for table in root.iter("table"):
            if not any(c.startswith("index-") for c in table.classes()):
                continue
            found = True
            for tr in table.iter("tr"):
                a = next((a for a in tr.iter("a") if "href" in a.attrs), None)
                if a is None:
                    continue
                term = collapse(a.text())
                if term:
                    links.append((term, page, a.attrs["href"]))
        if found:
            pages.append(page)
    return (pages, links) if pages else None


def docbook_index(tree):
    pages, links = [], []
    for page in tree.pages:
        text = read_text(tree.path(page))
        if not re.search(r"<div[^>]*class=\"index\"", text):
            continue
        root = parse_html(text)
        outer = [div for div in root.iter("div") if "index" in div.classes()
                 and not any("index" in p.classes() for p in ancestors(div, None))]
        if not outer:
            continue
        pages.append(page)
        for div in outer:
            for dl in div.iter("dl"):
                if any(p.tag == "dl" for p in ancestors(dl, div)):
                    continue
                term = None
                for child in dl.children:
                    if not isinstance(child, Element):
                        continue
                    if child.tag == "dt":
                        term = own_text_before(child, {"a"}).rstrip(",").strip()
                        anchors = [a for a in child.iter("a") if "href" in a.attrs]
                        if not term and anchors:
                            term = collapse(anchors[0].text())
                        for a in anchors:
                            links.append((term, page, a.attrs["href"]))
                    elif child.tag == "dd" and term:
                        for a in child.iter("a"):
                            if "href" in a.attrs:
                                links.append((term, page, a.attrs["href"]))
    return (pages, links) if pages else None


def docbook_entries(tree):
    """Every <dt> of the index, nested or not, that has links of its own: its own term (the
    text before its first link) and those links. This is how the site's index counts its
    entries (605 on gimp-help-en): a sub-entry is a term of its own, and an entry that only
    holds sub-entries ("Filters") is none."""
    pages, links = [], []
    for page in tree.pages:
        text = read_text(tree.path(page))
        if not re.search(r"<div[^>]*class=\"index\"", text):
            continue
        root = parse_html(text)
        divs = [div for div in root.iter("div") if "index" in div.classes()
                and not any("index" in p.classes() for p in ancestors(div, None))]
        if not divs:
            continue
        pages.append(page)
        for div in divs:
            for dt in div.iter("dt"):
                anchors = [a for a in dt.iter("a") if "href" in a.attrs]
                term = own_text_before(dt, {"a"}).rstrip(",").strip()
                if not term and anchors:
                    term = collapse(anchors[0].text())
                for a in anchors:
                    links.append((term, page, a.attrs["href"]))
    return (pages, links) if pages else None


KINDS = {
    "python": [("genindex", sphinx_genindex), ("objects", sphinx_inventory)],
    "octave": [("index pages", texinfo_index)],
    "gimp": [("index", docbook_index), ("index entries", docbook_entries)],
}
KINDS["sphinx"] = KINDS["python"]
KINDS["texinfo"] = KINDS["octave"]
KINDS["docbook"] = KINDS["gimp"]


# ---------------------------------------------------------------------------------------------
# Index links to headwords, by the title and by aligning the index page's own entry.

def href_signature(href):
    """What an href keeps through the conversion: its anchor; a link out of the tree whole."""
    parts = urllib.parse.urlsplit(href)
    if parts.scheme == "entry":
        return ("#", urllib.parse.unquote(href.split("#", 1)[1]) if "#" in href else "")
    if parts.scheme or parts.netloc:
        return ("out", href)
    return ("#", urllib.parse.unquote(parts.fragment))


def align_index_page(tree, page, headword, records_by_key, content_keys, votes):
    """Adds to `votes` ({page: Counter of headwords}) what the index page's own entry in the
    .mdx says each of its links leads to, by aligning the page's links in the tree with those
    of its entry (the best aligned of the entries that share its headword)."""
    tree_hrefs = body_links(parse_html(read_text(tree.path(page))))
    a = [href_signature(h) for h in tree_hrefs]
    # Pages that share a title (Sphinx's letter pages of the index) share a headword: the entry
    # whose links are the page's own is the one with as many links and the same anchors.
    candidates = []
    for record in records_by_key.get(headword, []):
        entry_hrefs = body_links(parse_html(record))
        candidates.append((abs(len(entry_hrefs) - len(a)), entry_hrefs))
    if not candidates:
        return
    candidates.sort(key=lambda c: c[0])
    pairs = None
    for _, entry_hrefs in candidates:
        if [href_signature(h) for h in entry_hrefs] == a:
            pairs = list(zip(tree_hrefs, entry_hrefs))
            break
    if pairs is None:
        entry_hrefs = candidates[0][1]
        matcher = difflib.SequenceMatcher(None, a, [href_signature(h) for h in entry_hrefs],
                                          autojunk=False)
        pairs = []
        for block in matcher.get_matching_blocks():
            pairs.extend(zip(tree_hrefs[block.a:block.a + block.size],
                             entry_hrefs[block.b:block.b + block.size]))
    for tree_href, entry_href in pairs:
        if not entry_href.lower().startswith("entry://"):
            continue
        target_page, _anchor = tree.resolve(page, tree_href)
        if target_page is None or target_page not in tree.page_set:
            continue
        target = entry_href[len("entry://"):]
        head, _anchor = split_entry_target(target, content_keys)
        if head not in content_keys:
            head, _anchor = split_entry_target(urllib.parse.unquote(target), content_keys)
        if head in content_keys:
            votes[target_page][head] += 1


class Measure:
    """The figures of one list against one dictionary."""

    def __init__(self, name, tree, dictionary, index_pages, links, by_title, by_alignment):
        self.name = name
        index_set = set(index_pages)
        self.links = 0
        self.outside = 0
        self.to_index = 0
        self.unmapped = []  # (term, href, why)
        self.by_alignment = 0
        self.confirmed = 0  # links whose title and aligned entry give the same headword
        self.disagree = []
        self.places = collections.defaultdict(set)  # norm(term) -> {(headword, anchor)}
        self.term_text = {}
        all_terms = set()
        for term, page, href in links:
            nterm = norm(term)
            if not nterm:
                continue
            all_terms.add(nterm)
            self.links += 1
            base = page if page is not None else ""
            target, anchor = tree.resolve(base, href)
            if target is None:
                self.outside += 1
                continue
            if target in index_set:
                self.to_index += 1
                continue
            anchor = urllib.parse.unquote(anchor)
            title_headword = by_title.get(target)
            aligned_headword = by_alignment.get(target)
            headword = aligned_headword or title_headword
            if title_headword and aligned_headword and title_headword != aligned_headword:
                self.disagree.append((term, href, title_headword, aligned_headword))
            if aligned_headword and not title_headword:
                self.by_alignment += 1
            if aligned_headword and aligned_headword == title_headword:
                self.confirmed += 1
            if headword is None:
                why = "no such page in the tree" if target not in tree.page_set \
                    else "page has no entry"
                self.unmapped.append((term, href, why))
                continue
            self.places[nterm].add((headword, anchor))
            self.term_text.setdefault(nterm, term)
        self.all_terms = len(all_terms)
        self.evaluate(dictionary)

    def evaluate(self, dictionary):
        self.misses = {"exact key": [], "pairs": [], "at place": []}
        found = pairs = pairs_hit = places = places_hit = 0
        for nterm in sorted(self.places):
            expected = self.places[nterm]
            got = dictionary.places.get(nterm)
            term = self.term_text[nterm]
            if got is not None:
                found += 1
            else:
                self.misses["exact key"].append((term, sorted(expected)[0], None))
            got_heads = {h for h, _ in got or ()}
            for head in sorted({h for h, _ in expected}):
                pairs += 1
                if head in got_heads:
                    pairs_hit += 1
                else:
                    self.misses["pairs"].append((term, (head, ""), got))
            for place in sorted(expected):
                places += 1
                head, anchor = place
                at_top = (head, "") in (got or ()) and \
                    anchor in dictionary.top_anchors.get(head, ())
                if got and (place in got or at_top):
                    places_hit += 1
                else:
                    self.misses["at place"].append((term, place, got))
        self.terms = len(self.places)
        self.found, self.pairs, self.pairs_hit = found, pairs, pairs_hit
        self.place_count, self.places_hit = places, places_hit

    def shares(self):
        pct = lambda a, b: 100.0 * a / b if b else 0.0
        return (pct(self.found, self.terms), pct(self.pairs_hit, self.pairs),
                pct(self.places_hit, self.place_count))


def describe_place(place):
    head, anchor = place
    return head + ("#" + anchor if anchor else "")


def describe_got(got, expected_head):
    if got is None:
        return "no key"
    if not got:
        return "a key that leads nowhere"
    # Places in the expected page first: they tell how near the key came.
    shown = sorted(got, key=lambda p: (p[0] != expected_head, p))[:3]
    more = " (+%d more)" % (len(got) - 3) if len(got) > 3 else ""
    return "; ".join(describe_place(p) if p[1] else p[0] + " (top)" for p in shown) + more


def miss_lines(measure, kind, limit=None):
    misses = measure.misses[kind]
    if limit is not None and len(misses) > limit:
        # Spread over the whole alphabet rather than the first few letters.
        step = len(misses) / limit
        misses = [misses[int(i * step)] for i in range(limit)]
    return ["  %s\texpected %s\tgives %s" % (term, describe_place(place),
                                               describe_got(got, place[0]))
            for term, place, got in misses]


# ---------------------------------------------------------------------------------------------

def measure_items(kind, tree_dir, items):
    """The measures of every list of `kind` that the tree has, for the .mdx records `items`,
    the dictionary's own figures, and the lists the tree lacks."""
    tree = Tree(tree_dir)
    content_keys = {k for k, r in items if not r.startswith(LINK_PREFIX)}
    by_title = headwords_by_title(tree, content_keys)
    lists, lacking = [], []
    for list_name, reader in KINDS[kind]:
        found = reader(tree)
        if found is None:
            lacking.append(list_name)
        else:
            lists.append((list_name,) + tuple(found))
    records_by_key = collections.defaultdict(list)
    for key, record in items:
        if key in content_keys:
            records_by_key[key].append(record)
    votes = collections.defaultdict(collections.Counter)
    for page in sorted({page for _, pages, _ in lists for page in pages}):
        if page in by_title:
            align_index_page(tree, page, by_title[page], records_by_key, content_keys, votes)
    by_alignment = {page: counter.most_common(1)[0][0] for page, counter in votes.items()}
    dictionary = Dictionary(items, set(by_title.values()) | set(by_alignment.values()))
    measures = [Measure(name, tree, dictionary, pages, links, by_title, by_alignment)
                for name, pages, links in lists]
    info = {
        "pages": len(tree.pages),
        "pages without entry": len(set(tree.pages) - set(by_title) - set(by_alignment)),
        "entries": dictionary.page_entries,
        "aliases": dictionary.aliases,
        "extra keys": dictionary.extra_keys(),
        "dangling": dictionary.dangling,
        "growth": None,
        "lacking": lacking,
    }
    return measures, info


def measure_tree(kind, tree_dir, mdx_path, baseline=None):
    measures, info = measure_items(kind, tree_dir, read_mdx(mdx_path))
    if baseline:
        info["growth"] = 100.0 * (os.path.getsize(mdx_path) / os.path.getsize(baseline) - 1.0)
    return measures, info


TABLE_HEAD = ("| tree | list | terms | exact key | pairs | at place | keys/page | .mdx growth |\n"
              "|---|---|---:|---:|---:|---:|---:|---:|")


def table_rows(tree_name, measures, info):
    rows = []
    per_page = info["extra keys"] / info["entries"] if info["entries"] else 0.0
    growth = "%+.1f%%" % info["growth"] if info["growth"] is not None else "–"
    for m in measures:
        exact, pairs, place = m.shares()
        rows.append("| %s | %s | %s | %.1f%% | %.1f%% | %.1f%% | %.1f | %s |" % (
            tree_name, m.name, "{:,}".format(m.terms), exact, pairs, place, per_page, growth))
    return rows


def detail_lines(tree_name, measures, info):
    lines = ["%s: %d pages, %d page entries (%d pages without one), %d aliases, %d extra keys, "
             "%d dangling key links" % (tree_name, info["pages"], info["entries"],
                                        info["pages without entry"], info["aliases"],
                                        info["extra keys"], info["dangling"])]
    for m in measures:
        lines.append(
            "  %s: %d index links for %d terms; %d leave the tree, %d point back into the index, "
            "%d unmapped (left out); title and alignment agree on %d, %d by alignment alone, "
            "%d disagreements; %d pairs, %d places" % (
                m.name, m.links, m.all_terms, m.outside, m.to_index, len(m.unmapped),
                m.confirmed, m.by_alignment, len(m.disagree), m.pairs, m.place_count))
        for term, href, why in m.unmapped[:5]:
            lines.append("    unmapped: %s -> %s (%s)" % (term, href, why))
        for term, href, by_title, by_align in m.disagree[:5]:
            lines.append("    disagree: %s -> %s: title %s, aligned %s" % (term, href, by_title, by_align))
    for name in info["lacking"]:
        lines.append("  %s: not in this tree" % name)
    return lines


def write_misses(path, tree_name, measures, mode="w"):
    with open(path, mode, encoding="utf-8") as f:
        for m in measures:
            for kind in ("exact key", "pairs", "at place"):
                f.write("## %s, %s: %s misses (%d)\n" % (tree_name, m.name, kind, len(m.misses[kind])))
                for line in miss_lines(m, kind):
                    f.write(line + "\n")


def print_samples(tree_name, measures, sample):
    for m in measures:
        for kind in ("exact key", "pairs", "at place"):
            total = len(m.misses[kind])
            if not total or sample <= 0:
                continue
            print("%s, %s: %s misses, %d of %d:" % (tree_name, m.name, kind, min(sample, total), total))
            for line in miss_lines(m, kind, sample):
                print(line)


# ---------------------------------------------------------------------------------------------
# --all: the three Debian trees, built here.

def default_trees():
    octave = sorted(
        os.path.dirname(p) for p in
        glob.glob("/usr/share/doc/octave*/**/octave.html/index.html", recursive=True))
    return {
        "python": "/usr/share/doc/python3.11/html",
        "octave": octave[0] if octave else "/usr/share/doc/octave/octave.html",
        "gimp": "/usr/share/gimp/2.0/help/en",
    }


def build(folion, tree_copy, extra_args):
    """Builds the dictionary of `tree_copy`; its .mdx path, or None when the command refuses."""
    command = [folion, "--mdx", "-q"] + extra_args + [tree_copy]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        return None, done.stderr.decode("utf-8", "replace").strip()
    mdx = os.path.join(os.path.dirname(tree_copy), "mdxData",
                       os.path.basename(tree_copy.rstrip("/")) + ".mdx")
    if not os.path.exists(mdx):
        return None, "no %s after: %s" % (mdx, " ".join(command))
    return mdx, ""


def run_all(args):
    folion = os.path.abspath(args.folion)
    if not os.access(folion, os.X_OK):
        raise SystemExit("no folion command at %s (--folion PATH)" % folion)
    trees = default_trees()
    for name in trees:
        if getattr(args, name):
            trees[name] = getattr(args, name)
    option = args.titles_only_option or os.environ.get("FOLION_TITLES_ONLY_OPTION") or "--titles-only"
    work = args.keep or tempfile.mkdtemp(prefix="key-coverage-")
    os.makedirs(work, exist_ok=True)
    rows, details, notes, samples = [], [], [], []
    try:
        for name, source in trees.items():
            if not os.path.isdir(source):
                notes.append("%s: no tree at %s, skipped" % (name, source))
                continue
            folder = os.path.join(work, name)
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            copy = os.path.join(folder, os.path.basename(source.rstrip("/")))
            print("copying and building %s ..." % name, file=sys.stderr)
            shutil.copytree(source, copy, symlinks=False, ignore_dangling_symlinks=True)
            baseline = None
            titles_mdx = None
            if option:
                titles_mdx, why = build(folion, copy, [option])
            if titles_mdx:
                baseline = os.path.join(folder, "titles-only.mdx")
                os.replace(titles_mdx, baseline)
            elif option:
                notes.append("the command refuses %s (%s): one dictionary a tree, no growth column"
                             % (option, why.splitlines()[0] if why else "no reason given"))
                option = None
            mdx, why = build(folion, copy, [])
            if not mdx:
                notes.append("%s: the build failed: %s" % (name, why))
                continue
            measures, info = measure_tree(name, copy, mdx, baseline)
            rows.extend(table_rows(name, measures, info))
            details.extend(detail_lines(name, measures, info))
            if args.sample:
                with contextlib.redirect_stdout(io.StringIO()) as shown:
                    print_samples(name, measures, args.sample)
                samples.append(shown.getvalue())
            if args.misses_dir:
                os.makedirs(args.misses_dir, exist_ok=True)
                write_misses(os.path.join(args.misses_dir, name + ".txt"), name, measures)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(TABLE_HEAD)
    for row in rows:
        print(row)
    print()
    for line in details + notes:
        print(line)
    for text in samples:
        print()
        print(text, end="")
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="How many of a site's own index terms a dictionary's keys find.",
        epilog="The module's docstring says how each figure is counted.")
    parser.add_argument("--tree", nargs=3, metavar=("KIND", "TREE", "MDX"),
                        help="KIND: " + ", ".join(sorted(KINDS)))
    parser.add_argument("--baseline", metavar="MDX", help="the same tree built with titles alone")
    parser.add_argument("--misses", metavar="FILE", help="write every miss there")
    parser.add_argument("--sample", type=int, help="misses shown per measure (--tree: 30)")
    parser.add_argument("--all", action="store_true", help="build and measure the three Debian trees")
    parser.add_argument("--folion", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "..", "build", "cli", "folion"))
    parser.add_argument("--titles-only-option", metavar="OPT",
                        help="the option that leaves the extra keys out "
                             "(default $FOLION_TITLES_ONLY_OPTION, else --titles-only)")
    parser.add_argument("--keep", metavar="DIR", help="--all: build in DIR and keep it")
    parser.add_argument("--misses-dir", metavar="DIR", help="--all: every miss, one file a tree")
    for name in ("python", "octave", "gimp"):
        parser.add_argument("--" + name, metavar="DIR", help="--all: this tree instead of Debian's")
    args = parser.parse_args(argv)
    if args.all == bool(args.tree):
        parser.error("give either --tree KIND TREE MDX or --all")
    if args.all:
        return run_all(args)
    kind, tree_dir, mdx = args.tree
    if kind not in KINDS:
        parser.error("KIND is one of " + ", ".join(sorted(KINDS)))
    measures, info = measure_tree(kind, tree_dir, mdx, args.baseline)
    print(TABLE_HEAD)
    for row in table_rows(kind, measures, info):
        print(row)
    print()
    for line in detail_lines(kind, measures, info):
        print(line)
    print()
    print_samples(kind, measures, 30 if args.sample is None else args.sample)
    if args.misses:
        write_misses(args.misses, kind, measures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
