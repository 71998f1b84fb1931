#pragma once

#include "UIToolkit/NBPresentationController.h"

#include <functional>
#include <memory>

/// How the city search opens above the pages, from the location bar's add button and from an add
/// tile of the location list alike: it fades in, hiding the location bar, closing the location
/// list and hiding the ad bar, and stops the scene's animations behind it unless the search is
/// opaque anyway (nothing of the scene shows through).
namespace NBLocationSearchPresentation {

/// Makes the city search screen; the argument says whether it shows a cancel button (the user has
/// at least one location to go back to).
using Maker = std::function<std::shared_ptr<NBPresentableViewController>(bool shouldShowCancelButton)>;

constexpr int PresentationType = NBPresentationController::Fade;
constexpr unsigned Options = NBPresentationController::Option::HideLocationBar | NBPresentationController::Option::CloseLocationList
    | NBPresentationController::Option::StopAnimations | NBPresentationController::Option::HideAdBar;
constexpr unsigned OpaqueOptions = Options & ~NBPresentationController::Option::StopAnimations;

static_assert(Options == 77 && OpaqueOptions == 69);

}
