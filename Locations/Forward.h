#pragma once

// Forward declarations of the locations module's classes, for headers that use them by pointer
// or reference.

class NBDataMigrationController;
class NBFavoriteLocationRegistering;
class NBGPSLocationTracker;
class NBGeocodingQueue;
class NBLegacyAppModel;
class NBLegacyUnitsModel;
class NBLocationsCloudMerge;
class NBLocationsCloudSyncing;
class NBStaleLocationsRefresher;
class NBUserLocation;
class NBUserLocationsController;
class NBUserLocationsControllerDelegate;
class NBUserLocationsDAO;
class NBUserPreferences;
