#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// A table of localized texts in the phone's ".strings" format:
///     /* comment */  // comment
///     "key" = "value";
/// Keys and values are quoted (or bare words of letters, digits and _ . - / :), with the escapes
/// \" \\ \n \t \r \0 and \Uxxxx (UTF-16, surrogate pairs joined); the text is UTF-8. A later
/// entry for the same key replaces the earlier one.
class StringTable {
public:
    StringTable() = default;

    /// None when the text is malformed; `error` then says where.
    static std::optional<StringTable> parse(std::string_view text, std::string* error = nullptr);

    /// The text for `key`, or nullptr.
    const std::string* find(std::string_view key) const;
    /// The text for `key`, or the key itself.
    std::string lookup(std::string_view key) const;
    /// Adds the entries of `other`, replacing texts of keys present in both.
    void merge(const StringTable& other);

    std::size_t size() const { return m_entries.size(); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return m_entries; }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

}
