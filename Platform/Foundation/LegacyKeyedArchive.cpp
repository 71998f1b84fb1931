/*
 * Parses a property list, follows its object table from the root reference and keeps the result as
 * one plain value tree that is then queried by key. The resolver walks the table recursively:
 * resolve guards an entry against bad indexes, depth, count and cycles, resolveEntry picks a
 * treatment by kind or class name, and the container and object helpers call resolve again for
 * their members. One resolver serves a whole archive, so its counters and path flags are shared by
 * all branches of the walk. A failure at any level travels up as an empty optional. The accessors
 * read only the finished tree.
 */
#include "Platform/Foundation/LegacyKeyedArchive.h"

#include "Platform/Foundation/Container.h"

#include <cmath>
#include <set>

namespace plat {

namespace {

// Deeper object graphs than this are refused rather than walked on the stack.
constexpr std::size_t MaximumDepth = 200;
// Strings and data copied out of the object table, counted at every reference.
constexpr std::size_t MaximumResolvedBytes = 64 * 1024 * 1024;

// These classes keep their elements as references under "NS.objects", so one routine handles them;
// the resolved value no longer tells a set from an array.
const std::set<std::string, std::less<>> ArrayClasses = {
    "NSArray", "NSMutableArray", "NSSet", "NSMutableSet", "NSOrderedSet", "NSMutableOrderedSet",
};
const std::set<std::string, std::less<>> DictionaryClasses = { "NSDictionary", "NSMutableDictionary" };
const std::set<std::string, std::less<>> StringClasses = { "NSString", "NSMutableString" };
const std::set<std::string, std::less<>> DataClasses = { "NSData", "NSMutableData" };

// Turns the object table into plain values. Every failure makes the whole archive unreadable:
// half an import is worse than none.
class Resolver {
public:
    // Borrows the table, which must outlive the resolver. The flags get one slot per entry, so an
    // index that passes the range check fits both.
    explicit Resolver(const PropertyList::Array& objects)
        : m_objects(objects)
        , m_onPath(objects.size(), false)
    {
    }

    // Nothing is cached: an entry referenced from ten places is walked and copied ten times and
    // adds at least ten to m_count.
    std::optional<PropertyList> resolve(PropertyList::Uid uid, std::size_t depth)
    {
        // The range test comes first because the subscripts below rely on it. Depth 200 still
        // passes and 201 fails; likewise the 100000th value passes and the next one fails.
        if (uid.value >= m_objects.size() || depth > MaximumDepth || ++m_count > LegacyKeyedArchive::MaximumResolvedValues)
            return std::nullopt;
        if (m_onPath[uid.value])
            return std::nullopt; // a cycle of references
        // The flag is up only while the entry's own subtree is walked. Two siblings may therefore
        // share entry 7, while a chain 5, 7, 5 is refused when 5 comes up again.
        m_onPath[uid.value] = true;
        auto result = resolveEntry(uid, m_objects[uid.value], depth);
        m_onPath[uid.value] = false;
        return result;
    }

private:
    std::optional<PropertyList> resolveEntry(PropertyList::Uid uid, const PropertyList& entry, std::size_t depth)
    {
        if (auto* text = entry.asString()) {
            // Only entry 0 stands for nil; the same text at another index stays an ordinary
            // string.
            if (uid.value == 0 && *text == "$null")
                return PropertyList();
            return counted(entry, text->size());
        }
        if (auto* bytes = entry.asData())
            return counted(entry, bytes->size());
        if (entry.isBool() || entry.isInteger() || entry.isReal() || entry.isDate())
            return entry;
        auto* fields = entry.asDictionary();
        if (!fields)
            return std::nullopt; // arrays, UIDs and nulls are never table entries
        // From here on the entry must name its class. Known classes are matched first, and an
        // unknown name is not an error: it ends in resolveObject.
        auto className = classNameOf(*fields);
        if (!className)
            return std::nullopt;
        if (ArrayClasses.contains(*className))
            return resolveArray(*fields, depth);
        if (DictionaryClasses.contains(*className))
            return resolveDictionary(*fields, depth);
        if (StringClasses.contains(*className)) {
            // The text must be written inline under its key. A reference there is not followed and
            // fails the kind test.
            const PropertyList* text = member(*fields, "NS.string");
            if (!text || !text->isString())
                return std::nullopt;
            return counted(*text, text->asString()->size());
        }
        if (DataClasses.contains(*className)) {
            const PropertyList* bytes = member(*fields, "NS.data");
            if (!bytes || !bytes->isData())
                return std::nullopt;
            return counted(*bytes, bytes->asData()->size());
        }
        if (*className == "NSDate") {
            const PropertyList* time = member(*fields, "NS.time");
            auto seconds = time ? time->numberValue() : std::nullopt;
            // NaN and the infinities are refused, so dates are built from finite numbers of
            // seconds only.
            if (!seconds || !std::isfinite(*seconds))
                return std::nullopt;
            return PropertyList(Date::fromTimeIntervalSinceReferenceDate(*seconds));
        }
        if (*className == "NSNull")
            return PropertyList();
        return resolveObject(*fields, *className, depth);
    }

