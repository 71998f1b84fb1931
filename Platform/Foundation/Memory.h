#pragma once

#include <functional>

namespace plat::memory {

/// Gives the system back the pages of heap that freed blocks left unused. glibc keeps a freed
/// block's pages resident until the heap is trimmed, and blocks up to the frame limit come from
/// the heap (see graphics::keepFrameMemory): a closed screen's bitmaps and parsed answers would
/// otherwise stay resident, free, for as long as the app runs. Costs a walk of the heap's free
/// blocks (a millisecond or two); call it when much was freed, not every frame. Any thread.
void returnFreedPages();

/// `returnFreedPages` on the main queue a second from now, once for all the calls made until
/// then: for a screen that was let go of, whose last frames and animation completions (which
/// may hold the last references) are over by then. The releasers run first. Main thread only.
void returnFreedPagesSoon();

/// Adds `release` to what `returnFreedPagesSoon` runs, on the main thread, before it gives the
/// pages back: a cache lets go there of what no screen uses any more (a decoded image nobody
/// else holds, the shapes of a map out of sight), to be made again when it is next needed.
/// Runs for as long as the app does. Any thread.
void addReleaser(std::function<void()> release);

/// Runs the releasers now (tests; `returnFreedPagesSoon` does it on its own). Main thread only.
void runReleasers();

}
