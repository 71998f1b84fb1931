/*
 * Fetches a page, reduces it to a title and paragraphs of plain text, and shows those as labels in
 * a scroll view. A load runs from loadRequest through the session's callback to finishLoad on the
 * main queue, then through loadContent, textOfPage and rebuildText; a generation counter drops
 * answers of a load that was replaced or stopped. Layout is lazy: reflow gives each block a frame,
 * measured near the visible part and estimated elsewhere, and showVisibleBlocks makes labels as
 * scrolling brings blocks near.
 */
#include "Platform/Services/UI/WebView.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Net/HTTPTypes.h"
#include "Platform/Net/URLSession.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace plat {

namespace {

constexpr double WebPageMargin = 15;
constexpr double WebParagraphSpacing = 12;

std::string lowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Folds the case of `text` alone, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (at + prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    }
    return true;
}

/// `text` with every invalid UTF-8 sequence replaced by U+FFFD, so the text layout never sees one.
std::string validText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        std::uint32_t codePoint = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by length: the lowest code point that needs that many bytes. C0 AF decodes to
        // 0x2F, below 0x80, and is refused as overlong; surrogates and values past 0x10FFFF are
        // refused too.
        static constexpr std::uint32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (valid && (codePoint < Smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not the claimed length, so a good character after a broken
            // sequence survives: E2 82 41 gives two marks and then "A".
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

/// Runs of white space become one space; none at either end.
std::string collapsedWhiteSpace(std::string_view text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // The space is held back until another character follows, and is not noted while the
            // output is empty, which is what trims both ends.
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

/// Decodes the character reference at `text[at]` ('&'); answers the characters it stands for and
/// moves `at` past it, or answers "&" alone for one that is not a reference.
std::string decodeEntity(std::string_view text, std::size_t& at)
{
    static constexpr std::pair<std::string_view, std::uint32_t> Named[] = {
        { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }, { "nbsp", 0xA0 }, { "copy", 0xA9 },
        { "reg", 0xAE }, { "trade", 0x2122 }, { "mdash", 0x2014 }, { "ndash", 0x2013 }, { "hellip", 0x2026 }, { "laquo", 0xAB },
        { "raquo", 0xBB }, { "lsquo", 0x2018 }, { "rsquo", 0x2019 }, { "ldquo", 0x201C }, { "rdquo", 0x201D }, { "deg", 0xB0 },
        { "middot", 0xB7 }, { "bull", 0x2022 }, { "euro", 0x20AC },
    };
    const std::size_t end = text.find(';', at + 1);
    // The distance limit keeps a bare "&" in prose from pairing with a semicolon far along; a name
    // can have at most 11 characters.
    if (end == std::string_view::npos || end - at > 12) {
        ++at;
        return "&";
    }
    const std::string_view name = text.substr(at + 1, end - at - 1);
    std::optional<std::uint32_t> codePoint;
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        std::uint32_t value = 0;
        // Asks for at least one digit, so "&#;" and "&#x;" stay as typed.
        bool ok = name.size() > (hex ? 2u : 1u);
        for (char c : name.substr(hex ? 2 : 1)) {
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c))  ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                                                        : -1;
            // Testing before the multiplication keeps the value within 32 bits: the largest that
            // can result is 0x10FFFF * 16 + 15.
            if (digit < 0 || value > 0x10FFFF) {
                ok = false;
                break;
            }
            value = value * (hex ? 16 : 10) + std::uint32_t(digit);
        }
        // Well-formed numbers that name no usable character become U+FFFD: "&#1114112;" is
        // 0x110000, one past the limit. With a further digit the loop above gives up and the text
        // stays as typed.
        if (ok)
            codePoint = (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) ? 0xFFFD : value;
    } else {
        for (const auto& [entity, value] : Named) {
            if (entity == name)
                codePoint = value;
        }
    }
    if (!codePoint) {
        ++at;
        return "&";
    }
    at = end + 1;
    std::string out;
    // A no-break space turns into a plain one here, so that collapsedWhiteSpace folds it with its
    // neighbours.
    appendUTF8(out, *codePoint == 0xA0 ? ' ' : *codePoint);
    return out;
}

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and not "<". White space is collapsed
// afterwards, which also folds spaces that came from references.
std::string decodedText(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            out += decodeEntity(raw, i);
        } else {
            out += raw[i];
            ++i;
        }
    }
    return collapsedWhiteSpace(out);
}

