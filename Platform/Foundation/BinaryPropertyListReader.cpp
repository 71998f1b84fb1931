/*
 * Decodes a binary property list into a PropertyList tree and gives none for the whole input when
 * an object it reaches is malformed. readTrailer takes the layout from the last 32 bytes and
 * checks it; the other methods rely on those sizes and bounds, so it must succeed first. From the
 * top object on, offsetOf turns an index into a position, object guards the descent, and objectAt
 * picks a decoder by the marker byte. Arrays and dictionaries come back to object for their
 * contents. Objects lie between the header and the offset table, and room measures what is left
 * before that border.
 */
#include "Platform/Foundation/BinaryPropertyListReader.h"

#include "Platform/Foundation/InputLimits.h"
#include "Platform/Foundation/TextUtilities.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace plat {

namespace {

// The layout is header, objects, offset table, trailer.
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t TrailerSize = 32;
// The bytes 0x01 0x02 give 258. At most 8 bytes fit, as the leading ones would be shifted out
// beyond that, and the caller must have checked that they exist.
std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Big-endian UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string fromUTF16(const std::uint8_t* bytes, std::size_t units)
{
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = std::uint32_t(bigEndian(bytes + 2 * i, 2));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            std::uint32_t low = std::uint32_t(bigEndian(bytes + 2 * (i + 1), 2));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // of i skips the low half, which is used up.
                appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate without its partner also ends here; the unit after it is then read on
        // its own.
        appendUTF8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<PropertyList> read()
    {
        if (!readTrailer())
            return std::nullopt;
        // One flag per object. The trailer check has shown that the table holds this many entries,
        // so the allocation is bounded by the size of the input.
        m_onPath.assign(m_objectCount, false);
        return object(m_topObject, 0);
    }

private:
    bool readTrailer()
    {
        // The smallest input is 8 + 1 + 32 = 41 bytes: the header, one byte of object and the
        // trailer. Without this check the trailer pointer below could fall before the start of the
        // data.
        if (m_bytes.size() < HeaderSize + 1 + TrailerSize)
            return false;
        const std::uint8_t* trailer = m_bytes.data() + m_bytes.size() - TrailerSize;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        m_objectCount = bigEndian(trailer + 8, 8);
        m_topObject = bigEndian(trailer + 16, 8);
        m_offsetTable = bigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = m_bytes.size() - TrailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return false;
        // The table starts at byte 9 or later, which leaves room for at least one object byte
        // after the header.
        if (m_objectCount < 1 || m_topObject >= m_objectCount || m_offsetTable < HeaderSize + 1 || m_offsetTable > tableEnd)
            return false;
        // The table must fit between its start and the trailer (checked without overflow).
        if (m_objectCount > (tableEnd - m_offsetTable) / m_offsetSize)
            return false;
        // One-byte references can name 256 objects, so a larger count is refused. A size of 8 is
        // left out because shifting by 64 bits is undefined, and no count could exceed it anyway.
        if (m_referenceSize < 8 && m_objectCount > (std::uint64_t(1) << (8 * m_referenceSize)))
            return false;
        return true;
    }

    // Where an object starts: after the header and before the offset table.
    std::optional<std::uint64_t> offsetOf(std::uint64_t index) const
    {
        if (index >= m_objectCount)
            return std::nullopt;
        // The product cannot overflow or leave the table: index is below the object count, and
        // readTrailer has checked that all entries fit.
        std::uint64_t offset = bigEndian(m_bytes.data() + m_offsetTable + index * m_offsetSize, m_offsetSize);
        if (offset < HeaderSize || offset >= m_offsetTable)
            return std::nullopt;
        return offset;
    }

    // Bytes left between `position` and the offset table.
    std::uint64_t room(std::uint64_t position) const { return position <= m_offsetTable ? m_offsetTable - position : 0; }

    // The count in a marker's low nibble, or the integer object after it when the nibble is 0xF.
    // `position` moves past what was read.
    std::optional<std::uint64_t> count(std::uint8_t marker, std::uint64_t& position) const
    {
        if ((marker & 0x0F) != 0x0F)
            return marker & 0x0F;
        if (room(position) < 1)
            return std::nullopt;
        std::uint8_t intMarker = m_bytes[position++];
        // The integer marker's low nibble n stands for 2 to the power n bytes, up to 8 here. After
        // a marker 0x5F, the bytes 0x10 0x14 give a count of 20 and move position on by two.
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return std::nullopt;
        std::size_t size = std::size_t(1) << (intMarker & 0x0F);
        if (room(position) < size)
            return std::nullopt;
        std::uint64_t value = bigEndian(m_bytes.data() + position, size);
        position += size;
        return value;
    }

    std::optional<PropertyList> object(std::uint64_t index, std::size_t depth)
    {
        auto offset = offsetOf(index);
        // The offset is tested first, which also proves the index valid for m_onPath. Then come
        // nesting, an object inside itself, and the budget of one value per input byte. The budget
        // stops small inputs that share references: six levels of ten references each would unfold
        // to a million values. A depth equal to the limit passes here for plain values; arrays and
        // dictionaries refuse it themselves.
        if (!offset || depth > MaximumStoredNestingDepth || m_onPath[index] || ++m_values > m_bytes.size())
            return std::nullopt;
        // Set just for the descent into this object, so it may appear twice side by side but not
        // within itself. It is cleared after a failure too.
        m_onPath[index] = true;
        auto value = objectAt(*offset, depth);
        m_onPath[index] = false;
        return value;
    }

    std::optional<PropertyList> objectAt(std::uint64_t position, std::size_t depth)
    {
        // There is a byte to read here, since offsetOf places each object before the offset table.
        const std::uint8_t marker = m_bytes[position++];
        const std::uint8_t info = marker & 0x0F;
        const std::uint8_t* at = m_bytes.data() + position;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PropertyList(marker == 0x09);
            return std::nullopt; // null and fill bytes are no values of ours
        case 0x1: {
            // An info of 0 to 4 means 1, 2, 4, 8 or 16 bytes. Shorter integers are not
            // sign-extended: a single 0xFF reads as 255, while eight of them read as -1.
            if (info > 4 || room(position) < (std::uint64_t(1) << info))
                return std::nullopt;
            // 16-byte integers carry their value in the low 8 bytes.
            return info == 4 ? PropertyList(std::int64_t(bigEndian(at + 8, 8))) : PropertyList(std::int64_t(bigEndian(at, std::size_t(1) << info)));
        }
        case 0x2:
            // Reals come in 4 or 8 bytes and other sizes are refused. The bits are taken over as
            // they stand: 0x3F800000 becomes 1.0.
            if (info == 2 && room(position) >= 4)
                return PropertyList(double(std::bit_cast<float>(std::uint32_t(bigEndian(at, 4)))));
            if (info == 3 && room(position) >= 8)
                return PropertyList(std::bit_cast<double>(bigEndian(at, 8)));
            return std::nullopt;
        case 0x3:
            if (info != 3 || room(position) < 8)
                return std::nullopt;
            return PropertyList(Date::fromTimeIntervalSinceReferenceDate(std::bit_cast<double>(bigEndian(at, 8))));
        case 0x4: {
            // count may move position past a separate length, so the content is located anew below
            // instead of through at.
            auto length = count(marker, position);
            if (!length || *length > room(position))
                return std::nullopt;
            const std::uint8_t* begin = m_bytes.data() + position;
            return PropertyList(Data(begin, begin + *length));
        }
        case 0x5:
        case 0x6: {
            auto text = string(marker, position);
            return text ? std::optional<PropertyList>(PropertyList(propertyListText(*text))) : std::nullopt;
        }
        case 0x8:
            // The nibble holds the size less one: marker 0x81 is followed by two bytes, and 0x01
            // 0x00 then gives 256.
            if (info > 7 || room(position) < info + 1u)
                return std::nullopt;
            return PropertyList(PropertyList::Uid { bigEndian(at, info + 1u) });
        case 0xA:
        case 0xC: // a set reads as an array
            return array(marker, position, depth);
        case 0xD:
            return dictionary(marker, position, depth);
        default:
            return std::nullopt;
        }
    }

