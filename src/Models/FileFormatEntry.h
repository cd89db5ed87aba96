#pragma once

#include "Models/EnumerationTable.h"
#include "Platform/ImageFileFormat.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Tessary {

// One case of an enumeration of file formats with the format it stands for. Its stored string is
// the name of that format's row in the format table (Platform/ImageFileFormat.h), which holds it
// once; presets and files keep it, so a row's name never changes.
//
// An enumeration that a picker shows gives each case its label as well, the format's name marked
// for the translator's file in the context its table names: QT_TRANSLATE_NOOP("X", "JPEG").
template<typename Enumeration>
struct FileFormatEntry
{
    Enumeration value;
    ImageFileFormat format;
    const char *label = nullptr;

    std::u16string_view storedText() const { return imageFileFormatInfo(format).name; }
    constexpr const char *labelSource() const { return label; }
};

// The table of an enumeration of file formats: an EnumerationTable whose cases take their stored
// strings from their formats.
template<typename Enumeration, std::size_t Count>
using FileFormatTable = EnumerationTable<Enumeration, Count, FileFormatEntry<Enumeration>>;

// The table of `entries`, which must list the cases 0, 1, 2, … in declaration order, each with a
// format of its own; `labelContext` as in EnumerationTable.
template<typename Enumeration, std::size_t Count>
consteval FileFormatTable<Enumeration, Count> fileFormatTable(const FileFormatEntry<Enumeration> (&entries)[Count],
                                                              const char *labelContext = nullptr)
{
    for (std::size_t i = 0; i < Count; ++i) {
        for (std::size_t j = i + 1; j < Count; ++j) {
            if (entries[i].format == entries[j].format)
                throw std::logic_error("two cases stand for one format");
        }
    }
    return enumerationTableOf<Enumeration>(entries, labelContext);
}

// The table of an enumeration of file formats that a picker shows, its labels translated in
// `Context`.
template<typename Enumeration, LabelContext Context, std::size_t Count>
consteval FileFormatTable<Enumeration, Count> fileFormatTable(const FileFormatEntry<Enumeration> (&entries)[Count])
{
    return fileFormatTable<Enumeration>(entries, Context.text);
}

// The format `value` stands for; nullopt for a value that is no case. The table lists case i at i.
template<typename Enumeration, std::size_t Count>
constexpr std::optional<ImageFileFormat> formatOf(const FileFormatTable<Enumeration, Count> &table, Enumeration value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < Count ? std::optional(table.entries[index].format) : std::nullopt;
}

// The case that stands for `format`; nullopt when none does.
template<typename Enumeration, std::size_t Count>
constexpr std::optional<Enumeration> caseOf(const FileFormatTable<Enumeration, Count> &table, ImageFileFormat format)
{
    for (const FileFormatEntry<Enumeration> &entry : table.entries) {
        if (entry.format == format)
            return entry.value;
    }
    return std::nullopt;
}

} // namespace Tessary
