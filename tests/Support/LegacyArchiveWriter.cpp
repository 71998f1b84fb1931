/*
 * Builds the archive as one flat table whose entries refer to each other by index. The methods
 * that make values end in `add`, which appends an entry and answers its index, so parts are added
 * before the containers that refer to them. Class entries are shared through a map by name.
 * `archive` puts the table and the root's index into the outer dictionary and leaves the writer as
 * it was.
 */
#include "tests/Support/LegacyArchiveWriter.h"

namespace veldrin::test {

using plat::PropertyList;

LegacyArchiveWriter::LegacyArchiveWriter()
{
    // Must be the first entry, since `nil()` answers index 0; the next entry added gets index 1.
    m_objects.push_back(PropertyList("$null"));
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::add(PropertyList entry)
{
    m_objects.push_back(std::move(entry));
    return Uid { m_objects.size() - 1 };
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::raw(PropertyList entry)
{
    return add(std::move(entry));
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::classEntry(const std::string& className)
{
    // Two dates share one "NSDate" entry: the second call finds the index the first one stored.
    if (auto it = m_classes.find(className); it != m_classes.end())
        return it->second;
    auto uid = add(PropertyList::Dictionary {
        { "$classname", className },
        { "$classes", PropertyList::Array { className, "NSObject" } },
    });
    m_classes.emplace(className, uid);
    return uid;
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::string(const std::string& text)
{
    return add(PropertyList(text));
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::number(PropertyList value)
{
    return add(std::move(value));
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::date(plat::Date date)
{
    Uid type = classEntry("NSDate");
    // `NS.time` counts seconds from the start of 2001 UTC, not 1970: 978307260 since 1970 is
    // stored as 60.
    return add(PropertyList::Dictionary { { "$class", type }, { "NS.time", date.timeIntervalSince1970() - 978307200.0 } });
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::data(const plat::Data& bytes)
{
    return add(PropertyList(bytes));
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::array(const std::vector<Uid>& elements, const std::string& className)
{
    Uid type = classEntry(className);
    PropertyList::Array references(elements.begin(), elements.end());
    return add(PropertyList::Dictionary { { "$class", type }, { "NS.objects", std::move(references) } });
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::dictionary(const std::vector<std::pair<std::string, Uid>>& members, const std::string& className)
{
    PropertyList::Array keys, values;
    for (auto& [key, value] : members) {
        // Each key becomes a string entry of its own, and a key and its value hold the same
        // position in the two arrays. A repeated key is written twice, not merged.
        keys.push_back(string(key));
        values.push_back(value);
    }
    Uid type = classEntry(className);
    return add(PropertyList::Dictionary { { "$class", type }, { "NS.keys", std::move(keys) }, { "NS.objects", std::move(values) } });
}

LegacyArchiveWriter::Uid LegacyArchiveWriter::object(const std::string& className, const std::vector<std::pair<std::string, Member>>& keyed,
                                                     const std::vector<Uid>& unkeyed)
{
    PropertyList::Dictionary fields;
    fields.emplace("$class", classEntry(className));
    // Later writes win: a repeated key keeps its last value, a keyed "$class" replaces the
    // reference set above, and the first unkeyed value replaces a keyed "$0".
    for (auto& [key, value] : keyed)
        fields.insert_or_assign(key, value);
    for (std::size_t i = 0; i < unkeyed.size(); ++i)
        fields.insert_or_assign("$" + std::to_string(i), unkeyed[i]);
    return add(std::move(fields));
}

PropertyList LegacyArchiveWriter::archive(Uid root) const
{
    return PropertyList::Dictionary {
        { "$archiver", "NSKeyedArchiver" },
        { "$version", 100000 },
        { "$top", PropertyList::Dictionary { { "root", root } } },
        { "$objects", m_objects },
    };
}

}
