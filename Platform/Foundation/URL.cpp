/*
 * Parses absolute URLs into stored parts, and escapes and decodes the text that goes in or comes
 * out. Parsing first checks every character, then cuts the text from the outside in: scheme,
 * fragment, query, authority, and what remains is the path. Parts are stored still escaped, and
 * decoding happens when the path or a query value is asked for, so an escaped separator cannot be
 * taken for a real one. Every escaping function runs through one encoder and differs only in which
 * bytes it keeps.
 */
#include "Platform/Foundation/URL.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// The caller must have checked isHexDigit(). Setting bit 0x20 lower-cases a letter, so "F" and "f"
// both give 15.
int hexValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The characters that may stand in a URL as they are (besides "%" escapes, "[" "]" in a host and
// the one "#").
bool isURLCharacter(char c)
{
    // The zero test is needed because strchr() also finds the string's terminator, which would let
    // a NUL through.
    return isUnreserved(c) || (c != 0 && std::strchr("!$&'()*+,;=:@/?", c) != nullptr);
}

// Escapes each byte of `text` as "%XX" unless `keep(i)` says the byte at index i stands as it is.
template<typename Keep>
std::string percentEncoded(std::string_view text, Keep keep)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The predicate gets an index, not a character, so it can look at neighbouring bytes, as
        // escapingWholeURLString() does to recognise an escape.
        if (keep(i)) {
            result += text[i];
        } else {
            // Taken as unsigned so that a byte above 0x7F gives table indexes from 0 to 15; 0xC3
            // becomes "%C3".
            auto byte = static_cast<unsigned char>(text[i]);
            result += '%';
            result += digits[byte >> 4];
            result += digits[byte & 0xF];
        }
    }
    return result;
}

std::string percentEncodedUnreserved(std::string_view text)
{
    return percentEncoded(text, [text](size_t i) { return isUnreserved(text[i]); });
}

// The lead byte gives the length and its first bits, and each following byte adds six more: C3 A9
// gives 3 << 6 | 0x29 = 0xE9. Empty text is valid.
bool isValidUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length;
        std::uint32_t codePoint;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2, codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, codePoint = byte & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, before its bytes are read.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        // Indexed by sequence length. A smaller code point was written with more bytes than it
        // needs: C0 AF decodes to 0x2F, below 0x80, and is refused along with surrogates and
        // values past U+10FFFF.
        static constexpr std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

}

std::optional<URL> URL::parse(std::string_view text)
{
    // Scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text[0]))
        return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }

    // Every character must be one a URL may hold.
    bool inFragment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both hex digits must lie inside the text, so a trailing "%4" is refused.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return std::nullopt;
            i += 2;
        } else if (c == '#') {
            if (inFragment)
                return std::nullopt;
            inFragment = true;
        } else if (!isURLCharacter(c) && c != '[' && c != ']') {
            return std::nullopt;
        }
    }

    URL url;
    url.m_string = std::string(text);
    url.m_scheme = std::string(text.substr(0, colon));
    for (char& c : url.m_scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));

    std::string_view rest = text.substr(colon + 1);
    // The fragment is cut off before the query is looked for, because a "?" after the "#" belongs
    // to the fragment.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        // A bare "?" stores an empty query, which is distinct from having none.
        url.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    // Without "//" there is no authority: the host stays empty and everything left is the path.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        // The slash stays with the path; with no slash the path is empty.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // User information before the last "@" is left out of the host and remains only in the
        // full string.
        if (auto at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view host = authority;
        std::string_view port;
        // A bracketed host is handled first, since its own colons would look like the start of a
        // port: "[::1]:8080" splits into "[::1]" and "8080".
        if (!authority.empty() && authority.front() == '[') {
            size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':')
                    return std::nullopt;
                port = after.substr(1);
            }
        } else if (auto portColon = authority.find(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.find_first_of("[]") != std::string_view::npos && host.front() != '[')
            return std::nullopt;
        // A colon with nothing after it is accepted and leaves the port unset.
        if (!port.empty()) {
            // Five digits at most keep the sum well inside an int before the range check; leading
            // zeros count towards the five.
            if (port.size() > 5)
                return std::nullopt;
            int number = 0;
            for (char c : port) {
                if (!isAsciiDigit(c))
                    return std::nullopt;
                number = number * 10 + (c - '0');
            }
            if (number > 65535)
                return std::nullopt;
            url.m_port = number;
        }
        if (host.empty() && url.m_scheme != "file")
            return std::nullopt;
        url.m_host = std::string(host);
    }
    // The character scan let brackets through for the host's sake, so the path is checked for them
    // here.
    if (rest.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    url.m_rawPath = std::string(rest);
    return url;
}

