#pragma once

/// The storyboard "Main" of the phone interface, as code: the deck as its initial screen,
/// "CenterViewController" (the root screen, with the cloud-sync controller of its scene and the
/// bar's height constraint and its embed segues: the main navigation screen and the
/// ad-and-branding bar) and "DeckLeftNavigationController" (the side menu's navigation
/// controller).
namespace NBMainStoryboard {

inline constexpr const char* Name = "Main";

/// Registers "Main" with the platform's storyboards (again: replaces it).
void registerStoryboard();

}
