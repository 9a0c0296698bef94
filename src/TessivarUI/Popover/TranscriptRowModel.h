// What a recent transcript's row shows, decided without a widget: whether a
// click can expand it, which persona's badge it carries, and how long ago it
// was dictated, in words.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "TessivarCore/State/Persona.h"
#include "TessivarCore/State/TranscriptItem.h"

namespace tessivar {

// Longer texts, counted in user-perceived characters, can be expanded.
inline constexpr std::size_t collapsedCharacterLimit = 80;

// Expandable when there is an original text, the text holds a line feed, or
// it is longer than the limit.
bool isExpandable(const TranscriptItem& item);

// The persona that rewrote the item: only with an original text, the first
// persona of the list with the item's persona id.
std::optional<Persona> badgePersona(const TranscriptItem& item, std::span<const Persona> personas);
// The emoji, when there is one, then the name.
std::string badgeText(const Persona& persona);

// "5 minutes ago", "in 1 hour": the largest whole unit, numeric, in full.
std::string relativeTimeText(std::chrono::system_clock::time_point moment, std::chrono::system_clock::time_point now);

} // namespace tessivar