// These tags end the paragraph being gathered. Others, such as "b" or "a", vanish without a break,
// so "on<b>e</b>" reads "one". The name must be in lower case.
bool isBlockTag(std::string_view name)
{
    static constexpr std::array<std::string_view, 33> Blocks = { "p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol",
        "dl", "dt", "dd", "tr", "table", "section", "article", "header", "footer", "nav", "main", "aside", "blockquote", "pre", "hr",
        "body", "html", "form", "figure", "figcaption", "address" };
    return std::find(Blocks.begin(), Blocks.end(), name) != Blocks.end();
}

/// The elements whose content is never text for a reader.
bool isHiddenContentTag(std::string_view name)
{
    return name == "script" || name == "style" || name == "noscript" || name == "template" || name == "svg" || name == "iframe"
        || name == "object" || name == "head";
}

// Makes one forward pass: raw text gathers in `paragraph` until a block tag flushes it. References
// are decoded at the flush, after tags have been split off, so "&lt;p&gt;" ends up as visible text
// and not as a tag.
WebPageText htmlPage(std::string_view html)
{
    WebPageText page;
    std::optional<std::string> firstHeading;
    std::string paragraph;
    bool inHeading = false;
    // Reads `inHeading`, so it has to run before a tag changes that flag. Text that collapses to
    // nothing adds no paragraph and does not count as the first heading.
    auto flush = [&] {
        std::string text = decodedText(paragraph);
        paragraph.clear();
        if (text.empty())
            return;
        if (inHeading && !firstHeading)
            firstHeading = text;
        page.paragraphs.push_back(std::move(text));
    };
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            paragraph += html[i++];
            continue;
        }
        if (startsWithNoCase(html, i, "<!--")) {
            // A comment that is not closed takes the rest of the page with it.
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        std::size_t nameStart = i + 1;
        const bool closing = nameStart < html.size() && html[nameStart] == '/';
        if (closing)
            ++nameStart;
        std::size_t nameEnd = nameStart;
        // The hyphen belongs to the name, so an element called "p-x" is not taken for "p".
        while (nameEnd < html.size() && (std::isalnum(static_cast<unsigned char>(html[nameEnd])) || html[nameEnd] == '-'))
            ++nameEnd;
        // "<!" and "<?" are let through with an empty name; that matches none of the tags below,
        // so a doctype or XML declaration is dropped.
        if (nameEnd == nameStart && !(nameStart < html.size() && (html[nameStart] == '!' || html[nameStart] == '?'))) {
            // A "<" that starts no tag is text.
            paragraph += html[i++];
            continue;
        }
        // The tag ends at the first ">" outside quotes.
        std::size_t end = nameEnd;
        char quote = 0;
        while (end < html.size() && (quote || html[end] != '>')) {
            if (quote && html[end] == quote)
                quote = 0;
            else if (!quote && (html[end] == '"' || html[end] == '\''))
                quote = html[end];
            ++end;
        }
        const std::string name = lowercased(html.substr(nameStart, nameEnd - nameStart));
        // When the text ends inside a tag, `end` is already the size, so the step past ">" is
        // clamped.
        i = std::min(end + 1, html.size());
        if (closing) {
            if (isBlockTag(name)) {
                flush();
                if (name.size() == 2 && name[0] == 'h')
                    inHeading = false;
            }
            continue;
        }
        if (name == "title") {
            // Lower-casing goes byte by byte and keeps the length, so the offset found also fits
            // `html`. Without a closing tag the title runs to the end of the page; a later title
            // is skipped once one has given text.
            const std::size_t close = lowercased(html.substr(i)).find("</title");
            const std::size_t stop = close == std::string::npos ? html.size() : i + close;
            if (page.title.empty())
                page.title = decodedText(html.substr(i, stop - i));
            const std::size_t after = html.find('>', stop);
            i = after == std::string_view::npos ? html.size() : after + 1;
            continue;
        }
        if (isHiddenContentTag(name)) {
            if (name == "head")
                continue; // its title is read above, its other elements are skipped one by one
            // The content is passed over unparsed up to the closing tag, so a "<" inside a script
            // starts no tag. The name is already in lower case, as startsWithNoCase needs.
            const std::string closeTag = "</" + name;
            std::size_t close = i;
            while (close < html.size() && !startsWithNoCase(html, close, closeTag))
                ++close;
            const std::size_t after = html.find('>', close);
            i = after == std::string_view::npos ? html.size() : after + 1;
            continue;
        }
        if (isBlockTag(name)) {
            flush();
            // The digit test keeps "hr" from counting as a heading. Another block tag opened
            // inside a heading also ends the heading state.
            inHeading = name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1]));
        }
    }
    // The last paragraph may have no block tag after it.
    flush();
    // The first heading stands in for a missing title; if it also leads the page, the check below
    // removes it from the paragraphs.
    if (page.title.empty() && firstHeading)
        page.title = *firstHeading;
    // The page's own heading usually repeats its title; it is shown once.
    if (!page.paragraphs.empty() && page.paragraphs.front() == page.title)
        page.paragraphs.erase(page.paragraphs.begin());
    return page;
}

