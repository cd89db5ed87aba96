#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Tessary {

// One case of an enumeration with its fixed stored string.
template<typename Enumeration>
struct EnumerationEntry
{
    Enumeration value;
    std::u16string_view storedString;

    constexpr std::u16string_view storedText() const { return storedString; }
};

// The cases of an enumeration in their listed order with their stored strings: the one source of
// the enumeration's storedString, xFromStoredString, allXs and qHash (the pattern described in
// Models/CaptionPosition.h). Made by enumerationTable(), which requires the cases in declaration
// order, each once, so that a case listed twice or out of place fails the build. An entry of
// another kind (Models/FileFormatEntry.h) gives its stored string through storedText().
template<typename Enumeration, std::size_t Count, typename Entry = EnumerationEntry<Enumeration>>
struct EnumerationTable
{
    std::array<Entry, Count> entries;

    // All cases in their listed order.
    constexpr std::array<Enumeration, Count> values() const
    {
        std::array<Enumeration, Count> result{};
        for (std::size_t i = 0; i < Count; ++i)
            result[i] = entries[i].value;
        return result;
    }

    // The stored string of `value`; empty for a value that is no case.
    QString storedString(Enumeration value) const
    {
        for (const Entry &entry : entries) {
            if (entry.value == value) {
                const std::u16string_view stored = entry.storedText();
                return QString::fromRawData(reinterpret_cast<const QChar *>(stored.data()), qsizetype(stored.size()));
            }
        }
        return {};
    }

    // The case whose stored string is exactly `text` (letter case included), or nullopt.
    std::optional<Enumeration> fromStoredString(const QString &text) const
    {
        for (const Entry &entry : entries) {
            const std::u16string_view stored = entry.storedText();
            if (QStringView(stored.data(), qsizetype(stored.size())) == text)
                return entry.value;
        }
        return std::nullopt;
    }

    // Agrees with ==.
    static size_t hash(Enumeration value, size_t seed) noexcept { return ::qHash(static_cast<int>(value), seed); }
};

// The table of `entries` of any kind, which must list the cases 0, 1, 2, … in declaration order.
template<typename Enumeration, std::size_t Count, typename Entry>
consteval EnumerationTable<Enumeration, Count, Entry> enumerationTableOf(const Entry (&entries)[Count])
{
    EnumerationTable<Enumeration, Count, Entry> table{};
    for (std::size_t i = 0; i < Count; ++i) {
        if (static_cast<std::size_t>(entries[i].value) != i)
            throw std::logic_error("the cases are not listed in declaration order");
        table.entries[i] = entries[i];
    }
    return table;
}

// The table of `entries`, which must list the cases 0, 1, 2, … in declaration order.
template<typename Enumeration, std::size_t Count>
consteval EnumerationTable<Enumeration, Count> enumerationTable(const EnumerationEntry<Enumeration> (&entries)[Count])
{
    return enumerationTableOf<Enumeration>(entries);
}

} // namespace Tessary
