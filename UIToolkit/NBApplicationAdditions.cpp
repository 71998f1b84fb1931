/*
 * Reduces the platform's text-size categories to three classes by a fixed table, and reads the
 * application's preference through it afresh on each call.
 */
#include "UIToolkit/NBApplicationAdditions.h"

int nb_contentSizeClassForCategory(plat::ContentSizeCategory category)
{
    using C = plat::ContentSizeCategory;
    switch (category) {
    case C::ExtraSmall:
    case C::Small:
    case C::Medium:
        return 0;
    case C::Large:
        return 1;
    case C::ExtraLarge:
    case C::ExtraExtraLarge:
    case C::ExtraExtraExtraLarge:
    case C::AccessibilityMedium:
    case C::AccessibilityLarge:
    case C::AccessibilityExtraLarge:
    case C::AccessibilityExtraExtraLarge:
    case C::AccessibilityExtraExtraExtraLarge:
        return 2;
    }
    // Only a value outside the listed categories gets here, and it counts as class 0.
    return 0;
}

int nb_applicationContentSize()
{
    return nb_contentSizeClassForCategory(plat::Application::shared().preferredContentSizeCategory());
}
