#include "NBKit/Cache/NBEntityIdList.h"

#include "Platform/Foundation/BinaryPropertyListReader.h"

#include <span>

namespace {

// A binary property list ("bplist00") of one array of strings, written as libplist's writer lays
// it out, so that `PropertyList::toBinary` of the same array gives the same bytes: the array is
// object 0, then each distinct text once, in the order of its first use; ASCII text as bytes,
// other text as big-endian UTF-16; references and offsets in the fewest bytes that hold the object
// count and the offset table's position. libplist builds a node per value and takes seconds for
// 100 000 ids; this takes milliseconds.
class StringArrayWriter {
public:
    static std::vector<std::uint8_t> write(std::span<const std::string* const> ids)
    {
        StringArrayWriter writer;
        return writer.run(ids);
    }

private:
    // Bytes of a reference or an offset: as few as hold the value, three and five to seven too.
    static std::size_t neededBytes(std::uint64_t value)
    {
        std::size_t size = 1;
        while (size < 8 && value >= (std::uint64_t(1) << (8 * size)))
            ++size;
        return size;
    }

    // Bytes of an integer after a marker: a power of two.
    static std::size_t integerBytes(std::uint64_t value)
    {
        if (value < (1ull << 8))
            return 1;
        if (value < (1ull << 16))
            return 2;
        if (value < (1ull << 32))
            return 4;
        return 8;
    }

    void putBigEndian(std::uint64_t value, std::size_t size)
    {
        for (std::size_t shift = size * 8; shift > 0; shift -= 8)
            m_out.push_back(static_cast<std::uint8_t>(value >> (shift - 8)));
    }

    // An object's marker with its count: in the low four bits below 15, else as an integer after.
    void putMarker(std::uint8_t kind, std::uint64_t count)
    {
        if (count < 15) {
            m_out.push_back(static_cast<std::uint8_t>(kind | count));
            return;
        }
        m_out.push_back(static_cast<std::uint8_t>(kind | 0x0F));
        auto size = integerBytes(count);
        m_out.push_back(static_cast<std::uint8_t>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        putBigEndian(count, size);
    }

    static bool isPlainASCII(std::string_view text)
    {
        for (unsigned char c : text) {
            if (c == 0 || c >= 0x80)
                return false;
        }
        return true;
    }

    void putString(std::string_view text)
    {
        if (isPlainASCII(text)) {
            putMarker(0x50, text.size());
            m_out.insert(m_out.end(), text.begin(), text.end());
            return;
        }
        // Valid UTF-8 by now: each sequence's code point, as one or two UTF-16 units.
        std::vector<std::uint16_t> units;
        units.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            auto lead = static_cast<unsigned char>(text[i]);
            std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::uint32_t codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
            for (std::size_t k = 1; k < length; ++k)
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            if (codePoint >= 0x10000) {
                codePoint -= 0x10000;
                units.push_back(static_cast<std::uint16_t>(0xD800 + (codePoint >> 10)));
                units.push_back(static_cast<std::uint16_t>(0xDC00 + (codePoint & 0x3FF)));
            } else {
                units.push_back(static_cast<std::uint16_t>(codePoint));
            }
        }
        putMarker(0x60, units.size());
        for (auto unit : units)
            putBigEndian(unit, 2);
    }

    std::vector<std::uint8_t> run(std::span<const std::string* const> ids)
    {
        // The text each id is written as. Ids are distinct, and so are their texts unless a text
        // had to be repaired (bytes that are not UTF-8, a NUL): only then are equal texts merged.
        std::vector<std::string_view> texts;
        texts.reserve(ids.size());
        std::deque<std::string> repaired;
        for (auto* id : ids) {
            if (isPlainASCII(*id)) {
                texts.emplace_back(*id);
                continue;
            }
            auto text = plat::propertyListText(*id);
            if (text == *id) {
                texts.emplace_back(*id);
                continue;
            }
            texts.emplace_back(repaired.emplace_back(std::move(text)));
        }
        std::vector<std::uint64_t> references(texts.size());
        std::vector<std::string_view> objects; // the distinct texts, in order
        if (repaired.empty()) {
            objects = texts;
            for (std::size_t i = 0; i < texts.size(); ++i)
                references[i] = i + 1;
        } else {
            std::unordered_map<std::string_view, std::uint64_t> objectOfText;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                auto [it, inserted] = objectOfText.try_emplace(texts[i], objects.size() + 1);
                if (inserted)
                    objects.push_back(texts[i]);
                references[i] = it->second;
            }
        }

