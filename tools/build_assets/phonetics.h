#pragma once
// The pipeline uses the reader's own pinyin spellings, so that a reading the reader
// derives at run time and one the pipeline writes always agree.
#include "core/models/pinyin_spelling.h"

namespace verso::tools {

using verso::PinyinSyllable;
using verso::bopomofoFromPinyin;
using verso::parsePinyin;
using verso::tonelessAscii;

} // namespace verso::tools
