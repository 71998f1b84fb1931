#pragma once

// Forward declarations of the UI toolkit's classes, for headers that use them by pointer or
// reference.

class NBBackgroundHighlightButton;
class NBCellSeparatorView;
class NBColor;
class NBDateUtilities;
class NBFont;
class NBFormatterFactory;
class NBGradientView;
class NBImageDropShadowButton;
class NBImageUtilities;
class NBInsetLabel;
class NBLocalizationUtilities;
class NBParallaxMotionEffect;
class NBPresentableViewController;
class NBPresentationController;
class NBRoundedLabel;
class NBSearchField;
class NBSeparatorView;
class NBShadowSeparatorView;
class NBShadowedHighlightLabel;
class NBSkyLabel;
class NBSystemUtilities;
class NBTextField;
class NBTintedBackgroundView;
class NBTintedLabel;
class NBTintedPageControl;
class NBTouchPassthroughView;
class NBUnitFormatters;
class NBUnpaddedLabelButton;
class NBValueStringUtilities;
class NBWeatherIconUtilities;
