#include "keys/PageReading.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "keys/Elements.h"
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

// A term that its class says is one: "glossterm" or "term". Both end in "term", which nearly no
// class list holds: only where one ends a class is the class looked at.
bool HasTermClass(const HtmlAttribute* classes) {
    if (classes == nullptr) return false;
    std::string_view list = classes->value;
    auto beginsClass = [list](std::size_t at) { return at == 0 || IsHtmlSpace(list[at - 1]); };
    for (std::size_t end = 4; end <= list.size(); ++end) {
        if (list[end - 1] != 'm' || list.substr(end - 4, 4) != "term") continue;
        if (end < list.size() && !IsHtmlSpace(list[end])) continue;
        if (beginsClass(end - 4)) return true;
        if (end >= 9 && list.substr(end - 9, 5) == "gloss" && beginsClass(end - 9)) return true;
    }
    return false;
}

// The attributes the rules read, found in one pass over a tag's.
struct RuleAttributes {
    const HtmlAttribute* id = nullptr;
    const HtmlAttribute* name = nullptr;
    const HtmlAttribute* href = nullptr;
    const HtmlAttribute* classes = nullptr;
    const HtmlAttribute* httpEquiv = nullptr;
};

RuleAttributes RuleAttributesOf(const HtmlToken& token) {
    RuleAttributes found;
    for (const HtmlAttribute& attribute : token.attributes) {
        std::string_view name = attribute.name;
        if (name == "id") {
            found.id = &attribute;
        } else if (name == "name") {
            found.name = &attribute;
        } else if (name == "href") {
            found.href = &attribute;
        } else if (name == "class") {
            found.classes = &attribute;
        } else if (name == "http-equiv") {
            found.httpEquiv = &attribute;
        }
    }
    return found;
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

// The link text of an index entry, its spaces collapsed, without what qualifies it: "abs()
// (built-in function)" gives "abs()", "A-LAW [1]" gives "A-LAW".
std::string StripQualifiers(std::string term) {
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
        : m_headword(headword), m_body(body), m_tokens(body), m_mayBeIndex(mayBeIndex) {}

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
                    OnText();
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
        std::string_view ownAnchor;
        std::string_view innerAnchor;
        std::string_view openedBy;   // the section or div that this heading opens
        std::string_view preceding;  // an empty anchor just before it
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
    struct ItemTerm {
        std::string text;
        std::string unqualified;  // without what qualifies it: "Behind (paint mode)" gives "Behind"
        bool fromLink = false;
        // The two as the facts keep them, once a key has them: kept once for all its keys.
        std::string_view keptText;
        std::string_view keptUnqualified;
    };
    struct IndexItem {
        bool real = false;     // not only a level that the lists skipped
        std::string termText;  // before its first link
        std::vector<IndexLink> links;
        bool inLink = false;
        bool sawLink = false;
        int cell = 0;
        int linkCell = -1;
        ItemTerm term;
        bool termDecided = false;  // once its first link has begun, its term is what it is
        // Before that, the term is made again only when the text it is made of has grown.
        std::optional<std::size_t> termMadeOf;
        // The first link's text, its spaces collapsed, as made from that many bytes of it.
        std::string firstLinkText;
        std::size_t firstLinkTextOf = std::string::npos;

        // As a new item, in the room this one had.
        void Reset() {
            real = false;
            termText.clear();
            links.clear();
            inLink = sawLink = false;
            cell = 0;
            linkCell = -1;
            term.text.clear();
            term.unqualified.clear();
            term.fromLink = false;
            term.keptText = term.keptUnqualified = {};
            termDecided = false;
            termMadeOf.reset();
            firstLinkText.clear();
            firstLinkTextOf = std::string::npos;
        }
    };
    // The open items, innermost last, in the room that items which ended leave to the next: an
    // index has thousands, and fresh strings for each cost more than reading them.
    class OpenItems {
    public:
        bool empty() const { return m_open == 0; }
        std::size_t size() const { return m_open; }
        IndexItem& back() { return m_room[m_open - 1]; }
        const IndexItem& back() const { return m_room[m_open - 1]; }
        IndexItem& operator[](std::size_t level) { return m_room[level]; }
        // Opens new items until `size` are open.
        void OpenUpTo(std::size_t size) {
            while (m_open < size) {
                if (m_open == m_room.size()) m_room.emplace_back();
                m_room[m_open++].Reset();
            }
        }
        void CloseInnermost() { --m_open; }

    private:
        std::vector<IndexItem> m_room;
        std::size_t m_open = 0;
    };

    void OnStartTag(const HtmlToken& token) {
        std::string_view name = token.name;
        Element element = ElementOf(name);
        if (element == Element::Script || element == Element::Style) m_inCode = element;
        if (element == Element::Svg || element == Element::Math) {
            if (!token.selfClosing) ++m_foreignDepth;
            return;
        }
        RuleAttributes attributes = RuleAttributesOf(token);
        std::string_view anchor =
            attributes.id != nullptr ? attributes.id->value : std::string_view();
        if (element == Element::A) OnAnchorStart(token, attributes, anchor);
        if (!anchor.empty()) {
            anchor = Lasting(anchor);
            m_facts.anchors.push_back(anchor);
            if (element != Element::A && m_foreignDepth == 0 && !IsUnseen(element))
                m_twins.push_back({m_openAnchorAt.value_or(token.begin), anchor});
        }
        if (element == Element::Meta && attributes.httpEquiv != nullptr) {
            std::string equiv = CollapseSpaces(attributes.httpEquiv->value);
            std::transform(equiv.begin(), equiv.end(), equiv.begin(),
                           [](char c) { return static_cast<char>(c | 0x20); });
            if (equiv == "refresh") m_refresh = true;
        }
        NoteEmptyAnchorStart(name, element, anchor);
        NoteOpenedSection(element, anchor);
        if (IsHeading(element)) StartHeading(name, anchor);
        if (element == Element::Dt || element == Element::Dd) FinishTerm();
        if (element == Element::Dt) StartTerm(anchor);
        if (m_term.active && !m_term.shownDone && m_term.shownTag.empty() && ShowsName(element))
            m_term.shownTag = std::string(name);
        if (m_word.active && name == m_word.tag) ++m_word.depth;
        if (!m_word.active && (element == Element::Dfn || HasTermClass(attributes.classes)))
            StartWord(name, anchor);
        if (!anchor.empty()) m_lastAnchor = anchor;
        if (m_mayBeIndex) OnIndexStartTag(element);
    }

    void OnEndTag(const HtmlToken& token) {
        std::string_view name = token.name;
        Element element = ElementOf(name);
        if (m_inCode == element) m_inCode.reset();
        if (element == Element::Svg || element == Element::Math) {
            if (m_foreignDepth > 0) --m_foreignDepth;
            return;
        }
        if (element == Element::A) {
            m_openAnchorAt.reset();
            if (!m_items.empty()) m_items.back().inLink = false;
        }
        if (!m_emptyAnchorTag.empty() && name == m_emptyAnchorTag) {
            m_precedingAnchor = m_emptyAnchor;
            m_emptyAnchorTag.clear();
        }
        if (IsHeading(element)) FinishHeading();
        if (element == Element::Dt || element == Element::Dl) FinishTerm();
        if (m_term.active && name == m_term.shownTag) {
            m_term.shownTag.clear();
            m_term.shownDone = true;
        }
        if (m_word.active && name == m_word.tag && m_word.depth-- == 0) FinishWord();
        if (m_mayBeIndex) OnIndexEndTag(element);
    }

    // A view that lasts as long as the facts: the text itself where it lies in the body, as
    // nearly every attribute value does, else a copy that the facts keep.
    std::string_view Lasting(std::string_view text) {
        std::less_equal<const char*> atOrBefore;
        if (atOrBefore(m_body.data(), text.data()) &&
            atOrBefore(text.data() + text.size(), m_body.data() + m_body.size()))
            return text;
        return m_facts.ownTexts.Keep(text);
    }

    void OnText() {
        if (m_inCode || m_foreignDepth > 0) return;
        // Most text is read by no rule: it is decoded only for one that reads it.
        bool counted = m_visibleText <= kMostVisibleCounted;
        bool endsWait =
            !m_precedingAnchor.empty() || !m_emptyAnchorTag.empty() || !m_openedSection.empty();
        bool captured = m_heading.active || m_term.active || m_word.active ||
                        (m_mayBeIndex && HasItemAtDepth());
        if (!counted && !endsWait && !captured) return;
        std::string_view text = m_tokens.Text();
        // Only small counts are ever compared: past them, a page's long text need not be counted.
        if (counted) m_visibleText += CountVisible(text);
        if (!IsBlank(text)) {
            m_precedingAnchor = {};
            m_emptyAnchorTag.clear();
            m_openedSection = {};
        }
        if (m_heading.active) m_heading.text.append(text);
        if (m_term.active) {
            m_term.text.append(text);
            if (!m_term.shownTag.empty()) m_term.shownName.append(text);
        }
        if (m_word.active) m_word.text.append(text);
        if (m_mayBeIndex) OnIndexText(text);
    }

    void OnAnchorStart(const HtmlToken& token, const RuleAttributes& attributes,
                       std::string_view& anchor) {
        // A new <a> closes one still open, as browsers read it.
        m_openAnchorAt = token.begin;
        if (anchor.empty() && attributes.name != nullptr) anchor = attributes.name->value;
        if (!anchor.empty()) {
            anchor = Lasting(anchor);
            m_anchorNames.push_back(anchor);
            if (m_heading.active && m_heading.innerAnchor.empty()) m_heading.innerAnchor = anchor;
            if (m_term.active && m_term.innerAnchor.empty()) m_term.innerAnchor = anchor;
        }
        if (attributes.href == nullptr) return;
        ++m_links;
        std::string_view value = attributes.href->value;
        if (!value.starts_with(kEntryScheme)) return;
        std::string_view target = value.substr(kEntryScheme.size());
        if (target.substr(0, m_headword.size()) == m_headword &&
            (target.size() == m_headword.size() || target[m_headword.size()] == '#'))
            return;  // to itself
        ++m_entryLinks;
        target = Lasting(target);
        if (!m_firstEntryLink) m_firstEntryLink = EntryLink{target};
        if (m_mayBeIndex) {
            // Only whether there are kIndexLinks places counts.
            if (m_placesLinked.size() < kIndexLinks) m_placesLinked.emplace(target);
            OnIndexLink(EntryLink{target});
        }
    }

    // An element with an anchor and nothing in it, such as <a name="x"></a>: a heading or term
    // right after it is at that anchor.
    void NoteEmptyAnchorStart(std::string_view name, Element element, std::string_view anchor) {
        if (anchor.empty() || IsVoid(element)) return;
        m_emptyAnchor = anchor;
        m_emptyAnchorTag.assign(name);
    }

    void NoteOpenedSection(Element element, std::string_view anchor) {
        bool opens =
            element == Element::Section || element == Element::Div || element == Element::Article;
        if (opens && !anchor.empty()) {
            m_openedSection = anchor;
        } else if (!IsWrapper(element) && !IsHeading(element)) {
            m_openedSection = {};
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
        std::string_view anchor = !m_heading.ownAnchor.empty()     ? m_heading.ownAnchor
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
        std::string_view kept = m_facts.ownTexts.Keep(text);
        std::string_view head = HeadOf(kept);
        if (!head.empty() && HasLetter(head)) Offer(KeyRule::Heading, head, anchor, kept);
        Offer(KeyRule::Heading, kept, anchor, kept);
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
        std::string_view anchor = !m_term.ownAnchor.empty()     ? m_term.ownAnchor
                                  : !m_term.innerAnchor.empty() ? m_term.innerAnchor
                                                                : m_term.preceding;
        if (anchor.empty()) return;
        bool dotted = IsDottedIdentifier(anchor);
        if (dotted) {
            Offer(KeyRule::Term, anchor, anchor, anchor);
            for (std::string_view tail : DottedTails(anchor))
                Offer(KeyRule::Term, tail, anchor, anchor);
        }
        std::string shown = CleanedText(m_term.shownName);
        if (shown.empty() && !dotted) {
            shown = CleanedText(m_term.text);
            shown = CleanedText(shown.substr(0, shown.find('(')));
            if (shown.size() > kLongestShownName || CountWords(shown) > kMostWordsInName)
                shown.clear();
        }
        if (!shown.empty() && HasLetter(shown) && shown.size() <= kLongestShownName) {
            std::string_view kept = m_facts.ownTexts.Keep(shown);
            Offer(KeyRule::Term, kept, anchor, dotted ? anchor : kept);
        }
    }

    void StartWord(std::string_view name, std::string_view anchor) {
        m_word = Capture{};
        m_word.active = true;
        m_word.tag = std::string(name);
        m_word.ownAnchor = anchor.empty() ? m_lastAnchor : anchor;
    }

    void FinishWord() {
        m_word.active = false;
        std::string text = CleanedText(m_word.text);
        if (HasLetter(text) && text.size() <= kLongestShownName &&
            CountWords(text) <= kMostWordsInName) {
            std::string_view kept = m_facts.ownTexts.Keep(text);
            Offer(KeyRule::Word, kept, m_word.ownAnchor, kept);
        }
    }

    // The texts are views that last as long as the facts.
    void Offer(KeyRule rule, std::string_view text, std::string_view anchor,
               std::string_view label) {
        m_facts.keys.push_back({rule, text, anchor, label});
    }

    // ---- The page as an index --------------------------------------------------------------

    void OnIndexStartTag(Element element) {
        if (IsList(element)) {
            ++m_listDepth;
            return;
        }
        if (IsIndexItem(element)) {
            // An item ends where the next one of its level, or of a level above, begins.
            FinishIndexItems(m_listDepth);
            m_items.OpenUpTo(static_cast<std::size_t>(m_listDepth) + 1);
            m_items.back().real = true;
            return;
        }
        if ((element == Element::Td || element == Element::Th) && HasItemAtDepth())
            ++m_items.back().cell;
    }

    void OnIndexEndTag(Element element) {
        if (IsList(element) && m_listDepth > 0) {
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
        bool fragment = link.target.find('#') != std::string_view::npos;
        item.links.push_back({link, {}, fragment});
    }

    // Ends the items at `depth` and deeper, giving their keys.
    void FinishIndexItems(int depth) {
        while (m_items.size() > static_cast<std::size_t>(depth)) {
            GiveIndexKeys(m_items.size() - 1);
            m_items.CloseInnermost();
        }
    }

    // The term an item lists: the text before its first link as it stands ("Behind (paint
    // mode)"), else that link's text without what qualifies it ("abs() (built-in function)").
    // Made once it is decided, or as long as the text it is made of stays the same: an item's
    // nested items ask for it again and again.
    static ItemTerm& TermOf(IndexItem& item) {
        bool made =
            item.termDecided || (item.termMadeOf == item.termText.size() && item.links.empty());
        if (made) return item.term;
        ItemTerm& term = item.term;
        // Before its link, an item's text is mostly a line end and its indent.
        bool blank = std::all_of(item.termText.begin(), item.termText.end(), IsHtmlSpace);
        term.text =
            blank ? std::string() : WithoutTrailingPunctuation(CollapseSpaces(item.termText));
        term.fromLink = term.text.empty();
        if (term.fromLink && !item.links.empty()) term.text = StripQualifiers(FirstLinkText(item));
        // What is made without its qualifiers has none left; the text's spaces are collapsed.
        term.unqualified = term.fromLink ? term.text : StripQualifiers(term.text);
        term.keptText = term.keptUnqualified = {};
        item.termDecided = item.sawLink || !item.links.empty();
        item.termMadeOf = item.termText.size();
        return term;
    }

    // The text of an item's first link, its spaces collapsed: a term and a label are made of it.
    static const std::string& FirstLinkText(IndexItem& item) {
        const std::string& text = item.links.front().text;
        if (item.firstLinkTextOf != text.size()) {
            CollapseSpaces(text, item.firstLinkText);
            item.firstLinkTextOf = text.size();
        }
        return item.firstLinkText;
    }

    // An item is keyed by its own term, and a nested one by the terms of the items it is nested
    // in too ("Layer" > "Clear" > "Clear layer content" is also found as "Clear" and "Layer").
    // A nested item's link text alone is no term: "(in module os)" or "built-in function" under
    // "abs()" qualify their parent.
    void GiveIndexKeys(std::size_t level) {
        IndexItem& item = m_items[level];
        if (item.links.empty()) return;
        ItemTerm& own = TermOf(item);
        // The terms of the items it is nested in, nearest first.
        std::vector<ItemTerm*>& terms = m_itemTerms;
        terms.clear();
        for (std::size_t parent = level; parent-- > 0;) {
            ItemTerm& term = TermOf(m_items[parent]);
            if (!term.text.empty()) terms.push_back(&term);
        }
        bool nested = !terms.empty();
        // A link-only item whose link names a page but no place in it is navigation, not an
        // entry of the index.
        if (own.fromLink && !nested && !item.links.front().fragment) return;
        std::string ownText = own.fromLink ? FirstLinkText(item) : own.text;
        std::string_view label = m_facts.ownTexts.Keep(!nested ? std::move(ownText)
                                                       : ownText.starts_with("(")
                                                           ? terms.front()->text + " " + ownText
                                                           : terms.front()->text + ": " + ownText);
        if (!nested || !own.fromLink) terms.insert(terms.begin(), &own);
        for (ItemTerm* term : terms) {
            if (term->text.empty()) continue;
            std::string_view key = Kept(*term);
            // "Behind (paint mode)" is also found as "Behind".
            std::string_view unqualified = term->keptUnqualified;
            for (const IndexLink& link : item.links) {
                m_indexKeys.push_back({key, label, link.link});
                if (unqualified != key && !unqualified.empty())
                    m_indexKeys.push_back({unqualified, label, link.link});
            }
        }
    }

    // A term's texts as the facts keep them.
    std::string_view Kept(ItemTerm& term) {
        if (term.keptText.empty()) {
            term.keptText = m_facts.ownTexts.Keep(term.text);
            term.keptUnqualified = term.unqualified == term.text
                                       ? term.keptText
                                       : m_facts.ownTexts.Keep(term.unqualified);
        }
        return term.keptText;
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
        std::sort(m_anchorNames.begin(), m_anchorNames.end());
        for (const AnchorTwin& twin : m_twins) {
            if (!std::binary_search(m_anchorNames.begin(), m_anchorNames.end(), twin.id))
                m_facts.twins.push_back(twin);
        }
    }

    std::string_view m_headword;
    std::string_view m_body;
    HtmlTokenizer m_tokens;
    bool m_mayBeIndex;
    PageFacts m_facts;

    std::optional<Element> m_inCode;  // the <script> or <style> the text is in
    int m_foreignDepth = 0;
    std::optional<std::size_t> m_openAnchorAt;
    std::vector<AnchorTwin> m_twins;
    std::vector<std::string_view> m_anchorNames;  // of <a> elements

    // The anchors below are views of the body or of the facts' own texts.
    std::string_view m_lastAnchor;
    std::string_view m_emptyAnchor;
    std::string m_emptyAnchorTag;
    std::string_view m_precedingAnchor;
    std::string_view m_openedSection;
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
    OpenItems m_items;
    std::vector<ItemTerm*> m_itemTerms;  // room for GiveIndexKeys
    std::vector<IndexKey> m_indexKeys;
    std::unordered_set<std::string_view> m_placesLinked;  // in other pages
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
    std::string out(body);
    AddAnchorTwins(out, twins);
    return out;
}

void AddAnchorTwins(std::string& body, const std::vector<AnchorTwin>& twins) {
    if (twins.empty()) return;
    // The twins are written first, while their ids are still where they were read.
    std::string written;
    std::vector<std::size_t> ends;  // of each twin in `written`
    for (const AnchorTwin& twin : twins) {
        written.append("<a name=\"");
        AppendEscapedHtml(written, twin.id);
        written.append("\"></a>");
        ends.push_back(written.size());
    }
    // Then from the last twin back, the bytes after each move past it and the twins before it,
    // once each, into the room the body grew by.
    std::size_t end = body.size();
    body.resize(body.size() + written.size());
    char* bytes = body.data();
    for (std::size_t i = twins.size(); i-- > 0;) {
        std::size_t at = twins[i].at;
        std::size_t before = i == 0 ? 0 : ends[i - 1];  // the twins in front of this one
        std::memmove(bytes + at + ends[i], bytes + at, end - at);
        std::memcpy(bytes + at + before, written.data() + before, ends[i] - before);
        end = at;
    }
}

}  // namespace folion::keys
