#include "keys/PageReading.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "keys/HtmlTokenizer.h"
#include "keys/KeyText.h"

namespace folion::keys {

namespace {

constexpr std::string_view kEntryScheme = "entry://";
// A defined term's text longer than this is a sentence, not a name.
constexpr std::size_t kLongestShownName = 60;
constexpr int kMostWordsInName = 6;
// A page with more visible text than this does more than send the reader on.
constexpr std::size_t kMostTextOfRedirect = 200;
// The most visible text any rule weighs.
constexpr std::size_t kMostVisibleCounted = std::max(kMostTextOfRedirect, kMostTextAboveTop);

bool IsHeading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool IsVoid(std::string_view name) {
    static constexpr std::string_view kVoid[] = {"area",  "base",   "br",    "col",  "embed",
                                                 "hr",    "img",    "input", "link", "meta",
                                                 "param", "source", "track", "wbr"};
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

// Elements whose place a reader cannot be sent to: no twin goes in front of them.
bool IsUnseen(std::string_view name) {
    return name == "script" || name == "style" || name == "link" || name == "meta" ||
           name == "template" || name == "title" || name == "base" || name == "head" ||
           name == "html" || name == "body";
}

bool IsList(std::string_view name) {
    return name == "ul" || name == "ol" || name == "dl" || name == "table";
}

bool IsIndexItem(std::string_view name) { return name == "li" || name == "dt" || name == "tr"; }

// Elements that may stand between a section's opening and its heading.
bool IsWrapper(std::string_view name) {
    return name == "div" || name == "section" || name == "article" || name == "header" ||
           name == "hgroup" || name == "span" || name == "a";
}

bool HasClass(const HtmlToken& token, std::string_view wanted) {
    const HtmlAttribute* classes = token.Attribute("class");
    if (classes == nullptr || classes->value.find(wanted) == std::string_view::npos) return false;
    std::string_view list = classes->value;
    while (!list.empty()) {
        std::size_t begin = 0;
        while (begin < list.size() && IsHtmlSpace(list[begin]))
            ++begin;
        std::size_t end = begin;
        while (end < list.size() && !IsHtmlSpace(list[end]))
            ++end;
        if (list.substr(begin, end - begin) == wanted) return true;
        list.remove_prefix(end);
    }
    return false;
}

// A term that its class says is one: "glossterm" or "term".
bool HasTermClass(const HtmlToken& token) {
    const HtmlAttribute* classes = token.Attribute("class");
    if (classes == nullptr || classes->value.find("term") == std::string_view::npos) return false;
    return HasClass(token, "glossterm") || HasClass(token, "term");
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsHtmlSpace(c); });
}

std::size_t CountVisible(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsHtmlSpace(c); }));
}

int CountWords(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), ' ')) + (text.empty() ? 0 : 1);
}

// A cleaned heading or term: spaces collapsed, permalink marks and numbering gone.
std::string CleanedText(std::string_view text) {
    std::string collapsed = CollapseSpaces(text);
    std::string_view cleaned = WithoutNumbering(WithoutPermalinkMarks(collapsed));
    while (!cleaned.empty() && cleaned.back() == ' ')
        cleaned.remove_suffix(1);
    return std::string(cleaned);
}

// "Abyss Policy, " gives "Abyss Policy": what separates a term from the links after it.
std::string WithoutTrailingPunctuation(std::string term) {
    while (!term.empty() &&
           (term.back() == ' ' || term.back() == ',' || term.back() == ':' || term.back() == ';'))
        term.pop_back();
    return term;
}

// The link text of an index entry without what qualifies it: "abs() (built-in function)" gives
// "abs()", "A-LAW [1]" gives "A-LAW".
std::string WithoutQualifiers(std::string_view text) {
    std::string term = CollapseSpaces(text);
    for (bool changed = true; changed;) {
        changed = false;
        term = WithoutTrailingPunctuation(std::move(term));
        for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
            if (term.empty() || term.back() != close) continue;
            std::size_t depth = 0;
            for (std::size_t i = term.size(); i-- > 0;) {
                if (term[i] == close) ++depth;
                if (term[i] == open && --depth == 0) {
                    // "abs()" keeps its own parentheses: only a group after a space qualifies.
                    if (i > 0 && term[i - 1] == ' ') {
                        term.resize(i);
                        changed = true;
                    }
                    break;
                }
            }
        }
    }
    return term;
}

