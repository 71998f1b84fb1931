#pragma once

#include "Platform/UI/Application.h"

/// The text-size class of a category: 0 for extra small, small and medium; 1 for large (the
/// default); 2 for extra large and up, accessibility sizes included.
int nb_contentSizeClassForCategory(plat::ContentSizeCategory category);
/// The text-size class of the application's preferred category. Fonts and layouts choose their
/// small, default or large variant by it.
int nb_applicationContentSize();
