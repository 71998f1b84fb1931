#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/UI/Application.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/Alerts/NBAlertsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"

using namespace veldrin::test;

namespace {

using State = plat::GestureRecognizer::State;

// Long enough to overflow the three lines the card gives it, which is what forces the ellipsis.
const std::string LongHeadline = "Heavy snow on Tuesday will make travel very difficult across the mountains and the plains, with "
                                 "drifting snow and gusty winds through Wednesday night before it turns colder and drier";

// Builds a service that already holds its answer. Passing none gives a successful answer whose
// summary has no text, which is a different case from a service with an error.
std::shared_ptr<NBNetworkService> headlineService(std::optional<std::string> text)
{
    auto service = NBDailyForecastService::serviceWithLocationKey("1000", 25);
    NBForecastSummary summary;
    summary.setText(std::move(text));
    service->setResult(NBEntity::make(summary));
    return service;
}

// Records the location of each request and returns a blank view controller, so the card has
// something to present without building real forecast pages.
class Pagers : public NBGenericPagingViewControllerFactory {
public:
    std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location) override
    {
        locations.push_back(location);
        return std::make_shared<NBPresentableViewController>();
    }
    std::vector<std::shared_ptr<NBUserLocation>> locations;
};

// Keeps the height change of each resize report and drops the width. The number of entries matters
// as much as their values, because the card should report a change once.
class Resizes : public NBResizableViewControllerDelegate {
public:
    Resizes()
        : NBResizableViewControllerDelegate(nullptr)
    {
    }
    void viewControllerDidResize(const std::shared_ptr<plat::ViewController>&, plat::Size delta) override { deltas.push_back(delta.height); }
    std::vector<double> deltas;
};

class NBLookingAheadViewControllerTest : public AppShellTest {
protected:
    // The recorders are member initializers, so they exist before this runs and can be passed to
    // the card. The pager factory is set after creation, ahead of anything that opens the overlay,
    // and the closing layout gives the tests real frames.
    void SetUp() override
    {
        AppShellTest::SetUp();
        card = NBStripViewCellViewController::create<NBLookingAheadViewController>(resizes, presenter, {}, location);
        card->setLfsPagingViewControllerFactory(pagers);
        layout();
    }
    // Requests a layout and performs it at once, so that frames can be read on the next line.
    void layout()
    {
        card->view()->setNeedsLayout();
        card->view()->layoutIfNeeded();
    }
    double height() const { return card->view()->frame().size.height; }

    std::shared_ptr<NBUserLocation> location = alertsLocation();
    std::shared_ptr<Resizes> resizes = std::make_shared<Resizes>();
    std::shared_ptr<RecordingPresentationController> presenter = std::make_shared<RecordingPresentationController>();
    std::shared_ptr<Pagers> pagers = std::make_shared<Pagers>();
    std::shared_ptr<NBLookingAheadViewController> card;
};

TEST_F(NBLookingAheadViewControllerTest, ALongHeadlineEndsInAnEllipsisShortOfTheLink)
{
    // Before any service has answered, the card shows its blanks and its fixed texts.
    EXPECT_EQ(card->summaryTextView()->text(), "- -");
    EXPECT_EQ(card->titleLabel()->text(), "Looking Ahead");
    EXPECT_EQ(card->moreDetailsButton()->titleForState(plat::ControlStateNormal), "(more details)");
    EXPECT_EQ(card->reorderHandle(), card->titleLabel());

    card->dataRetrievalDidCompleteWithServices({ headlineService(LongHeadline) }, std::nullopt);
    layout();
    auto text = card->summaryTextView();
    const auto& lines = text->lineFragments();
    // Stops the test here if the count differs, since the checks below index up to the third line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].truncated);
    EXPECT_FALSE(lines[1].truncated);
    EXPECT_EQ(text->textContainer().lineFragmentPadding, 0);
    // The third line stops where the link starts; the first two run the whole width.
    plat::Point link = text->convertPointFrom(card->moreDetailsButton()->titleLabel()->bounds().origin,
        card->moreDetailsButton()->titleLabel().get());
    EXPECT_LE(lines[2].rect.maxX(), link.x);
    EXPECT_EQ(lines[0].rect.size.width, text->bounds().size.width);

    // An answer without headline text, and a failure, show and keep the blanks.
    card->dataRetrievalDidCompleteWithServices({ headlineService(std::nullopt) }, std::nullopt);
    EXPECT_EQ(card->summaryTextView()->text(), "- -");
    // A real headline goes in first so that the failure has something to leave alone. An answer
    // without text replaces the headline with the blanks, while an error leaves the last headline
    // standing.
    card->dataRetrievalDidCompleteWithServices({ headlineService("Turning colder Friday") }, std::nullopt);
    auto failed = NBDailyForecastService::serviceWithLocationKey("1000", 25);
    failed->setError(plat::Error::make("com.nimbrix.NBNetworkServiceErrorDomain", 2, "cannot connect"));
    card->dataRetrievalDidCompleteWithServices({ failed }, std::nullopt);
    EXPECT_EQ(card->summaryTextView()->text(), "Turning colder Friday");
}

