/*
 * Checks a web view that turns pages into plain text, by serving them from a loopback server and
 * reading what reaches the delegate and the parsed page. A recorder counts starts, finishes and
 * failures, and load() runs the loop until it has seen an outcome. The parsing rules are tested
 * without a request through the static textOfPage, and the making of labels through loadContent.
 * The recorder's counts add up over loads, so a test that loads more than once has to allow for
 * that.
 */
#include "Platform/Services/UI/WebView.h"

#include "Platform/Net/HTTPTypes.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plat;

namespace {

/// Records what a web view tells its delegate.
struct WebViewRecorder : WebViewDelegate {
    int starts { 0 };
    int finishes { 0 };
    std::vector<Error> failures;
    void webViewDidStartLoad(WebView&) override { ++starts; }
    void webViewDidFinishLoad(WebView&) override { ++finishes; }
    void webViewDidFailLoadWithError(WebView&, const Error& error) override { failures.push_back(error); }
    // Stays true after the first outcome, as nothing resets the counts. A second load() with the
    // same recorder would return without waiting for its own result.
    bool done() const { return finishes + int(failures.size()) > 0; }
};

class WebViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        webView->setDelegate(recorder);
    }

    // A failed assertion here leaves only this helper: after a timeout the calling test still runs
    // its own checks.
    void load(const std::string& url)
    {
        webView->loadRequest(url);
        ASSERT_TRUE(runUntil([&] { return recorder->done(); }));
    }

    // Declared first and so destroyed last: the web view goes before the server it may still be
    // loading from.
    veldrin::test::LoopbackServer server;
    std::shared_ptr<WebView> webView = WebView::create({ 0, 0, 320, 504 });
    std::shared_ptr<WebViewRecorder> recorder = std::make_shared<WebViewRecorder>();
};

TEST_F(WebViewTest, ShowsAPageAsItsTextAndFetchesNothingItNames)
{
    server.setHandler("/en/terms/apple", [](const veldrin::test::LoopbackServer::Request&) {
        return veldrin::test::LoopbackServer::Response { .body = "<!DOCTYPE html><html><head><title>Terms &amp; Use</title>"
                                                                 "<script src=\"/tracker.js\">steal()</script><style>p{}</style></head>"
                                                                 "<body><h1>Terms &amp; Use</h1><p>First   line,\n wrapped.</p>"
                                                                 "<img src=\"/picture.png\"><!-- <p>hidden</p> --><p>Caf&eacute; &#8364;5 &#x263A; 1 &lt; 2</p>"
                                                                 "</body></html>",
            .contentType = "text/html; charset=utf-8" };
    });
    load(server.baseURL() + "/en/terms/apple");

    EXPECT_EQ(recorder->starts, 1);
    EXPECT_EQ(recorder->finishes, 1);
    EXPECT_TRUE(recorder->failures.empty());
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->page().title, "Terms & Use");
    // The heading repeating the title is shown once; an unknown entity stays as written.
    EXPECT_EQ(webView->page().paragraphs, (std::vector<std::string> { "First line, wrapped.", "Caf&eacute; \u20AC5 \u263A 1 < 2" }));
    EXPECT_EQ(server.receivedTargets(), std::vector<std::string> { "/en/terms/apple" });
    EXPECT_GT(webView->scrollView()->subviews().size(), 2u);
}

TEST_F(WebViewTest, FailuresReachTheDelegateOnceWithTheirCode)
{
    server.setHandler("/missing", [](const veldrin::test::LoopbackServer::Request&) {
        return veldrin::test::LoopbackServer::Response { .status = 404, .body = "<p>gone</p>", .contentType = "text/html" };
    });
    struct Case {
        std::string url;
        int code;
    };
    // Three kinds of failure: a server that answers with status 404, a port where no connection is
    // made, and schemes the view does not load. The 404 counts as a failure although it comes with
    // a readable HTML body.
    const Case cases[] = {
        { server.baseURL() + "/missing", URLError::BadServerResponse },
        { "http://127.0.0.1:1/en/terms/apple", URLError::CannotConnectToHost },
        { "file:///etc/passwd", URLError::UnsupportedURL },
        { "javascript:alert(1)", URLError::UnsupportedURL },
        { "ftp://127.0.0.1/readme", URLError::UnsupportedURL },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.url);
        // A fresh recorder for each case: the old one is already done, so load() would not wait,
        // and its failures would add to the count checked below.
        recorder = std::make_shared<WebViewRecorder>();
        webView->setDelegate(recorder);
        load(entry.url);
        // load() stops at the first outcome. This further turn gives a second report the chance to
        // show up before the count is checked.
        advance(0);
        EXPECT_EQ(recorder->finishes, 0);
        ASSERT_EQ(recorder->failures.size(), 1u);
        EXPECT_EQ(recorder->failures[0].domain, URLError::Domain);
        EXPECT_EQ(recorder->failures[0].code, entry.code);
    }
    EXPECT_EQ(recorder->failures.back().domain, URLError::Domain);
    // Only the server's page was asked for there; the other schemes never left the view.
    EXPECT_EQ(server.receivedTargets(), std::vector<std::string> { "/missing" });
}

