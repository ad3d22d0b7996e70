#include "app/desktop/inspector_card.h"

#include "app/kit/flow_layout.h"
#include "app/kit/karaoke_text.h"
#include "app/kit/chips.h"
#include "app/kit/section_audio_controls.h"
#include "app/kit/spinner.h"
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

constexpr int kCardRadius = 18;
constexpr int kPadding = 20;
constexpr int kAccentBar = 4;
constexpr int kIconPixels = 18;
// The appreciation's own colour, the same in every skin.
constexpr Argb kTealOnDark = 0xFF5AB3A8;
constexpr Argb kTealOnLight = 0xFF2B6560;

QColor colour(Argb argb, double alpha = 1.0)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Fractional pixel sizes go through points at the widget's resolution.
QFont fontOf(const QWidget *widget, double pixels, int weight = QFont::Normal, double letterSpacing = 0)
{
    QFont font = widget->font();
    font.setPointSizeF(pixels * 72.0 / std::max(1, widget->logicalDpiY()));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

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
    QColor fill;
    QColor border;
    QColor bar;
    double radius = 14;
    int barWidth = 0;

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
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, fill);
        if (barWidth > 0) {
            painter.setClipPath(shape);
            painter.fillRect(barRect(), bar);
            painter.setClipping(false);
        }
        if (border.isValid()) {
            painter.setPen(QPen(border, 1));
            painter.drawPath(shape);
        }
    }
};

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent) { setFixedHeight(17); }
    QColor line;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), line);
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
    widget->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                              .arg(c.name(QColor::HexArgb)));
}

} // namespace

