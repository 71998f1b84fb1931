#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/BinaryPropertyListReader.h"
#include "Platform/Foundation/BinaryPropertyListWriter.h"
#include "Platform/Foundation/InputLimits.h"

#include <plist/plist.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace plat {

// Property-list strings are Unicode text. libplist garbles bytes that are not UTF-8, so each
// invalid sequence becomes U+FFFD first: the result is at least well defined.
std::string validUTF8(const std::string& text)
{
    auto isContinuation = [&](std::size_t i) { return i < text.size() && (std::uint8_t(text[i]) & 0xC0) == 0x80; };
    std::string out;
    bool changed = false;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = std::uint8_t(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0;
        std::uint32_t codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = isContinuation(i + k);
            codePoint = (codePoint << 6) | (std::uint8_t(text[i + k]) & 0x3F);
        }
        static constexpr std::uint32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && codePoint >= Smallest[length] && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            changed = true;
            ++i;
            while (i < text.size() && (std::uint8_t(text[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return changed ? out : text;
}

// A string as libplist writes it: Unicode text, ending at the first NUL.
std::string propertyListText(const std::string& text)
{
    std::string valid = validUTF8(text);
    if (auto nul = valid.find('\0'); nul != std::string::npos)
        valid.resize(nul);
    return valid;
}

namespace {

constexpr std::uintmax_t MaximumSize = 64 * 1024 * 1024;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist hands dates across its API as 32-bit seconds and microseconds, which can't hold the
// far past or future and splits negative fractions wrongly. A one-object binary property list
// carries the date's exact double, so dates cross through that instead.
constexpr std::size_t DateObjectOffset = 8;
constexpr std::uint8_t DateMarker = 0x33;

Data singleDatePlist(double secondsSinceReference)
{
    Data bytes = { 'b', 'p', 'l', 'i', 's', 't', '0', '0', DateMarker };
    auto bits = std::bit_cast<std::uint64_t>(secondsSinceReference);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(bits >> shift));
    const std::uint8_t offsetTableOffset = std::uint8_t(bytes.size());
    bytes.push_back(DateObjectOffset);
    // Trailer: 6 unused bytes, offset size 1, reference size 1, 1 object, top object 0, then
    // the offset table's position, each count as 8 big-endian bytes.
    Data trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = offsetTableOffset;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

plist_t makeDateNode(Date date)
{
    Data bytes = singleDatePlist(date.timeIntervalSinceReferenceDate());
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), std::uint32_t(bytes.size()), &node);
    if (!node) {
        // Not expected; fall back to the 32-bit form.
        double seconds = date.timeIntervalSinceReferenceDate();
        double whole = std::floor(seconds);
        node = plist_new_date(std::int32_t(whole), std::int32_t((seconds - whole) * 1e6));
    }
    return node;
}

Date readDateNode(plist_t node)
{
    PlistPtr copy(plist_copy(node));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(copy.get(), &bytes, &length);
    double seconds = 0;
    if (bytes && length >= DateObjectOffset + 9 && std::uint8_t(bytes[DateObjectOffset]) == DateMarker) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i)
            bits = (bits << 8) | std::uint8_t(bytes[DateObjectOffset + 1 + i]);
        seconds = std::bit_cast<double>(bits);
    } else {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        seconds = double(sec) + double(usec) / 1e6;
    }
    if (bytes)
        plist_to_bin_free(bytes);
    return Date::fromTimeIntervalSinceReferenceDate(seconds);
}


// Whether the elements of an XML text nest no deeper than `limit`, counted without parsing it:
// libplist's XML reader recurses on nesting, so deeper text never reaches it.
bool xmlNestingWithin(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i)) {
        if (text.substr(i, 4) == "<!--") {
            i = text.find("-->", i);
        } else if (text.substr(i, 9) == "<![CDATA[") {
            i = text.find("]]>", i);
        } else if (text.substr(i, 2) == "</") {
            depth = depth > 0 ? depth - 1 : 0;
            i = text.find('>', i);
        } else {
            auto end = text.find('>', i);
            bool opens = end != std::string_view::npos && text[i + 1] != '?' && text[i + 1] != '!' && text[end - 1] != '/';
            if (opens && ++depth > limit)
                return false;
            i = end;
        }
        if (i == std::string_view::npos)
            break;
        ++i;
    }
    return true;
}