// Joins lines with a space until a blank line ends the paragraph: "a\nb\n\nc" gives "a b" and "c".
// A line holding just a carriage return counts as blank, so CRLF text splits the same way.
WebPageText plainPage(std::string_view text)
{
    WebPageText page;
    std::string paragraph;
    auto flush = [&] {
        std::string collapsed = collapsedWhiteSpace(paragraph);
        paragraph.clear();
        if (!collapsed.empty())
            page.paragraphs.push_back(std::move(collapsed));
    };
    std::size_t start = 0;
    // `start` may equal the size, which reads one empty last line; the step to `end + 1` then ends
    // the loop. Empty text thus yields no paragraphs.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (collapsedWhiteSpace(line).empty())
            flush();
        else
            paragraph.append(line).append(" ");
        start = end + 1;
    }
    flush();
    return page;
}

// Decides for bodies without a content type; a byte order mark and white space may come before the
// markup.
bool looksLikeMarkup(std::string_view body)
{
    std::size_t first = 0;
    if (body.starts_with("\xEF\xBB\xBF"))
        first = 3;
    while (first < body.size() && std::isspace(static_cast<unsigned char>(body[first])))
        ++first;
    return startsWithNoCase(body, first, "<!doctype html") || startsWithNoCase(body, first, "<html");
}

std::optional<std::string> fetchableScheme(const std::string& url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string scheme = lowercased(url.substr(0, colon));
    if ((scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3)
        return scheme;
    return std::nullopt;
}

}

WebPageText WebView::textOfPage(std::string_view body, std::string_view contentType)
{
    const std::string type = lowercased(contentType);
    // A content type that is present wins: markup sent as "text/plain" is shown as its source.
    // Searching for "html" also matches "application/xhtml+xml".
    const bool html = type.find("html") != std::string::npos || (type.empty() && looksLikeMarkup(body));
    const bool truncated = body.size() > MaximumPageSize;
    if (truncated) {
        std::size_t cut = MaximumPageSize;
        // `body[cut]` is the first byte to be dropped. While it is a continuation byte the cut
        // moves back, so a character across the limit is left out whole instead of ending in a
        // replacement mark.
        while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
            --cut;
        body = body.substr(0, cut);
    }
    const std::string valid = validText(body);
    WebPageText page = html ? htmlPage(valid) : plainPage(valid);
    page.truncated = truncated;
    if (truncated)
        page.paragraphs.push_back(TruncationNotice);
    return page;
}

std::shared_ptr<WebView> WebView::create(const Rect& frame)
{
    auto webView = std::make_shared<WebView>(frame);
    // Subviews are added once the view is owned.
    webView->addSubview(webView->m_scrollView);
    // Scrolling reaches showVisibleBlocks through this delegate. It is set here because the
    // constructor runs before a shared pointer owns the view.
    webView->m_scrollView->setDelegate(webView);
    return webView;
}

WebView::WebView(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
    m_scrollView = ScrollView::create(bounds());
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_scrollView->setBackgroundColor(Color::white());
}

WebView::~WebView()
{
    // Callbacks hold the view weakly, so an answer already on its way finds no view and is
    // dropped.
    if (m_task)
        m_task->cancel();
}

