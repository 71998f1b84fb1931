/*
 * Keeps a label's frame and mask in step with its text: new text refits the frame, and layout
 * rebuilds the mask from the current bounds.
 */
#include "UIToolkit/NBRoundedLabel.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/ShapeLayer.h"

std::shared_ptr<NBRoundedLabel> NBRoundedLabel::create(const plat::Rect& frame)
{
    return std::make_shared<NBRoundedLabel>(frame);
}

void NBRoundedLabel::setText(std::string text)
{
    Label::setText(std::move(text));
    sizeToFit();
}

void NBRoundedLabel::sizeToFit()
{
    View::sizeToFit();
    plat::Rect frame = this->frame();
    // Added after the fresh fit, so repeated calls don't accumulate: text 40 wide gives 50 each
    // time.
    frame.size.width += 10;
    setFrame(frame);
}

void NBRoundedLabel::layoutSubviews()
{
    const plat::Rect bounds = this->bounds();
    auto mask = plat::ShapeLayer::create();
    mask->setFrame(bounds);
    mask->setPath(plat::BezierPath::roundedRect(bounds, bounds.size.height / 2));
    layer()->setMask(mask);
}
