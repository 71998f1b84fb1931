/*
 * Checks where the sky nodes put their sprites and emitters, and how the moon node picks, swaps
 * and fades its picture. The tests call a factory with the phone's size and look at the children
 * of the node it returns. For the moon they also change the age on a living node and follow which
 * sprite is its child. The last test reads the moon pictures themselves and measures how much of
 * the disc is lit, so that a wrongly assigned file is caught as well as a wrong name.
 */
#include "Animations/Quorlith/NBEmitterNode.h"
#include "Animations/Quorlith/NBMoonNode.h"
#include "Animations/Quorlith/NBSunMoonNode.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace veldrin::test;
using plat::Point;
using plat::Size;

namespace {

const Size SunMoonPhone { 320, 568 };

class NBSunMoonNodeTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::random::seed(11);
    }

    // Gives null when the index is out of range or the child has another type. The shared pointer
    // it returns keeps the child alive even after a temporary parent is gone, which the calls on
    // freshly made nodes below need.
    template<typename T>
    static std::shared_ptr<T> child(const plat::Node& node, std::size_t index = 0)
    {
        return node.children().size() > index ? std::dynamic_pointer_cast<T>(node.children()[index]) : nullptr;
    }
};

TEST_F(NBSunMoonNodeTest, SkyObjectsSitAtTheirPlacesAlreadySettled)
{
    struct Case {
        const char* name;
        std::shared_ptr<NBSunMoonNode> node;
        const char* file;
        Point at;
    };
    const Case cases[] = {
        { "sun", NBSunMoonNode::sunNodeWithSceneSize(SunMoonPhone, 0.3), "Sun", { 245, 438 } },
        { "glare", NBSunMoonNode::glareNodeWithSceneSize(SunMoonPhone, 0.3), "Glare2", { 245, 438 } },
        { "shooting star", NBSunMoonNode::shootingNodeWithSceneSize(SunMoonPhone, 0.3), "SStar", { 75, 426 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = child<NBEmitterNode>(*c.node);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->name(), c.file);
        EXPECT_EQ(emitter->position(), c.at);
        // The factories keep no fraction.
        EXPECT_DOUBLE_EQ(c.node->percentage(), 0);
    }
    // Index 0 is the sun, so the sun has to stay the first row of the table.
    EXPECT_GT(child<NBEmitterNode>(*cases[0].node)->particleCount(), 0u);

    auto stars = NBSunMoonNode::starFieldNodeWithSceneSize(SunMoonPhone, 0.5);
    ASSERT_EQ(stars->children().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto field = child<NBEmitterNode>(*stars, i);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->name(), i == 0 ? "StarC" : "StarC4");
        // Twice the screen in both directions and centred on it, so the star field reaches beyond
        // all four edges.
        EXPECT_EQ(field->particlePositionRange(), (Size { 640, 1136 }));
        EXPECT_EQ(field->position(), (Point { 160, 284 }));
        EXPECT_GT(field->particleCount(), 0u);
    }

    auto nebula = child<plat::SpriteNode>(*NBSunMoonNode::magicNodeWithSceneSize(SunMoonPhone, 0));
    ASSERT_NE(nebula, nullptr);
    // Without a width the expected offset below would be zero and the position check would say
    // little.
    ASSERT_GT(nebula->size().width, 0);
    // The nebula is moved left of the sun's place by a quarter of its own width: one 200 wide
    // would sit at x = 195.
    EXPECT_EQ(nebula->position(), (Point { 245 - nebula->size().width / 4, 438 }));
    EXPECT_DOUBLE_EQ(nebula->zPosition(), 1);

    for (auto [node, alpha] : { std::pair { NBSunMoonNode::overlayWithSceneSize(SunMoonPhone, 0), 0.5 },
             std::pair { NBSunMoonNode::darkOverlayWithSceneSize(SunMoonPhone, 0), 0.7 } }) {
        auto haze = child<plat::SpriteNode>(*node);
        ASSERT_NE(haze, nullptr);
        ASSERT_TRUE(haze->texture() && haze->texture()->isLoaded());
        // The haze is as wide as the screen but 300 higher. The two overlays differ here in their
        // alpha alone.
        EXPECT_EQ(haze->size(), (Size { 320, 868 }));
        EXPECT_DOUBLE_EQ(haze->alpha(), alpha);
        EXPECT_EQ(haze->position(), (Point { 160, 284 }));
    }
}

