#!/usr/bin/python3
"""Checks bench/key_coverage.py's own reading: where each kind of record leads, which index
entries become which terms, and the shares it computes from them.

usage: /usr/bin/python3 tests/mdx/test_key_coverage.py   (needs no build and no .mdx)
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import key_coverage as kc  # noqa: E402

NBSP = "\u00a0"


def write_tree(folder, pages):
    for name, text in pages.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def page(title, body):
    return "<html><head><title>%s</title></head>\n<body>\n%s\n</body></html>\n" % (title, body)


class RecordReading(unittest.TestCase):
    def test_each_kind_of_record_leads_where_a_reader_goes(self):
        items = [
            ("Built-in Functions", "<p>abs print</p>"),
            # A page's own links are not places of its headword.
            ("C# notes", '<p><a href="entry://Built-in Functions#abs">abs</a></p>'),
            ("New" + NBSP + "York", "<p>page</p>"),
            ("New York", "@@@LINK=New" + NBSP + "York"),
            ("Tips & Tricks", "<p>page</p>"),
            ("os.path", "<p>page</p>"),
            ("abs", "<ul><li><a href='entry://Built-in Functions#abs'>abs</a></li>"
                    '<li><a href="entry://Tips &amp; Tricks">tips</a></li>'
                    '<li><a class="x" href="entry://C# notes#intro">c</a></li></ul>'),
            ("join", "<p><a href=entry://os.path#os.path.join>os.path.join</a></p>"),
            ("Print", "@@@LINK=Built-in Functions"),
            ("print", '<p><a href="entry://Built-in Functions#print">print</a></p>'),
            ("split", "@@@LINK=os.path#os.path.split"),
            ("ny", '<p><a href="entry://New York#top">New York</a></p>'),
            ("ghost", '<p><a href="entry://Nowhere#x">x</a></p>'),
        ]
        headwords = {"Built-in Functions", "C# notes", "New" + NBSP + "York", "Tips & Tricks",
                     "os.path"}
        d = kc.Dictionary(items, headwords)
        self.assertEqual(d.places["abs"], {("Built-in Functions", "abs"), ("Tips & Tricks", ""),
                                           ("C# notes", "intro")})
        self.assertEqual(d.places["cnotes"], {("C# notes", "")})
        self.assertEqual(d.places["join"], {("os.path", "os.path.join")})
        # Keys equal once folded as readers fold them are one look-up.
        self.assertEqual(d.places["print"], {("Built-in Functions", ""),
                                             ("Built-in Functions", "print")})
        # Readers do not follow "@@@LINK=" to an anchor: the key is there and leads nowhere.
        self.assertEqual(d.places["split"], set())
        self.assertIn("split", d.places)
        self.assertNotIn("nowhere", d.places)
        self.assertEqual(d.places["ny"], {("New" + NBSP + "York", "top")})
        self.assertEqual(d.places["newyork"], {("New" + NBSP + "York", "")})
        self.assertEqual((d.page_entries, d.aliases, d.dangling), (5, 1, 2))
        self.assertEqual(d.extra_keys(), len(items) - 5 - 1)


class IndexMeasure(unittest.TestCase):
    def test_sphinx_index_terms_places_and_shares(self):
        index = """<h1>Index</h1>
<table class="indextable genindextable"><tr><td><ul>
  <li><a href="functions.html#abs">abs() (built-in function)</a>, <a href="moved.html">[1]</a></li>
  <li><a href="missing.html#ghost">ghost</a></li>
  <li><a href="lib/os.path.html#os.path.join">join() (in module os.path)</a></li>
  <li>
    os.path
    <ul><li><a href="lib/os.path.html#os.path.join">os.path.join</a></li>
        <li><a href="lib/os.path.html#module-os.path">module</a></li></ul></li>
  <li><a href="functions.html#print">print() (built-in function)</a></li>
  <li><a href="functions.html#str">str (built-in class)</a></li>
