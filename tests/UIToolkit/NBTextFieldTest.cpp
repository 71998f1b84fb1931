/*
 * Checks that the text field's own clear button shows the named cancel image and still empties the
 * field. The fixture writes that image to a temporary directory and points named lookup there, so
 * the expected colour is known. The test then goes from the button's properties to rendered pixels
 * and last to a simulated tap.
 */
#include "UIToolkit/NBTextField.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

/// A field being edited in a window, with the cancel image drawn as a plain red square.
class NBTextFieldTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ASSERT_TRUE(plat::Image::solidColor(red, { 20, 20 })->writePNG(images.path() / "Search_TextCancelCircle@2x.png"));
        plat::Image::setNamedImagesDirectory(images.path());
        window = plat::Window::create({ 0, 0, 320, 100 });
        window->setBackgroundColor(plat::Color::white());
        window->makeKeyAndVisible();
        field = NBTextField::create({ 10, 10, 300, 36 });
        field->setClearButtonMode(plat::TextFieldViewMode::WhileEditing);
        window->addSubview(field);
        // Editing has to be under way, since the clear button's mode is `WhileEditing`.
        field->becomeFirstResponder();
    }
    void TearDown() override
    {
        field->resignFirstResponder();
        // The directory for named images is static state that outlives the fixture, so it is
        // cleared for later tests.
        plat::Image::setNamedImagesDirectory({});
        ManualClockTest::TearDown();
    }

    static constexpr plat::Color red = plat::Color::fromRGB(1, 0, 0);
    veldrin::test::TemporaryDirectory images;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBTextField> field;
};

}

TEST_F(NBTextFieldTest, ClearButtonShowsTheCancelCircle)
{
    // A second button inside the same field, which must stay without an image: the cancel circle
    // goes to the clear button alone.
    auto side = plat::Button::create();
    side->setFrame({ 0, 0, 30, 30 });
    field->setRightView(side);
    field->setRightViewMode(plat::TextFieldViewMode::Always);
    field->insertText("Oslo");
    field->layoutIfNeeded();

    auto clear = field->clearButton();
    ASSERT_EQ(clear->superview(), field);
    auto cancel = plat::Image::named("Search_TextCancelCircle");
    EXPECT_EQ(clear->imageForState(plat::ControlStateNormal), cancel);
    EXPECT_EQ(clear->imageForState(plat::ControlStateHighlighted), cancel); // no pressed image of its own
    EXPECT_EQ(side->imageForState(plat::ControlStateNormal), nullptr);

    // On the screen the button draws the named image in place of the platform's grey disc.
    plat::LayerRenderer renderer({ 320, 100 }, 2);
    auto frame = renderer.render(*window->layer());
    // The renderer covers the window's 320 by 100 points, so a rect in window coordinates can be
    // used to sample the frame directly.
    plat::Rect button = clear->convertRectTo(clear->bounds(), nullptr);
    EXPECT_EQ(frame->colorAt({ button.midX(), button.midY() }), red);

    // And it still clears.
    plat::TouchScript::tap(window, { button.midX(), button.midY() });
    advance(0.1);
    EXPECT_EQ(field->text(), "");
}
