#pragma once

/// The cloud-sync controller as the locations controller sees it: asked to upload the saved list
/// after every save, reorder and delete. The app shell's cloud-sync controller implements it.
class NBLocationsCloudSyncing {
public:
    virtual ~NBLocationsCloudSyncing() = default;
    virtual void syncLocationsToiCloud() = 0;
};
