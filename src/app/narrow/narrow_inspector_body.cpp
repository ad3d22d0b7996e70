/*
 * Builds the inspector as one column holding a character row (tile, three wrapped labels and two
 * speaking chips in a flow) and a hint label, and refresh leaves only one of the two visible.
 * setTheme restyles the fonts, colours, tile style sheet and chip icons. refresh reads HomeState's
 * inspected character and word and the active locale, and fills the texts through inspectorTexts.
 * The tile and the read-character chip share one lambda that speaks the inspected character, while
 * the read-word chip speaks the inspected word. The getters report what is shown and return an
 * empty string or null for parts that are hidden.
 */
#include "app/narrow/narrow_inspector_body.h"

#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/poem_texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verso {

namespace {
// Side of the square tile, its corner radius in the style sheet, the glyph's font size and the
// chip icon size, all in pixels.
constexpr int kTile = 46;
constexpr double kTileRadius = 10;
constexpr double kTilePx = 26;
constexpr int kChipIcon = 13;
} // namespace

NarrowInspectorBody::NarrowInspectorBody(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setObjectName(QStringLiteral("narrowInspector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _character = new QWidget(this);
    auto *row = new QHBoxLayout(_character);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::narrowInspectorTileGap);
    _tile = new QPushButton(_character);
    _tile->setFixedSize(kTile, kTile);
    _tile->setCursor(Qt::PointingHandCursor);
    row->addWidget(_tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(tokens::narrowInspectorLineGap);
    // The sizes and weights given here match the theme fonts that setTheme sets later, so the
    // labels measure the same before and after the first theme.
    _readings = new PlainLabel(12.0, QFont::DemiBold, _character);
    _codes = new PlainLabel(11.5, QFont::Normal, _character);
    _gloss = new PlainLabel(12.0, QFont::Normal, _character);
    // Word wrap keeps long readings within the narrow width, and mouse selection lets the texts be
    // copied.
    for (PlainLabel *label : {_readings, _codes, _gloss}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
    }
    lines->addSpacing(tokens::narrowInspectorLinesToChips);
    auto *chips = new QWidget(_character);
    auto *chipRow = new FlowLayout(chips, 6);
    chipRow->setContentsMargins(0, 0, 0, 0);
    _readChar = new Chip(ChipKind::action, chips, true);
    _readWord = new Chip(ChipKind::action, chips, true);
    for (Chip *chip : {_readChar, _readWord}) {
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The chips' 11 px font is set once here, and setTheme leaves it alone.
        QFont f = chip->font();
        f.setPixelSize(11);
        chip->setFont(f);
        chipRow->addWidget(chip);
    }
    lines->addWidget(chips);
    row->addLayout(lines, 1);
    column->addWidget(_character);

    _hint = new PlainLabel(13, QFont::Normal, this);
    _hint->setWordWrap(true);
    _hint->setContentsMargins(0, tokens::narrowInspectorHintPaddingV, 0, tokens::narrowInspectorHintPaddingV);
    column->addWidget(_hint);

    // The character is read when the click happens, not when the lambda is made, so it follows
    // later inspections; with no inspected character a click does nothing.
    auto speakChar = [this] {
        if (const auto &annotation = _state->inspectedChar())
            _state->tts()->speak(annotation->character, QStringLiteral("char"), _state->ttsDialect());
    };
    connect(_tile, &QPushButton::clicked, this, speakChar);
    connect(_readChar, &QToolButton::clicked, this, speakChar);
    connect(_readWord, &QToolButton::clicked, this, [this] {
        _state->tts()->speak(_state->inspectedWord(), QStringLiteral("char"), _state->ttsDialect());
    });
}

void NarrowInspectorBody::setTheme(const Theme &theme)
{
    _theme = theme;
    _readings->setFont(theme.font(12, QFont::DemiBold));
    _codes->setFont(theme.font(11.5));
    _gloss->setFont(theme.font(12));
    _hint->setFont(theme.font(13));
    _readings->setColour(theme.color(Theme::Role::text));
    _codes->setColour(theme.color(Theme::Role::mutedText));
    _gloss->setColour(theme.color(Theme::Role::text));
    _hint->setColour(theme.color(Theme::Role::mutedText));
    _tile->setFont(theme.font(kTilePx));
    // HexArgb keeps the theme colours' alpha; the first arg call fills %1 to %3 and the second
    // fills %4 with the radius.
    _tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: %4px; padding: 0; }")
                             .arg(theme.color(Theme::Role::surfaceAlt).name(QColor::HexArgb),
                                  theme.color(Theme::Role::text).name(QColor::HexArgb),
                                  theme.color(Theme::Role::border).name(QColor::HexArgb))
                             .arg(kTileRadius));
    _readChar->setIcon(ligatureIcon(QStringLiteral("volume_up"), theme.color(Theme::Role::accent), kChipIcon));
    _readWord->setIcon(ligatureIcon(QStringLiteral("record_voice_over"), theme.color(Theme::Role::accent), kChipIcon));
}

void NarrowInspectorBody::refresh()
{
    // Without an active locale there is no code for the texts, so the widgets keep what they last
    // showed.
    if (!_state->hasActiveLocale())
        return;
    const QString &code = _state->activeLocale().code;
    const std::optional<CharAnnotation> &inspected = _state->inspectedChar();
    // A character that is inspected but not annotated counts as not shown, so the hint appears
    // instead.
    const bool shown = inspected && inspected->isAnnotated();
    _character->setVisible(shown);
    _hint->setVisible(!shown);
    // The hint text is set before the early return, so it follows the locale in both states.
    _hint->setText(I18nExtra::t(code, QStringLiteral("charHint")));
    if (!shown)
        return;
    const InspectorTexts texts = inspectorTexts(*inspected, _state->inspectedWord(), code);
    _tile->setText(inspected->character);
    _tile->setAccessibleName(inspected->character);
    _tile->setToolTip(texts.readChar);
    _readings->setText(texts.readings);
    _codes->setText(texts.codes);
    _gloss->setText(texts.gloss);
    // An empty gloss is hidden so it leaves no blank line, and glossText then reports an empty
    // string.
    _gloss->setVisible(!texts.gloss.isEmpty());
    _readChar->setLabel(texts.readChar);
    _readWord->setLabel(texts.readWord);
    _readWord->setVisible(!texts.readWord.isEmpty());
}

bool NarrowInspectorBody::showsCharacter() const
{
    // isHidden rather than isVisible, so the answer holds even while the inspector itself is off
    // screen.
    return !_character->isHidden();
}

QAbstractButton *NarrowInspectorBody::characterTile() const
{
    return _tile;
}

QString NarrowInspectorBody::readingsText() const
{
    return _readings->text();
}

QString NarrowInspectorBody::codesText() const
{
    return _codes->text();
}

QString NarrowInspectorBody::glossText() const
{
    return _gloss->isHidden() ? QString() : _gloss->text();
}

QAbstractButton *NarrowInspectorBody::readCharChip() const
{
    return _readChar;
}

QAbstractButton *NarrowInspectorBody::readWordChip() const
{
    // Null while refresh has hidden the word chip, which happens when there is no word text.
    return _readWord->isHidden() ? nullptr : _readWord;
}

QString NarrowInspectorBody::hintText() const
{
    return _hint->text();
}

} // namespace verso
