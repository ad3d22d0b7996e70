/*
 * Builds the side card that shows the inspected character and the poem's translation, appreciation
 * and notes, and keeps it in step with HomeState. The constructor builds the widget tree once and
 * wires the buttons to the speech service and to font-size steps. refresh runs at construction and
 * on the relevant fieldsChanged kinds. It recolours, re-applies fonts when the type scale changed,
 * and then fills the texts and shows or hides each section. The getters read back what refresh
 * wrote.
 */
#include "app/desktop/inspector_card.h"

#include "app/kit/chips.h"
#include "app/kit/colour.h"
#include "app/kit/flow_layout.h"
#include "app/kit/karaoke_text.h"
#include "app/kit/section_audio_controls.h"
#include "app/kit/spinner.h"
#include "app/kit/theme_tokens.h"
#include "core/models/word_glosses.h"
#include "core/services/i18n_extra.h"
#include "core/services/poem_notes_service.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/poem_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace verso {

namespace {

// This is passed to WorkspaceCard as the card's padding.
constexpr int kPadding = 20;
// This is the width of the translation panel's leading bar, also added to the panel's side margins
// so text clears the bar.
constexpr int kAccentBar = 4;
constexpr int kDividerBand = 17;
// This is the pixel size of the three heading icons.
constexpr int kIconPixels = 18;
// The appreciation's own colour, the same in every skin.
constexpr Argb kTealOnDark = 0xFF5AB3A8;
// applyColours and refresh each pick one of the two teals by the palette's brightness.
constexpr Argb kTealOnLight = 0xFF2B6560;

// Plain text format shows corpus text literally, even when it contains markup characters.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Several palette roles are set at once so the widget takes the colour whichever of them it paints
// with.
void setForeground(QWidget *widget, const QColor &c)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::Highlight, c);
    widget->setPalette(p);
}

// A rounded box with an optional bar on its leading edge.
class RoundedPanel : public QWidget {
public:
    using QWidget::QWidget;
    // applyColours sets these fields. An invalid border, the QColor default, draws no outline.
    QColor fill;
    QColor border;
    QColor bar;
    double radius = 14;
    int barWidth = 0;

    // visualRect mirrors the bar to the right edge in right-to-left layouts.
    QRect barRect() const
    {
        return QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, barWidth, height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-pixel border stroke inside the widget, so it is not
        // clipped at the edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, fill);
        if (barWidth > 0) {
            // Clipping to the rounded shape makes the bar follow the rounded corners.
            painter.setClipPath(shape);
            painter.fillRect(barRect(), bar);
            // Clipping is turned off before the border is drawn so the stroke is not cut by the
            // path.
            painter.setClipping(false);
        }
        if (border.isValid()) {
            painter.setPen(QPen(border, 1));
            painter.drawPath(shape);
        }
    }
};

Chip *chipButton(QWidget *parent)
{
    auto *chip = new Chip(ChipKind::action, parent, true);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return chip;
}

// Text buttons without a box, in a colour of their own (A-, A+).
QToolButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Under the screen's style sheet a label takes its colour from a rule, so a colour of its
// own is a rule of its own.
void setTextColour(QWidget *widget, const QColor &c)
{
    // The transparent background and no border keep the rule from giving the label a box of its
    // own. HexArgb keeps the alpha channel.
    widget->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                              .arg(c.name(QColor::HexArgb)));
}

} // namespace

