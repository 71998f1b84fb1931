#pragma once

#include "Platform/Location/Location.h"

#include <cstdint>

/// The map's flat world: Web-Mercator "map points", 2^28 × 2^28 of them for the whole world
/// (x eastward from 180° W, y southward from 85.05° N), the same grid as the phone's, so tile
/// arithmetic done in map points matches it. Coordinates outside ±85.05° latitude are clamped.
namespace plat {

inline constexpr double MapWorldSize = 268435456.0; // 2^28
/// The Web-Mercator latitude limit: the world's map is square.
inline constexpr double MapMaximumLatitude = 85.0511287798066;
/// Earth's radius of the Web-Mercator sphere, in metres.
inline constexpr double MapEarthRadius = 6378137.0;

struct MapPoint {
    double x { 0 };
    double y { 0 };
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width { 0 };
    double height { 0 };
    bool operator==(const MapSize&) const = default;
};

struct MapRect {
    MapPoint origin;
    MapSize size;

    static MapRect make(double x, double y, double width, double height) { return { { x, y }, { width, height } }; }
    static MapRect world() { return make(0, 0, MapWorldSize, MapWorldSize); }

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }
    bool intersects(const MapRect& other) const
    {
        return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY()
            && other.minY() < maxY();
    }
    bool contains(MapPoint point) const { return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY(); }
    bool operator==(const MapRect&) const = default;
};

struct CoordinateSpan {
    double latitudeDelta { 0 };
    double longitudeDelta { 0 };
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    LocationCoordinate2D center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

/// Screen points per map point.
using ZoomScale = double;

MapPoint mapPointForCoordinate(LocationCoordinate2D coordinate);
LocationCoordinate2D coordinateForMapPoint(MapPoint point);
/// Map points in one metre on the ground at a latitude.
double mapPointsPerMeterAtLatitude(double latitude);

/// A region centred on `centre`, `latitudinalMeters` tall and `longitudinalMeters` wide.
CoordinateRegion regionMakeWithDistance(LocationCoordinate2D centre, double latitudinalMeters, double longitudinalMeters);
/// The map rect that holds the region (its spans measured at its edges).
MapRect mapRectForCoordinateRegion(const CoordinateRegion& region);
CoordinateRegion coordinateRegionForMapRect(const MapRect& rect);

/// The tile-pyramid level whose world is 256 × 2^level screen points wide at `zoomScale`, rounded
/// to the nearest level (never below 0); the inverse of `zoomScaleForZoomLevel`.
unsigned zoomLevelForZoomScale(ZoomScale zoomScale);
ZoomScale zoomScaleForZoomLevel(double zoomLevel);

}
