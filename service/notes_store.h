#pragma once
// Poem notes from the content folder: <content>/notes/<slug>/<lang>.json, one JSON
// object per poem and interface language. Replies always carry the eight keys of
// the reader's notes record, whatever the file holds besides. Thread-safe (no state).
#include <filesystem>
#include <string>
#include <string_view>

namespace verso::service {

enum class NotesLookup { Found, Missing, Damaged };

// `slug` must pass isSafeSlug and `lang` isLanguageCodeShape before this is called.
// On Found, `json` is the reply body.
NotesLookup lookUpNotes(const std::filesystem::path &contentFolder, std::string_view slug,
                        std::string_view lang, std::string &json);

} // namespace verso::service