TEST_F(WebViewTest, ANewLoadSilencesTheOneBefore)
{
    // The slow request has to be held by the server before the second load starts; otherwise it
    // might finish first and there would be nothing to silence.
    server.setHoldsRequests(true);
    server.setHandler("/slow", [](const veldrin::test::LoopbackServer::Request&) {
        return veldrin::test::LoopbackServer::Response { .body = "<title>Slow</title>", .contentType = "text/html" };
    });
    webView->loadRequest(server.baseURL() + "/slow");
    ASSERT_TRUE(server.waitForHeld(1));
    server.setHoldsRequests(false);
    server.setHandler("/fast", [](const veldrin::test::LoopbackServer::Request&) {
        return veldrin::test::LoopbackServer::Response { .body = "<title>Fast</title>", .contentType = "text/html" };
    });
    load(server.baseURL() + "/fast");
    // The slow answer is let go only after the fast page has finished. Two starts but one finish,
    // no failure and the title "Fast" show that the late answer neither reports nor replaces the
    // page.
    server.releaseAll();
    advance(0);
    EXPECT_EQ(recorder->starts, 2);
    EXPECT_EQ(recorder->finishes, 1);
    EXPECT_TRUE(recorder->failures.empty());
    EXPECT_EQ(webView->page().title, "Fast");
}

TEST_F(WebViewTest, TextOfPagesThatAreNotPlainMarkup)
{
    struct Case {
        const char* name;
        std::string body;
        const char* contentType;
        WebPageText expected;
    };
    // Seven bytes over the limit: three for the opening tag and four for the closing one, around a
    // run of letters that is itself as long as the limit.
    const std::string big = "<p>" + std::string(WebView::MaximumPageSize, 'a') + "</p>";
    // With no title element, the first heading serves as the title and is left out of the
    // paragraphs. In the UTF-8 case 0xFF is never valid and 0xC3 lacks its second byte, so each
    // gives one replacement character; the literal is split because the b would otherwise be read
    // as another hex digit.
    const Case cases[] = {
        { "plain text keeps its markup as text", "line one\nline two\n\n<b>second</b>", "text/plain", { "", { "line one line two", "<b>second</b>" } } },
        { "markup without a type is recognised", "  <!doctype html><h1>Heading</h1><div>Body</div>", "", { "Heading", { "Body" } } },
        { "invalid UTF-8 becomes a replacement character", "<p>a\xFF" "b\xC3</p>", "text/html", { "", { "a\uFFFD" "b\uFFFD" } } },
        { "a stray < and an unclosed comment", "<p>1 < 2</p><!-- open", "text/html", { "", { "1 < 2" } } },
        { "nothing in a script or style is text", "<p>x</p><SCRIPT>document.write('<p>y</p>')</SCRIPT><style>p{}</style>", "text/html",
            { "", { "x" } } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const WebPageText page = WebView::textOfPage(entry.body, entry.contentType);
        EXPECT_EQ(page.title, entry.expected.title);
        EXPECT_EQ(page.paragraphs, entry.expected.paragraphs);
        EXPECT_FALSE(page.truncated);
    }

    const WebPageText cut = WebView::textOfPage(big, "text/html");
    EXPECT_TRUE(cut.truncated);
    // The limit counts raw bytes of the page, markup included: the opening tag uses three, which
    // leaves MaximumPageSize - 3 letters. The notice follows as a paragraph of its own.
    ASSERT_EQ(cut.paragraphs.size(), 2u);
    EXPECT_EQ(cut.paragraphs[0].size(), WebView::MaximumPageSize - 3);
    EXPECT_EQ(cut.paragraphs[1], WebView::TruncationNotice);
}

TEST_F(WebViewTest, ALongPageGetsLabelsForWhatComesNearTheVisiblePart)
{
    std::string body = "<title>Long</title>";
    for (int n = 0; n < 200; ++n)
        body += "<p>Paragraph " + std::to_string(n) + " with enough words in it to wrap onto a second line of the page.</p>";
    webView->loadContent(body, "text/html");
    auto made = [&] {
        return std::count_if(webView->textLabels().begin(), webView->textLabels().end(), [](const auto& label) { return label != nullptr; });
    };
    const auto atTop = made();
    EXPECT_GT(atTop, 5);
    EXPECT_LT(atTop, 60);
    // One slot for the title and 200 for the paragraphs, so paragraph n sits at index n + 1. A
    // slot stays null until its label is made.
    ASSERT_EQ(webView->textLabels().size(), 201u);
    EXPECT_EQ(webView->textLabels().back(), nullptr);

    // Scrolled to the end, the last paragraph is shown in full, below the one before, inside the content.
    auto scroll = webView->scrollView();
    // The maximum offset is read again at each step, so the loop still reaches the end if the
    // content height changes as labels are made.
    for (int step = 0; step < 8; ++step)
        scroll->setContentOffset({ 0, scroll->maximumContentOffset().y });
    auto last = webView->textLabels().back();
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isHidden());
    EXPECT_EQ(last->text(), "Paragraph 199 with enough words in it to wrap onto a second line of the page.");
    EXPECT_LE(last->frame().maxY(), scroll->contentSize().height);
    EXPECT_GE(last->frame().maxY(), scroll->contentOffset().y);
    // Index 199 holds paragraph 198, the one just before the last.
    EXPECT_GT(last->frame().minY(), webView->textLabels()[199]->frame().maxY());
    EXPECT_TRUE(webView->textLabels()[1]->isHidden()) << "the top is far off screen now";
}

}
