/*
 * Holds UTF-8 text beside a list of attribute runs addressed by byte offset, and keeps the two in
 * step as text is appended or restyled. The runs lie in text order without gaps or overlaps, and
 * an empty text has none. Restyling goes through forEachRunIn, which cuts runs at the ends of the
 * range, changes those inside and then, like the appends, calls normalize to join equal
 * neighbours. Without that call, strings with the same styling could compare unequal.
 */
#include "Platform/Graphics/AttributedString.h"

#include <algorithm>

namespace plat {

namespace {

bool isContinuationByte(char c)
{
    // The bytes after a character's first have the top bits 10: é is C3 A9, where A9 & C0 gives 80
    // but C3 & C0 gives C0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

TextAttributes merged(TextAttributes base, const TextAttributes& over)
{
    auto take = [](auto& field, const auto& value) {
        // Tests whether the optional is set, not what it holds, so an underline set to false still
        // replaces true.
        if (value)
            field = value;
    };
    take(base.font, over.font);
    take(base.foregroundColor, over.foregroundColor);
    take(base.backgroundColor, over.backgroundColor);
    take(base.baselineOffset, over.baselineOffset);
    take(base.kern, over.kern);
    take(base.shadow, over.shadow);
    take(base.paragraphStyle, over.paragraphStyle);
    take(base.underline, over.underline);
    take(base.strikethrough, over.strikethrough);
    return base;
}

}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : m_text(std::move(text))
{
    if (!m_text.empty())
        m_runs.push_back({ { 0, m_text.size() }, std::move(attributes) });
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes)
{
    if (text.empty())
        return;
    // The run goes in before the text grows, while m_text.size() is still where the new bytes will
    // start.
    m_runs.push_back({ { m_text.size(), text.size() }, attributes });
    m_text.append(text);
    normalize();
}

void AttributedString::append(const AttributedString& other)
{
    std::size_t offset = m_text.size();
    m_text += other.m_text;
    for (Run run : other.m_runs) {
        run.range.location += offset;
        m_runs.push_back(std::move(run));
    }
    normalize();
}

namespace {

// Splits `runs` so a run boundary falls at `index`.
void splitAt(std::vector<AttributedString::Run>& runs, std::size_t index)
{
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto& run = runs[i];
        std::size_t end = run.range.location + run.range.length;
        if (index > run.range.location && index < end) {
            // Splitting {0, 10} at 4 leaves {0, 4} and inserts {4, 6}. The tail copies the
            // attributes first, as the insertion may leave `run` dangling.
            AttributedString::Run tail { { index, end - index }, run.attributes };
            run.range.length = index - run.range.location;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range)
{
    forEachRunIn(range, [&](TextAttributes& run) { run = merged(run, attributes); });
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range)
{
    forEachRunIn(range, [&](TextAttributes& run) { run = attributes; });
}

void AttributedString::forEachRunIn(Range range, const std::function<void(TextAttributes&)>& change)
{
    // Widen the range to whole UTF-8 characters, so no run starts inside one.
    std::size_t start = std::min(range.location, m_text.size());
    // Compared with the room left instead of adding first, so a huge length can't wrap: in 10
    // bytes, location 4 with the largest length ends at 10.
    std::size_t end = range.length > m_text.size() - start ? m_text.size() : start + range.length;
    while (start > 0 && start < m_text.size() && isContinuationByte(m_text[start]))
        --start;
    while (end < m_text.size() && isContinuationByte(m_text[end]))
        ++end;
    // An empty range between characters stops here; one inside a character has been widened to
    // that character and goes on.
    if (start >= end)
        return;
    splitAt(m_runs, start);
    splitAt(m_runs, end);
    for (Run& run : m_runs)
        if (run.range.location >= start && run.range.location + run.range.length <= end)
            change(run.attributes);
    normalize();
}

TextAttributes AttributedString::attributesAt(std::size_t index) const
{
    for (const Run& run : m_runs)
        if (index >= run.range.location && index < run.range.location + run.range.length)
            return run.attributes;
    return {};
}

ParagraphStyle AttributedString::paragraphStyle() const
{
    if (!m_runs.empty() && m_runs.front().attributes.paragraphStyle)
        return *m_runs.front().attributes.paragraphStyle;
    return {};
}

void AttributedString::normalize()
{
    std::vector<Run> runs;
    for (Run& run : m_runs) {
        if (run.range.length == 0)
            continue;
        if (!runs.empty() && runs.back().attributes == run.attributes
            && runs.back().range.location + runs.back().range.length == run.range.location) {
            runs.back().range.length += run.range.length;
            continue;
        }
        runs.push_back(std::move(run));
    }
    m_runs = std::move(runs);
}

}