    // An ASCII (0x5) or UTF-16 (0x6) string object's text.
    std::optional<std::string> string(std::uint8_t marker, std::uint64_t position) const
    {
        auto length = count(marker, position);
        if (!length)
            return std::nullopt;
        const std::uint8_t* begin = m_bytes.data() + position;
        if ((marker >> 4) == 0x5) {
            if (*length > room(position))
                return std::nullopt;
            return std::string(reinterpret_cast<const char*>(begin), *length);
        }
        // The length counts units of two bytes. Halving the room avoids doubling a length taken
        // from the input, which could overflow.
        if (*length > room(position) / 2)
            return std::nullopt;
        return fromUTF16(begin, *length);
    }

    // `count` object references starting at `position`; none when they run past the objects.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t position, std::uint64_t count) const
    {
        // Division instead of multiplication again rules out overflow, and it bounds the count by
        // the input before the vector is allocated.
        if (count > room(position) / m_referenceSize)
            return std::nullopt;
        std::vector<std::uint64_t> result(count);
        for (std::uint64_t i = 0; i < count; ++i)
            result[i] = bigEndian(m_bytes.data() + position + i * m_referenceSize, m_referenceSize);
        return result;
    }

    // `depth` counts the containers around this one: `MaximumStoredNestingDepth` of them may
    // stand inside one another.
    std::optional<PropertyList> array(std::uint8_t marker, std::uint64_t position, std::size_t depth)
    {
        if (depth >= MaximumStoredNestingDepth)
            return std::nullopt;
        auto length = count(marker, position);
        auto elements = length ? references(position, *length) : std::nullopt;
        if (!elements)
            return std::nullopt;
        PropertyList::Array array;
        array.reserve(elements->size());
        for (auto reference : *elements) {
            auto element = object(reference, depth + 1);
            // One bad element fails the whole array; there are no partial results.
            if (!element)
                return std::nullopt;
            array.push_back(std::move(*element));
        }
        return PropertyList(std::move(array));
    }

