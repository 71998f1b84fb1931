#pragma once

// Forward declarations of the Storage module, for headers that only name these types.

namespace plat {

class ArchivedBytes;
class CacheableObject;
class ObjectCache;

template<typename Value>
class MemoryCache;

}
