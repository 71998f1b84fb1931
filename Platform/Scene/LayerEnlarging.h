#pragma once

#include "Platform/Scene/SpriteCompositing.h"

namespace plat {

/// Lays `layer`, of half the frame's resolution (premultiplied, each of its pixels two by two of
/// the frame's), over the frame's pixels from (x0, y0) up to (x1, y1), which must lie inside the
/// frame, enlarged with bilinear filtering: a frame pixel samples the layer a quarter of a layer
/// pixel off its nearest one's centre, weighing the four around it 9, 3, 3 and 1 sixteenths; past
/// the layer's edges its edge pixels repeat. Each frame pixel's value depends on the layer and
/// itself alone, so any part of the frame may be painted on its own, with the same pixels whatever
/// the instructions.
void enlargeLayerOver(const SpritePixels& layer, const SpritePixels& frame, int x0, int y0, int x1, int y1,
    SpriteInstructions = SpriteInstructions::Widest);

}
