// URL parsing and escaping: escaping makes any text a URL-safe text that escaping leaves alone,
// a percent-encoded value decodes back to itself, and a parsed URL parses again the same.

#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/URL.h"

#include <string>

using veldrin::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto url = plat::URL::parse(text)) {
        auto again = plat::URL::parse(url->string());
        check(again && *again == *url, "a parsed URL parses again the same");
        check(again->host() == url->host() && again->port() == url->port() && again->path() == url->path(),
            "a parsed URL's parts are stable");
        url->queryValue("q");
    }
    std::string escaped = plat::URL::escapingWholeURLString(text);
    check(plat::URL::escapingWholeURLString(escaped) == escaped, "escaping an escaped text changes nothing");

    std::string query = plat::URL::percentEncodeQueryValue(text);
    std::string segment = plat::URL::percentEncodePathSegment(text);
    check(query.find_first_of("&=+#? /") == std::string::npos, "a query value cannot change the query's structure");
    check(segment.find_first_of("/?# ") == std::string::npos, "a path segment cannot change the path's structure");
    plat::URL::percentDecode(text);
    // Text that is not UTF-8 has no decoded form; the rest comes back as it was.
    if (auto decoded = plat::URL::percentDecode(query)) {
        check(*decoded == text, "a percent-encoded value decodes back to itself");
        auto url = plat::URL::parse("https://example.invalid/a/" + segment + "?q=" + query);
        check(url.has_value(), "a URL of encoded parts parses");
        check(url->queryValue("q") == text, "an encoded query value reads back");
    }
    return 0;
}
