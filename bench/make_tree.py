#!/usr/bin/env python3
"""make_tree.py OUT_DIR PAGES: writes a synthetic site of PAGES saved HTML pages into OUT_DIR.

The tree looks like a saved documentation site: folders of 100 pages each, every page a few KB
with a title, paragraphs in English and Chinese, links to other pages across folders (some with
a fragment, a few to pages that do not exist), pictures and one style sheet. One picture per ten
pages lies beside the pages, so the data folder grows with the tree too.

The same arguments always give the same bytes: the text comes from a seeded generator, never
from the clock, so timings of two machines or two runs are of the same input.
"""

import os
import random
import sys

PAGES_PER_FOLDER = 100
PAGES_PER_PICTURE = 10

WORDS = (
    "the of and to in is that for it as with was on be by this are from at or an which "
    "page folder title link picture style dictionary entry source text word meaning sense "
    "example usage note see also index chapter section reference function module class method "
    "argument value return error file path name line body head table list item"
).split()
HANZI = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严"


def sentence(rng, words):
    picked = [rng.choice(WORDS) for _ in range(words)]
    picked[0] = picked[0].capitalize()
    return " ".join(picked) + "."


def chinese(rng, characters):
    return "".join(rng.choice(HANZI) for _ in range(characters)) + "。"


def page_path(index):
    return "d%04d/p%06d.html" % (index // PAGES_PER_FOLDER, index)


def picture_path(index):
    return "d%04d/fig%06d.png" % (index // PAGES_PER_FOLDER, index)


def picture_bytes(index):
    # A small PNG-like file: the converter copies bytes, it never decodes them.
    return b"\x89PNG\r\n\x1a\n" + ("picture %d\n" % index).encode() * 100


def relative(from_path, to_path):
    return os.path.relpath(to_path, os.path.dirname(from_path)).replace(os.sep, "/")


def page_text(rng, index, pages):
    path = page_path(index)
    title = "Word %d %s" % (index, rng.choice(WORDS))
    lines = [
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        '<meta charset="utf-8">',
        "<title>%s</title>" % title,
        '<link rel="stylesheet" href="%s">' % relative(path, "css/style.css"),
        "</head>",
        '<body class="entry">',
        '<h1 id="top">%s</h1>' % title,
    ]
    for paragraph in range(8):
        text = sentence(rng, 16) + " " + chinese(rng, 40) + " " + sentence(rng, 14)
        if paragraph % 2 == 0:
            target = rng.randrange(pages)
            fragment = "#top" if rng.random() < 0.3 else ""
            text += ' See <a href="%s%s">word %d</a>.' % (
                relative(path, page_path(target)), fragment, target)
        if paragraph == 3:
            text += ' Also <a href="%s">word %d</a> and <a href="%s">%s</a>.' % (
                relative(path, page_path(rng.randrange(pages))), index + 1,
                relative(path, page_path(rng.randrange(pages))), rng.choice(WORDS))
        lines.append("<p>%s</p>" % text)
        if paragraph == 1:
            picture = index - index % PAGES_PER_PICTURE
            lines.append('<p><img src="%s" alt="figure"></p>' % relative(path, picture_path(picture)))
    lines.append("<!-- generated page -->")
    if index % 50 == 7:
        # A link to a page that is not in the tree: the converter reports it and goes on.
        lines.append('<p><a href="../missing/p%06d.html">gone</a></p>' % index)
    lines += [
        '<p class="nav"><a href="https://example.org/">home</a> &middot; '
        '<a href="%s">next</a></p>' % relative(path, page_path((index + 1) % pages)),
        "</body>",
        "</html>",
    ]
    return "\n".join(lines) + "\n"


STYLE = """body { font-family: serif; margin: 1em; }
h1 { font-size: 1.4em; }
p.nav { border-top: 1px solid #ccc; }
img { max-width: 100%; }
"""


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_tree.py OUT_DIR PAGES")
    out, pages = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20260101)
    os.makedirs(os.path.join(out, "css"), exist_ok=True)
    with open(os.path.join(out, "css", "style.css"), "w", encoding="utf-8") as f:
        f.write(STYLE)
    for index in range(pages):
        path = os.path.join(out, page_path(index))
        if index % PAGES_PER_FOLDER == 0:
            os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(page_text(rng, index, pages))
        if index % PAGES_PER_PICTURE == 0:
            with open(os.path.join(out, picture_path(index)), "wb") as f:
                f.write(picture_bytes(index))


if __name__ == "__main__":
    main()
