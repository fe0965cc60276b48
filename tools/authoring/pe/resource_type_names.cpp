/*
 * Maps between the numbered resource types and their script names, both ways, by linear search of
 * one table.
 */
#include "authoring/pe/resource_type_names.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace sfx {
namespace {

// Numbers missing from the table, such as 13, have no name.
constexpr std::array<std::pair<std::string_view, uint16_t>, 21> kTypeNames = {{
    {"CURSOR", 1},        {"BITMAP", 2},      {"ICON", 3},        {"MENU", 4},
    {"DIALOG", 5},        {"STRING", 6},      {"FONTDIR", 7},     {"FONT", 8},
    {"ACCELERATOR", 9},   {"RCDATA", 10},     {"MESSAGETABLE", 11}, {"GROUP_CURSOR", 12},
    {"GROUP_ICON", 14},   {"VERSION", 16},    {"DLGINCLUDE", 17}, {"PLUGPLAY", 19},
    {"VXD", 20},          {"ANICURSOR", 21},  {"ANIICON", 22},    {"HTML", 23},
    {"MANIFEST", 24},
}};

}  // namespace

std::optional<uint16_t> ResourceTypeNumber(std::string_view name) {
  for (const auto& [known, number] : kTypeNames) {
    if (SameTextAscii(known, name)) return number;
  }
  return std::nullopt;
}

std::string_view ResourceTypeName(uint16_t number) {
  for (const auto& [known, value] : kTypeNames) {
    if (value == number) return known;
  }
  // An unlisted number gives an empty view.
  return {};
}

}  // namespace sfx