InspectorCard::InspectorCard(HomeState *state, QWidget *parent)
    : WorkspaceCard(state, kPadding, parent), _state(state)
{
    setObjectName(QStringLiteral("inspectorCard"));
    // The scroll area comes from WorkspaceCard and is kept for later use.
    _scroll = scrollArea();
    QWidget *content = this->content();
    QVBoxLayout *column = this->column();

    // ---- Inspector box ----
    auto *box = new RoundedPanel(content);
    // The panel is stored as a plain widget. applyColours and accentBarRect cast it back, which
    // holds because it is always created as a RoundedPanel.
    _inspector = box;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(tokens::inspectorBoxPaddingH, tokens::inspectorBoxPaddingV,
                                  tokens::inspectorBoxPaddingH, tokens::inspectorBoxPaddingV);
    boxColumn->setSpacing(tokens::inspectorBoxGap);
    _hint = plainLabel(box);
    boxColumn->addWidget(_hint);
    auto *tileRow = new QHBoxLayout;
    tileRow->setSpacing(tokens::inspectorTileGap);
    auto *tile = new QPushButton(box);
    tile->setFixedSize(tokens::inspectorTile, tokens::inspectorTile);
    tile->setCursor(Qt::PointingHandCursor);
    _tile = tile;
    tileRow->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(tokens::inspectorLineGap);
    _readings = plainLabel(box);
    _codes = plainLabel(box);
    _gloss = plainLabel(box);
    // The readings, codes and gloss can be selected with the mouse for copying.
    for (QLabel *label : {_readings, _codes, _gloss}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
    }
    tileRow->addLayout(lines, 1);
    boxColumn->addLayout(tileRow);
    auto *chips = new QWidget(box);
    auto *chipRow = new FlowLayout(chips, 6);
    chipRow->setContentsMargins(0, 0, 0, 0);
    Chip *readChar = chipButton(chips);
    Chip *readWord = chipButton(chips);
    for (Chip *chip : {readChar, readWord}) {
        chipRow->addWidget(chip);
    }
    _readChar = readChar;
    _readWord = readWord;
    boxColumn->addWidget(chips);
    column->addWidget(box);
    column->addSpacing(tokens::inspectorToPanel);

    // The tile and the read-character chip share this lambda. It does nothing when no character is
    // inspected.
    auto speakChar = [this] {
        if (const auto &annotation = _state->inspectedChar())
            _state->tts()->speak(annotation->character, QStringLiteral("char"), _state->ttsDialect());
    };
    connect(tile, &QPushButton::clicked, this, speakChar);
    connect(readChar, &QToolButton::clicked, this, speakChar);
    // The word is spoken under the same "char" section name that speakChar uses.
    connect(readWord, &QToolButton::clicked, this, [this] {
        _state->tts()->speak(_state->inspectedWord(), QStringLiteral("char"), _state->ttsDialect());
    });

    // ---- Translation panel ----
    auto *panel = new RoundedPanel(content);
    panel->radius = 16;
    panel->barWidth = kAccentBar;
    _panel = panel;
    auto *panelColumn = new QVBoxLayout(panel);
    // Both side margins include the bar width because the bar moves to the right side in
    // right-to-left layouts.
    panelColumn->setContentsMargins(kAccentBar + 16, 14, kAccentBar + 16, 16);
    panelColumn->setSpacing(tokens::panelGap);

    auto *heading = new QWidget(panel);
    auto *headingRow = new FlowLayout(heading, 8);
    headingRow->setContentsMargins(0, 0, 0, 0);
    auto *titleGroup = new QWidget(heading);
    auto *titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(tokens::headingIconGap);
    _bookIcon = new QLabel(titleGroup);
    titleRow->addWidget(_bookIcon);
    _title = new QLabel(titleGroup);
    _title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(_title);
    // refresh shows this spinner only while notes are loading and nothing is cached.
    _spinner = new Spinner(12, 1.8, titleGroup);
    titleRow->addWidget(_spinner);
    headingRow->addWidget(titleGroup);
    auto *tools = new QWidget(heading);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(tokens::panelToolGap);
    QToolButton *smaller = textButton(QStringLiteral("A-"), tools);
    QToolButton *larger = textButton(QStringLiteral("A+"), tools);
    for (QToolButton *b : {smaller, larger})
        toolRow->addWidget(b);
    _smaller = smaller;
    _larger = larger;
    // These only step the size in HomeState. refresh reads the new size back from there.
    connect(smaller, &QToolButton::clicked, this, [this] { _state->stepTranslationFontSize(-1); });
    connect(larger, &QToolButton::clicked, this, [this] { _state->stepTranslationFontSize(1); });
    // The audio controls take the same section name as the KaraokeText below them. refresh sets
    // them up with the current text.
    _translationControls = new SectionAudioControls(state->tts(), QStringLiteral("translation"), tools);
    toolRow->addWidget(_translationControls);
    headingRow->addWidget(tools);
    panelColumn->addWidget(heading);
    _translation = new KaraokeText(state, QStringLiteral("translation"), panel);
    _translation->setObjectName(QStringLiteral("translationText"));
    panelColumn->addWidget(_translation);

    auto *appreciationDivider = new Hairline(kDividerBand, panel);
    _appreciationDivider = appreciationDivider;
    panelColumn->addWidget(appreciationDivider);
    _appreciationHeading = new QWidget(panel);
    auto *appreciationRow = new FlowLayout(_appreciationHeading, 8);
    appreciationRow->setContentsMargins(0, 0, 0, 0);
    auto *appreciationGroup = new QWidget(_appreciationHeading);
    auto *appreciationTitleRow = new QHBoxLayout(appreciationGroup);
    appreciationTitleRow->setContentsMargins(0, 0, 0, 0);
    appreciationTitleRow->setSpacing(tokens::headingIconGap);
    _sparkleIcon = new QLabel(appreciationGroup);
    appreciationTitleRow->addWidget(_sparkleIcon);
    _appreciationTitle = new QLabel(appreciationGroup);
    _appreciationTitle->setTextFormat(Qt::PlainText);
    appreciationTitleRow->addWidget(_appreciationTitle);
    appreciationRow->addWidget(appreciationGroup);
    _appreciationControls =
        new SectionAudioControls(state->tts(), QStringLiteral("appreciation"), _appreciationHeading);
    appreciationRow->addWidget(_appreciationControls);
    panelColumn->addWidget(_appreciationHeading);
    _appreciation = new KaraokeText(state, QStringLiteral("appreciation"), panel);
    _appreciation->setObjectName(QStringLiteral("appreciationText"));
    panelColumn->addWidget(_appreciation);

    auto *notesDivider = new Hairline(kDividerBand, panel);
    _notesDivider = notesDivider;
    panelColumn->addWidget(notesDivider);
    _notesHeading = new QWidget(panel);
    auto *notesRow = new QHBoxLayout(_notesHeading);
    notesRow->setContentsMargins(0, 0, 0, 0);
    notesRow->setSpacing(tokens::headingIconGap);
    _notesIcon = new QLabel(_notesHeading);
    notesRow->addWidget(_notesIcon);
    _notesTitle = new QLabel(_notesHeading);
    _notesTitle->setTextFormat(Qt::PlainText);
    notesRow->addWidget(_notesTitle);
    notesRow->addStretch(1);
    panelColumn->addWidget(_notesHeading);
    // Notes are never recited: a block of their own section name stays plain.
    _notes = new KaraokeText(state, QStringLiteral("notes"), panel);
    _notes->setObjectName(QStringLiteral("notesText"));
    panelColumn->addWidget(_notes);

    column->addWidget(panel);
    column->addStretch(1);

    // Only these change kinds repaint the card, and every other kind is ignored.
    connect(state, &HomeState::fieldsChanged, this, [this](HomeChanges changes) {
        if (changes & (HomeChange::Selection | HomeChange::Locale | HomeChange::Notes | HomeChange::Corpus
                       | HomeChange::Skin | HomeChange::Reading))
            refresh();
    });
    // The first fill happens here, so the card is complete before any change arrives.
    refresh();
}

