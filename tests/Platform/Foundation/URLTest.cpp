/*
 * Checks how URL text is split into components, which text is refused, and how the escaping
 * functions differ. Parsing keeps the original string and hands out parts that are partly
 * normalized or decoded. Whole-URL escaping repairs text while leaving its delimiters alone,
 * whereas the encoders for a query value or path segment escape the delimiters as well. The two
 * are used in sequence when a request is built: first the value is encoded, then the whole URL is
 * escaped.
 */
#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(URLTest, ParsesComponents)
{
    // The scheme is lowercased and the path decoded, but string() keeps the text as given. query()
    // stays encoded, so that a decoded & can't be mistaken for a separator; queryValue() decodes
    // after the split.
    auto url = URL::parse("HTTPS://user:pw@api.example.com:8443/locations/v1/a%20b?q=san%20jose&apikey=k#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), "HTTPS://user:pw@api.example.com:8443/locations/v1/a%20b?q=san%20jose&apikey=k#top");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/locations/v1/a b");
    EXPECT_EQ(url->query(), "q=san%20jose&apikey=k");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->queryValue("q"), "san jose");
    EXPECT_EQ(url->queryValue("apikey"), "k");
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);

    auto bare = URL::parse("http://127.0.0.1");
    ASSERT_TRUE(bare);
    // An absent port or query is nullopt, while an absent path is an empty string.
    EXPECT_EQ(bare->host(), "127.0.0.1");
    EXPECT_EQ(bare->port(), std::nullopt);
    EXPECT_EQ(bare->path(), "");
    EXPECT_EQ(bare->query(), std::nullopt);

    // The brackets stay part of the host and keep the address's colons apart from the one before
    // the port.
    auto ipv6 = URL::parse("http://[::1]:9000/tiles/1/2/3.png");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host(), "[::1]");
    EXPECT_EQ(ipv6->port(), 9000);

    auto custom = URL::parse("nimbrix://open?location=349727");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->scheme(), "nimbrix");
    EXPECT_EQ(custom->host(), "open");
    EXPECT_EQ(custom->queryValue("location"), "349727");

    // Without // there is no host, and all that follows the scheme is the path.
    auto mail = URL::parse("mailto:help@example.com");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->path(), "help@example.com");
    EXPECT_EQ(mail->host(), "");
}

TEST(URLTest, RejectsTextThatIsNoURL)
{
    // Among the reasons are a scheme that is missing or starts with a digit, raw spaces or
    // non-ASCII characters, incomplete percent escapes, a port above 65535 or with a letter in it,
    // an empty host, an unclosed bracket and a second #.
    for (const char* text : { "", "no scheme", "/relative/path", "://x", "1http://x", "http://host/a b", "http://host/caf\u00e9",
             "http://host/%zz", "http://host/%4", "http://host:99999/", "http://host:8a/", "http:///path", "http://[::1/",
             "http://host/a#b#c", "http://ho<st/", "http://host/{x}" })
        EXPECT_FALSE(URL::parse(text)) << text;
}

TEST(URLTest, FileURLsRoundTripTheirPath)
{
    // The # must become %23, or the rest of the file name would be read as a fragment.
    URL url = URL::fileURL("/tmp/Tutorial Video #1.mp4");
    EXPECT_EQ(url.string(), "file:///tmp/Tutorial%20Video%20%231.mp4");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), "/tmp/Tutorial Video #1.mp4");
    EXPECT_EQ(url.fragment(), std::nullopt);
}