    // Charges the bytes to a budget shared by the whole archive before handing the value on.
    // Exactly 67108864 bytes pass, one more fails. Dictionary keys are charged as well, since they
    // go through resolve; the field names of objects are not.
    std::optional<PropertyList> counted(const PropertyList& value, std::size_t bytes)
    {
        m_bytes += bytes;
        if (m_bytes > MaximumResolvedBytes)
            return std::nullopt;
        return value;
    }

    // The pointer leads into the given dictionary. Returning nullptr for an absent key lets
    // callers test for missing and wrong kind in one condition.
    static const PropertyList* member(const PropertyList::Dictionary& fields, const std::string& key)
    {
        auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    }

    // The name in the "$classname" entry that "$class" points at.
    std::optional<std::string> classNameOf(const PropertyList::Dictionary& fields) const
    {
        // The class entry is read straight from the table instead of through resolve, so it costs
        // no count and is not marked as being on the path.
        const PropertyList* classRef = member(fields, "$class");
        const PropertyList::Uid* uid = classRef ? classRef->asUid() : nullptr;
        if (!uid || uid->value >= m_objects.size())
            return std::nullopt;
        const PropertyList* name = m_objects[uid->value].find(LegacyKeyedArchive::ClassNameKey);
        if (!name || !name->isString() || name->asString()->empty())
            return std::nullopt;
        return *name->asString();
    }

    // A member value: a reference is resolved; scalars written inline (integers, booleans and
    // reals under a key) stay as they are.
    std::optional<PropertyList> resolveValue(const PropertyList& value, std::size_t depth)
    {
        // Following a reference goes one level deeper, and resolve does the counting for it; the
        // count further down is therefore for inline values only.
        if (auto* uid = value.asUid())
            return resolve(*uid, depth + 1);
        // Inline containers and nulls are refused, so a nil member has to be a reference to entry
        // 0.
        if (value.isArray() || value.isDictionary() || value.isNull())
            return std::nullopt;
        if (++m_count > LegacyKeyedArchive::MaximumResolvedValues)
            return std::nullopt;
        if (auto* text = value.asString())
            return counted(value, text->size());
        if (auto* bytes = value.asData())
            return counted(value, bytes->size());
        return value;
    }

    // "NS.objects" (and "NS.keys"): arrays of references.
    static const PropertyList::Array* references(const PropertyList::Dictionary& fields, const std::string& key)
    {
        const PropertyList* list = member(fields, key);
        const PropertyList::Array* array = list ? list->asArray() : nullptr;
        if (!array)
            return nullptr;
        // One element that is not a reference spoils the whole list. Callers depend on this check
        // when they dereference asUid() without testing it; an empty list passes.
        for (auto& element : *array) {
            if (!element.isUid())
                return nullptr;
        }
        return array;
    }

