#include "Platform/Foundation/BinaryPropertyListWriter.h"

#include "Platform/Foundation/BinaryPropertyListReader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace plat {

namespace {

enum Marker : std::uint8_t {
    False = 0x08,
    True = 0x09,
    Integer = 0x10,
    Real = 0x20,
    DateValue = 0x33,
    Bytes = 0x40,
    ASCIIText = 0x50,
    UTF16Text = 0x60,
    UidValue = 0x80,
    ArrayValue = 0xA0,
    DictionaryValue = 0xD0,
};

// Bytes of a reference or an offset: as few as hold the value, three and five to seven too.
std::size_t neededBytes(std::uint64_t value)
{
    std::size_t size = 1;
    while (size < 8 && value >= (std::uint64_t(1) << (8 * size)))
        ++size;
    return size;
}

// Bytes of an integer after its marker: a power of two.
std::size_t integerBytes(std::uint64_t value)
{
    if (value < (1ull << 8))
        return 1;
    if (value < (1ull << 16))
        return 2;
    if (value < (1ull << 32))
        return 4;
    return 8;
}

std::uint8_t log2Of(std::size_t size)
{
    return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : size == 8 ? 3 : 4;
}

bool isPlainASCII(std::string_view text)
{
    for (unsigned char c : text) {
        if (c == 0 || c >= 0x80)
            return false;
    }
    return true;
}

// Text as a property list holds it (`propertyListText`), without a copy when it already is; a
// repaired text is kept in `repaired`.
std::string_view writtenText(const std::string& value, std::deque<std::string>& repaired)
{
    if (isPlainASCII(value))
        return value;
    auto text = propertyListText(value);
    if (text == value)
        return value;
    return repaired.emplace_back(std::move(text));
}

class Encoder {
public:
    Data& bytes() { return m_out; }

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
        putInteger(count);
    }

    // Integers are written as unsigned: a negative one takes all eight bytes.
    void putInteger(std::uint64_t value)
    {
        auto size = integerBytes(value);
        m_out.push_back(static_cast<std::uint8_t>(Integer | log2Of(size)));
        putBigEndian(value, size);
    }

    // In four bytes when a float holds the value exactly.
    void putReal(double value)
    {
        auto narrow = static_cast<float>(value);
        if (static_cast<double>(narrow) == value) {
            m_out.push_back(static_cast<std::uint8_t>(Real | 2));
            putBigEndian(std::bit_cast<std::uint32_t>(narrow), 4);
            return;
        }
        m_out.push_back(static_cast<std::uint8_t>(Real | 3));
        putBigEndian(std::bit_cast<std::uint64_t>(value), 8);
    }

    void putDate(double secondsSinceReference)
    {
        m_out.push_back(DateValue);
        putBigEndian(std::bit_cast<std::uint64_t>(secondsSinceReference), 8);
    }

    // Only the low 32 bits of a UID are written: object numbers of a keyed archive never need more.
    void putUid(std::uint64_t value)
    {
        value &= 0xFFFFFFFFu;
        auto size = integerBytes(value);
        m_out.push_back(static_cast<std::uint8_t>(UidValue | (size - 1)));
        putBigEndian(value, size);
    }

    void putData(const Data& data)
    {
        putMarker(Bytes, data.size());
        m_out.insert(m_out.end(), data.begin(), data.end());
    }

    // Text as a property list holds it (valid UTF-8, no NUL): ASCII as bytes, anything else as
    // big-endian UTF-16.
    void putText(std::string_view text)
    {
        if (isPlainASCII(text)) {
            putMarker(ASCIIText, text.size());
            m_out.insert(m_out.end(), text.begin(), text.end());
            return;
        }
        m_units.clear();
        for (std::size_t i = 0; i < text.size();) {
            auto lead = static_cast<unsigned char>(text[i]);
            std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::uint32_t codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
            for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            if (codePoint >= 0x10000) {
                codePoint -= 0x10000;
                m_units.push_back(static_cast<std::uint16_t>(0xD800 + (codePoint >> 10)));
                m_units.push_back(static_cast<std::uint16_t>(0xDC00 + (codePoint & 0x3FF)));
            } else {
                m_units.push_back(static_cast<std::uint16_t>(codePoint));
            }
        }
        putMarker(UTF16Text, m_units.size());
        for (auto unit : m_units)
            putBigEndian(unit, 2);
    }

    void putReferences(std::span<const std::uint64_t> references, std::size_t size)
    {
        for (auto reference : references)
            putBigEndian(reference, size);
    }

