/*
 * Turns the bytes of a ".strings" text into a map of keys and values. The text is first brought to
 * UTF-8, then a recursive-free parser moves one cursor forward over it, alternating between
 * skipping spaces and comments and reading strings. Each failure leaves its message in the parser
 * and returns false up the calls, and the line number is worked out from where the cursor stopped.
 * A table is handed out only if the whole text parsed.
 */
#include "Platform/Foundation/StringTable.h"

#include "Platform/Foundation/TextUtilities.h"

#include <cctype>
#include <cstdint>

namespace plat {

namespace {

// Files saved by the phone's tools are often UTF-16 with a byte-order mark; ours are UTF-8.
std::string toUTF8(std::string_view text)
{
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(text.substr(3));
    bool little = text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE';
    bool big = text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF';
    if (!little && !big)
        return std::string(text);
    std::string out;
    // Joins two bytes in the order the mark announced; the caller makes sure that i + 1 is inside
    // the text.
    auto unit = [&](std::size_t i) -> std::uint32_t {
        auto a = std::uint8_t(text[i]), b = std::uint8_t(text[i + 1]);
        return little ? (b << 8 | a) : (a << 8 | b);
    };
    // Starts after the two-byte mark; a lone byte left at the end is dropped.
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        std::uint32_t u = unit(i);
        // A high surrogate needs a whole second unit after it. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. A surrogate without its partner falls through to appendUTF8,
        // which writes U+FFFD for it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < text.size()) {
            std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUTF8(out, u);
    }
    return out;
}

// Holds only a view, so the text must outlive the parser. One parser serves one text: the cursor
// is never reset.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    // Returns true only when the text ends between entries. After a failure the entries read so
    // far remain in the map, and the caller has to discard them.
    bool parse(StringTable& table, std::map<std::string, std::string, std::less<>>& entries)
    {
        while (true) {
            if (!skipSpaceAndComments())
                return false;
            if (atEnd())
                return true;
            std::string key, value;
            if (!readString(key))
                return false;
            if (!skipSpaceAndComments())
                return false;
            if (peek() == ';') {
                // A key alone stands for itself.
                ++m_position;
                entries.insert_or_assign(key, key);
                continue;
            }
            // At the end of the text peek() gives a null character, so a key cut short there is
            // also refused here.
            if (peek() != '=')
                return fail("expected '=' after a key");
            ++m_position;
            if (!skipSpaceAndComments() || !readString(value) || !skipSpaceAndComments())
                return false;
            if (peek() != ';')
                return fail("expected ';' after a value");
            ++m_position;
            entries.insert_or_assign(std::move(key), std::move(value));
        }
    }

    // Meaningful only after parse() returned false. Counts the newlines before the cursor: an
    // unterminated comment is named by the line it opens on, since the cursor stays there, but an
    // unterminated string by the last line, since it was read to the end.
    std::string error() const
    {
        std::size_t line = 1;
        for (std::size_t i = 0; i < m_position && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        return "line " + std::to_string(line) + ": " + m_error;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    // The null character stands for the end and matches none of the characters the parser looks
    // for, which spares callers a bounds test before comparing.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }

    bool fail(std::string message)
    {
        m_error = std::move(message);
        return false;
    }

    // False only for a block comment that never closes; finding nothing to skip is a success.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            char c = peek();
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_position;
            } else if (m_text.substr(m_position, 2) == "//") {
                auto end = m_text.find('\n', m_position);
                m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_position, 2) == "/*") {
                auto end = m_text.find("*/", m_position + 2);
                if (end == std::string_view::npos)
                    return fail("unterminated comment");
                m_position = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // The slash counts as part of a word, so a//b is read as one word; a comment is recognised
    // only where a word has not yet begun.
    static bool isBareCharacter(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '/' || c == ':' || c == '$';
    }

    // Expects the cursor on the first character and an empty `out`, since quoted text is appended
    // to it. A bare word needs at least one character, whereas the quoted form may be empty.
    bool readString(std::string& out)
    {
        if (peek() != '"') {
            std::size_t start = m_position;
            while (!atEnd() && isBareCharacter(peek()))
                ++m_position;
            if (m_position == start)
                return fail("expected a string");
            out = std::string(m_text.substr(start, m_position - start));
            return true;
        }
        ++m_position;
        while (true) {
            if (atEnd())
                return fail("unterminated string");
            char c = m_text[m_position++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return fail("unterminated string");
            char escaped = m_text[m_position++];
            switch (escaped) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                std::uint32_t unit = 0;
                if (!readHex(unit))
                    return false;
                // A high surrogate is held back until the next escape is known: \UD83D\UDE00
                // becomes the single code point U+1F600.
                if (unit >= 0xD800 && unit <= 0xDBFF && m_text.substr(m_position, 2) == "\\U") {
                    std::size_t saved = m_position;
                    m_position += 2;
                    std::uint32_t low = 0;
                    if (readHex(low) && low >= 0xDC00 && low <= 0xDFFF)
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_position = saved;
                }
                appendUTF8(out, unit);
                break;
            }
            default:
                if (escaped >= '0' && escaped <= '7') {
                    // Up to three octal digits.
                    std::uint32_t value = std::uint32_t(escaped - '0');
                    // \101 goes 1, 8, 65 and gives "A"; a fourth digit would be ordinary text. The
                    // mask below keeps values such as \777 within one byte.
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        value = value * 8 + std::uint32_t(m_text[m_position++] - '0');
                    out += char(value & 0xFF);
                } else {
                    out += escaped; // \" \\ \' and anything else stand for themselves
                }
            }
        }
    }

    // Takes exactly four digits, so \U00e9f is U+00E9 followed by "f". On failure the cursor rests
    // on the offending character.
    bool readHex(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return fail("expected four hex digits after \\U");
            value = value * 16 + std::uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
            ++m_position;
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_position { 0 };
    std::string m_error;
};

}

std::optional<StringTable> StringTable::parse(std::string_view text, std::string* error)
{
    // Must stay alive until the parser is done, as the parser and its error() look into this
    // string.
    std::string utf8 = toUTF8(text);
    StringTable table;
    Parser parser(utf8);
    if (!parser.parse(table, table.m_entries)) {
        if (error)
            *error = parser.error();
        return std::nullopt;
    }
    return table;
}

const std::string* StringTable::find(std::string_view key) const
{
    // The map's transparent comparison lets the view be searched for without building a string.
    // The pointer handed out refers to the table's own entry and lasts no longer than that entry.
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string StringTable::lookup(std::string_view key) const
{
    auto* text = find(key);
    return text ? *text : std::string(key);
}

void StringTable::merge(const StringTable& other)
{
    for (auto& [key, value] : other.m_entries)
        m_entries.insert_or_assign(key, value);
}

}