    // Order and duplicates are kept, and a nil element becomes a null value at its position, so
    // the result has as many elements as the list.
    std::optional<PropertyList> resolveArray(const PropertyList::Dictionary& fields, std::size_t depth)
    {
        const PropertyList::Array* elements = references(fields, "NS.objects");
        if (!elements)
            return std::nullopt;
        PropertyList::Array array;
        for (auto& element : *elements) {
            auto value = resolve(*element.asUid(), depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PropertyList(std::move(array));
    }

    std::optional<PropertyList> resolveDictionary(const PropertyList::Dictionary& fields, std::size_t depth)
    {
        const PropertyList::Array* keys = references(fields, "NS.keys");
        const PropertyList::Array* values = references(fields, "NS.objects");
        // Keys and values are paired by position, so lists of unequal length cannot be matched up.
        if (!keys || !values || keys->size() != values->size())
            return std::nullopt;
        PropertyList::Dictionary dictionary;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            // Both sides are resolved before the kind of the key is looked at. A value under a key
            // that is not a string is still counted, and can still fail the archive, although it
            // is then left out. Of two pairs with the same key text the later one wins.
            auto key = resolve(*(*keys)[i].asUid(), depth + 1);
            auto value = resolve(*(*values)[i].asUid(), depth + 1);
            if (!key || !value)
                return std::nullopt;
            // Only string keys have a place in our dictionaries; others are left out.
            if (auto* text = key->asString())
                dictionary.insert_or_assign(*text, std::move(*value));
        }
        return PropertyList(std::move(dictionary));
    }

    // Handles the classes without a treatment of their own by keeping each field under its own
    // name. "$class" is skipped because it leads to a class description, which has no "$class"
    // itself and would be refused as a value.
    std::optional<PropertyList> resolveObject(const PropertyList::Dictionary& fields, const std::string& className, std::size_t depth)
    {
        PropertyList::Dictionary object;
        for (auto& [key, value] : fields) {
            if (key == "$class")
                continue;
            auto resolved = resolveValue(value, depth);
            if (!resolved)
                return std::nullopt;
            object.insert_or_assign(key, std::move(*resolved));
        }
        // Written last, so the real class name replaces a field that happens to be called
        // "$classname".
        object.insert_or_assign(LegacyKeyedArchive::ClassNameKey, PropertyList(className));
        return PropertyList(std::move(object));
    }

    const PropertyList::Array& m_objects;
    // True for the entries between the root and the one being resolved.
    std::vector<bool> m_onPath;
    // Values met so far in the whole walk; it is never lowered when a branch is finished.
    std::size_t m_count { 0 };
    std::size_t m_bytes { 0 };
};

}

// values() dereferences the dictionary without a test, so the object handed in must be one.
LegacyKeyedArchive::LegacyKeyedArchive(PropertyList object, std::string className)
    : m_object(std::move(object))
    , m_className(std::move(className))
{
}

std::optional<LegacyKeyedArchive> LegacyKeyedArchive::fromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > MaximumFileSize)
        return std::nullopt;
    auto archive = PropertyList::fromBytes(bytes);
    if (!archive)
        return std::nullopt;
    const PropertyList* objects = archive->find("$objects");
    const PropertyList* top = archive->find("$top");
    const PropertyList* root = top ? top->find("root") : nullptr;
    if (!objects || !objects->isArray() || !root || !root->isUid())
        return std::nullopt;
    // The resolver borrows the table held by archive, which stays alive until this function
    // returns.
    Resolver resolver(*objects->asArray());
    auto resolved = resolver.resolve(*root->asUid(), 0);
    // A root that resolves to a string, an array or null carries no class name, so fromObject
    // turns it down.
    return resolved ? fromObject(*resolved) : std::nullopt;
}

std::optional<LegacyKeyedArchive> LegacyKeyedArchive::readFile(const std::filesystem::path& file)
{
    auto bytes = files::read(file, MaximumFileSize);
    return bytes ? fromBytes(*bytes) : std::nullopt;
}

// The decoder keeps its own value and its own position for unkeyed values, so decoding a nested
// object does not move the parent's position.
std::optional<LegacyKeyedArchive> LegacyKeyedArchive::fromObject(const PropertyList& object)
{
    const PropertyList* name = object.find(ClassNameKey);
    if (!name || !name->isString())
        return std::nullopt;
    return LegacyKeyedArchive(object, *name->asString());
}

const PropertyList::Dictionary& LegacyKeyedArchive::values() const
{
    return *m_object.asDictionary();
}

// A field holding nil counts as contained, while decodeObject gives nullptr for it; together they
// tell nil from absent. The class name is hidden from both.
bool LegacyKeyedArchive::containsValueForKey(const std::string& key) const
{
    return key != ClassNameKey && values().contains(key);
}

const PropertyList* LegacyKeyedArchive::decodeObject(const std::string& key) const
{
    if (key == ClassNameKey)
        return nullptr;
    auto it = values().find(key);
    if (it == values().end() || it->second.isNull())
        return nullptr;
    return &it->second;
}

// The result 0 can mean absent, nil, another kind or a stored 0. Text is not converted, so the
// string "12" gives 0 too.
std::int64_t LegacyKeyedArchive::decodeInteger(const std::string& key) const
{
    const PropertyList* value = decodeObject(key);
    if (!value || !(value->isNumber() || value->isBool()))
        return 0;
    return value->integerValue();
}

bool LegacyKeyedArchive::decodeBool(const std::string& key) const
{
    const PropertyList* value = decodeObject(key);
    // The kind is tested before boolValue(), so text, data and containers read as false.
    return value && (value->isNumber() || value->isBool()) && value->boolValue();
}

double LegacyKeyedArchive::decodeDouble(const std::string& key) const
{
    const PropertyList* value = decodeObject(key);
    if (!value || !(value->isNumber() || value->isBool()))
        return 0;
    return value->doubleValue();
}

const PropertyList* LegacyKeyedArchive::decodeNextValue()
{
    // The position moves only on a hit. With "$0" and "$1" present, the third call looks for "$2",
    // returns nullptr, and so do the calls after it.
    auto it = values().find("$" + std::to_string(m_nextUnkeyed));
    if (it == values().end())
        return nullptr;
    ++m_nextUnkeyed;
    return &it->second;
}

}
