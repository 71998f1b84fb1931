#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>

class NBSeparatorView;
class NBTintedLabel;
namespace plat {
class CollectionView;
class ImageView;
class View;
}

/// The pieces the cards' nibs share, each made as the nib makes it (woken from the nib where the
/// class wants that) and added to `view`.

/// Where most cards' nibs put their title.
constexpr plat::Rect NBCardTitleFrame { 15, 8, 290, 30 };

/// A card's title: a tinted label at `frame` that widens with the card, with the halo of text on
/// the sky.
std::shared_ptr<NBTintedLabel> nb_addCardTitleLabel(plat::View& view, const plat::Rect& frame);

/// The hairline along a strip card's bottom at `frame`: it widens with the card and keeps to its
/// bottom edge.
std::shared_ptr<NBSeparatorView> nb_addStripSeparator(plat::View& view, const plat::Rect& frame);

/// The chevrons at both ends of a horizontal strip that say there is more to scroll that way.
struct NBScrollHints {
    static constexpr plat::Size Size { 10, 18 };
    std::shared_ptr<plat::ImageView> left;
    std::shared_ptr<plat::ImageView> right;
};

/// The hints `side` points in from both sides of `view`, their tops at `top`; the right one keeps
/// to the right edge as the view widens.
NBScrollHints nb_addScrollHints(plat::View& view, double top, double side = 2);

/// Shows each hint only while `strip` can scroll further its way (its layout's content against
/// its bounds, with a point to spare). A null hint is passed over.
void nb_updateScrollHints(const plat::CollectionView& strip, plat::View* left, plat::View* right);