// Reads a page token by token, keeping only what the keys need.
class PageReader {
public:
    PageReader(std::string_view headword, std::string_view body, bool mayBeIndex)
        : m_headword(headword), m_tokens(body), m_mayBeIndex(mayBeIndex) {}

    PageFacts Read() {
        for (const HtmlToken* token = &m_tokens.Next(); token->kind != HtmlTokenKind::EndOfInput;
             token = &m_tokens.Next()) {
            switch (token->kind) {
                case HtmlTokenKind::StartTag:
                    OnStartTag(*token);
                    break;
                case HtmlTokenKind::EndTag:
                    OnEndTag(*token);
                    break;
                case HtmlTokenKind::Text:
                    OnText(token->text);
                    break;
                default:
                    break;
            }
        }
        FinishHeading();
        FinishTerm();
        FinishIndexItems(0);
        KeepTwinsWithoutAnchor();
        DecideIndex();
        DecideRedirect();
        return std::move(m_facts);
    }

private:
    // An element whose text becomes a key once it ends.
    struct Capture {
        bool active = false;
        std::string tag;
        std::string text;
        std::string ownAnchor;
        std::string innerAnchor;
        std::string openedBy;   // the section or div that this heading opens
        std::string preceding;  // an empty anchor just before it
        // A <dt>'s first <code>, <strong> or <b>: the name it shows.
        std::string shownName;
        std::string shownTag;
        bool shownDone = false;
        int depth = 0;              // open elements of its own tag inside it (defined words)
        std::size_t textAbove = 0;  // visible text of the page before it
    };

    struct IndexLink {
        EntryLink link;
        std::string text;
        bool fragment = false;
    };
    struct IndexItem {
        bool real = false;     // not only a level that the lists skipped
        std::string termText;  // before its first link
        std::vector<IndexLink> links;
        bool inLink = false;
        bool sawLink = false;
        int cell = 0;
        int linkCell = -1;
        std::string term;  // once decided
        bool termFromLink = false;
        bool termDecided = false;  // once its first link has begun, its term is what it is
    };

    void OnStartTag(const HtmlToken& token) {
        std::string_view name = token.name;
        if (name == "script" || name == "style") m_inCode = std::string(name);
        if (name == "svg" || name == "math") {
            if (!token.selfClosing) ++m_foreignDepth;
            return;
        }
        const HtmlAttribute* id = token.Attribute("id");
        std::string_view anchor = id != nullptr ? id->value : std::string_view();
        if (name == "a") OnAnchorStart(token, anchor);
        if (!anchor.empty()) {
            m_facts.anchors.emplace_back(anchor);
            if (name != "a" && m_foreignDepth == 0 && !IsUnseen(name))
                m_twins.push_back({m_openAnchorAt.value_or(token.begin), std::string(anchor)});
        }
        if (name == "meta" && token.Attribute("http-equiv") != nullptr) {
            std::string equiv = CollapseSpaces(token.Attribute("http-equiv")->value);
            std::transform(equiv.begin(), equiv.end(), equiv.begin(),
                           [](char c) { return static_cast<char>(c | 0x20); });
            if (equiv == "refresh") m_refresh = true;
        }
        NoteEmptyAnchorStart(name, anchor);
        NoteOpenedSection(name, anchor);
        if (IsHeading(name)) StartHeading(name, anchor);
        if (name == "dt" || name == "dd") FinishTerm();
        if (name == "dt") StartTerm(anchor);
        if (m_term.active && !m_term.shownDone && m_term.shownTag.empty() &&
            (name == "code" || name == "strong" || name == "b"))
            m_term.shownTag = std::string(name);
        if (m_word.active && name == m_word.tag) ++m_word.depth;
        if (!m_word.active && (name == "dfn" || HasTermClass(token))) StartWord(name, anchor);
        if (!anchor.empty()) m_lastAnchor.assign(anchor);
        if (m_mayBeIndex) OnIndexStartTag(token);
    }

