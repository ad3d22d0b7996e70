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

// ---- Stacked texts (a title over its detail line) ----
inline constexpr int stackedTextGap = 2;

// ---- Settings body, dialog and language picker ----
inline constexpr int settingsCardGap = 2;       // after each card's shadow room
inline constexpr int groupIconPlate = 28;
inline constexpr int groupHeaderGap = 10;       // icon plate, title, trailing pill
inline constexpr int groupContentTop = 14;      // header to the group's content
inline constexpr int groupContentGap = 12;
inline constexpr int groupPillPaddingH = 8;
inline constexpr int groupPillPaddingV = 3;
inline constexpr int swatchGap = 10;
inline constexpr int voiceBoxPaddingStart = 14;
inline constexpr int voiceBoxPadding = 10;
inline constexpr int voiceDirectoryGap = 4;     // toggle to the list
inline constexpr int voiceDirectoryIndent = 4;
inline constexpr int voiceDirectoryRowGap = 2;
inline constexpr int voiceDirectoryRowPaddingV = 2;
inline constexpr int settingsTitleIcon = 24;
inline constexpr int settingsDialogGap = 10;    // title row, body and button; icon to title
inline constexpr int pickerPaddingH = 16;
inline constexpr int pickerPaddingTop = 24;     // room for the drag handle
inline constexpr int pickerPaddingBottom = 8;
inline constexpr int pickerGap = 10;

// ---- Inspector and translation panel ----
inline constexpr int inspectorBoxPaddingH = 14;
inline constexpr int inspectorBoxPaddingV = 12;
inline constexpr int inspectorBoxGap = 8;
inline constexpr int inspectorTile = 48;
inline constexpr int inspectorTileGap = 12;     // tile to its reading lines
inline constexpr int inspectorLineGap = 3;
inline constexpr int inspectorToPanel = 16;
inline constexpr int panelGap = 8;
inline constexpr int headingIconGap = 6;        // a heading's icon and title
inline constexpr int panelToolGap = 2;

// ---- Recitation controls ----
inline constexpr int sectionControlGap = 4;
inline constexpr int busyPaddingH = 6;          // the loading plate of a section control
inline constexpr int busyGap = 6;               // spinner to its percentage
inline constexpr int recitationBusyPaddingH = 12; // the poem card's loading button

// ---- Poem card ----
inline constexpr int titleToByline = 4;
inline constexpr int bylineToControls = 12;
inline constexpr int poemToTags = 8;

// ---- Mini window ----
inline constexpr int miniSkinMark = 18;
inline constexpr int miniHeaderGap = 6;
inline constexpr int miniDividerBand = 8;       // its line is painted
inline constexpr int miniTitleToByline = 2;
inline constexpr int miniBylineToLines = 4;
inline constexpr int miniControlGap = 6;

// ---- Share dialog ----
inline constexpr int shareChipGap = 6;
inline constexpr int shareLinkPaddingH = 10;
inline constexpr int shareButtonGap = 10;

// ---- Narrow arrangement ----
inline constexpr int narrowAppBarGap = 8;
inline constexpr int narrowLanguageToShare = 2;
inline constexpr int narrowSettingsPaddingH = 14;
inline constexpr int narrowSettingsPaddingTop = 12;
inline constexpr int narrowSettingsPaddingBottom = 28;
inline constexpr int narrowLibrarySectionGap = 8;
inline constexpr int narrowInspectorTileGap = 12;
inline constexpr int narrowInspectorLineGap = 3;
inline constexpr int narrowInspectorLinesToChips = 5;
inline constexpr int narrowInspectorHintPaddingV = 12;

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