    // The offset table and the trailer: six unused bytes, the two sizes, then the object count,
    // the top object and the offset table's position.
    void finish(const std::vector<std::uint64_t>& offsets, std::size_t referenceSize)
    {
        const std::uint64_t offsetTable = m_out.size();
        const std::size_t offsetSize = neededBytes(offsetTable);
        for (auto offset : offsets)
            putBigEndian(offset, offsetSize);
        m_out.insert(m_out.end(), 6, 0);
        m_out.push_back(static_cast<std::uint8_t>(offsetSize));
        m_out.push_back(static_cast<std::uint8_t>(referenceSize));
        putBigEndian(offsets.size(), 8);
        putBigEndian(0, 8);
        putBigEndian(offsetTable, 8);
    }

    void putHeader()
    {
        static constexpr char Header[] = "bplist00";
        m_out.insert(m_out.end(), Header, Header + 8);
    }

private:
    Data m_out;
    std::vector<std::uint16_t> m_units;
};

// Lays the objects out first (each distinct scalar once, in the order of first use), then writes
// them: a container's references need the reference size, which needs the object count.
class Writer {
public:
    Data run(const PropertyList& root)
    {
        add(root);
        const std::size_t referenceSize = neededBytes(m_objects.size());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(m_objects.size());
        m_encoder.putHeader();
        for (auto& object : m_objects) {
            offsets.push_back(m_encoder.bytes().size());
            write(object, referenceSize);
        }
        m_encoder.finish(offsets, referenceSize);
        return std::move(m_encoder.bytes());
    }

private:
    enum class Kind : std::uint8_t { Key, Text, Integer, Real, Date, Data, False, True, Uid, Array, Dictionary };

    struct Object {
        Kind kind;
        std::string_view text {};
        const PropertyList* value { nullptr };
        // Containers: their references in `m_references`; a dictionary's keys, then its values.
        std::size_t firstReference { 0 };
        std::size_t count { 0 };
    };

    // Keys and string values are told apart, as libplist does: a key and a value of the same text
    // are two objects.
    template<typename Key>
    std::uint64_t unique(std::unordered_map<Key, std::uint64_t>& table, const Key& key, Object object)
    {
        auto [it, inserted] = table.try_emplace(key, m_objects.size());
        if (inserted)
            m_objects.push_back(object);
        return it->second;
    }

    std::string_view text(const std::string& value) { return writtenText(value, m_repaired); }

    std::uint64_t addText(std::string_view value) { return unique(m_texts, value, { Kind::Text, value }); }
    std::uint64_t addKey(std::string_view key) { return unique(m_keys, key, { Kind::Key, key }); }

    std::uint64_t add(const PropertyList& value)
    {
        if (auto* s = value.asString())
            return addText(text(*s));
        if (auto* i = value.asInteger())
            return unique(m_integers, std::uint64_t(*i), { Kind::Integer, {}, &value });
        if (auto* r = value.asReal())
            return unique(m_reals, std::bit_cast<std::uint64_t>(*r), { Kind::Real, {}, &value });
        if (auto* d = value.asDate())
            return unique(m_dates, std::bit_cast<std::uint64_t>(d->timeIntervalSinceReferenceDate()), { Kind::Date, {}, &value });
        if (auto* b = value.asBool())
            return unique(m_booleans, *b, { *b ? Kind::True : Kind::False });
        if (value.isData()) {
            // Data is written once per place it stands, as libplist does.
            m_objects.push_back({ Kind::Data, {}, &value });
            return m_objects.size() - 1;
        }
        if (auto* u = value.asUid())
            return unique(m_uids, u->value, { Kind::Uid, {}, &value });
        if (auto* a = value.asArray())
            return addArray(*a, value);
        if (auto* d = value.asDictionary())
            return addDictionary(*d, value);
        // Neither format can hold a null: it is written as an empty string.
        return addText({});
    }

    std::uint64_t addArray(const PropertyList::Array& array, const PropertyList& value)
    {
        auto index = m_objects.size();
        m_objects.push_back({ Kind::Array, {}, &value });
        std::vector<std::uint64_t> references;
        references.reserve(array.size());
        for (auto& element : array)
            references.push_back(add(element));
        place(index, references);
        return index;
    }

    std::uint64_t addDictionary(const PropertyList::Dictionary& dictionary, const PropertyList& value)
    {
        auto index = m_objects.size();
        m_objects.push_back({ Kind::Dictionary, {}, &value });
        std::vector<std::uint64_t> keys;
        std::vector<std::uint64_t> values;
        keys.reserve(dictionary.size());
        values.reserve(dictionary.size());
        auto addMember = [&](std::string_view key, const PropertyList& member) {
            keys.push_back(addKey(key));
            values.push_back(add(member));
        };
        bool plain = true;
        for (auto& [key, member] : dictionary)
            plain = plain && isPlainASCII(key);
        if (plain) {
            for (auto& [key, member] : dictionary)
                addMember(key, member);
        } else {
            // Members go out in the order of the keys as written, which is the order they have
            // once read back; keys that become equal when written keep the member of the last.
            std::map<std::string, const PropertyList*> written;
            for (auto& [key, member] : dictionary)
                written.insert_or_assign(propertyListText(key), &member);
            for (auto& [key, member] : written)
                addMember(m_repaired.emplace_back(key), *member);
        }
        keys.insert(keys.end(), values.begin(), values.end());
        place(index, keys);
        m_objects[index].count = dictionary.empty() ? 0 : keys.size() / 2;
        return index;
    }

