#pragma once

// The contract lives with the scene that adopts it; the debug controller reaches it from here.
#include "Animations/NBAnimationCycling.h"
