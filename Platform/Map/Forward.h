/*
 * Declares the map's types by name, for headers that need no more than pointers or references.
 */
#pragma once

namespace plat {
class Annotation;
class AnnotationView;
class BaseMap;
class MapView;
class MapViewDelegate;
class Overlay;
class OverlayRenderer;
class TileOverlay;
class UserLocation;
struct CoordinateRegion;
struct CoordinateSpan;
struct MapPoint;
struct MapRect;
struct MapSize;
struct TileOverlayPath;
}
