#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// An absolute URL ("https://host:8080/path?query#fragment", "file:///tmp/x", "nimbrix://open").
/// A value. parse() accepts only text that is already a valid URL: a scheme, then characters that
/// may stand in a URL (spaces and non-ASCII text must be percent-escaped first, see
/// escapingWholeURLString).
class URL {
public:
    static std::optional<URL> parse(std::string_view text);
    static URL fileURL(const std::filesystem::path& path);
    /// Whether `text` can be the base of a service's HTTP requests (`--service`, `--tiles`): an
    /// http or https URL with a host, a port from 1 to 65535 if it names one, and no query or
    /// fragment for the paths added to it to land in.
    static bool isHTTPServiceBase(std::string_view text);

    const std::string& string() const { return m_string; }
    /// Lower-cased, as schemes compare.
    const std::string& scheme() const { return m_scheme; }
    /// Empty when the URL has no authority; IPv6 hosts keep their brackets.
    const std::string& host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    /// Percent-decoded ("/a%20b" reads "/a b").
    std::string path() const;
    /// As written, without the "?"; none when there is no "?".
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    /// The decoded value of the first query item with that name ("+" stays a "+").
    std::optional<std::string> queryValue(std::string_view name) const;
    bool isFileURL() const { return m_scheme == "file"; }

    bool operator==(const URL& other) const { return m_string == other.m_string; }

    /// Escapes what may not stand in a URL, leaving its structure alone: space, control and
    /// non-ASCII characters (as their UTF-8 bytes), " < > \ ^ ` { | }, and [ ] outside an IPv6
    /// host. The reserved characters ? & = / : , ; @ + $ # and existing "%XX" escapes stay, so a
    /// text whose parts were already escaped with percentEncodeQueryValue is not escaped twice; a
    /// "%" that starts no escape becomes "%25". "q=san jose" gives "q=san%20jose".
    static std::string escapingWholeURLString(std::string_view text);
    /// Escapes everything but letters, digits and - . _ ~, so a value cannot change the structure
    /// of the query it is put in ("&" gives "%26", "=" gives "%3D", "+" gives "%2B").
    static std::string percentEncodeQueryValue(std::string_view text);
    /// The same for one path segment ("/" gives "%2F").
    static std::string percentEncodePathSegment(std::string_view text);
    /// Decodes "%XX" escapes; none when an escape is malformed or the result is not UTF-8.
    static std::optional<std::string> percentDecode(std::string_view text);

private:
    URL() = default;

    std::string m_string;
    std::string m_scheme;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_rawPath;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

}
