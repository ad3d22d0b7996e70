#pragma once
// The data records of the reader: poems and the corpus reader, the character lexicon and
// the interface locales.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/models/poem_corpus.h"
