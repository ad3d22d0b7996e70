#pragma once
// Named sizes and spacings of the screens, in logical pixels, next to the palette roles
// (theme.h). Widgets name these; they never write a size of their own. Type sizes are
// before the locale's optical scale (Theme::px applies it).
namespace verso::tokens {

// ---- Arrangement ----
inline constexpr int sidebarWidth = 284;
inline constexpr int workspacePadding = 24;
inline constexpr int toolbarGap = 16;      // toolbar to the cards below
inline constexpr int cardGap = 18;         // poem card to the translation panel
inline constexpr int poemCardStretch = 14; // against the panel's 10
inline constexpr int panelStretch = 10;
inline constexpr int hairline = 1;

// ---- Sidebar ----
inline constexpr int sidebarPaddingH = 16;
inline constexpr int sidebarPaddingTop = 18;
inline constexpr int sidebarPaddingBottom = 10;
inline constexpr int sidebarSectionGap = 12;
inline constexpr int brandMark = 38;
inline constexpr int brandMarkRadius = 10;
inline constexpr int brandGap = 10;
inline constexpr int searchRadius = 12;
inline constexpr int searchPaddingV = 8;
inline constexpr int searchPaddingH = 10;
inline constexpr int searchIcon = 18;

// ---- Chips and buttons ----
inline constexpr int chipGap = 6;
inline constexpr int chipRadius = 8;
inline constexpr int chipPaddingV = 4;
inline constexpr int chipPaddingH = 10;
inline constexpr int compactChipPaddingV = 2;
inline constexpr int compactChipPaddingH = 8;
inline constexpr int buttonRadius = 18;
inline constexpr int iconButtonPadding = 6;
inline constexpr int icon = 20;
inline constexpr int smallIcon = 16;
inline constexpr int languageChipRadius = 14;

// ---- Result list ----
inline constexpr int listRowInset = 4;   // around the tinted background
inline constexpr int listRowPadding = 8; // inside it
inline constexpr int listLineGap = 2;
inline constexpr int listRowRadius = 8;
inline constexpr double currentRowAlpha = 0.12;

// ---- Cards ----
inline constexpr int cardRadius = 18;
inline constexpr int cardPadding = 24;

// ---- Type sizes ----
inline constexpr double bodyPx = 14;
inline constexpr double appNamePx = 18;
inline constexpr double captionPx = 11;
inline constexpr double chipPx = 12;
inline constexpr double eraChipPx = 10.5;
inline constexpr double listTitlePx = 14;
inline constexpr double languageChipPx = 13;
inline constexpr double titlePx = 24;
inline constexpr double bylinePx = 13;

} // namespace verso::tokens