</ul></td></tr></table>"""
        with tempfile.TemporaryDirectory() as folder:
            write_tree(folder, {
                "genindex-all.html": page("Index &mdash; Docs", index),
                "functions.html": page("Built-in Functions", '<dt id="abs">abs</dt>'),
                "lib/os.path.html": page("os.path\n  module", '<dt id="os.path.join">j</dt>'),
                # Its entry carries a headword that its title does not give: only the index
                # page's own entry tells where its links lead.
                "moved.html": page("Moved", "<p>moved</p>"),
            })
            rewritten = (index.replace("functions.html", "entry://Built-in Functions")
                         .replace("lib/os.path.html", "entry://os.path module")
                         .replace("moved.html", "entry://Renamed")
                         .replace("missing.html", "entry://None"))
            items = [
                ("Built-in Functions", "<p>page</p>"),
                ("Index \u2014 Docs", "<p><a href=\"entry://Decoy#abs\">A</a></p>"),
                ("Index \u2014 Docs", rewritten),
                ("Decoy", "<p>page</p>"),
                ("os.path module", "<p>page</p>"),
                ("Renamed", "<p>page</p>"),
                ("abs", '<a href="entry://Built-in Functions#abs">a</a>'
                        '<a href="entry://Renamed">r</a>'),
                ("print", "@@@LINK=Built-in Functions"),
            ]
            measures, info = kc.measure_items("python", folder, items)
        self.assertEqual(info["lacking"], ["objects"])
        m = measures[0]
        self.assertEqual(sorted(m.places), ["abs", "join", "ospath", "print", "str"])
        self.assertEqual(m.places["abs"], {("Built-in Functions", "abs"), ("Renamed", "")})
        self.assertEqual(m.places["ospath"], {("os.path module", "os.path.join"),
                                               ("os.path module", "module-os.path")})
        self.assertEqual([u[1] for u in m.unmapped], ["missing.html#ghost"])
        self.assertEqual((m.by_alignment, len(m.disagree)), (1, 0))
        self.assertEqual((m.found, m.terms), (2, 5))  # abs, print ("os.path module" is not "os.path")
        self.assertEqual((m.pairs_hit, m.pairs), (3, 6))  # abs twice, print
        self.assertEqual((m.places_hit, m.place_count), (2, 7))  # abs twice
        self.assertEqual((info["entries"], info["extra keys"]), (5, 3))  # "Decoy" names no page

    def test_texinfo_and_docbook_terms(self):
        texinfo = """<table class="index-fn" border="0">
<tr><th id="x_fn_letter-A">A</th><td></td><td></td></tr>
<tr><td></td><td valign="top"><a href="Math.html#index-abs"><code>abs</code></a>:</td><td>&nbsp;</td>
<td valign="top"><a href="Math.html">Math</a></td></tr>
<tr><td></td><td valign="top"><a href="More.html#index-abs-1"><code>abs</code></a>:</td><td>&nbsp;</td>
<td valign="top"><a href="More.html">More</a></td></tr>
</table>"""
        docbook = """<div class="index"><div class="indexdiv"><h3>B</h3><dl>
<dt id="i1">Brushes, <a class="indexterm" href="brush.html">Brushes Dialog</a></dt>
<dd><dl>
  <dt>Animated brushes</dt>
  <dd><dl><dt>Introduction, <a class="indexterm" href="more.html#intro">Intro</a></dt></dl></dd>
</dl></dd>
<dt id="i2">Blur</dt>
<dd><dl><dt>Gaussian, <a class="indexterm" href="brush.html#g">G</a></dt></dl></dd>
<dt id="i3">Apply Layer Mask (command), <a class="indexterm" href="brush.html">
    Apply</a></dt>
</dl></div></div>"""
        with tempfile.TemporaryDirectory() as folder:
            write_tree(os.path.join(folder, "t"), {
                "Function-Index.html": page("Function Index", texinfo),
                "Math.html": page("Math", ""), "More.html": page("More", "")})
            write_tree(os.path.join(folder, "d"), {
                "ix01.html": page("Index", docbook),
                "brush.html": page("Brushes", ""), "more.html": page("More", "")})
            keys = [("Function Index", ""), ("Math", ""), ("More", ""), ("Index", ""),
                    ("Brushes", "")]
            (tm,), _ = kc.measure_items("octave", os.path.join(folder, "t"), keys)
            (dm, _), _ = kc.measure_items("gimp", os.path.join(folder, "d"), keys)
        self.assertEqual(dict(tm.places), {"abs": {("Math", "index-abs"), ("More", "index-abs-1")}})
        self.assertEqual(dict(dm.places), {
            "brushes": {("Brushes", ""), ("More", "intro")},
            "blur": {("Brushes", "g")},
            "applylayermaskcommand": {("Brushes", "")}})


if __name__ == "__main__":
    unittest.main()