    std::optional<PropertyList> dictionary(std::uint8_t marker, std::uint64_t position, std::size_t depth)
    {
        if (depth >= MaximumStoredNestingDepth)
            return std::nullopt;
        auto length = count(marker, position);
        // Keys and values each take at least one byte per entry, so half the room is an early
        // upper limit for the length.
        if (!length || *length > room(position) / 2)
            return std::nullopt;
        auto keys = references(position, *length);
        // The references to all keys come first and those to the values follow, so entry i pairs
        // keys[i] with values[i]. Reading the keys first has shown that the product fits in the
        // room.
        auto values = keys ? references(position + *length * m_referenceSize, *length) : std::nullopt;
        if (!values)
            return std::nullopt;
        PropertyList::Dictionary dictionary;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            auto key = keyAt((*keys)[i]);
            if (!key)
                return std::nullopt;
            auto value = object((*values)[i], depth + 1);
            if (!value)
                return std::nullopt;
            // When a key occurs twice, the later value replaces the earlier one.
            dictionary.insert_or_assign(std::move(*key), std::move(*value));
        }
        return PropertyList(std::move(dictionary));
    }

    // Keys are string objects without NUL characters (libplist asserts on those).
    std::optional<std::string> keyAt(std::uint64_t index)
    {
        auto offset = offsetOf(index);
        // Keys draw on the same budget as values. They need no m_onPath flag, as a string refers
        // to no other object.
        if (!offset || ++m_values > m_bytes.size())
            return std::nullopt;
        std::uint8_t marker = m_bytes[*offset];
        if ((marker >> 4) != 0x5 && (marker >> 4) != 0x6)
            return std::nullopt;
        auto key = string(marker, *offset + 1);
        if (!key || key->find('\0') != std::string::npos)
            return std::nullopt;
        return validUTF8(*key);
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offsetSize { 0 };
    std::size_t m_referenceSize { 0 };
    std::uint64_t m_objectCount { 0 };
    std::uint64_t m_topObject { 0 };
    std::uint64_t m_offsetTable { 0 };
    // Marks, by index, the objects being decoded right now, from the top object down.
    std::vector<bool> m_onPath;
    // Counts each visit, so an object referred to three times counts three times.
    std::size_t m_values { 0 };
};

}

bool BinaryPropertyListReader::isBinary(std::span<const std::uint8_t> bytes)
{
    // The size is tested first so that memcmp stays within the data. The two version digits are
    // compared as well, so other versions are not taken for binary lists.
    return bytes.size() >= HeaderSize && std::memcmp(bytes.data(), "bplist00", HeaderSize) == 0;
}

std::optional<PropertyList> BinaryPropertyListReader::read(std::span<const std::uint8_t> bytes)
{
    if (!isBinary(bytes))
        return std::nullopt;
    // A new Reader per call starts with an empty path and a value count of 0.
    return Reader(bytes).read();
}

}