    void OnEndTag(const HtmlToken& token) {
        std::string_view name = token.name;
        if (name == m_inCode) m_inCode.clear();
        if (name == "svg" || name == "math") {
            if (m_foreignDepth > 0) --m_foreignDepth;
            return;
        }
        if (name == "a") {
            m_openAnchorAt.reset();
            if (!m_items.empty()) m_items.back().inLink = false;
        }
        if (!m_emptyAnchorTag.empty() && name == m_emptyAnchorTag) {
            m_precedingAnchor = m_emptyAnchor;
            m_emptyAnchorTag.clear();
        }
        if (IsHeading(name)) FinishHeading();
        if (name == "dt" || name == "dl") FinishTerm();
        if (m_term.active && name == m_term.shownTag) {
            m_term.shownTag.clear();
            m_term.shownDone = true;
        }
        if (m_word.active && name == m_word.tag && m_word.depth-- == 0) FinishWord();
        if (m_mayBeIndex) OnIndexEndTag(name);
    }

    void OnText(std::string_view text) {
        if (!m_inCode.empty() || m_foreignDepth > 0) return;
        // Only small counts are ever compared: past them, a page's long text need not be counted.
        if (m_visibleText <= kMostVisibleCounted) m_visibleText += CountVisible(text);
        if (!IsBlank(text)) {
            m_precedingAnchor.clear();
            m_emptyAnchorTag.clear();
            m_openedSection.clear();
        }
        if (m_heading.active) m_heading.text.append(text);
        if (m_term.active) {
            m_term.text.append(text);
            if (!m_term.shownTag.empty()) m_term.shownName.append(text);
        }
        if (m_word.active) m_word.text.append(text);
        if (m_mayBeIndex) OnIndexText(text);
    }

    void OnAnchorStart(const HtmlToken& token, std::string_view& anchor) {
        // A new <a> closes one still open, as browsers read it.
        m_openAnchorAt = token.begin;
        const HtmlAttribute* name = token.Attribute("name");
        if (anchor.empty() && name != nullptr) anchor = name->value;
        if (!anchor.empty()) {
            m_anchorNames.emplace(anchor);
            if (m_heading.active && m_heading.innerAnchor.empty())
                m_heading.innerAnchor.assign(anchor);
            if (m_term.active && m_term.innerAnchor.empty()) m_term.innerAnchor.assign(anchor);
        }
        const HtmlAttribute* href = token.Attribute("href");
        if (href == nullptr) return;
        ++m_links;
        std::string_view value = href->value;
        if (!value.starts_with(kEntryScheme)) return;
        EntryLink link{std::string(value.substr(kEntryScheme.size()))};
        if (std::string_view(link.target).substr(0, m_headword.size()) == m_headword &&
            (link.target.size() == m_headword.size() || link.target[m_headword.size()] == '#'))
            return;  // to itself
        ++m_entryLinks;
        if (!m_firstEntryLink) m_firstEntryLink = link;
        if (m_mayBeIndex) {
            m_placesLinked.insert(link.target);
            OnIndexLink(std::move(link));
        }
    }

    // An element with an anchor and nothing in it, such as <a name="x"></a>: a heading or term
    // right after it is at that anchor.
    void NoteEmptyAnchorStart(std::string_view name, std::string_view anchor) {
        if (anchor.empty() || IsVoid(name)) return;
        m_emptyAnchor.assign(anchor);
        m_emptyAnchorTag.assign(name);
    }

    void NoteOpenedSection(std::string_view name, std::string_view anchor) {
        if ((name == "section" || name == "div" || name == "article") && !anchor.empty()) {
            m_openedSection.assign(anchor);
        } else if (!IsWrapper(name) && !IsHeading(name)) {
            m_openedSection.clear();
        }
    }