TEST(URLTest, WholeURLEscapingKeepsTheStructure)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Existing escapes such as %2F stay as they are, but a % without two hex digits after it
    // becomes %25. UTF-8 is escaped byte by byte, so the two bytes C3 A3 give %C3%A3. Square
    // brackets survive around the host and are escaped in the query.
    const Case cases[] = {
        { "q=san jose", "q=san%20jose" },
        { "http://h/search?q=S\xC3\xA3o Paulo&lang=pt", "http://h/search?q=S%C3%A3o%20Paulo&lang=pt" },
        { "http://h/a,b;c:d@e/?x=1&y=2+3$#frag", "http://h/a,b;c:d@e/?x=1&y=2+3$#frag" },
        { "http://h/?q=\"<x>\"|{y}^`\\[z]", "http://h/?q=%22%3Cx%3E%22%7C%7By%7D%5E%60%5C%5Bz%5D" },
        { "100% sure", "100%25%20sure" },
        { "already%20escaped%2Fand%26", "already%20escaped%2Fand%26" },
        { "tab\there\n", "tab%09here%0A" },
        { "-_.!~*'()", "-_.!~*'()" },
        { "http://[::1]:9000/a b?x=[1]", "http://[::1]:9000/a%20b?x=%5B1%5D" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URL::escapingWholeURLString(c.text), c.escaped) << c.text;

    // The escaped text is a valid URL.
    EXPECT_TRUE(URL::parse(URL::escapingWholeURLString("http://h/search?q=S\xC3\xA3o Paulo <1>")));
}

TEST(URLTest, QueryValueAndPathSegmentEncodingProtectTheStructure)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Here only letters, digits and -._~ pass unchanged. Delimiters are escaped too, so a=b can't
    // split into a key and a value. Each result must also decode back to the text it came from.
    const Case cases[] = {
        { "Tom & Jerry", "Tom%20%26%20Jerry" },
        { "a=b+c?d/e#f", "a%3Db%2Bc%3Fd%2Fe%23f" },
        { "S\xC3\xA3o Paulo", "S%C3%A3o%20Paulo" },
        { "100%", "100%25" },
        { "AZaz09-._~", "AZaz09-._~" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::percentEncodeQueryValue(c.text), c.encoded) << c.text;
        EXPECT_EQ(URL::percentEncodePathSegment(c.text), c.encoded) << c.text;
        EXPECT_EQ(URL::percentDecode(c.encoded), c.text);
    }

    // A search text with "&" stays one query value, also after the whole URL is escaped.
    std::string request = URL::escapingWholeURLString("http://h/locations/v1/search?apikey=k&q=" + URL::percentEncodeQueryValue("Tom & Jerry=1"));
    // The encoded value holds %26 and %3D, which the whole-URL pass keeps because they are already
    // escapes. Splitting at & therefore still finds one q.
    auto url = URL::parse(request);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryValue("q"), "Tom & Jerry=1");
    EXPECT_EQ(url->queryValue("apikey"), "k");

    EXPECT_EQ(URL::percentDecode("%zz"), std::nullopt);
    EXPECT_EQ(URL::percentDecode("%C3"), std::nullopt); // a cut UTF-8 sequence
    // A plus sign stays a plus; it does not stand for a space here.
    EXPECT_EQ(URL::percentDecode("a+b"), "a+b");
}

// What a service's base URL given on a command line must be for its requests to go anywhere.
TEST(URLTest, AServiceBaseIsAnHTTPURLWithAHostAndNothingAfterItsPath)
{
    struct Case {
        const char* text;
        bool isBase;
    };
    // An uppercase scheme, a port, an IPv6 host and a path are all accepted. Refused are other
    // schemes, a missing host, port 0 or one above 65535, and a query or fragment, even an
    // otherwise valid one.
    const Case cases[] = {
        { "http://127.0.0.1:8080", true },
        { "https://api.example.com/v1/", true },
        { "http://[::1]:8080", true },
        { "HTTP://localhost", true },
        { "notaurl", false },
        { "", false },
        { "ftp://127.0.0.1/", false },
        { "garbage://", false },
        { "http://", false },
        { "http:127.0.0.1", false },
        { "http://[::1", false },
        { "http://127.0.0.1:99999", false },
        { "http://127.0.0.1:0", false },
        { "http://h/?apikey=x", false },
        { "http://h/#top", false },
        { "http://h o/", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(URL::isHTTPServiceBase(c.text), c.isBase) << c.text;
}