        std::size_t byteCount = 8 + 9 + 9 * texts.size() + 32;
        for (auto text : objects)
            byteCount += 2 * text.size() + 10 + 8;
        m_out.reserve(byteCount);
        const std::uint64_t objectCount = objects.size() + 1;
        const std::size_t referenceSize = neededBytes(objectCount);
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objectCount);

        static constexpr char Header[] = "bplist00";
        m_out.insert(m_out.end(), Header, Header + 8);
        offsets.push_back(m_out.size());
        putMarker(0xA0, texts.size());
        for (auto reference : references)
            putBigEndian(reference, referenceSize);
        for (auto text : objects) {
            offsets.push_back(m_out.size());
            putString(text);
        }

        const std::uint64_t offsetTable = m_out.size();
        const std::size_t offsetSize = neededBytes(offsetTable);
        for (auto offset : offsets)
            putBigEndian(offset, offsetSize);
        // Trailer: six unused bytes, the two sizes, then the object count, the top object and the
        // offset table's position.
        m_out.insert(m_out.end(), 6, 0);
        m_out.push_back(static_cast<std::uint8_t>(offsetSize));
        m_out.push_back(static_cast<std::uint8_t>(referenceSize));
        putBigEndian(objectCount, 8);
        putBigEndian(0, 8);
        putBigEndian(offsetTable, 8);
        return std::move(m_out);
    }

    std::vector<std::uint8_t> m_out;
};

}

NBEntityIdList::NBEntityIdList(const plat::PropertyList::Array* stored)
{
    if (!stored)
        return;
    for (auto& element : *stored) {
        if (auto* id = element.asString())
            add(*id);
    }
}

bool NBEntityIdList::add(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (m_positions.contains(id))
        return false;
    auto& stored = m_arena->emplace_back(id);
    m_positions.emplace(stored, m_slots.size());
    m_slots.push_back(&stored);
    return true;
}

bool NBEntityIdList::remove(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_positions.find(id);
    if (it == m_positions.end())
        return false;
    m_slots[it->second] = nullptr;
    m_positions.erase(it);
    // Slots stay empty until they outnumber the ids, so that removing every id in turn stays
    // linear.
    if (m_slots.size() > 32 && m_slots.size() > 2 * m_positions.size())
        compact();
    return true;
}

void NBEntityIdList::compact()
{
    // A new arena: archiving that still reads the old one holds it until it is done.
    auto arena = std::make_shared<Arena>();
    std::vector<const std::string*> slots;
    slots.reserve(m_positions.size());
    m_positions.clear();
    for (auto* id : m_slots) {
        if (!id)
            continue;
        auto& stored = arena->emplace_back(*id);
        m_positions.emplace(stored, slots.size());
        slots.push_back(&stored);
    }
    m_arena = std::move(arena);
    m_slots = std::move(slots);
}

std::vector<std::string> NBEntityIdList::ids() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> ids;
    ids.reserve(m_positions.size());
    for (auto* id : m_slots) {
        if (id)
            ids.push_back(*id);
    }
    return ids;
}

std::size_t NBEntityIdList::count() const
{
    std::lock_guard lock(m_mutex);
    return m_positions.size();
}

std::vector<std::uint8_t> NBEntityIdList::archivedData() const
{
    // Runs on the disk writer's thread while stores go on adding ids: under the lock only the
    // pointers are copied. The ids they point to never change, and the arena holding them stays
    // alive for as long as this holds it.
    std::shared_ptr<const Arena> arena;
    std::vector<const std::string*> ids;
    {
        std::lock_guard lock(m_mutex);
        arena = m_arena;
        ids.reserve(m_positions.size());
        for (auto* id : m_slots) {
            if (id)
                ids.push_back(id);
        }
    }
    return StringArrayWriter::write(ids);
}