void WebView::loadRequest(const std::string& url)
{
    stopLoading();
    m_url = url;
    // Each load captures its own number; a queued block that finds a different one belongs to a
    // load since replaced or stopped, and returns without reporting.
    const std::uint64_t generation = ++m_generation;
    std::weak_ptr<WebView> weakSelf = std::static_pointer_cast<WebView>(shared_from_this());
    if (!fetchableScheme(url)) {
        // Nothing is fetched; the failure still comes the way a transfer's would, after the call.
        dispatchAsyncMain([weakSelf, generation] {
            auto self = weakSelf.lock();
            if (!self || self->m_generation != generation)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->webViewDidStartLoad(*self);
            self->finishLoad(std::nullopt, std::nullopt, URLError::make(URLError::UnsupportedURL, "Only http and https pages can be shown."));
        });
        return;
    }
    // Made at the first fetch and reused for later ones.
    if (!m_session)
        m_session = URLSession::create(URLSessionConfiguration::defaultSessionConfiguration(), "Web View");
    m_task = m_session->dataTaskWithURL(url,
        [weakSelf, generation](const std::optional<Data>& data, const std::optional<URLResponse>& response, const std::optional<Error>& error) {
            // This callback touches no member of the view, since the transfer reports on another
            // thread. Body, type and error are copied into the block that goes to the main queue.
            std::optional<std::string> body;
            std::optional<std::string> contentType;
            std::optional<Error> failure = error;
            // A transfer error takes precedence over the status. A 404 with a body becomes a
            // failure and its body is not shown, while a status below 400 goes on as a page.
            if (!failure && response && response->statusCode >= 400) {
                failure = URLError::make(URLError::BadServerResponse, "The server answered with status " + std::to_string(response->statusCode) + ".");
                failure->userInfo["statusCode"] = std::to_string(response->statusCode);
            }
            if (!failure) {
                body = data ? std::string(data->begin(), data->end()) : std::string();
                contentType = response ? response->headers.value("Content-Type").value_or("") : "";
            }
            dispatchAsyncMain([weakSelf, generation, body = std::move(body), contentType = std::move(contentType), failure = std::move(failure)] {
                auto self = weakSelf.lock();
                if (!self || self->m_generation != generation)
                    return;
                self->finishLoad(body, contentType, failure);
            });
        });
    // Told before the task is resumed, so the start is heard ahead of the answer. The delegate may
    // call stopLoading in here, which empties m_task, hence the test below.
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
    if (m_task)
        m_task->resume();
}

void WebView::stopLoading()
{
    // Raised even with no task, because an unsupported URL has a block queued and no task to
    // cancel.
    ++m_generation;
    // The move empties the member before the cancel, so isLoading is already false while the task
    // is being cancelled.
    if (auto task = std::move(m_task))
        task->cancel();
}

// Leaves m_url and a running load alone; when that load succeeds, its page replaces this one.
void WebView::loadContent(std::string_view body, std::string_view contentType)
{
    m_page = textOfPage(body, contentType);
    rebuildText();
}

void WebView::finishLoad(std::optional<std::string> body, std::optional<std::string> contentType, std::optional<Error> error)
{
    // Cleared first, so the delegate sees isLoading as false and may start another load from its
    // callback.
    m_task = nullptr;
    // Keeps the view alive if the delegate gives up its owning pointer during a callback.
    auto protector = std::static_pointer_cast<WebView>(shared_from_this());
    if (error) {
        if (auto delegate = m_delegate.lock())
            delegate->webViewDidFailLoadWithError(*this, *error);
        // After a failure the page shown before stays in place.
        return;
    }
    loadContent(body.value_or(""), contentType.value_or(""));
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFinishLoad(*this);
}

namespace {

Font webPageFont(bool isTitle) { return isTitle ? Font::system(22, Font::Weight::Bold) : Font::system(15); }

// Shared by the measuring label and the labels on screen; if their styles differed, measured
// heights would not fit the text shown.
void styleWebPageLabel(Label& label, bool isTitle)
{
    label.setFont(webPageFont(isTitle));
    label.setTextColor(Color::fromWhite(0.1));
    label.setNumberOfLines(0);
}

}

void WebView::rebuildText()
{
    for (auto& label : m_labels) {
        if (label)
            label->removeFromSuperview();
    }
    m_labels.clear();
    m_blocks.clear();
    if (!m_page.title.empty())
        m_blocks.push_back({ .text = m_page.title, .isTitle = true });
    for (const auto& paragraph : m_page.paragraphs)
        m_blocks.push_back({ .text = paragraph });
    // m_labels runs parallel to m_blocks by index; entries stay null until showVisibleBlocks needs
    // them.
    m_labels.resize(m_blocks.size());
    // No width is negative, so the next layout is sure to reflow the new blocks.
    m_laidOutWidth = -1;
    setNeedsLayout();
    layoutSubviews();
}

