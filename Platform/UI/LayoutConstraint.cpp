/*
 * Copies a description into a constraint that holds its items weakly, and turns a changed constant
 * into a layout request.
 */
#include "Platform/UI/LayoutConstraint.h"

#include "Platform/UI/View.h"

namespace plat {

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const Description& description)
{
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<LayoutConstraint>(new LayoutConstraint(description));
}

LayoutConstraint::LayoutConstraint(const Description& description)
    : m_firstItem(description.firstItem)
    , m_secondItem(description.secondItem)
    , m_firstAttribute(description.firstAttribute)
    , m_secondAttribute(description.secondAttribute)
    , m_relation(description.relation)
    , m_multiplier(description.multiplier)
    , m_constant(description.constant)
    , m_priority(description.priority)
    , m_identifier(description.identifier)
{
}

void LayoutConstraint::setConstant(double constant)
{
    if (constant == m_constant)
        return;
    // Stored before the item is looked up, so the new number is kept even when the item is gone
    // and nobody is asked for layout.
    m_constant = constant;
    auto item = firstItem();
    if (!item)
        return;
    if (auto superview = item->superview())
        superview->setNeedsLayout();
    else
        item->setNeedsLayout();
}

}
