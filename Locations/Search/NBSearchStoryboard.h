#pragma once

/// The storyboard "NBSearchViewController", as code: the search screen as its initial (and only)
/// scene. The screen's view lays out its outlets and registers the prototype cells
/// "NBLocationSearchCell" and "PinpointSearchCell" with its table. The screen comes without a
/// behaviour: whoever asks for it gives it the city or the address search.
namespace NBSearchStoryboard {

/// Registers the storyboard with the platform's storyboards (again: replaces it).
void registerStoryboard();

}