// Needs the block's frame width to be set beforehand. One label, kept out of the view tree, serves
// all blocks; the huge height leaves the text free to take what it needs, and rounding up avoids a
// clipped last line.
double WebView::measure(Block& block)
{
    if (!m_measuringLabel)
        m_measuringLabel = Label::create();
    styleWebPageLabel(*m_measuringLabel, block.isTitle);
    m_measuringLabel->setText(block.text);
    block.measured = true;
    return std::ceil(m_measuringLabel->sizeThatFits({ block.frame.width(), 1e7 }).height);
}

void WebView::reflow()
{
    const double width = bounds().width();
    const double textWidth = std::max(0.0, width - 2 * WebPageMargin);
    const Rect visible = m_scrollView->bounds();
    const double reach = std::max(visible.height(), 1.0);
    // The band reaches one screen past either edge: with 600 points visible from 0, it runs from
    // -600 to 1200.
    const double top = visible.minY() - reach;
    const double bottom = visible.maxY() + reach;
    // Shaping every paragraph of a long page before its first frame costs more than the frame:
    // blocks out of reach get a height from the text measured so far, and are measured when
    // they come near.
    const double lineHeight = std::ceil(webPageFont(false).lineHeight());
    double measuredCharacters = 0;
    double measuredLines = 0;
    // Counts code points by leaving out UTF-8 continuation bytes, so accented or non-Latin text is
    // not overestimated.
    auto characters = [](const std::string& text) {
        return double(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    double y = WebPageMargin;
    for (auto& block : m_blocks) {
        double height = block.frame.height();
        // Until a paragraph has been measured, 7.5 points per character is assumed: a text width
        // of 345 gives 46 per line, so 100 characters are estimated at 3 lines. Later blocks use
        // the measured average.
        const double estimatedCharactersPerLine = measuredLines > 0 ? measuredCharacters / measuredLines : std::max(1.0, textWidth / 7.5);
        // A measured block of the same width keeps its height and just moves. A new width makes
        // the old height worthless, and an estimated block is tried again at each reflow.
        if (!block.measured || block.frame.width() != textWidth) {
            // The width has to be in place before measure reads it; the height is filled in below.
            block.frame = { WebPageMargin, y, textWidth, 0 };
            const double estimate = (block.isTitle ? 2 : 1) * lineHeight * std::ceil(std::max(1.0, characters(block.text)) / estimatedCharactersPerLine);
            block.measured = false;
            height = (y + estimate >= top && y <= bottom) ? measure(block) : estimate;
        }
        // Titles are left out because their larger font would skew the average for body text.
        if (block.measured && !block.isTitle && lineHeight > 0) {
            measuredCharacters += characters(block.text);
            measuredLines += std::max(1.0, std::round(height / lineHeight));
        }
        block.frame = { WebPageMargin, y, textWidth, height };
        y += height + WebParagraphSpacing;
    }
    // The content height covers the blocks, the spacing after the last one and the bottom margin.
    m_scrollView->setContentSize({ width, y + WebPageMargin });
}

void WebView::layoutSubviews()
{
    const double width = bounds().width();
    // Line breaks depend on the width alone, so a change of height needs no reflow, just a new
    // look at which blocks are near.
    if (width != m_laidOutWidth) {
        m_laidOutWidth = width;
        reflow();
    }
    showVisibleBlocks();
}

void WebView::scrollViewDidScroll(ScrollView&) { showVisibleBlocks(); }

void WebView::showVisibleBlocks()
{
    // Only what lies within a screen of the visible part has a label on screen: a long page
    // would otherwise draw every paragraph's text into its own surface.
    const Rect visible = m_scrollView->bounds();
    const double reach = std::max(visible.height(), 1.0);
    const double top = visible.minY() - reach;
    const double bottom = visible.maxY() + reach;
    auto isNear = [&](const Block& block) { return block.frame.maxY() >= top && block.frame.minY() <= bottom; };
    // A block that still has an estimated height is about to be shown. Measuring it can shift
    // those below, so all frames are placed again before labels take them.
    if (std::any_of(m_blocks.begin(), m_blocks.end(), [&](const Block& block) { return !block.measured && isNear(block); }))
        reflow();
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const bool near = isNear(m_blocks[i]);
        auto& label = m_labels[i];
        if (near && !label) {
            label = Label::create();
            styleWebPageLabel(*label, m_blocks[i].isTitle);
            label->setText(m_blocks[i].text);
            m_scrollView->addSubview(label);
        }
        // A label once made is kept and hidden when it goes out of reach, ready for scrolling
        // back. Its frame is set each time, since a reflow may have moved the block.
        if (label) {
            label->setFrame(m_blocks[i].frame);
            label->setHidden(!near);
        }
    }
}

}
