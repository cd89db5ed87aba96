#pragma once

#include <QAnyStringView>
#include <QCoreApplication>
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Tessary {

// One case of an enumeration with its fixed stored string, in UTF-8. An enumeration that a
// picker shows marks its stored strings for the translator's file, in the context its table
// names: {X::a, QT_TRANSLATE_NOOP("X", "A")}. Where the picker's label is not the stored string,
// the entry gives that label as well, marked likewise.
template<typename Enumeration>
struct EnumerationEntry
{
    Enumeration value;
    const char *storedString;
    const char *label = nullptr;

    constexpr std::string_view storedText() const { return storedString; }
    // The untranslated label.
    constexpr const char *labelSource() const { return label ? label : storedString; }
};

// The cases of an enumeration in their listed order with their stored strings: the one source of
// the enumeration's storedString, displayName, xFromStoredString, allXs and qHash (the pattern
// described in Models/CaptionPosition.h). Made by enumerationTable(), which requires the cases in
// declaration order, each once, so that a case listed twice or out of place fails the build. An
// entry of another kind (Models/FileFormatEntry.h) gives its stored string through storedText()
// (UTF-8 or UTF-16) and its label through labelSource() (null for none).
template<typename Enumeration, std::size_t Count, typename Entry = EnumerationEntry<Enumeration>>
struct EnumerationTable
{
    std::array<Entry, Count> entries;
    // The translation context of the pickers' labels; null for an enumeration no picker shows.
    const char *labelContext = nullptr;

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
            if (entry.value == value)
                return asString(entry.storedText());
        }
        return {};
    }

    // The label a picker shows for `value`, in the user's language: the entry's label (the
    // stored string unless the entry gives another) translated in labelContext, which without a
    // translation is that label itself; the stored string where the table names no context or
    // the entry no label; empty for a value that is no case. The stored string never changes
    // with the language.
    QString displayName(Enumeration value) const
    {
        for (const Entry &entry : entries) {
            if (entry.value != value)
                continue;
            const char *label = entry.labelSource();
            if (labelContext && label)
                return QCoreApplication::translate(labelContext, label);
            return asString(entry.storedText());
        }
        return {};
    }

    // The case whose stored string is exactly `text` (letter case included), or nullopt.
    std::optional<Enumeration> fromStoredString(const QString &text) const
    {
        for (const Entry &entry : entries) {
            if (QAnyStringView::equal(asView(entry.storedText()), text))
                return entry.value;
        }
        return std::nullopt;
    }

    // Agrees with ==.
    static size_t hash(Enumeration value, size_t seed) noexcept { return ::qHash(static_cast<int>(value), seed); }

private:
    static QAnyStringView asView(std::string_view utf8) { return QUtf8StringView(utf8.data(), qsizetype(utf8.size())); }
    static QAnyStringView asView(std::u16string_view utf16)
    {
        return QStringView(utf16.data(), qsizetype(utf16.size()));
    }
    static QString asString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
    // Literals of the program: no copy.
    static QString asString(std::u16string_view utf16)
    {
        return QString::fromRawData(reinterpret_cast<const QChar *>(utf16.data()), qsizetype(utf16.size()));
    }
};

// The table of `entries` of any kind, which must list the cases 0, 1, 2, … in declaration order;
// `labelContext` as in EnumerationTable.
template<typename Enumeration, std::size_t Count, typename Entry>
consteval EnumerationTable<Enumeration, Count, Entry> enumerationTableOf(const Entry (&entries)[Count],
                                                                         const char *labelContext = nullptr)
{
    EnumerationTable<Enumeration, Count, Entry> table{};
    for (std::size_t i = 0; i < Count; ++i) {
        if (static_cast<std::size_t>(entries[i].value) != i)
            throw std::logic_error("the cases are not listed in declaration order");
        table.entries[i] = entries[i];
    }
    table.labelContext = labelContext;
    return table;
}

// The table of `entries`, which must list the cases 0, 1, 2, … in declaration order.
template<typename Enumeration, std::size_t Count>
consteval EnumerationTable<Enumeration, Count> enumerationTable(const EnumerationEntry<Enumeration> (&entries)[Count])
{
    return enumerationTableOf<Enumeration>(entries);
}

// A string literal as a template argument: the translation context of a picker's labels.
template<std::size_t Size>
struct LabelContext
{
    char text[Size];

    consteval LabelContext(const char (&literal)[Size])
    {
        for (std::size_t i = 0; i < Size; ++i)
            text[i] = literal[i];
    }
};

// The table of an enumeration that a picker shows: as above, its labels translated in `Context`
// (the context of the entries' translation markers, the enumeration's name).
template<typename Enumeration, LabelContext Context, std::size_t Count>
consteval EnumerationTable<Enumeration, Count> enumerationTable(const EnumerationEntry<Enumeration> (&entries)[Count])
{
    return enumerationTableOf<Enumeration>(entries, Context.text);
}

} // namespace Tessary