// The card lies on the sky: its tinted title, its white headline and link each keep 3:1 against
// what lies right round their letters over the light clear day sky.
TEST_F(NBLookingAheadViewControllerTest, TheTextsReadOverTheClearDaySky)
{
    const auto drawn = drawnOverTheDaySky(card->view());
    ASSERT_TRUE(drawn.picture);
    const auto& picture = drawn.picture;
    const auto in = [&](const plat::View& view) { return drawn.rectOf(view); };
    // The title is held to 4.5, the two white texts to 3.0. The title's expected colour is the
    // tint as `colorOnSky` adapts it for the day sky, not the raw tint.
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->titleLabel()), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day)), 4.5) << "the title";
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->summaryTextView()), plat::Color::white()), 3.0) << "the headline";
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->moreDetailsButton()->titleLabel()), plat::Color::white()), 3.0) << "the link";
}

TEST_F(NBLookingAheadViewControllerTest, TheCardFollowsTheTextSizeAndTellsTheStripOncePerChange)
{
    struct Case {
        plat::ContentSizeCategory category;
        double bottom;
    };
    // The order of the rows counts: each height change is measured from the category the row
    // before it left behind. `bottom` is the gap expected between the link and the card's lower
    // edge.
    const Case cases[] = {
        { plat::ContentSizeCategory::ExtraLarge, 36 },
        { plat::ContentSizeCategory::Small, 29 },
        { plat::ContentSizeCategory::Large, 33 },
    };
    // A function rather than a stored number, because the font has to be asked for again after the
    // category changes.
    auto lineHeight = [] { return NBFont::lightAppFontWithMinSize(13, 16, 19).lineHeight(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::contentSizeCategoryName(c.category));
        double before = height();
        double line = lineHeight();
        // Drops the reports from set-up and from the previous row, so that the count below belongs
        // to this change alone.
        resizes->deltas.clear();
        plat::Application::shared().setPreferredContentSizeCategory(c.category);
        // Lets work queued by the category change run before the layout is measured.
        plat::RunLoop::main().runUntilIdle();
        layout();
        // The second pass changes nothing and must send no second report; the count of one below
        // depends on it.
        layout();
        // The headline takes three lines, so a line that grows by 2 points should make the card 6
        // points taller. The tolerance of one point leaves room for rounding.
        double change = 3 * (lineHeight() - line);
        EXPECT_NEAR(height() - before, change, 1.0);
        // A change of less than a point is not required to produce a report, so the count is
        // checked only from one point up.
        if (std::abs(change) >= 1) {
            ASSERT_EQ(resizes->deltas.size(), 1u);
            EXPECT_EQ(resizes->deltas[0], height() - before);
        }
        EXPECT_EQ(card->moreDetailsBottomVerticalConstraint()->constant(), c.bottom);
        // Checks the gap in the laid-out frames as well, since the constraint could hold the right
        // constant without the layout following it.
        EXPECT_EQ(card->view()->bounds().size.height - card->moreDetailsButton()->frame().maxY(), c.bottom);
    }
}

