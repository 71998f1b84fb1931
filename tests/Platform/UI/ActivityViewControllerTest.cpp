/*
 * Drives a share sheet on a manual clock, from the activities it offers to the choice it reports.
 * Showing a sheet writes its items and a JSON record into a numbered folder under the container's
 * Shared directory; a tap or cancel then adds the choice to that record, dismisses the sheet and
 * calls the completion handler. The tests present through a fixture that sends completions to one
 * list, and advance the clock after each step so that transitions can end before they look at
 * views, files or that list.
 */
#include "Platform/UI/ActivityViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <gtest/gtest.h>

using namespace plat;

namespace {

using Types = std::vector<ActivityType>;

// The order counts: offered types are compared as whole vectors, so this is also the order in
// which the sheet must list them.
const Types AllActivities { ActivityType::Message, ActivityType::Mail, ActivityType::PostToTwitter, ActivityType::PostToFacebook,
    ActivityType::SaveToCameraRoll, ActivityType::AssignToContact, ActivityType::CopyToPasteboard, ActivityType::Print };

/// A small picture: 32 × 48 points of blue, with a red square at (4, 8)–(12, 16).
std::shared_ptr<const Image> picture()
{
    // Scale 2 makes the picture 64 × 96 pixels, the size expected of the PNG in the record folder.
    auto context = GraphicsContext::create({ 32, 48 }, 2, true);
    context->setFillColor(Color::fromRGB(0.2, 0.4, 0.8));
    context->fillRect({ 0, 0, 32, 48 });
    context->setFillColor(Color::fromRGB(1, 0, 0));
    context->fillRect({ 4, 8, 8, 8 });
    return context->takeImage();
}

const std::vector<std::uint8_t> GifBytes { 'G', 'I', 'F', '8', '9', 'a', 1, 2, 3 };

// Gives a null JSON value when the file cannot be read or parsed, so the comparison in the test
// fails and not this helper.
nlohmann::json record(const std::filesystem::path& folder)
{
    return json::parseFile(folder / ActivityViewController::RecordFileName).value_or(nlohmann::json());
}

/// A window whose root screen presents the sheets, in a container of its own.
class ActivityViewControllerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Set before any sheet is shown, so that its Shared folder is made inside this test's own
        // temporary directory.
        Container::setCurrent(home.path(), "veldrin");
        window = Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(Color::fromRGB(0.9, 0.8, 0.1));
    }
    void TearDown() override
    {
        // Detaches the root screen while the window still exists, and drops both before the base
        // class takes down its clock.
        window->setRootViewController(nullptr);
        window.reset();
        ManualClockTest::TearDown();
    }

    // Returns the sheet after 0.4 seconds on the manual clock, by which time the tests treat it as
    // fully on screen.
    std::shared_ptr<ActivityViewController> present(std::vector<ActivityItem> items, Types excluded = {})
    {
        auto sheet = ActivityViewController::create(std::move(items));
        sheet->setExcludedActivityTypes(std::move(excluded));
        // Appends rather than overwrites, so a completion that ran twice shows up as two entries.
        sheet->setCompletionHandler([this](std::optional<ActivityType> chosen, bool completed) { completions.push_back({ chosen, completed }); });
        root->presentViewController(sheet, true);
        advance(0.4);
        return sheet;
    }

    veldrin::test::TemporaryDirectory home;
    std::shared_ptr<ViewController> root = ViewController::create();
    std::shared_ptr<Window> window;
    // The chosen activity, empty for a cancel, and whether the share completed.
    std::vector<std::pair<std::optional<ActivityType>, bool>> completions;
};