    void place(std::size_t index, const std::vector<std::uint64_t>& references)
    {
        m_objects[index].firstReference = m_references.size();
        m_objects[index].count = references.size();
        m_references.insert(m_references.end(), references.begin(), references.end());
    }

    void write(const Object& object, std::size_t referenceSize)
    {
        switch (object.kind) {
        case Kind::Key:
        case Kind::Text:
            m_encoder.putText(object.text);
            break;
        case Kind::Integer:
            m_encoder.putInteger(std::uint64_t(*object.value->asInteger()));
            break;
        case Kind::Real:
            m_encoder.putReal(*object.value->asReal());
            break;
        case Kind::Date:
            m_encoder.putDate(object.value->asDate()->timeIntervalSinceReferenceDate());
            break;
        case Kind::Data:
            m_encoder.putData(*object.value->asData());
            break;
        case Kind::False:
            m_encoder.bytes().push_back(False);
            break;
        case Kind::True:
            m_encoder.bytes().push_back(True);
            break;
        case Kind::Uid:
            m_encoder.putUid(object.value->asUid()->value);
            break;
        case Kind::Array:
            m_encoder.putMarker(ArrayValue, object.count);
            m_encoder.putReferences(std::span(m_references).subspan(object.firstReference, object.count), referenceSize);
            break;
        case Kind::Dictionary:
            m_encoder.putMarker(DictionaryValue, object.count);
            m_encoder.putReferences(std::span(m_references).subspan(object.firstReference, object.count * 2), referenceSize);
            break;
        }
    }

    Encoder m_encoder;
    std::vector<Object> m_objects;
    std::vector<std::uint64_t> m_references;
    std::deque<std::string> m_repaired;
    std::unordered_map<std::string_view, std::uint64_t> m_texts;
    std::unordered_map<std::string_view, std::uint64_t> m_keys;
    std::unordered_map<std::uint64_t, std::uint64_t> m_integers;
    std::unordered_map<std::uint64_t, std::uint64_t> m_reals;
    std::unordered_map<std::uint64_t, std::uint64_t> m_dates;
    std::unordered_map<bool, std::uint64_t> m_booleans;
    std::unordered_map<std::uint64_t, std::uint64_t> m_uids;
};

}

Data BinaryPropertyListWriter::write(const PropertyList& root)
{
    return Writer().run(root);
}

Data BinaryPropertyListWriter::writeStringArray(std::span<const std::string* const> strings)
{
    // Object 0 is the array, then each distinct text once, in the order of its first use. The
    // strings are distinct, and so are their texts unless one had to be repaired (bytes that are
    // not UTF-8, a NUL): only then are equal texts looked for.
    std::vector<std::string_view> texts;
    texts.reserve(strings.size());
    std::deque<std::string> repaired;
    for (auto* string : strings)
        texts.push_back(writtenText(*string, repaired));
    std::vector<std::uint64_t> references(texts.size());
    std::vector<std::string_view> objects;
    if (repaired.empty()) {
        objects = texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            references[i] = i + 1;
    } else {
        objects.reserve(texts.size());
        std::unordered_map<std::string_view, std::uint64_t> objectOfText;
        objectOfText.reserve(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto [it, inserted] = objectOfText.try_emplace(texts[i], objects.size() + 1);
            if (inserted)
                objects.push_back(texts[i]);
            references[i] = it->second;
        }
    }

    Encoder encoder;
    std::size_t byteCount = 8 + 9 + 9 * texts.size() + 32;
    for (auto text : objects)
        byteCount += 2 * text.size() + 10 + 8;
    encoder.bytes().reserve(byteCount);
    const std::size_t referenceSize = neededBytes(objects.size() + 1);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects.size() + 1);
    encoder.putHeader();
    offsets.push_back(encoder.bytes().size());
    encoder.putMarker(ArrayValue, texts.size());
    encoder.putReferences(references, referenceSize);
    for (auto text : objects) {
        offsets.push_back(encoder.bytes().size());
        encoder.putText(text);
    }
    encoder.finish(offsets, referenceSize);
    return std::move(encoder.bytes());
}

}
