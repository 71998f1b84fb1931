#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/CairoBridge.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <malloc.h>
#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace plat::graphics {

namespace {

// A full screen's group at scale 2 is 11.4 MiB: blocks up to this size come from the heap and stay
// there once freed, up to twice as much at its top.
constexpr int heapBlockLimit = 12 << 20;

// The allocator's own padding of the heap's growth (glibc's DEFAULT_TOP_PAD).
constexpr int defaultTopPad = 128 << 10;

constexpr std::size_t hugePageSize = std::size_t { 2 } << 20;
// Below a MiB, the allocator's heap serves (and reuses) the memory better than a mapping of its
// own: a freed bitmap's pages stay in place for the next one, where every 4 KiB page of a new
// mapping is paid for again when first touched, populated or not (a map's 256-pixel tiles and a
// card's layers are drawn anew frame after frame). A bitmap of a MiB and more is seldom made
// (a screen, a page, the ring about the landing card) and may be kept a long while, then let go
// of: in the heap it would leave a hole that the small blocks of later frames spread over, page
// by page, and that no trim gives back for good. A mapping of its own goes back whole.
constexpr std::size_t ownMappingSize = std::size_t { 1 } << 20;

struct Mapping {
    void* address;
    std::size_t length;
};

void unmapSurfaceMemory(void* data)
{
    auto* mapping = static_cast<Mapping*>(data);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

const cairo_user_data_key_t mappingKey {};

// Puts the pages of `length` bytes from `address` in place, writable, in one call: touched one by
// one, each would fault in on its own, and on a virtual machine a fault costs ten times a page put
// in place. Their contents stay as they are.
void populatePages(void* address, std::size_t length)
{
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(address) + length;
    // One call puts every page in place; a kernel without it leaves them to fault in one by one.
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

// `length` bytes of zeroed memory with every page already in place. A big block starts on a
// huge-page boundary, so that every whole 2 MiB of it can be backed by one huge page; the rest of
// the reservation is given back at once.
void* mapPopulated(std::size_t length)
{
    bool huge = length >= hugePageSize;
    std::size_t reserved = huge ? length + hugePageSize : length;
    void* base = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(base);
    auto aligned = start;
    if (huge) {
        aligned = (start + hugePageSize - 1) & ~(hugePageSize - 1);
        if (aligned > start)
            ::munmap(base, aligned - start);
        std::size_t tail = start + reserved - (aligned + length);
        if (tail)
            ::munmap(reinterpret_cast<void*>(aligned + length), tail);
        ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    }
    populatePages(reinterpret_cast<void*>(aligned), length);
    return reinterpret_cast<void*>(aligned);
}

std::size_t mappingLength(cairo_format_t format, int width, int height)
{
    int stride = cairo_format_stride_for_width(format, width);
    if (stride <= 0 || height <= 0)
        return 0;
    // Page-rounded, so that the tail given back in mapPopulated starts on a page.
    static const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t length = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    return (length + pageSize - 1) / pageSize * pageSize;
}

std::mutex preparedMutex;
std::vector<Mapping> prepared;
// Counts the releases, so bitmaps a pool thread finishes after the release that was meant for
// them are given back at once rather than kept for a request that will not come.
std::uint64_t preparedReleases = 0;

// A prepared mapping that holds `length` bytes with at most an eighth to spare, if one is ready.
std::optional<Mapping> takePrepared(std::size_t length)
{
    std::lock_guard lock(preparedMutex);
    for (auto it = prepared.begin(); it != prepared.end(); ++it) {
        if (it->length >= length && it->length - length <= length / 8) {
            Mapping taken = *it;
            prepared.erase(it);
            return taken;
        }
    }
    return std::nullopt;
}

}

void prepareSurfaces(int width, int height, int count)
{
    std::size_t length = mappingLength(CAIRO_FORMAT_ARGB32, width, height);
    if (length < ownMappingSize || count <= 0)
        return;
    std::uint64_t releases = 0;
    {
        std::lock_guard lock(preparedMutex);
        releases = preparedReleases;
    }
    DispatchQueue::global()->async([length, count, releases] {
        for (int i = 0; i < count; ++i) {
            void* pixels = mapPopulated(length);
            if (!pixels)
                return;
            std::unique_lock lock(preparedMutex);
            if (preparedReleases != releases) {
                lock.unlock();
                ::munmap(pixels, length);
                return;
            }
            prepared.push_back({ pixels, length });
        }
    });
}

std::size_t releasePreparedSurfaces()
{
    std::vector<Mapping> released;
    {
        std::lock_guard lock(preparedMutex);
        released.swap(prepared);
        ++preparedReleases;
    }
    for (const Mapping& mapping : released)
        ::munmap(mapping.address, mapping.length);
    return released.size();
}

namespace {

// The stretch of heap the launch asked huge pages for, until the launch is over.
std::mutex launchHeapMutex;
Mapping launchHugeHeap { nullptr, 0 };
bool launchHeapEnded = false;

}

void keepFrameMemory()
{
    static const bool kept = [] {
        ::mallopt(M_MMAP_THRESHOLD, heapBlockLimit);
        ::mallopt(M_TRIM_THRESHOLD, 2 * heapBlockLimit);
        return true;
    }();
    (void)kept;
}

void prefaultHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Blocks up to the frame limit come from the heap: the block below makes it grow.
    keepFrameMemory();
    // The growth the allocator asks for next is padded by `bytes`; only this one.
    ::mallopt(M_TOP_PAD, static_cast<int>(bytes));
    void* block = std::malloc(std::size_t { 1 } << 20);
    ::mallopt(M_TOP_PAD, defaultTopPad);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // Freed, the block joins the heap's free top, which the trim threshold keeps.
    std::free(block);
    if (end <= start || reinterpret_cast<void*>(end) == reinterpret_cast<void*>(-1))
        return;
    DispatchQueue::global()->async([start, end] {
        // In huge pages where whole ones fit: a first write to a page costs the writer again on a
        // virtual machine, however the page was put in place, and one huge page is paid for once.
        auto hugeStart = (start + hugePageSize - 1) & ~(hugePageSize - 1);
        if (end >= hugeStart + hugePageSize) {
            std::lock_guard lock(launchHeapMutex);
            if (!launchHeapEnded) {
                launchHugeHeap = { reinterpret_cast<void*>(hugeStart), (end - hugeStart) & ~(hugePageSize - 1) };
                ::madvise(launchHugeHeap.address, launchHugeHeap.length, MADV_HUGEPAGE);
            }
        }
        // Pages already in place, and ones the heap has given back meanwhile, are passed over.
        populatePages(reinterpret_cast<void*>(start), end - start);
    });
#else
    (void)bytes;
#endif
}

void endLaunchHeap()
{
#if defined(__GLIBC__)
    std::lock_guard lock(launchHeapMutex);
    launchHeapEnded = true;
    if (launchHugeHeap.address)
        ::madvise(launchHugeHeap.address, launchHugeHeap.length, MADV_NOHUGEPAGE);
#endif
}

cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height)
{
    std::size_t length = mappingLength(format, width, height);
    if (length < ownMappingSize)
        return cairo_image_surface_create(format, width, height);
    // A prepared bitmap is as fresh as a new mapping: cleared, its pages in place.
    Mapping own { nullptr, length };
    if (auto taken = takePrepared(length))
        own = *taken;
    else
        own.address = mapPopulated(length);
    if (!own.address)
        return cairo_image_surface_create(format, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(own.address), format, width, height,
        cairo_format_stride_for_width(format, width));
    auto* mapping = new Mapping { own };
    if (cairo_surface_set_user_data(surface, &mappingKey, mapping, unmapSurfaceMemory) != CAIRO_STATUS_SUCCESS) {
        // Not a surface that holds data (cairo's error surface): the memory is ours to give back.
        cairo_surface_destroy(surface);
        unmapSurfaceMemory(mapping);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

}

namespace plat::cairo {

cairo_surface_t* createImageSurface(int width, int height)
{
    return graphics::createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
}

}