InspectorCard::InspectorCard(HomeState *state, QWidget *parent) : QFrame(parent), _state(state)
{
    setObjectName(QStringLiteral("inspectorCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_scroll);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    // ---- Inspector box ----
    auto *box = new RoundedPanel(content);
    _inspector = box;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 12, 14, 12);
    boxColumn->setSpacing(8);
    _hint = plainLabel(box);
    _hint->setFont(fontOf(this, 11.5, QFont::Bold));
    boxColumn->addWidget(_hint);
    auto *tileRow = new QHBoxLayout;
    tileRow->setSpacing(12);
    auto *tile = new QPushButton(box);
    tile->setFixedSize(48, 48);
    tile->setFont(fontOf(this, 28));
    tile->setCursor(Qt::PointingHandCursor);
    _tile = tile;
    tileRow->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    _readings = plainLabel(box);
    _readings->setFont(fontOf(this, 12, QFont::DemiBold));
    _codes = plainLabel(box);
    _codes->setFont(fontOf(this, 12));
    _gloss = plainLabel(box);
    _gloss->setFont(fontOf(this, 12));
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
        chip->setFont(fontOf(this, 11));
        chipRow->addWidget(chip);
    }
    _readChar = readChar;
    _readWord = readWord;
    boxColumn->addWidget(chips);
    column->addWidget(box);
    column->addSpacing(16);

    auto speakChar = [this] {
        if (const auto &annotation = _state->inspectedChar())
            _state->tts()->speak(annotation->character, QStringLiteral("char"), _state->ttsDialect());
    };
    connect(tile, &QPushButton::clicked, this, speakChar);
    connect(readChar, &QToolButton::clicked, this, speakChar);
    connect(readWord, &QToolButton::clicked, this, [this] {
        _state->tts()->speak(_state->inspectedWord(), QStringLiteral("char"), _state->ttsDialect());
    });

    // ---- Translation panel ----
    auto *panel = new RoundedPanel(content);
    panel->radius = 16;
    panel->barWidth = kAccentBar;
    _panel = panel;
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(kAccentBar + 16, 14, kAccentBar + 16, 16);
    panelColumn->setSpacing(8);

    auto *heading = new QWidget(panel);
    auto *headingRow = new FlowLayout(heading, 8);
    headingRow->setContentsMargins(0, 0, 0, 0);
    auto *titleGroup = new QWidget(heading);
    auto *titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    _bookIcon = new QLabel(titleGroup);
    titleRow->addWidget(_bookIcon);
    _title = new QLabel(titleGroup);
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(fontOf(this, 14, QFont::ExtraBold, 0.6));
    titleRow->addWidget(_title);
    _spinner = new Spinner(12, 1.8, titleGroup);
    titleRow->addWidget(_spinner);
    headingRow->addWidget(titleGroup);
    auto *tools = new QWidget(heading);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(2);
    QToolButton *smaller = textButton(QStringLiteral("A-"), tools);
    smaller->setFont(fontOf(this, 12, QFont::Bold));
    QToolButton *larger = textButton(QStringLiteral("A+"), tools);
    larger->setFont(fontOf(this, 13, QFont::Bold));
    for (QToolButton *b : {smaller, larger})
        toolRow->addWidget(b);
    _smaller = smaller;
    _larger = larger;
    connect(smaller, &QToolButton::clicked, this, [this] { _state->stepTranslationFontSize(-1); });
    connect(larger, &QToolButton::clicked, this, [this] { _state->stepTranslationFontSize(1); });
    _translationControls = new SectionAudioControls(state->tts(), QStringLiteral("translation"), tools);
    toolRow->addWidget(_translationControls);
    headingRow->addWidget(tools);
    panelColumn->addWidget(heading);
    _translation = new KaraokeText(state, QStringLiteral("translation"), panel);
    _translation->setObjectName(QStringLiteral("translationText"));
    panelColumn->addWidget(_translation);

    auto *appreciationDivider = new Hairline(panel);
    _appreciationDivider = appreciationDivider;
    panelColumn->addWidget(appreciationDivider);
    _appreciationHeading = new QWidget(panel);
    auto *appreciationRow = new FlowLayout(_appreciationHeading, 8);
    appreciationRow->setContentsMargins(0, 0, 0, 0);
    auto *appreciationGroup = new QWidget(_appreciationHeading);
    auto *appreciationTitleRow = new QHBoxLayout(appreciationGroup);
    appreciationTitleRow->setContentsMargins(0, 0, 0, 0);
    appreciationTitleRow->setSpacing(6);
    _sparkleIcon = new QLabel(appreciationGroup);
    appreciationTitleRow->addWidget(_sparkleIcon);
    _appreciationTitle = new QLabel(appreciationGroup);
    _appreciationTitle->setTextFormat(Qt::PlainText);
    _appreciationTitle->setFont(fontOf(this, 14, QFont::ExtraBold, 0.6));
    appreciationTitleRow->addWidget(_appreciationTitle);
    appreciationRow->addWidget(appreciationGroup);
    _appreciationControls =
        new SectionAudioControls(state->tts(), QStringLiteral("appreciation"), _appreciationHeading);
    appreciationRow->addWidget(_appreciationControls);
    panelColumn->addWidget(_appreciationHeading);
    _appreciation = new KaraokeText(state, QStringLiteral("appreciation"), panel);
    _appreciation->setObjectName(QStringLiteral("appreciationText"));
    panelColumn->addWidget(_appreciation);

    auto *notesDivider = new Hairline(panel);
    _notesDivider = notesDivider;
    panelColumn->addWidget(notesDivider);
    _notesHeading = new QWidget(panel);
    auto *notesRow = new QHBoxLayout(_notesHeading);
    notesRow->setContentsMargins(0, 0, 0, 0);
    notesRow->setSpacing(6);
    _notesIcon = new QLabel(_notesHeading);
    notesRow->addWidget(_notesIcon);
    _notesTitle = new QLabel(_notesHeading);
    _notesTitle->setTextFormat(Qt::PlainText);
    _notesTitle->setFont(fontOf(this, 13, QFont::Bold));
    notesRow->addWidget(_notesTitle);
    notesRow->addStretch(1);
    panelColumn->addWidget(_notesHeading);
    // Notes are never recited: a block of their own section name stays plain.
    _notes = new KaraokeText(state, QStringLiteral("notes"), panel);
    _notes->setObjectName(QStringLiteral("notesText"));
    panelColumn->addWidget(_notes);

    column->addWidget(panel);
    column->addStretch(1);
    _scroll->setWidget(content);

    connect(state, &HomeState::fieldsChanged, this, [this](HomeChanges changes) {
        if (changes & (HomeChange::Selection | HomeChange::Locale | HomeChange::Notes | HomeChange::Corpus
                       | HomeChange::Skin | HomeChange::Reading))
            refresh();
    });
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

void InspectorCard::applyColours()
{
    const VersoPalette &p = paletteFor(_state->skin());
    const QColor teal = colour(p.brightness == VersoBrightness::dark ? kTealOnDark : kTealOnLight);
    const QString key = QString::number(int(_state->skin()));
    if (key == _colourKey)
        return;
    _colourKey = key;
    setForeground(this, colour(p.text));
    auto *box = static_cast<RoundedPanel *>(_inspector);
    box->fill = colour(p.surfaceAlt);
    box->border = colour(p.border);
    auto *panel = static_cast<RoundedPanel *>(_panel);
    panel->fill = colour(p.surfaceAlt, 0.72);
    panel->bar = colour(p.accent);
    for (QWidget *divider : {_appreciationDivider, _notesDivider})
        static_cast<Hairline *>(divider)->line = colour(p.border);
    setTextColour(_hint, colour(p.accent));
    setTextColour(_readings, colour(p.text));
    setTextColour(_codes, colour(p.mutedText));
    setTextColour(_gloss, colour(p.text));
    setTextColour(_title, colour(p.accent));
    setForeground(_spinner, colour(p.accent));
    setTextColour(_smaller, colour(p.mutedText));
    setTextColour(_larger, colour(p.text));
    setTextColour(_appreciationTitle, teal);
    setTextColour(_notesTitle, colour(p.mutedText));
    _tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 10px; }")
                             .arg(colour(p.surface).name(QColor::HexArgb), colour(p.text).name(QColor::HexArgb),
                                  colour(p.border).name(QColor::HexArgb)));
    _bookIcon->setPixmap(ligatureIcon(QStringLiteral("menu_book"), colour(p.accent), kIconPixels)
                             .pixmap(kIconPixels, kIconPixels));
    _sparkleIcon->setPixmap(ligatureIcon(QStringLiteral("auto_awesome"), teal, kIconPixels)
                                .pixmap(kIconPixels, kIconPixels));
    _notesIcon->setPixmap(ligatureIcon(QStringLiteral("sticky_note_2"), colour(p.mutedText), kIconPixels)
                              .pixmap(kIconPixels, kIconPixels));
    _readChar->setIcon(ligatureIcon(QStringLiteral("volume_up"), colour(p.accent), 16));
    _readWord->setIcon(ligatureIcon(QStringLiteral("record_voice_over"), colour(p.accent), 16));
    update();
}

