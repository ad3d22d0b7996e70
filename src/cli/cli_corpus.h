#pragma once
// The corpus for verso-cli commands: the file given with "--corpus FILE", else the
// built-in "assets/data/poems_corpus.json"; and finding one poem by id or slug.
#include "core/models/poem.h"

#include <QString>
#include <optional>

namespace verso::cli {

class Options;

// The poems, or nothing with a one-line reason in `error`.
std::optional<PoemList> loadCorpus(const Options &options, QString *error);

// The first poem whose slug or id equals `idOrSlug`, ignoring case and surrounding blanks
// (indexOfPoemBySlug, the reader's lookup).
std::optional<Poem> findPoem(const PoemList &poems, const QString &idOrSlug);

// Loads the corpus and finds "--poem ID_OR_SLUG" in it; `error` says why not.
std::optional<Poem> poemFromOptions(const Options &options, QString *error);

} // namespace verso::cli