std::optional<PropertyList> fromNode(plist_t node, std::size_t depth)
{
    if (!node || depth > MaximumStoredNestingDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyList(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PropertyList(std::int64_t(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyList(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PropertyList(propertyListText(std::string(text ? text : "", text ? length : 0)));
    }
    case PLIST_DATE:
        return PropertyList(readDateNode(node));
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PropertyList(bytes ? Data(begin, begin + length) : Data());
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PropertyList(PropertyList::Uid { value });
    }
    case PLIST_ARRAY: {
        if (depth >= MaximumStoredNestingDepth)
            return std::nullopt;
        PropertyList::Array array;
        std::uint32_t count = plist_array_get_size(node);
        array.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto element = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!element)
                return std::nullopt;
            array.push_back(std::move(*element));
        }
        return PropertyList(std::move(array));
    }
    case PLIST_DICT: {
        if (depth >= MaximumStoredNestingDepth)
            return std::nullopt;
        PropertyList::Dictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        bool ok = iterator != nullptr;
        while (ok) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            auto converted = fromNode(value, depth + 1);
            if (!converted || !key)
                ok = false;
            else
                dictionary.insert_or_assign(validUTF8(key), std::move(*converted));
            std::free(key);
        }
        std::free(iterator);
        if (!ok)
            return std::nullopt;
        // The XML form of a UID is a dictionary holding only "CF$UID".
        if (dictionary.size() == 1) {
            auto* uid = dictionary.begin()->second.asInteger();
            if (dictionary.begin()->first == "CF$UID" && uid && *uid >= 0)
                return PropertyList(PropertyList::Uid { std::uint64_t(*uid) });
        }
        return PropertyList(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

plist_t toNode(const PropertyList& value)
{
    if (auto* b = value.asBool())
        return plist_new_bool(*b);
    if (auto* i = value.asInteger())
        return plist_new_uint(std::uint64_t(*i));
    if (auto* r = value.asReal())
        return plist_new_real(*r);
    if (auto* s = value.asString())
        return plist_new_string(validUTF8(*s).c_str());
    if (auto* d = value.asDate())
        return makeDateNode(*d);
    if (auto* d = value.asData())
        return plist_new_data(reinterpret_cast<const char*>(d->data()), d->size());
    if (auto* u = value.asUid())
        return plist_new_uid(u->value);
    if (auto* a = value.asArray()) {
        plist_t array = plist_new_array();
        for (auto& element : *a)
            plist_array_append_item(array, toNode(element));
        return array;
    }
    if (auto* d = value.asDictionary()) {
        // Members go out in the order of the keys as written, which is the order they have once
        // read back, so that writing what was read gives the same bytes. Keys that become equal
        // when written (text that is not UTF-8, a NUL) keep the member of the last of them.
        std::map<std::string, const PropertyList*> written;
        for (auto& [key, member] : *d)
            written.insert_or_assign(propertyListText(key), &member);
        plist_t dictionary = plist_new_dict();
        for (auto& [key, member] : written)
            plist_dict_set_item(dictionary, key.c_str(), toNode(*member));
        return dictionary;
    }
    return plist_new_string("");
}

// Leading number of a string, as the phone's string-to-number conversions read it: white space,
// an optional sign, digits with an optional fraction and exponent; 0 when there is none.
double leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const char* start = text.c_str() + i;
    char* end = nullptr;
    double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value))
        return 0;
    // strtod also takes hex, "inf" and "nan"; the phone reads only decimal numbers.
    for (const char* p = start; p < end; ++p) {
        char c = *p;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return 0;
    }
    return value;
}

}

std::optional<double> PropertyList::numberValue() const
{
    if (auto* i = asInteger())
        return double(*i);
    if (auto* r = asReal())
        return *r;
    return std::nullopt;
}

bool PropertyList::boolValue() const
{
    if (auto* b = asBool())
        return *b;
    if (auto* i = asInteger())
        return *i != 0;
    if (auto* r = asReal())
        return *r != 0;
    if (auto* s = asString()) {
        std::size_t i = 0;
        while (i < s->size() && std::isspace(static_cast<unsigned char>((*s)[i])))
            ++i;
        if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-'))
            ++i;
        while (i < s->size() && (*s)[i] == '0')
            ++i;
        if (i == s->size())
            return false;
        char c = (*s)[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

double PropertyList::doubleValue() const
{
    if (auto number = numberValue())
        return *number;
    if (auto* b = asBool())
        return *b ? 1 : 0;
    if (auto* s = asString())
        return leadingNumber(*s);
    return 0;
}

std::int64_t PropertyList::integerValue() const
{
    if (auto* i = asInteger())
        return *i;
    double value = doubleValue();
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return std::int64_t(value);
}

const PropertyList* PropertyList::find(const std::string& key) const
{
    auto* dictionary = asDictionary();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

std::optional<PropertyList> PropertyList::fromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > MaximumSize)
        return std::nullopt;
    // Binary property lists come from outside as often as not; our own reader fails cleanly
    // where libplist would abort (see BinaryPropertyListReader.h).
    if (BinaryPropertyListReader::isBinary(bytes))
        return BinaryPropertyListReader::read(bytes);
    // The <plist> element, each container, and the innermost value's element.
    constexpr std::size_t XMLElementsAroundNesting = 3;
    if (!xmlNestingWithin(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), MaximumStoredNestingDepth + XMLElementsAroundNesting))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), std::uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    return fromNode(root, 0);
}

std::optional<PropertyList> PropertyList::fromBytes(std::string_view text)
{
    return fromBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<PropertyList> PropertyList::readFile(const std::filesystem::path& file)
{
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error || size > MaximumSize)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    Data bytes(size);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return std::nullopt;
    return fromBytes(bytes);
}

Data PropertyList::toBinary() const
{
    return BinaryPropertyListWriter::write(*this);
}

std::string PropertyList::toXML() const
{
    PlistPtr root(toNode(*this));
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    std::string result(text ? text : "", text ? length : 0);
    if (text)
        plist_to_xml_free(text);
    return result;
}

}
