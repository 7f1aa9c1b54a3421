#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The kinds of file a page loads, as budgets and totals count them.
enum class ResourceType : uint8_t { Html, Css, JavaScript, Image, Font, Media, Other };

constexpr int kResourceTypeCount = 7;
constexpr std::array<ResourceType, kResourceTypeCount> kResourceTypes
    = {ResourceType::Html, ResourceType::Css,   ResourceType::JavaScript, ResourceType::Image,
       ResourceType::Font, ResourceType::Media, ResourceType::Other};

constexpr int ResourceTypeIndex(ResourceType type)
{
    return int(type);
}

// A file's type: its first bytes first, where they name a format (a PNG
// is a picture whatever it is called), then its name's extension, then
// what the reference asked for (`fetchedAs`: a stylesheet link's file
// without an extension is CSS). `name` is a path or an address; a query
// or fragment after the name is no part of its extension.
ResourceType TypeOfResource(std::string_view name, std::string_view head, ResourceType fetchedAs);
// The type an extension names ("woff2" -> Font); Other with `known` false
// for one it does not know.
ResourceType TypeOfExtension(std::string_view name, bool *known = nullptr);

// For the eye: "HTML", "CSS", "JavaScript", "Bilder", "Schriften",
// "Medien", "Sonstiges".
QString ResourceTypeDisplayName(ResourceType type);
// For data (CSV, JSON) and budget files, as Lighthouse's budget.json names
// them: "document", "stylesheet", "script", "image", "font", "media",
// "other".
QString ResourceTypeBudgetName(ResourceType type);
std::optional<ResourceType> ResourceTypeFromBudgetName(QStringView name);

// A file's type as a page would load it, for files that no page names
// (the list's rows): its first bytes, then its name. Empty for a folder
// (no file a page loads); a file that cannot be read goes by its name.
std::optional<ResourceType> TypeOfFile(std::string_view path);

// TypeOfFile of each path, on `threads` threads: most of the time goes to
// opening files, which threads overlap. A set `stop` ends the work early;
// the types not found by then stay empty.
std::vector<std::optional<ResourceType>> TypesOfFiles(std::span<const std::string_view> paths, int threads,
                                                      const std::atomic<bool> *stop = nullptr);
