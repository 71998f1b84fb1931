#pragma once

// The refresh contracts and the fetch helper live in NBKit/Refresh, below the app shell, so that
// screens of lower libraries (the location list) fetch through them too.
#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