QString InspectorCard::readingsText() const
{
    return _readings->text();
}

QString InspectorCard::codesText() const
{
    return _codes->text();
}

// refresh hides the gloss when it is empty. isVisibleTo the box makes the answer independent of
// whether the card itself is on screen.
QString InspectorCard::glossText() const
{
    return _gloss->isVisibleTo(_inspector) ? _gloss->text() : QString();
}

QString InspectorCard::translationTitle() const
{
    return _title->text();
}

bool InspectorCard::notesSpinnerShown() const
{
    // Visibility is measured relative to the panel, as in the two getters below.
    return _spinner->isVisibleTo(_panel);
}

bool InspectorCard::appreciationShown() const
{
    return _appreciation->isVisibleTo(_panel);
}

bool InspectorCard::notesShown() const
{
    return _notes->isVisibleTo(_panel);
}

QRect InspectorCard::accentBarRect() const
{
    return static_cast<const RoundedPanel *>(_panel)->barRect();
}

// The key is the skin number. When the skin has not changed, this returns before touching any
// style sheet, so frequent refreshes stay cheap.
void InspectorCard::applyColours()
{
    const VersoPalette &p = paletteFor(_state->skin());
    const QColor teal = roleColour(p.brightness == VersoBrightness::dark ? kTealOnDark : kTealOnLight);
    const QString key = QString::number(int(_state->skin()));
    if (key == _colourKey)
        return;
    _colourKey = key;
    setForeground(this, roleColour(p.text));
    auto *box = static_cast<RoundedPanel *>(_inspector);
    box->fill = roleColour(p.surfaceAlt);
    box->border = roleColour(p.border);
    auto *panel = static_cast<RoundedPanel *>(_panel);
    panel->fill = roleColour(p.surfaceAlt, 0.72);
    panel->bar = roleColour(p.accent);
    for (QWidget *divider : {_appreciationDivider, _notesDivider})
        static_cast<Hairline *>(divider)->setColour(roleColour(p.border));
    setTextColour(_hint, roleColour(p.accent));
    setTextColour(_readings, roleColour(p.text));
    setTextColour(_codes, roleColour(p.mutedText));
    setTextColour(_gloss, roleColour(p.text));
    setTextColour(_title, roleColour(p.accent));
    setForeground(_spinner, roleColour(p.accent));
    setTextColour(_smaller, roleColour(p.mutedText));
    setTextColour(_larger, roleColour(p.text));
    setTextColour(_appreciationTitle, teal);
    setTextColour(_notesTitle, roleColour(p.mutedText));
    // The tile gets a full style-sheet rule because, under the screen's style sheet, a push
    // button's colours come from rules and not from its palette.
    _tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 10px; }")
                             .arg(roleColour(p.surface).name(QColor::HexArgb), roleColour(p.text).name(QColor::HexArgb),
                                  roleColour(p.border).name(QColor::HexArgb)));
    _bookIcon->setPixmap(ligatureIcon(QStringLiteral("menu_book"), roleColour(p.accent), kIconPixels)
                             .pixmap(kIconPixels, kIconPixels));
    _sparkleIcon->setPixmap(ligatureIcon(QStringLiteral("auto_awesome"), teal, kIconPixels)
                                .pixmap(kIconPixels, kIconPixels));
    _notesIcon->setPixmap(ligatureIcon(QStringLiteral("sticky_note_2"), roleColour(p.mutedText), kIconPixels)
                              .pixmap(kIconPixels, kIconPixels));
    _readChar->setIcon(ligatureIcon(QStringLiteral("volume_up"), roleColour(p.accent), 16));
    _readWord->setIcon(ligatureIcon(QStringLiteral("record_voice_over"), roleColour(p.accent), 16));
    // The RoundedPanel colours are plain fields, so a repaint has to be asked for.
    update();
}

