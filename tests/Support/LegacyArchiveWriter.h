#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veldrin::test {

/// Writes files in the phone platform's keyed-archive format, for tests of code that reads the
/// previous app generation's data. Values are added to the object table one by one, each call
/// answering the reference to the new entry; `archive(root)` then makes the whole file.
///
///     LegacyArchiveWriter writer;
///     auto city = writer.dictionary({ { "key", writer.string("349727") }, { "city", writer.string("New York") } });
///     auto root = writer.object("AppModel", {}, { writer.array({ city }), writer.dictionary({}) });
///     plat::Data bytes = writer.binary(root);
class LegacyArchiveWriter {
public:
    using Uid = plat::PropertyList::Uid;
    /// A member of an object: a reference, or a scalar written inline (integers, reals, booleans,
    /// as the phone's archiver stores them under a key).
    using Member = plat::PropertyList;

    LegacyArchiveWriter();

    /// The reference to nil.
    static Uid nil() { return Uid { 0 }; }
    Uid string(const std::string& text);
    /// A number or boolean object.
    Uid number(plat::PropertyList value);
    Uid date(plat::Date date);
    Uid data(const plat::Data& bytes);
    Uid array(const std::vector<Uid>& elements, const std::string& className = "NSArray");
    Uid dictionary(const std::vector<std::pair<std::string, Uid>>& members, const std::string& className = "NSDictionary");
    /// An object of an archived class: keyed members, then the values written without a key
    /// (stored under "$0", "$1", ...).
    Uid object(const std::string& className, const std::vector<std::pair<std::string, Member>>& keyed,
               const std::vector<Uid>& unkeyed = {});
    /// A raw entry of the object table, for malformed archives.
    Uid raw(plat::PropertyList entry);
    /// The reference to the class entry of `className` (made on first use).
    Uid classEntry(const std::string& className);

    /// The whole archive with `root` at the top: a dictionary with "$archiver", "$version",
    /// "$top" and "$objects".
    plat::PropertyList archive(Uid root) const;
    plat::Data binary(Uid root) const { return archive(root).toBinary(); }
    std::string xml(Uid root) const { return archive(root).toXML(); }

private:
    Uid add(plat::PropertyList entry);

    plat::PropertyList::Array m_objects;
    std::map<std::string, Uid> m_classes;
};

}