void InspectorCard::refresh()
{
    applyColours();
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    if (!poem)
        return;
    const LocaleItem &locale = _state->activeLocale();
    const VersoPalette &p = paletteFor(_state->skin());
    const QColor teal = colour(p.brightness == VersoBrightness::dark ? kTealOnDark : kTealOnLight);

    // ---- Inspector ----
    const std::optional<CharAnnotation> &inspected = _state->inspectedChar();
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
        if (!texts.wordGloss.isEmpty())
            glosses += (glosses.isEmpty() ? QString() : QStringLiteral("\n")) + texts.wordGloss;
        _gloss->setText(glosses);
        _gloss->setVisible(!glosses.isEmpty());
        _readChar->setText(escapeMnemonic(texts.readChar));
        _readChar->setAccessibleName(texts.readChar);
        _readWord->setText(escapeMnemonic(texts.readWord));
        _readWord->setAccessibleName(texts.readWord);
        _readWord->setVisible(!texts.readWord.isEmpty());
    }

    // ---- Translation panel ----
    const PoemPanelTexts texts = _state->panelTextsFor(*poem, locale);
    _title->setText(locale.t(QStringLiteral("translationTitle"), QStringLiteral("白话译文")));
    _spinner->setVisible(_state->notesLoading() && !PoemNotesService::getCachedSync(poem->slug, locale.code));
    const double size = _state->translationFontSize();
    KaraokeText::Style style;
    style.font = font();
    style.text = colour(p.text);
    style.section = colour(p.accent);
    style.pixels = size;
    style.letterSpacing = 0.3;
    style.lineHeight = 1.9;
    _translation->setContent(texts.translation, style);
    _translationControls->setup(colour(p.accent), locale.code, texts.translation);

    const bool appreciation = !texts.appreciation.isEmpty();
    for (QWidget *w : {_appreciationDivider, _appreciationHeading, static_cast<QWidget *>(_appreciation)})
        w->setVisible(appreciation);
    _appreciationTitle->setText(PoemNotesService::appreciationTitleFor(locale.code));
    KaraokeText::Style appreciationStyle = style;
    appreciationStyle.pixels = std::clamp(size - 0.5, 14.5, 23.0);
    appreciationStyle.letterSpacing = 0.25;
    appreciationStyle.section = teal;
    _appreciation->setContent(texts.appreciation, appreciationStyle);
    _appreciationControls->setup(teal, locale.code, texts.appreciation);

    const bool notes = !texts.notes.isEmpty();
    for (QWidget *w : {_notesDivider, _notesHeading, static_cast<QWidget *>(_notes)})
        w->setVisible(notes);
    _notesTitle->setText(PoemNotesService::notesTitleFor(locale.code));
    KaraokeText::Style notesStyle = style;
    notesStyle.text = colour(p.mutedText);
    notesStyle.pixels = std::clamp(size - 2, 13.5, 21.0);
    notesStyle.letterSpacing = 0;
    notesStyle.lineHeight = 1.8;
    _notes->setContent(texts.notes, notesStyle);
    _notes->setAccessibleName(_notesTitle->text());
    _translation->setAccessibleName(_title->text());
    _appreciation->setAccessibleName(_appreciationTitle->text());
}

void InspectorCard::paintEvent(QPaintEvent *)
{
    const VersoPalette &p = paletteFor(_state->skin());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour(p.border), 1));
    painter.setBrush(colour(p.surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

} // namespace verso