TEST_F(NBLookingAheadViewControllerTest, TheLinkOrATouchThatEndsOnTheTextOpensTheOverlay)
{
    // Both points are in the text view's own coordinates; a y of -40 lies above its top edge.
    auto inside = plat::Point { 20, 10 };
    auto outside = plat::Point { 20, -40 };
    card->summaryTextViewTouchReceived(State::Began, inside);
    EXPECT_TRUE(card->moreDetailsButton()->isHighlighted());
    // Moving off the text does not clear the highlight. Only the end of the touch does, and where
    // it ends decides whether the overlay opens.
    card->summaryTextViewTouchReceived(State::Changed, outside);
    EXPECT_TRUE(card->moreDetailsButton()->isHighlighted());
    card->summaryTextViewTouchReceived(State::Ended, outside);
    EXPECT_FALSE(card->moreDetailsButton()->isHighlighted());
    EXPECT_TRUE(presenter->presented.empty()) << "a touch that left the text opens nothing";

    // One touch that ends inside and one press of the link: two routes that must give two
    // presentations with the same type and options.
    card->summaryTextViewTouchReceived(State::Began, inside);
    card->summaryTextViewTouchReceived(State::Ended, inside);
    card->moreDetailsPressed();
    ASSERT_EQ(presenter->presented.size(), 2u);
    for (const auto& presentation : presenter->presented) {
        EXPECT_EQ(presentation.type, 2);
        EXPECT_EQ(presentation.options, 8u);
    }
    // Each presentation asks the factory for its own pager, and the request carries the card's own
    // location object.
    ASSERT_EQ(pagers->locations.size(), 2u);
    EXPECT_EQ(pagers->locations[0], location);
}

// On the page, a finger that lands on the headline and drags upwards scrolls the strip of cards
// just as one landing on the title does, lights no link and opens nothing; a tap on the headline
// still opens the overlay.
TEST_F(NBLookingAheadViewControllerTest, ADragFromTheHeadlineScrollsThePageATapOnItOpensTheOverlay)
{
    // The content is 2000 points tall in a 568 point window, so the page can scroll up to 1432
    // points and a 200 point drag never meets the end.
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    auto page = plat::ScrollView::create(window->bounds());
    page->setContentSize({ 320, 2000 });
    window->addSubview(page);
    window->makeKeyAndVisible();
    card->dataRetrievalDidCompleteWithServices({ headlineService(LongHeadline) }, std::nullopt);
    card->view()->setFrame({ 0, 150, 320, height() });
    page->addSubview(card->view());
    layout();

    struct Case {
        const char* start;
        plat::Point from;
    };
    // Converting to no view gives window coordinates, which the touch script needs. The points are
    // worked out once, with the page at offset 0, so the page has to be back at 0 whenever they
    // are used.
    const Case cases[] = {
        { "title", card->titleLabel()->convertPointTo({ 60, 15 }, nullptr) },
        { "headline", card->summaryTextView()->convertPointTo({ 60, 15 }, nullptr) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        page->setContentOffset({ 0, 0 });
        // The finger stays down after this drag and is lifted separately below, so the first
        // checks see the page while the touch is still active.
        plat::TouchScript::drag(window, c.from, { c.from.x, c.from.y - 200 }, 0.5, 0, false);
        advance(0.6);
        // The recognizer may use up part of the movement before it starts to pan, so the offset
        // can differ from 200 by its hysteresis.
        EXPECT_NEAR(page->contentOffset().y, 200, plat::PanGestureRecognizer::hysteresis);
        EXPECT_FALSE(card->moreDetailsButton()->isHighlighted());
        plat::TouchScript::lift(window, { c.from.x, c.from.y - 200 });
        advance(3);
        // Only a lower bound after the lift, as the page may coast further. What matters is that
        // it does not spring back.
        EXPECT_GE(page->contentOffset().y, 190);
        EXPECT_FALSE(card->moreDetailsButton()->isHighlighted());
        EXPECT_TRUE(presenter->presented.empty());
    }

    // The drags left the page scrolled, so it returns to 0 before the headline's stored point is
    // tapped. Both drags were checked to present nothing, so the single presentation afterwards
    // comes from this tap.
    page->setContentOffset({ 0, 0 });
    plat::TouchScript::tap(window, cases[1].from);
    advance(0.5);
    EXPECT_EQ(page->contentOffset().y, 0);
    EXPECT_EQ(presenter->presented.size(), 1u);
    EXPECT_FALSE(card->moreDetailsButton()->isHighlighted());
}

}