    void StartHeading(std::string_view name, std::string_view anchor) {
        FinishHeading();
        m_heading = Capture{};
        m_heading.active = true;
        m_heading.tag = std::string(name);
        m_heading.ownAnchor = anchor;
        m_heading.openedBy = m_openedSection;
        m_heading.preceding = m_precedingAnchor;
        m_heading.textAbove = m_visibleText;
    }

    void FinishHeading() {
        if (!m_heading.active) return;
        m_heading.active = false;
        const std::string& anchor = !m_heading.ownAnchor.empty()     ? m_heading.ownAnchor
                                    : !m_heading.openedBy.empty()    ? m_heading.openedBy
                                    : !m_heading.innerAnchor.empty() ? m_heading.innerAnchor
                                                                     : m_heading.preceding;
        std::string text = CleanedText(m_heading.text);
        if (anchor.empty() || !HasLetter(text)) return;
        bool h1 = m_heading.tag == "h1";
        if (m_facts.mainAnchor.empty() || (h1 && !m_mainIsH1)) {
            m_facts.mainAnchor = anchor;
            m_facts.mainAtTop = m_heading.textAbove <= kMostTextAboveTop;
            m_mainIsH1 = h1;
        }
        std::string_view head = HeadOf(text);
        if (!head.empty() && HasLetter(head))
            Offer(KeyRule::Heading, std::string(head), anchor, text);
        Offer(KeyRule::Heading, text, anchor, text);
    }

    void StartTerm(std::string_view anchor) {
        m_term = Capture{};
        m_term.active = true;
        m_term.ownAnchor = anchor;
        m_term.preceding = m_precedingAnchor;
    }

    void FinishTerm() {
        if (!m_term.active) return;
        m_term.active = false;
        const std::string& anchor = !m_term.ownAnchor.empty()     ? m_term.ownAnchor
                                    : !m_term.innerAnchor.empty() ? m_term.innerAnchor
                                                                  : m_term.preceding;
        if (anchor.empty()) return;
        bool dotted = IsDottedIdentifier(anchor);
        if (dotted) {
            Offer(KeyRule::Term, anchor, anchor, anchor);
            for (std::string_view tail : DottedTails(anchor))
                Offer(KeyRule::Term, std::string(tail), anchor, anchor);
        }
        std::string shown = CleanedText(m_term.shownName);
        if (shown.empty() && !dotted) {
            shown = CleanedText(m_term.text);
            shown = CleanedText(shown.substr(0, shown.find('(')));
            if (shown.size() > kLongestShownName || CountWords(shown) > kMostWordsInName)
                shown.clear();
        }
        if (!shown.empty() && HasLetter(shown) && shown.size() <= kLongestShownName)
            Offer(KeyRule::Term, shown, anchor, dotted ? anchor : shown);
    }

    void StartWord(std::string_view name, std::string_view anchor) {
        m_word = Capture{};
        m_word.active = true;
        m_word.tag = std::string(name);
        m_word.ownAnchor = anchor.empty() ? m_lastAnchor : std::string(anchor);
    }

    void FinishWord() {
        m_word.active = false;
        std::string text = CleanedText(m_word.text);
        if (HasLetter(text) && text.size() <= kLongestShownName &&
            CountWords(text) <= kMostWordsInName)
            Offer(KeyRule::Word, text, m_word.ownAnchor, text);
    }

    void Offer(KeyRule rule, std::string text, const std::string& anchor,
               const std::string& label) {
        m_facts.keys.push_back({rule, std::move(text), anchor, label});
    }

    // ---- The page as an index --------------------------------------------------------------

    void OnIndexStartTag(const HtmlToken& token) {
        std::string_view name = token.name;
        if (IsList(name)) {
            ++m_listDepth;
            return;
        }
        if (IsIndexItem(name)) {
            // An item ends where the next one of its level, or of a level above, begins.
            FinishIndexItems(m_listDepth);
            m_items.resize(static_cast<std::size_t>(m_listDepth) + 1);
            m_items.back() = IndexItem{};
            m_items.back().real = true;
            return;
        }
        if ((name == "td" || name == "th") && HasItemAtDepth()) ++m_items.back().cell;
    }