// refresh calls this only when typeScaleChanged reports a change.
void InspectorCard::applyType()
{
    _hint->setFont(typeFont(_hint, 11.5, QFont::Bold));
    _tile->setFont(typeFont(_tile, 28));
    _readings->setFont(typeFont(_readings, 12, QFont::DemiBold));
    for (QLabel *label : {_codes, _gloss})
        label->setFont(typeFont(label, 12));
    for (QLabel *heading : {_title, _appreciationTitle})
        heading->setFont(typeFont(heading, 14, QFont::ExtraBold, 0.6));
    _notesTitle->setFont(typeFont(_notesTitle, 13, QFont::Bold));
    _smaller->setFont(typeFont(_smaller, 12, QFont::Bold));
    _larger->setFont(typeFont(_larger, 13, QFont::Bold));
}

void InspectorCard::refresh()
{
    // Colours are applied before the poem check, so the skin follows even while loading.
    applyColours();
    if (typeScaleChanged())
        applyType();
    // While loading, or with no poem, the earlier content stays as it was.
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    if (!poem)
        return;
    const LocaleItem &locale = _state->activeLocale();
    const VersoPalette &p = paletteFor(_state->skin());
    const QColor teal = roleColour(p.brightness == VersoBrightness::dark ? kTealOnDark : kTealOnLight);

    // ---- Inspector ----
    const std::optional<CharAnnotation> &inspected = _state->inspectedChar();
    // The box is shown only for an annotated character, and is hidden otherwise.
    const bool showInspector = inspected && inspected->isAnnotated();
    _inspector->setVisible(showInspector);
    if (showInspector) {
        const QString &word = _state->inspectedWord();
        const InspectorTexts texts =
            inspectorTexts(*inspected, word, locale.code, WordGlosses::shared().glossFor(word));
        _hint->setText(I18nExtra::t(locale.code, QStringLiteral("charHint")));
        _tile->setText(inspected->character);
        _tile->setAccessibleName(inspected->character);
        _readings->setText(texts.readings);
        _codes->setText(texts.codes);
        QString glosses = texts.gloss;
        // A character gloss and a word gloss are joined with a newline. Either one alone stands
        // without it.
        if (!texts.wordGloss.isEmpty())
            glosses += (glosses.isEmpty() ? QString() : QStringLiteral("\n")) + texts.wordGloss;
        _gloss->setText(glosses);
        _gloss->setVisible(!glosses.isEmpty());
        // The escaped text goes on the chip, and the raw text becomes its accessible name.
        _readChar->setText(escapeMnemonic(texts.readChar));
        _readChar->setAccessibleName(texts.readChar);
        _readWord->setText(escapeMnemonic(texts.readWord));
        _readWord->setAccessibleName(texts.readWord);
        // The read-word chip is hidden when there is no word reading to offer.
        _readWord->setVisible(!texts.readWord.isEmpty());
    }

    // ---- Translation panel ----
    const PoemPanelTexts texts = _state->panelTextsFor(*poem, locale);
    _title->setText(locale.t(QStringLiteral("translationTitle"), QStringLiteral("白话译文")));
    // The spinner shows only while notes are loading and the cache holds nothing for this slug and
    // locale.
    _spinner->setVisible(_state->notesLoading() && !PoemNotesService::getCachedSync(poem->slug, locale.code));
    const double size = _state->translationFontSize();
    KaraokeText::Style style;
    style.font = font();
    style.text = roleColour(p.text);
    style.section = roleColour(p.accent);
    // The reader's size, grown by the locale's optical scale like every text of the screen.
    const double scale = typeScale();
    // For example, a size of 18 at a scale of 1.1 gives 19.8 pixels.
    style.pixels = size * scale;
    style.letterSpacing = 0.3;
    style.lineHeight = 1.9;
    _translation->setContent(texts.translation, style);
    _translationControls->setup(roleColour(p.accent), locale.code, texts.translation);

    // The divider, heading and text of a section are shown or hidden together, by whether its text
    // is empty.
    const bool appreciation = !texts.appreciation.isEmpty();
    for (QWidget *w : {_appreciationDivider, _appreciationHeading, static_cast<QWidget *>(_appreciation)})
        w->setVisible(appreciation);
    _appreciationTitle->setText(PoemNotesService::appreciationTitleFor(locale.code));
    KaraokeText::Style appreciationStyle = style;
    // A size of 18 gives 17.5, and a size of 30 is held at 23, before the scale is applied.
    appreciationStyle.pixels = std::clamp(size - 0.5, 14.5, 23.0) * scale;
    appreciationStyle.letterSpacing = 0.25;
    appreciationStyle.section = teal;
    _appreciation->setContent(texts.appreciation, appreciationStyle);
    _appreciationControls->setup(teal, locale.code, texts.appreciation);

    const bool notes = !texts.notes.isEmpty();
    for (QWidget *w : {_notesDivider, _notesHeading, static_cast<QWidget *>(_notes)})
        w->setVisible(notes);
    _notesTitle->setText(PoemNotesService::notesTitleFor(locale.code));
    KaraokeText::Style notesStyle = style;
    notesStyle.text = roleColour(p.mutedText);
    // A size of 18 gives 16, and a size of 12 is raised to 13.5, before the scale is applied.
    notesStyle.pixels = std::clamp(size - 2, 13.5, 21.0) * scale;
    notesStyle.letterSpacing = 0;
    notesStyle.lineHeight = 1.8;
    _notes->setContent(texts.notes, notesStyle);
    // Accessible names are set last, after the titles hold their texts for this locale.
    _notes->setAccessibleName(_notesTitle->text());
    setAccessibleName(_title->text());
    _translation->setAccessibleName(_title->text());
    _appreciation->setAccessibleName(_appreciationTitle->text());
}

} // namespace verso