TEST_F(NBSunMoonNodeTest, MoonShowsThePictureOfItsPhase)
{
    struct Case {
        int age;
        const char* picture;
        const char* phaseName;
    };
    // The age is an index into phaseStrings(), which starts at the waning gibbous and not at the
    // new moon. Age 3 is a valid phase without a picture, while −1 and 8 lie outside the table:
    // the node keeps such an age and shows nothing.
    const Case cases[] = {
        { 0, "Waning Gibbous.png", "QLMoonPhaseWaningGibbous" },
        { 1, "Third quarter.png", "QLMoonPhaseLast" },
        { 2, "Waning Crescent.png", "QLMoonPhaseWaningCrescent" },
        { 3, nullptr, "QLMoonPhaseNew" },
        { 4, "Waxing Crescent.png", "QLMoonPhaseWaxingCrescent" },
        { 5, "First quarter.png", "QLMoonPhaseFirst" },
        { 6, "Waxing Gibbous.png", "QLMoonPhaseWaxingGibbous" },
        { 7, "Full Moon.png", "QLMoonPhaseFull" },
        { -1, nullptr, nullptr },
        { 8, nullptr, nullptr },
    };
    auto names = QLMoonPhaseClass::phaseStrings();
    ASSERT_EQ(names.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        auto moon = NBMoonNode::moonNodeWithSceneSize(SunMoonPhone, c.age, 0.25);
        EXPECT_EQ(moon->age(), c.age);
        EXPECT_DOUBLE_EQ(moon->percentage(), 0.25);
        EXPECT_DOUBLE_EQ(moon->zPosition(), 1.1);
        // Rows without a name have ages outside 0 to 7, so this check also keeps the index below
        // within the eight names.
        if (c.phaseName) {
            EXPECT_EQ(names[static_cast<std::size_t>(c.age)], c.phaseName);
        }
        if (!c.picture) {
            EXPECT_EQ(moon->actualMoon(), nullptr);
            EXPECT_TRUE(moon->children().empty());
            // Without a picture there is no sprite, and the checks below would read through a null
            // pointer.
            continue;
        }
        auto& picture = moon->actualMoon();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->texture() && picture->texture()->isLoaded());
        EXPECT_EQ(picture->texture()->name(), c.picture);
        EXPECT_EQ(picture->size(), (Size { 120, 120 }));
        EXPECT_EQ(picture->position(), (Point { 245, 438 }));
        EXPECT_DOUBLE_EQ(picture->zPosition(), 10);
        EXPECT_EQ(moon->children().size(), 1u);
    }
}

TEST_F(NBSunMoonNodeTest, PhaseChangesSwapThePictureInPlaceAndFadedMoonsStayFaded)
{
    auto moon = NBMoonNode::moonNodeWithSceneSize(SunMoonPhone, 3, 0);
    EXPECT_EQ(moon->actualMoon(), nullptr);
    moon->setAge(4);
    ASSERT_NE(moon->actualMoon(), nullptr);
    EXPECT_EQ(moon->actualMoon()->texture()->name(), "Waxing Crescent.png");
    EXPECT_EQ(moon->actualMoon()->position(), (Point { 245, 438 }));
    // Holding the sprite here keeps it alive after the swap, so that it can still be asked for its
    // parent.
    auto shown = moon->actualMoon();
    moon->setAge(4);
    // Setting the same age again must keep the very same sprite, not make an equal one.
    EXPECT_EQ(moon->actualMoon(), shown);
    moon->setAge(7);
    // A count of one shows that the old picture was taken out when the new one came in, rather
    // than covered by it.
    EXPECT_EQ(moon->children().size(), 1u);
    EXPECT_EQ(shown->parent(), nullptr);
    moon->setAge(3);
    EXPECT_TRUE(moon->children().empty());

    auto faded = NBMoonNode::fadedMoonNodeWithSceneSize(SunMoonPhone, 7, 0);
    ASSERT_NE(faded->actualMoon(), nullptr);
    EXPECT_DOUBLE_EQ(faded->actualMoon()->alpha(), 0.4);
    // The swap makes a new picture, so the node has to apply the fading again and not just once in
    // the factory.
    faded->setAge(6);
    EXPECT_DOUBLE_EQ(faded->actualMoon()->alpha(), 0.4);
    EXPECT_EQ(NBMoonNode::fadedMoonNodeWithSceneSize(SunMoonPhone, 3, 0)->actualMoon(), nullptr);
}

TEST_F(NBSunMoonNodeTest, EachMoonPictureIsLitAsItsPhase)
{
    // Share of the disc lit, and on which side (waxing: the right).
    struct Case {
        int age;
        double lit;
        int side; // +1 right, −1 left, 0 both
    };
    // Age 3 is left out because the new moon has no picture to dereference.
    const Case cases[] = { { 0, 0.75, -1 }, { 1, 0.5, -1 }, { 2, 0.25, -1 }, { 4, 0.25, 1 }, { 5, 0.5, 1 }, { 6, 0.75, 1 }, { 7, 1, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        auto image = plat::Texture::named(*NBMoonNode::pictureForAge(c.age))->image();
        ASSERT_NE(image, nullptr);
        int inside = 0, lit = 0, litLeft = 0, litRight = 0;
        // Samples run from 6.5 to 112.5 in steps of 2, which is 54 each way. None falls on the
        // centre line at 60, so there are 27 columns on either side.
        for (double y = 6.5; y < 114; y += 2) {
            for (double x = 6.5; x < 114; x += 2) {
                // The moon picture is 120 wide; a radius of 50 around its centre leaves out the
                // outermost 10, where the edge would blur the count.
                if ((x - 60) * (x - 60) + (y - 60) * (y - 60) > 50 * 50)
                    continue;
                ++inside;
                // The lit part is recognised by its opacity, so the dark part of a phase has to be
                // mostly transparent.
                if (image->colorAt({ x, y }).alpha > 0.6) {
                    ++lit;
                    (x < 60 ? litLeft : litRight)++;
                }
            }
        }
        // The cast is needed because dividing two integers would give 0 for any disc that is not
        // fully lit.
        EXPECT_NEAR(static_cast<double>(lit) / inside, c.lit, 0.08);
        if (c.side > 0) {
            // With three quarters lit, one half is full and the other half lit to half, a ratio of
            // 2, which clears 1.4. The added 1 still asks for some lit samples when the other side
            // has none. The full moon has side 0 and takes neither branch.
            EXPECT_GT(litRight, 1.4 * litLeft + 1);
        } else if (c.side < 0) {
            EXPECT_GT(litLeft, 1.4 * litRight + 1);
        }
    }
}

}