    void OnIndexEndTag(std::string_view name) {
        if (IsList(name) && m_listDepth > 0) {
            FinishIndexItems(m_listDepth);
            --m_listDepth;
        }
    }

    bool HasItemAtDepth() const {
        return m_items.size() == static_cast<std::size_t>(m_listDepth) + 1 && m_items.back().real;
    }

    void OnIndexText(std::string_view text) {
        if (!HasItemAtDepth()) return;
        IndexItem& item = m_items.back();
        if (item.inLink) {
            item.links.back().text.append(text);
        } else if (!item.sawLink) {
            item.termText.append(text);
        }
    }

    void OnIndexLink(EntryLink link) {
        if (!HasItemAtDepth()) return;
        IndexItem& item = m_items.back();
        // In a table, the item's places are those in its first link's cell; later cells name
        // the section they lie in.
        if (item.linkCell >= 0 && item.cell != item.linkCell) return;
        item.linkCell = item.cell;
        item.sawLink = true;
        item.inLink = true;
        bool fragment = link.target.find('#') != std::string::npos;
        item.links.push_back({std::move(link), {}, fragment});
    }

    // Ends the items at `depth` and deeper, giving their keys.
    void FinishIndexItems(int depth) {
        while (m_items.size() > static_cast<std::size_t>(depth)) {
            GiveIndexKeys(m_items.size() - 1);
            m_items.pop_back();
        }
    }

    // The term an item lists: the text before its first link as it stands ("Behind (paint
    // mode)"), else that link's text without what qualifies it ("abs() (built-in function)").
    // Decided once: an item's nested items ask for it again and again.
    static std::string ItemTerm(IndexItem& item, bool& fromLink) {
        if (!item.termDecided) {
            item.term = WithoutTrailingPunctuation(CollapseSpaces(item.termText));
            item.termFromLink = item.term.empty();
            if (item.termFromLink && !item.links.empty())
                item.term = WithoutQualifiers(item.links.front().text);
            item.termDecided = item.sawLink || !item.links.empty();
        }
        fromLink = item.termFromLink;
        return item.term;
    }

    // The terms of the items an item is nested in, nearest first.
    std::vector<std::string> ParentTerms(std::size_t level) {
        std::vector<std::string> terms;
        for (std::size_t parent = level; parent-- > 0;) {
            bool fromLink = false;
            std::string term = ItemTerm(m_items[parent], fromLink);
            if (!term.empty()) terms.push_back(std::move(term));
        }
        return terms;
    }

    // An item is keyed by its own term, and a nested one by the terms of the items it is nested
    // in too ("Layer" > "Clear" > "Clear layer content" is also found as "Clear" and "Layer").
    // A nested item's link text alone is no term: "(in module os)" or "built-in function" under
    // "abs()" qualify their parent.
    void GiveIndexKeys(std::size_t level) {
        IndexItem& item = m_items[level];
        if (item.links.empty()) return;
        bool fromLink = false;
        std::string own = ItemTerm(item, fromLink);
        std::vector<std::string> parents = ParentTerms(level);
        // A link-only item whose link names a page but no place in it is navigation, not an
        // entry of the index.
        if (fromLink && parents.empty() && !item.links.front().fragment) return;
        std::string ownText = fromLink ? CollapseSpaces(item.links.front().text) : own;
        std::string label = parents.empty()            ? ownText
                            : ownText.starts_with("(") ? parents.front() + " " + ownText
                                                       : parents.front() + ": " + ownText;
        if (parents.empty() || !fromLink) parents.insert(parents.begin(), own);
        for (const std::string& key : parents) {
            if (key.empty()) continue;
            // "Behind (paint mode)" is also found as "Behind".
            std::string unqualified = WithoutQualifiers(key);
            for (const IndexLink& link : item.links) {
                m_indexKeys.push_back({key, label, link.link});
                if (unqualified != key && !unqualified.empty())
                    m_indexKeys.push_back({unqualified, label, link.link});
            }
        }
    }

