#pragma once
// Which espeak-ng voice speaks each language code the reader sends.
//
// | code  | espeak-ng voice | | code | espeak-ng voice |
// |-------|-----------------|-|------|-----------------|
// | zh-CN | cmn (Mandarin)  | | th   | th              |
// | zh-TW | cmn (Mandarin)  | | hi   | hi              |
// | zh-HK | yue (Cantonese) | | bn   | bn              |
// | en    | en-us           | | ur   | ur              |
// | de    | de              | | fa   | fa              |
// | fr    | fr              | | sv   | sv              |
// | es    | es              | | da   | da              |
// | ar    | ar              | | fi   | fi              |
// | ms    | ms              | | no   | nb (Bokmål)     |
// | my    | my              | | el   | el              |
// | vi    | vi              | | uk   | uk              |
// | id    | id              | | he   | he              |
// | ja    | ja              | | tl   | id (see below)  |
// | ko    | ko              | | cs   | cs              |
// | ru    | ru              | |      |                 |
// | pt    | pt-br           | |      |                 |
// | it    | it              | |      |                 |
// | nl    | nl              | |      |                 |
// | pl    | pl              | |      |                 |
// | tr    | tr              | |      |                 |
//
// espeak-ng 1.51 has no Filipino voice; Tagalog spelling is close to phonetic, and the
// Indonesian voice reads it more naturally than any other available one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verso::service {

struct VoiceChoice {
    std::string_view code;   // the language code of the request, e.g. "zh-HK"
    std::string_view voice;  // the espeak-ng voice name, e.g. "yue"
};

// The espeak-ng voice for a language code; nothing for a code outside the table.
std::optional<std::string_view> espeakVoiceFor(std::string_view code);

// Every entry, in table order.
const std::vector<VoiceChoice> &voiceTable();

} // namespace verso::service
