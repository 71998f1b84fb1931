#pragma once

namespace plat::memory {

/// Gives the system back the pages of heap that freed blocks left unused. glibc keeps a freed
/// block's pages resident until the heap is trimmed, and blocks up to the frame limit come from
/// the heap (see graphics::keepFrameMemory): a closed screen's bitmaps and parsed answers would
/// otherwise stay resident, free, for as long as the app runs. Costs a walk of the heap's free
/// blocks (a millisecond or two); call it when much was freed, not every frame. Any thread.
void returnFreedPages();

/// `returnFreedPages` on the main queue a second from now, once for all the calls made until
/// then: for a screen that was let go of, whose last frames and animation completions (which
/// may hold the last references) are over by then. Main thread only.
void returnFreedPagesSoon();

}