    // An index's own terms and headings lead to the index: only the places it lists count.
    void DecideIndex() {
        if (!m_mayBeIndex || m_placesLinked.size() < kIndexLinks) return;
        m_facts.indexKeys = std::move(m_indexKeys);
        m_facts.keys.clear();
    }

    void DecideRedirect() {
        if (m_entryLinks != 1 || !m_firstEntryLink) return;
        if (m_refresh || (m_links == 1 && m_visibleText <= kMostTextOfRedirect))
            m_facts.sendsTo = m_firstEntryLink;
    }

    // An id that an <a> of the page carries already needs no twin: readers find that one.
    void KeepTwinsWithoutAnchor() {
        for (AnchorTwin& twin : m_twins) {
            if (m_anchorNames.count(twin.id) == 0) m_facts.twins.push_back(std::move(twin));
        }
    }

    std::string_view m_headword;
    HtmlTokenizer m_tokens;
    bool m_mayBeIndex;
    PageFacts m_facts;

    std::string m_inCode;  // the <script> or <style> the text is in
    int m_foreignDepth = 0;
    std::optional<std::size_t> m_openAnchorAt;
    std::vector<AnchorTwin> m_twins;
    std::unordered_set<std::string> m_anchorNames;

    std::string m_lastAnchor;
    std::string m_emptyAnchor;
    std::string m_emptyAnchorTag;
    std::string m_precedingAnchor;
    std::string m_openedSection;
    Capture m_heading;
    Capture m_term;
    Capture m_word;
    bool m_mainIsH1 = false;

    std::size_t m_links = 0;
    std::size_t m_entryLinks = 0;
    std::size_t m_visibleText = 0;
    bool m_refresh = false;
    std::optional<EntryLink> m_firstEntryLink;

    int m_listDepth = 0;
    std::vector<IndexItem> m_items;
    std::vector<IndexKey> m_indexKeys;
    std::unordered_set<std::string> m_placesLinked;  // in other pages
};

}  // namespace

PageFacts ReadPage(std::string_view headword, std::string_view body, bool mayBeIndex) {
    if (body.starts_with(kKeyEntryStart) || body.starts_with(kLinkEntryStart)) {
        PageFacts facts;
        facts.isKeyEntry = true;
        return facts;
    }
    return PageReader(headword, body, mayBeIndex).Read();
}

bool TitleSaysIndex(std::string_view title) {
    if (title.find("\xE7\xB4\xA2\xE5\xBC\x95") != std::string_view::npos) return true;  // 索引
    for (std::size_t at = 0; at + 5 <= title.size(); ++at) {
        bool word = true;
        for (std::size_t i = 0; i < 5 && word; ++i)
            word = (title[at + i] | 0x20) == "index"[i];
        if (!word) continue;
        bool startsWord = at == 0 || !std::isalnum(static_cast<unsigned char>(title[at - 1]));
        bool endsWord =
            at + 5 == title.size() || !std::isalnum(static_cast<unsigned char>(title[at + 5]));
        if (startsWord && endsWord) return true;
    }
    return false;
}

std::string WithAnchorTwins(std::string_view body, const std::vector<AnchorTwin>& twins) {
    std::string out;
    WriteWithAnchorTwins(body, twins, out);
    return out;
}

void WriteWithAnchorTwins(std::string_view body, const std::vector<AnchorTwin>& twins,
                          std::string& out) {
    out.clear();
    out.reserve(body.size() + twins.size() * 24);
    std::size_t copied = 0;
    for (const AnchorTwin& twin : twins) {
        out.append(body.substr(copied, twin.at - copied));
        copied = twin.at;
        out.append("<a name=\"").append(EscapeHtml(twin.id)).append("\"></a>");
    }
    out.append(body.substr(copied));
}

}  // namespace folion::keys
