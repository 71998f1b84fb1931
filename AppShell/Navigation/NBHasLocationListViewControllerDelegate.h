#pragma once

// The location list's delegate protocols live with the list, in Locations/LocationList.
#include "Locations/LocationList/NBHasLocationListViewControllerDelegate.h"
