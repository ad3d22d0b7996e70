#pragma once
// What the command line asks the reader to show, beyond a poem link: the interface
// locale, skin, appearance and layout toggles. Used to render any state to a picture
// (`verso --screenshot=out.png --size=1280x800 --locale=zh-HK --cangjie=on ...`) and to
// open the reader in a given state. An option that is absent or not understood leaves
// the state as loaded; values are compared ignoring case.
#include "core/theme/app_themes.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

struct ViewOptions {
    std::optional<QString> screenshotPath; // --screenshot=PATH
    std::optional<QSize> size;             // --size=WIDTHxHEIGHT (logical pixels, 200..8192)
    std::optional<QString> locale;         // --locale=CODE (code or slug)
    std::optional<QString> poem;           // --poem=SLUG (or a bare slug / verso link)
    std::optional<VersoSkin> skin;         // --skin=ricePaper|minimalStudy|... or 0..4
    std::optional<VersoAppearanceMode> appearance; // --appearance=system|light|dark
    std::optional<bool> phonetic;          // --phonetic=on|off
    std::optional<bool> cangjie;
    std::optional<bool> quick;
    std::optional<bool> vertical;
    std::optional<bool> recite;
    std::optional<QString> search;         // --search=TEXT
    // The narrow arrangement's tab: --tab=read|library|bookmarks|settings (or 0..3).
    std::optional<int> tab;
    // Its translation card's half: --segment=translation|appreciation (or 0..1).
    std::optional<int> segment;

    // Whether any option changes the state (the screenshot path and size do not).
    bool changesState() const;

    static ViewOptions parse(const QStringList &arguments);
};

} // namespace verso