TEST_F(ActivityViewControllerTest, OffersWhatSuitsTheItemsLeavingOutTheExcluded)
{
    struct Case {
        const char* what;
        std::vector<ActivityItem> items;
        Types excluded;
        Types offered;
    };
    const Case cases[] = {
        { "an image", { ActivityItem::withImage(picture()) }, {}, AllActivities },
        { "an image, no mail", { ActivityItem::withImage(picture()) }, { ActivityType::Mail },
            { ActivityType::Message, ActivityType::PostToTwitter, ActivityType::PostToFacebook, ActivityType::SaveToCameraRoll,
                ActivityType::AssignToContact, ActivityType::CopyToPasteboard, ActivityType::Print } },
        { "GIF data", { ActivityItem::withData(GifBytes, "gif") }, {}, { ActivityType::Message, ActivityType::Mail, ActivityType::CopyToPasteboard } },
        { "GIF data, no mail", { ActivityItem::withData(GifBytes, "gif") }, { ActivityType::Mail },
            { ActivityType::Message, ActivityType::CopyToPasteboard } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Never presented: what a sheet offers and its tiles can be asked for before it is shown.
        auto sheet = ActivityViewController::create(c.items);
        sheet->setExcludedActivityTypes(c.excluded);
        EXPECT_EQ(sheet->offeredActivityTypes(), c.offered);
        // A tile for each offered activity, and none for the others.
        for (ActivityType type : AllActivities) {
            const bool offered = std::find(c.offered.begin(), c.offered.end(), type) != c.offered.end();
            EXPECT_EQ(sheet->buttonForActivityType(type) != nullptr, offered) << activityTypeName(type);
        }
    }
}

// The items land in a new folder under Shared/ with a record a person can read; a second share
// never overwrites the first. The sheet covers only part of the screen: the app stays visible.
TEST_F(ActivityViewControllerTest, ShowingTheSheetRecordsItsItemsInShared)
{
    auto sheet = present({ ActivityItem::withImage(picture(), 3), ActivityItem::withData(GifBytes, "gif") }, { ActivityType::Mail });
    ASSERT_TRUE(sheet->recordFolder());
    const auto folder = *sheet->recordFolder();
    // The exact number can be expected because each test starts with an empty home directory.
    EXPECT_EQ(folder, home.path() / "Shared" / "share-1");
    EXPECT_EQ(sheet->view()->window(), window);
    EXPECT_FALSE(root->view()->isHidden()) << "presented over the app, not instead of it";
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared);

    auto png = Image::fromPNGFile(folder / "item-1.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 64);
    EXPECT_EQ(png->pixelHeight(), 96);
    // The point (8, 12) is the centre of the red square. Taken as a pixel it would miss, since at
    // scale 2 the square covers pixels 8 to 24 across and 16 to 32 down.
    EXPECT_EQ(png->colorAt({ 8, 12 }), Color::fromRGB(1, 0, 0));
    EXPECT_EQ(png->colorAt({ 20, 30 }), Color::fromRGB(0.2, 0.4, 0.8));
    // Data items are kept byte for byte, with the extension given to withData().
    EXPECT_EQ(files::read(folder / "item-2.gif"), GifBytes);

    const auto written = record(folder);
    EXPECT_EQ(written["items"][0]["file"], "item-1.png");
    // The 3 passed to withImage() above: the orientation is noted in the record beside the file
    // name.
    EXPECT_EQ(written["items"][0]["orientation"], 3);
    EXPECT_EQ(written["items"][1]["kind"], "data");
    EXPECT_EQ(written["offered"], nlohmann::json({ "message", "postToTwitter", "postToFacebook", "saveToCameraRoll", "assignToContact",
                                      "copyToPasteboard", "print" }));
    EXPECT_EQ(written["excluded"], nlohmann::json({ "mail" }));
    // The record is written on showing, before anything is chosen, so the entry is there but null.
    EXPECT_TRUE(written["chosen"].is_null());

    // The first sheet has to be gone before the same root screen presents the next one.
    sheet->cancel();
    advance(0.4);
    auto second = present({ ActivityItem::withImage(picture()) });
    ASSERT_TRUE(second->recordFolder());
    EXPECT_EQ(*second->recordFolder(), home.path() / "Shared" / "share-2");
    EXPECT_TRUE(std::filesystem::exists(folder / "item-1.png"));
}

// Tapping a tile or Cancel on screen: the record says what was chosen, the sheet goes and the
// completion runs once, whatever is tapped afterwards.
TEST_F(ActivityViewControllerTest, ATapOnATileOrCancelIsRecordedAndCompletesOnce)
{
    struct Case {
        const char* what;
        std::optional<ActivityType> tapped;
        nlohmann::json chosen;
    };
    // A null `chosen` is JSON null, the same value the record holds before any choice; for the
    // cancel case it is `completed` that has to be present and false.
    const Case cases[] = {
        { "copy", ActivityType::CopyToPasteboard, "copyToPasteboard" },
        { "message", ActivityType::Message, "message" },
        { "cancel", std::nullopt, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        completions.clear();
        auto sheet = present({ ActivityItem::withImage(picture()) });
        auto button = c.tapped ? sheet->buttonForActivityType(*c.tapped) : sheet->cancelButton();
        ASSERT_TRUE(button);
        // Converting to nullptr gives window coordinates, which is where the touch is sent; the
        // tap goes to the middle of the button.
        TouchScript::tap(window, button->convertPointTo({ button->bounds().midX(), button->bounds().midY() }, nullptr));
        advance(0.1);
        // Only 0.1 seconds after the tap, while the sheet may still be leaving. This second choice
        // must neither reach the handler nor change the record.
        sheet->performActivity(ActivityType::Print);
        advance(0.4);
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0].first, c.tapped);
        EXPECT_EQ(completions[0].second, c.tapped.has_value());
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(sheet->view()->window(), nullptr);
        // The folder can still be asked for after the sheet has left the window.
        const auto written = record(*sheet->recordFolder());
        EXPECT_EQ(written["chosen"], c.chosen);
        EXPECT_EQ(written["completed"], c.tapped.has_value());
    }

    // A sheet never shown has nothing to dismiss and still completes, once.
    completions.clear();
    auto unshown = ActivityViewController::create({ ActivityItem::withImage(picture()) });
    unshown->setCompletionHandler([this](std::optional<ActivityType> chosen, bool completed) { completions.push_back({ chosen, completed }); });
    unshown->cancel();
    unshown->cancel();
    EXPECT_EQ(completions.size(), 1u);
    // The folder is made on showing, so a sheet that was only cancelled has none.
    EXPECT_FALSE(unshown->recordFolder());
}

}

