/*
 * Drives the image-switching card through its hotspot button and checks which picture is shown
 * after each tap and how the change is animated. Time comes from the manual clock, so a fade ends
 * only when a test advances it. Snapshots of the card can be written to disk along the way, but
 * they are not compared with anything.
 */
#include "ViewControllers/ForecastCards/ImageSwitching/NBImageSwitchingViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/ManualClockTest.h"

#include <cstdlib>
#include <filesystem>

using namespace veldrin::test;

namespace {

// The order matters: entry i is compared with the card's image i.
const char* const pictureNames[] = { "Option1_Precip", "Option1_NoPrecip", "Option2_Precip", "Option2_NoPrecip" };

// With VELDRIN_SAMPLE_PNG naming a folder, the card as drawn is left there for a person to see.
void writeSample(const plat::View& view, const std::string& name)
{
    const char* folder = std::getenv("VELDRIN_SAMPLE_PNG");
    // An unset variable and an empty one both mean that no files are written.
    if (!folder || !*folder)
        return;
    std::filesystem::create_directories(folder);
    auto image = plat::LayerRenderer::snapshot(*view.layer());
    // A failed ASSERT leaves only this helper; the calling test carries on with its remaining
    // steps.
    ASSERT_TRUE(image);
    plat::Error error;
    EXPECT_TRUE(image->writePNG(std::filesystem::path(folder) / name, &error)) << error.localizedDescription();
}

}

class NBImageSwitchingViewControllerTest : public ManualClockTest {
protected:
    // Sends the control event straight to the button, without hit testing, which is why the
    // button's position is checked separately.
    void tap() { card->hotspotButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside); }

    std::shared_ptr<NBImageSwitchingViewController> card = NBImageSwitchingViewController::create();
};

TEST_F(NBImageSwitchingViewControllerTest, TheCardLoadsItsFourPicturesInOrderAndShowsTheFirst)
{
    ASSERT_EQ(card->images().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(card->images()[i], plat::Image::named(pictureNames[i])) << pictureNames[i];
    EXPECT_FALSE(card->userLocation()) << "no location of its own";
    EXPECT_FALSE(card->isReorderable());
    EXPECT_TRUE(card->dataRetrievalServices().empty());

    card->view();
    EXPECT_EQ(card->imageView()->image(), card->images()[0]);
    EXPECT_EQ(card->hotspotButton()->backgroundColor(), plat::Color::clear());
    EXPECT_TRUE(card->hotspotButton()->frame().contains(card->imageView()->frame().center())) << "the hotspot lies on the picture";
}

TEST_F(NBImageSwitchingViewControllerTest, EachTapCrossDissolvesToTheNextPictureAndFourTapsBringTheFirstBack)
{
    card->view();
    writeSample(*card->view(), "image-switching-1.png");
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        tap();
        // The index wraps: steps 1, 2 and 3 show images 1, 2 and 3, and step 4 gives 4 % 4 = 0,
        // the first again.
        EXPECT_EQ(card->imageView()->image(), card->images()[step % 4]);
        const auto* fade = dynamic_cast<const plat::TransitionAnimation*>(card->imageView()->layer()->animation("transition"));
        // The cast gives null both for a missing animation and for one of another type, so this
        // line catches either.
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration, 0.2);
        // Runs the whole fade, so that the next tap starts with no animation left on the layer.
        advance(0.2);
        EXPECT_FALSE(card->imageView()->layer()->hasAnimations()) << "done after 0.2 s";
        // The first picture was saved as number 1 before the loop, so step 1 writes number 2. Step
        // 4 is skipped because it shows the first picture again.
        if (step < 4)
            writeSample(*card->view(), "image-switching-" + std::to_string(step + 1) + ".png");
    }

    // A picture that is none of the four steps to the first.
    card->imageView()->setImage(plat::Image::solidColor(plat::Color::black(), { 10, 10 }));
    // The card stood at image 0, so a mere tap counter would now give image 1. Getting image 0
    // shows that the next picture is worked out from the one on display, with the first as the
    // fallback.
    tap();
    EXPECT_EQ(card->imageView()->image(), card->images()[0]);
}