bool URL::isHTTPServiceBase(std::string_view text)
{
    auto url = parse(text);
    // A missing port counts as 1 and passes, while an explicit 0 fails. A bare "?" or "#" is
    // refused too, because its part is present though empty.
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty() && url->port().value_or(1) > 0
        && !url->query() && !url->fragment();
}

URL URL::fileURL(const std::filesystem::path& path)
{
    std::error_code error; // without a current folder, a relative path stays relative to "/"
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        full = std::filesystem::path("/") / path;
    std::string absolute = full.lexically_normal().string();
    std::string encoded;
    size_t start = 0;
    // Encodes the text between slashes piece by piece, so the slashes survive while a "#" or "?"
    // in a file name is escaped: "/a b/c" becomes "/a%20b/c". The "<=" allows a last empty piece
    // after a trailing slash.
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        std::string_view segment = std::string_view(absolute).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        encoded += percentEncodePathSegment(segment);
        if (slash == std::string::npos)
            break;
        encoded += '/';
        start = slash + 1;
    }
    // The dereference relies on the encoding above, which leaves only slashes, unreserved
    // characters and well-formed escapes for parse() to accept.
    return *parse("file://" + encoded);
}

std::string URL::path() const
{
    // A path whose bytes do not decode to UTF-8, such as "/%FF", is returned still escaped.
    return percentDecode(m_rawPath).value_or(m_rawPath);
}

std::optional<std::string> URL::queryValue(std::string_view name) const
{
    if (!m_query)
        return std::nullopt;
    std::string_view query = *m_query;
    while (true) {
        size_t amp = query.find('&');
        // Items are split before decoding, so a "%26" inside a value does not end it.
        std::string_view item = query.substr(0, amp);
        size_t equals = item.find('=');
        std::string_view itemName = item.substr(0, equals);
        // Names are compared decoded; one that cannot be decoded is compared as written.
        if (percentDecode(itemName).value_or(std::string(itemName)) == name) {
            // For "a=1&b", asking for "b" gives an empty string, while an absent name gives none.
            if (equals == std::string_view::npos)
                return std::string();
            // Only the first "=" separates, so "q=a=b" gives "a=b".
            std::string_view value = item.substr(equals + 1);
            return percentDecode(value).value_or(std::string(value));
        }
        if (amp == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

std::string URL::escapingWholeURLString(std::string_view text)
{
    // The brackets of an IPv6 host ("http://[::1]:8080/") stay; anywhere else they are escaped.
    size_t authorityStart = text.find("://");
    size_t authorityEnd = 0;
    if (authorityStart != std::string_view::npos) {
        authorityStart += 3;
        // The host range ends at the first "/", "?" or "#". When none follows, the search returns
        // npos and min() turns that into the text's end.
        authorityEnd = std::min(text.size(), text.find_first_of("/?#", authorityStart));
    }
    return percentEncoded(text, [&](size_t i) {
        char c = text[i];
        // "%20" stays as it is, while the "%" in "100%" has no digits after it and becomes "%25".
        bool isEscape = c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        bool isHostBracket = (c == '[' || c == ']') && authorityStart != std::string_view::npos && i >= authorityStart && i < authorityEnd;
        return isEscape || isHostBracket || c == '#' || isURLCharacter(c);
    });
}

std::string URL::percentEncodeQueryValue(std::string_view text)
{
    return percentEncodedUnreserved(text);
}

std::string URL::percentEncodePathSegment(std::string_view text)
{
    return percentEncodedUnreserved(text);
}

std::optional<std::string> URL::percentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
            return std::nullopt;
        // Each escape is decoded once and its output is not read again, so "%2541" gives "%41" and
        // not "A".
        result += static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
        i += 2;
    }
    // Checked on the whole result, because one character can span several escapes, as in "%C3%A9".
    if (!isValidUTF8(result))
        return std::nullopt;
    return result;
}

}