namespace {

/// The image views and labels anywhere inside `view`.
template<class Kind>
std::vector<std::shared_ptr<Kind>> inside(const std::shared_ptr<View>& view)
{
    // Walks the tree depth first, each match before its own descendants. `view` itself is not
    // tested, and the search goes on below a match.
    std::vector<std::shared_ptr<Kind>> found;
    for (const auto& subview : view->subviews()) {
        if (auto match = std::dynamic_pointer_cast<Kind>(subview))
            found.push_back(match);
        auto deeper = inside<Kind>(subview);
        found.insert(found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

}

// Each tile shows its activity's glyph, drawn in the tile's ink, where the app has an image of that
// name; its initial where it has none.
TEST_F(ActivityViewControllerTest, TilesShowTheirActivitysGlyphOrItsInitial)
{
    veldrin::test::TemporaryDirectory images;
    auto glyph = GraphicsContext::create({ 30, 30 }, 2);
    glyph->setFillColor(Color::white());
    glyph->fillRect({ 5, 5, 20, 20 });
    // The mail activity is the only one given an image. The 30-point glyph drawn at scale 2 is 60
    // pixels wide, in line with the @2x in the name.
    ASSERT_TRUE(glyph->takeImage()->writePNG(images.path() / "ShareActivity_mail@2x.png"));
    // The image folder is a global setting. The destructor resets it even when an ASSERT leaves
    // the test early, and since it is declared after `images` it runs before that directory goes.
    struct NamedImagesFolder {
        explicit NamedImagesFolder(const std::filesystem::path& folder) { Image::setNamedImagesDirectory(folder); }
        ~NamedImagesFolder() { Image::setNamedImagesDirectory({}); }
    } lookups(images.path());

    auto sheet = present({ ActivityItem::withImage(picture()) });
    auto mail = sheet->buttonForActivityType(ActivityType::Mail);
    ASSERT_TRUE(mail);
    // The button's own image views show nothing.
    auto pictures = inside<ImageView>(mail);
    // Empty image views are dropped first, so the count below is of pictures that can be seen.
    std::erase_if(pictures, [](const auto& view) { return !view->image(); });
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->image()->renderingMode(), ImageRenderingMode::AlwaysTemplate) << "drawn in the tile's ink";
    EXPECT_EQ(pictures[0]->tintColor(), Color::white());
    for (auto& label : inside<Label>(mail))
        EXPECT_NE(label->text(), "M") << "no initial beside the glyph";

    auto print = sheet->buttonForActivityType(ActivityType::Print);
    ASSERT_TRUE(print);
    auto printPictures = inside<ImageView>(print);
    // No file was written for this activity, so no image view in the tile may hold one and the
    // initial has to appear.
    EXPECT_TRUE(std::none_of(printPictures.begin(), printPictures.end(), [](const auto& view) { return view->image() != nullptr; }));
    auto labels = inside<Label>(print);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const auto& label) { return label->text() == "P"; })) << "no image: the initial";
}

// An app with a bar along the bottom edge keeps the sheet above it: the Cancel button and the
// panel stand clear of the bar.
TEST_F(ActivityViewControllerTest, TheSheetStandsAboveTheRoomKeptAtTheBottom)
{
    for (double inset : { 0.0, 20.0, 55.0 }) {
        SCOPED_TRACE(inset);
        auto sheet = ActivityViewController::create({ ActivityItem::withImage(picture()) });
        sheet->setBottomInset(inset);
        root->presentViewController(sheet, true);
        advance(0.4);
        const Rect cancel = sheet->cancelButton()->convertRectTo(sheet->cancelButton()->bounds(), nullptr);
        // The window is 568 points high and 8 points stay free below the button, so its lower edge
        // lies at 560, 540 and 505 for the three insets.
        EXPECT_DOUBLE_EQ(cancel.maxY(), 568 - inset - 8);
        auto mail = sheet->buttonForActivityType(ActivityType::Mail);
        // The tiles must move up along with the button; were they to stay put, a large inset would
        // push Cancel into them.
        EXPECT_LT(mail->convertRectTo(mail->bounds(), nullptr).maxY(), cancel.minY());
        sheet->cancel();
        // Lets this sheet leave before the next round presents another on the same root screen.
        advance(0.5);
    }
}
