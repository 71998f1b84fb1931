#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Label;
class URLSession;
class URLSessionDataTask;
class WebView;

/// Hears a page load start, finish or fail. Main thread.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void webViewDidFailLoadWithError(WebView&, const Error& error) { (void)error; }
};

/// A page as text: its title and its paragraphs, markup gone.
struct WebPageText {
    std::string title;
    std::vector<std::string> paragraphs;
    /// The page was longer than `WebView::MaximumPageSize` and is cut there.
    bool truncated { false };
};

/// A web page shown as text. This platform has no browser engine: a page is fetched over HTTP(S),
/// its title and paragraphs are taken from the markup and shown in a scroll view, and nothing in
/// it is run or fetched further (no scripts, styles, images or frames).
///
/// `loadRequest` fetches with the platform's default cache policy and a 60 s timeout. Only http
/// and https are fetched; any other scheme fails at once with -1002 (unsupported URL). A status
/// of 400 or above fails with -1011 (bad server response) and the status under "statusCode" in
/// the error's user info; a transfer failure hands on its own URL error code. A page that is not
/// HTML is shown as its text. A page over 2 MB is cut there, with a line saying so.
///
/// Main thread only; the transfer runs on the network thread and reports back on the main queue.
class WebView final : public View, public ScrollViewDelegate {
public:
    static constexpr std::size_t MaximumPageSize = 2 * 1024 * 1024;
    static constexpr double LoadTimeout = 60.0;
    static constexpr const char* TruncationNotice = "The page is longer than 2 MB; the rest is not shown.";

    static std::shared_ptr<WebView> create(const Rect& frame = {});
    /// Made through `create`, which adds the scroll view.
    explicit WebView(const Rect& frame);
    ~WebView() override;

    std::weak_ptr<WebViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Starts loading `url`, stopping a load in progress (which then reports nothing).
    void loadRequest(const std::string& url);
    void stopLoading();
    bool isLoading() const { return m_task != nullptr; }
    /// The URL of the last request; empty before one.
    const std::string& url() const { return m_url; }

    /// What is shown: the last page loaded (empty before one).
    const WebPageText& page() const { return m_page; }
    /// Shows `body` as a page without fetching anything.
    void loadContent(std::string_view body, std::string_view contentType);

    /// The title and paragraphs of `body`: HTML when the content type says so or the text starts
    /// with markup, else plain text split at blank lines. Invalid UTF-8 becomes U+FFFD.
    static WebPageText textOfPage(std::string_view body, std::string_view contentType);

    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }
    /// The labels made so far for the page's title and paragraphs, in order; a long page gets
    /// labels only for what comes near the visible part (null for the others).
    const std::vector<std::shared_ptr<Label>>& textLabels() const { return m_labels; }
    void layoutSubviews() override;
    void scrollViewDidScroll(ScrollView&) override;

private:
    struct Block {
        std::string text;
        bool isTitle { false };
        bool measured { false };
        Rect frame;
    };

    void finishLoad(std::optional<std::string> body, std::optional<std::string> contentType, std::optional<Error> error);
    void rebuildText();
    void showVisibleBlocks();
    /// Places every block from the top: measured where it comes within a screen of the visible
    /// part, estimated from the measured ones elsewhere.
    void reflow();
    double measure(Block&);

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::string m_url;
    std::shared_ptr<URLSession> m_session;
    std::shared_ptr<URLSessionDataTask> m_task;
    std::uint64_t m_generation { 0 };
    WebPageText m_page;
    std::shared_ptr<ScrollView> m_scrollView;
    std::vector<Block> m_blocks;
    std::vector<std::shared_ptr<Label>> m_labels;
    std::shared_ptr<Label> m_measuringLabel;
    double m_laidOutWidth { -1 };
};

}
