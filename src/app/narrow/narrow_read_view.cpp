/*
 * Builds the narrow reading tab as a vertically scrolling page of three custom-painted cards: the
 * poem with its recitation controls and toggle chips, the character inspector, and a two-way
 * switch between the translation and the appreciation with its notes. The constructor creates
 * every widget once and wires clicks straight to HomeState setters and actions or to the TTS
 * service. refresh pulls the current poem, locale, toggle states and playback state back into the
 * widgets, so the state is the single source the view mirrors. onFieldsChanged chooses between a
 * full refresh and a lighter toggles-and-poem pass. _mode is written by refreshRecitation and read
 * by the recitation click handlers, and _stripAtEnd is shared by refreshPoem, its deferred timer
 * and the strip's range handler.
 */
#include "app/narrow/narrow_read_view.h"

#include "app/desktop/poem_view.h"
#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/karaoke_text.h"
#include "app/kit/plain_label.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/section_audio_controls.h"
#include "app/kit/tonal_button.h"
#include "app/narrow/narrow_inspector_body.h"
#include "core/services/i18n_extra.h"
#include "core/services/poem_notes_service.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/poem_texts.h"
#include "core/state/screen_texts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace verso {

namespace {

// Layout metrics: the *Px values are type sizes in pixels handed to fonts or labels; the rest are
// margins and gaps in pixels between parts of the page.
constexpr int kPageMargin = 12;
constexpr int kPageBottom = 24;
constexpr int kCardGap = 12;
constexpr double kCardRadius = 16;
constexpr int kDividerHeight = 20;
constexpr double kTitlePx = 21;
constexpr double kBylinePx = 12;
constexpr double kChipPx = 11.5;
constexpr double kTagPx = 11;
constexpr double kSourcePx = 10.5;
constexpr double kSegmentPx = 12;
// Size passed to the round stop button's constructor.
constexpr int kStopPixels = 18;
constexpr int kPoemCardPadding = 16;
constexpr int kPoemCardPaddingBottom = 14;
constexpr int kTitleToByline = 3;
constexpr int kBylineToControls = 10;
constexpr int kPoemToTags = 8;      // also tags to the source line
constexpr int kCardPadding = 14;    // inspector and translation cards
constexpr int kInspectorGap = 10;
constexpr int kTranslationGap = 12; // switch to the text
constexpr int kSwitchInset = 3;
constexpr int kHalfGap = 4;         // a half's controls to its text
constexpr int kNotesTop = 14;
constexpr int kNotesDividerToHeading = 10;
constexpr int kNotesHeadingToText = 6;
constexpr int kRecitationGap = 4;   // read button to stop button
constexpr int kControlGroupGap = 8; // recitation controls to the chips
constexpr int kChipGap = 6;
// Section-highlight and audio-control colour for the appreciation half; refreshTexts picks one or
// the other from the theme's darkness.
constexpr QRgb kTealOnDark = 0xFF5AB3A8;
constexpr QRgb kTealOnLight = 0xFF2B6560;

// A card of the page: surface, a border line, corner radius 16.
class Card : public QWidget {
public:
    // The theme pointer is the view's own _theme member, so a later setTheme reaches every card at
    // its next paint without rebuilding it.
    Card(const Theme *theme, QWidget *parent) : QWidget(parent), _theme(theme) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_theme->color(Theme::Role::border), 1));
        painter.setBrush(_theme->color(Theme::Role::surface));
        // Insetting by half a pixel puts the 1-pixel pen on whole pixels, so the border is neither
        // blurred nor clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }

private:
    const Theme *_theme;
};

// A hairline across the middle of its band.
class Hairline : public QWidget {
public:
    Hairline(const Theme *theme, int height, QWidget *parent) : QWidget(parent), _theme(theme)
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The line sits at height() / 2, e.g. y = 10 in the 20-pixel divider band, and y = 0 in
        // the 1-pixel notes rule.
        painter.fillRect(QRect(0, height() / 2, width(), 1), _theme->color(Theme::Role::border));
    }

private:
    const Theme *_theme;
};

// One half of the translation card's switch: raised on a surface with a soft shadow and
// an accent label when chosen, flat with a muted label otherwise.
class SegmentHalf : public QAbstractButton {
public:
    // Checkable and auto-exclusive, so the two halves sharing the plate as parent act as a radio
    // pair: checking one unchecks the other.
    SegmentHalf(const Theme *theme, QWidget *parent) : QAbstractButton(parent), _theme(theme)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The width 80 is only nominal, since the expanding policy stretches the halves; the
        // height is the bold label font's line height plus 14 pixels of padding.
        return {80, int(QFontMetricsF(_theme->font(kSegmentPx, QFont::Bold)).height()) + 14};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The extra pixel at the bottom leaves room for the shadow, which is drawn one pixel
        // lower.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 15));
            // Shadow first: the box moved down 1 pixel and grown 1 pixel on each side in black at
            // alpha 15, then the surface painted over it, so only a thin rim shows, mostly below.
            painter.drawRoundedRect(box.translated(0, 1).adjusted(-1, -1, 1, 1), 8, 8);
            painter.setBrush(_theme->color(Theme::Role::surface));
            painter.drawRoundedRect(box, 8, 8);
        }
        if (hasFocus()) {
            painter.setPen(QPen(_theme->color(Theme::Role::accent), 1.2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            // Focus ring inset 1 pixel with radius 7, so it stays concentric with the radius-8
            // raised box.
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
        }
        painter.setFont(_theme->font(kSegmentPx, isChecked() ? QFont::Bold : QFont::Medium));
        painter.setPen(isChecked() ? _theme->color(Theme::Role::accent) : _theme->color(Theme::Role::mutedText));
        // Labels too wide for the half are elided at the right, leaving 8 pixels of the box free.
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(box.width()) - 8));
    }

private:
    const Theme *_theme;
};

// The switch's plate: surfaceAlt, corner radius 10.
class SegmentPlate : public QWidget {
public:
    SegmentPlate(const Theme *theme, QWidget *parent) : QWidget(parent), _theme(theme) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_theme->color(Theme::Role::surfaceAlt));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    const Theme *_theme;
};

// Flat auto-raised tool button whose text also serves as its tooltip and accessible name.
QToolButton *fontButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setTextColour(QWidget *widget, const QColor &c)
{
    // HexArgb keeps the colour's alpha; the transparent background and no border stop the style
    // sheet from drawing a button frame.
    widget->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                              .arg(c.name(QColor::HexArgb)));
}

} // namespace

// Horizontal scrolling is off and the content widget resizes with the viewport, so the page width
// follows the view and only vertical scrolling remains.
NarrowReadView::NarrowReadView(HomeState *state, QWidget *parent) : QScrollArea(parent), _state(state)
{
    setObjectName(QStringLiteral("narrowRead"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither viewport nor content fills its background, so what is behind the view shows between
    // the cards, which paint their own surface.
    viewport()->setAutoFillBackground(false);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    auto *page = new QVBoxLayout(_content);
    page->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageBottom);
    page->setSpacing(kCardGap);

    // ---- Poem card ----
    auto *poemCard = new Card(&_theme, _content);
    poemCard->setObjectName(QStringLiteral("narrowPoemCard"));
    auto *poemColumn = new QVBoxLayout(poemCard);
    poemColumn->setContentsMargins(kPoemCardPadding, kPoemCardPadding, kPoemCardPadding, kPoemCardPaddingBottom);
    poemColumn->setSpacing(0);
    _title = new PlainLabel(kTitlePx, QFont::ExtraBold, poemCard);
    _title->setWordWrap(true);
    _title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    poemColumn->addWidget(_title);
    poemColumn->addSpacing(kTitleToByline);
    _byline = new PlainLabel(kBylinePx, QFont::Normal, poemCard);
    _byline->setWordWrap(true);
    _byline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    poemColumn->addWidget(_byline);
    poemColumn->addSpacing(kBylineToControls);

    // The recitation controls, then the toggle chips, centred on one row when they fit.
    // When they do not (long labels, e.g. Arabic), the chips wrap onto rows of their own
    // rather than being cut off at the card's edge.
    auto *controls = new QWidget(poemCard);
    controls->setObjectName(QStringLiteral("narrowControlRow"));
    // One flow row holding two items, the recitation group and the chip group, 8 pixels apart.
    auto *controlRow = new FlowLayout(controls, kControlGroupGap);
    controlRow->setCentred(true);
    // A pixel above and below keeps the chips' outlines clear of the title and divider.
    controlRow->setContentsMargins(0, 1, 0, 1);
    // The recitation button, 4 pixels, the stop button.
    auto *recitationGroup = new QWidget(controls);
    auto *recitationRow = new QHBoxLayout(recitationGroup);
    recitationRow->setContentsMargins(0, 0, 0, 0);
    recitationRow->setSpacing(kRecitationGap);
    // Two recitation buttons, only one visible at a time: the tonal one for "read" and "loading",
    // the filled one for "playing" and "paused". refreshRecitation swaps them, and the filled one
    // starts hidden.
    _recitation = new TonalButton(TonalButton::Kind::tonal, recitationGroup);
    _recitation->setObjectName(QStringLiteral("narrowRecitation"));
    _recitation->setTextPixels(12);
    recitationRow->addWidget(_recitation);
    _recitationFilled = new TonalButton(TonalButton::Kind::filled, recitationGroup);
    _recitationFilled->setObjectName(QStringLiteral("narrowRecitationFilled"));
    _recitationFilled->setTextPixels(12);
    _recitationFilled->hide();
    recitationRow->addWidget(_recitationFilled);
    _stop = new RoundIconButton(recitationGroup, kStopPixels);
    _stop->setObjectName(QStringLiteral("narrowStop"));
    recitationRow->addWidget(_stop);
    controlRow->addWidget(recitationGroup);
    auto *chips = new QWidget(controls);
    auto *chipRow = new FlowLayout(chips, kChipGap);
    chipRow->setCentred(true);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // One row per toggle chip: its object name, the member that receives the new chip, and the
    // HomeState setter its clicks call.
    struct Toggle {
        const char *name;
        Chip **chip;
        void (HomeState::*set)(bool);
    };
    const Toggle toggles[] = {
        {"narrowPhoneticChip", &_phonetic, &HomeState::setShowPhonetic},
        {"narrowCangjieChip", &_cangjie, &HomeState::setShowCangjie},
        {"narrowVerticalChip", &_verticalChip, &HomeState::setVertical},
        {"narrowReciteChip", &_recite, &HomeState::setReciteMode},
    };
    for (const Toggle &toggle : toggles) {
        auto *chip = new Chip(ChipKind::filter, chips, true);
        chip->setObjectName(QString::fromLatin1(toggle.name));
        QFont f = chip->font();
        f.setPointSizeF(kChipPx * 0.75);
        chip->setFont(f);
        connect(chip, &QToolButton::clicked, this,
                [state = _state, set = toggle.set](bool checked) { (state->*set)(checked); });
        chipRow->addWidget(chip);
        *toggle.chip = chip;
    }
    controlRow->addWidget(chips);
    poemColumn->addWidget(controls);

    auto *divider = new Hairline(&_theme, kDividerHeight, poemCard);
    poemColumn->addWidget(divider);

    // Both orientations exist at once: the horizontal view sits in the card, the vertical one in
    // the strip below; refreshPoem shows one and hides the other.
    _horizontal = new PoemView(state, PoemView::Orientation::Horizontal, poemCard, PoemView::Variant::Narrow);
    _horizontal->setObjectName(QStringLiteral("narrowPoemLines"));
    poemColumn->addWidget(_horizontal);
    // The columns scroll sideways on their own strip, which opens at its right end.
    _strip = new QScrollArea(poemCard);
    _strip->setObjectName(QStringLiteral("narrowColumnStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setWidgetResizable(true);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget on the strip takes it in.
    _vertical = new PoemView(state, PoemView::Orientation::Vertical, nullptr, PoemView::Variant::Narrow);
    _vertical->setObjectName(QStringLiteral("narrowPoemColumns"));
    _strip->setWidget(_vertical);
    poemColumn->addWidget(_strip);
    // While _stripAtEnd is set, every change in the scroll range re-pins the strip to its new
    // maximum, so columns that widen after the first jump still leave the rightmost column in
    // view.
    connect(_strip->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (_stripAtEnd)
            _strip->horizontalScrollBar()->setValue(max);
    });

    poemColumn->addSpacing(kPoemToTags);
    // Filled with meta tag chips by refreshTexts and emptied only when the tag key changes.
    _tagRow = new QWidget(poemCard);
    _tagLayout = new FlowLayout(_tagRow, 6);
    _tagLayout->setCentred(true);
    _tagLayout->setContentsMargins(0, 0, 0, 0);
    poemColumn->addWidget(_tagRow);
    poemColumn->addSpacing(kPoemToTags);
    _source = new PlainLabel(kSourcePx, QFont::Normal, poemCard);
    _source->setWordWrap(true);
    _source->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    poemColumn->addWidget(_source);
    page->addWidget(poemCard);

    // ---- Character inspector card ----
    auto *inspectorCard = new Card(&_theme, _content);
    inspectorCard->setObjectName(QStringLiteral("narrowInspectorCard"));
    auto *inspectorColumn = new QVBoxLayout(inspectorCard);
    inspectorColumn->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    inspectorColumn->setSpacing(kInspectorGap);
    _inspectorHeading = new PlainLabel(12, QFont::Bold, inspectorCard);
    inspectorColumn->addWidget(_inspectorHeading);
    _inspector = new NarrowInspectorBody(state, inspectorCard);
    inspectorColumn->addWidget(_inspector);
    page->addWidget(inspectorCard);

    // ---- Translation card ----
    auto *translationCard = new Card(&_theme, _content);
    translationCard->setObjectName(QStringLiteral("narrowTranslationCard"));
    auto *translationColumn = new QVBoxLayout(translationCard);
    translationColumn->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    translationColumn->setSpacing(kTranslationGap);
    auto *plate = new SegmentPlate(&_theme, translationCard);
    auto *plateRow = new QHBoxLayout(plate);
    plateRow->setContentsMargins(kSwitchInset, kSwitchInset, kSwitchInset, kSwitchInset);
    plateRow->setSpacing(0);
    // Index 0 is the translation half, index 1 the appreciation half. A click only stores the
    // index in the state; refreshTexts reads it back to check a half and show the matching text.
    for (int i = 0; i < 2; ++i) {
        auto *half = new SegmentHalf(&_theme, plate);
        half->setObjectName(QStringLiteral("narrowSegment%1").arg(i));
        plateRow->addWidget(half, 1);
        _segments.append(half);
        connect(half, &QAbstractButton::clicked, this, [this, i] { _state->setMobileReadSegment(i); });
    }
    translationColumn->addWidget(plate);

    // The two halves, one shown at a time (a stacked layout would not pass the texts'
    // height for the width on).
    auto *translationHalf = new QWidget(translationCard);
    _translationHalf = translationHalf;
    auto *translationHalfColumn = new QVBoxLayout(translationHalf);
    translationHalfColumn->setContentsMargins(0, 0, 0, 0);
    translationHalfColumn->setSpacing(kHalfGap);
    // A- and A+ at the left, a stretch, then the translation's audio controls at the right.
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(0);
    _smaller = fontButton(QStringLiteral("A-"), translationHalf);
    _larger = fontButton(QStringLiteral("A+"), translationHalf);
    sizeRow->addWidget(_smaller);
    sizeRow->addWidget(_larger);
    sizeRow->addStretch(1);
    // The section name passed here is the same one given to the matching KaraokeText below, and it
    // is what ties the controls and the highlighted text to one section of playback.
    _translationControls = new SectionAudioControls(state->tts(), QStringLiteral("translation"), translationHalf);
    sizeRow->addWidget(_translationControls);
    translationHalfColumn->addLayout(sizeRow);
    _translation = new KaraokeText(state, QStringLiteral("translation"), translationHalf);
    _translation->setObjectName(QStringLiteral("narrowTranslationText"));
    translationHalfColumn->addWidget(_translation);
    translationHalfColumn->addStretch(1);
    translationColumn->addWidget(translationHalf);
    // Only the state's step changes here; the new size reaches the texts when refreshTexts next
    // reads mobileFontSize.
    connect(_smaller, &QAbstractButton::clicked, this, [this] { _state->stepMobileFontSize(-1); });
    connect(_larger, &QAbstractButton::clicked, this, [this] { _state->stepMobileFontSize(1); });

    auto *appreciationHalf = new QWidget(translationCard);
    _appreciationHalf = appreciationHalf;
    auto *appreciationColumn = new QVBoxLayout(appreciationHalf);
    appreciationColumn->setContentsMargins(0, 0, 0, 0);
    appreciationColumn->setSpacing(kHalfGap);
    auto *appreciationRow = new QHBoxLayout;
    appreciationRow->addStretch(1);
    _appreciationControls =
        new SectionAudioControls(state->tts(), QStringLiteral("appreciation"), appreciationHalf);
    appreciationRow->addWidget(_appreciationControls);
    appreciationColumn->addLayout(appreciationRow);
    _appreciation = new KaraokeText(state, QStringLiteral("appreciation"), appreciationHalf);
    _appreciation->setObjectName(QStringLiteral("narrowAppreciationText"));
    appreciationColumn->addWidget(_appreciation);
    // Hidden by refreshTexts whenever the notes text is empty.
    _notesBlock = new QWidget(appreciationHalf);
    auto *notesColumn = new QVBoxLayout(_notesBlock);
    notesColumn->setContentsMargins(0, kNotesTop, 0, 0);
    notesColumn->setSpacing(0);
    notesColumn->addWidget(new Hairline(&_theme, 1, _notesBlock));
    notesColumn->addSpacing(kNotesDividerToHeading);
    _notesHeading = new PlainLabel(12.5, QFont::Bold, _notesBlock);
    notesColumn->addWidget(_notesHeading);
    notesColumn->addSpacing(kNotesHeadingToText);
    // Notes are never recited: a block of their own section name stays plain.
    _notes = new KaraokeText(state, QStringLiteral("notes"), _notesBlock);
    _notes->setObjectName(QStringLiteral("narrowNotesText"));
    notesColumn->addWidget(_notes);
    appreciationColumn->addWidget(_notesBlock);
    appreciationColumn->addStretch(1);
    translationColumn->addWidget(appreciationHalf);
    page->addWidget(translationCard);
    // The trailing stretch keeps the cards at the top when the page is shorter than the viewport.
    page->addStretch(1);
    setWidget(_content);

    VersoTtsService *tts = state->tts();
    // All three playback signals go to refreshRecitation, so the mode, the visible button and the
    // loading percentage stay current.
    connect(tts, &VersoTtsService::stateChanged, this, &NarrowReadView::refreshRecitation);
    connect(tts, &VersoTtsService::sectionChanged, this, &NarrowReadView::refreshRecitation);
    connect(tts, &VersoTtsService::progressChanged, this, &NarrowReadView::refreshRecitation);
    // Gated on _mode, so a click on the tonal button while loading does nothing, and only "read"
    // starts a recitation.
    connect(_recitation, &QAbstractButton::clicked, this, [this] {
        if (_mode == QLatin1String("read"))
            _state->readPoem();
    });
    // The filled button toggles: in "playing" it pauses, in "paused" it resumes; in any other mode
    // a click has no effect.
    connect(_recitationFilled, &QAbstractButton::clicked, this, [this] {
        if (_mode == QLatin1String("playing"))
            _state->tts()->pause();
        else if (_mode == QLatin1String("paused"))
            _state->tts()->resume();
    });
    connect(_stop, &QAbstractButton::clicked, tts, &VersoTtsService::stop);
}

TonalButton *NarrowReadView::recitationButton() const
{
    // Chooses the button that is not explicitly hidden, so the answer holds even before the page
    // is shown on screen.
    return _recitationFilled->isHidden() ? _recitation : _recitationFilled;
}

QAbstractButton *NarrowReadView::segment(int index) const
{
    // QList::value returns a null pointer for an index outside 0 and 1.
    return _segments.value(index);
}

PoemView *NarrowReadView::poemView() const
{
    // Chosen from the state's vertical flag rather than from which view is visible.
    return _state->vertical() ? _vertical : _horizontal;
}

QString NarrowReadView::titleText() const
{
    return _title->text();
}

QString NarrowReadView::bylineText() const
{
    return _byline->text();
}

QString NarrowReadView::sourceText() const
{
    return _source->text();
}

bool NarrowReadView::notesShown() const
{
    // isHidden rather than isVisible, so the answer reflects refreshTexts' choice even while the
    // page itself is off screen.
    return !_notesBlock->isHidden();
}

// Copies the theme into the member the cards, hairlines and segment parts point to, then reapplies
// fonts and colours. Clearing the tag key makes the next refreshTexts rebuild the meta tags. The
// karaoke text styles are only rebuilt in refreshTexts.
void NarrowReadView::setTheme(const Theme &theme)
{
    _theme = theme;
    applyColours();
    _inspector->setTheme(theme);
    _tagKey.clear();
}

// Covers labels, the A- / A+ buttons and the recitation controls; the final update repaints the
// content so the custom-painted cards pick up the new theme.
void NarrowReadView::applyColours()
{
    // Type sizes through the theme, so the locale's optical scale reaches them.
    _title->setFont(_theme.font(kTitlePx, QFont::ExtraBold));
    _byline->setFont(_theme.font(kBylinePx));
    _source->setFont(_theme.font(kSourcePx));
    _inspectorHeading->setFont(_theme.font(12, QFont::Bold));
    _notesHeading->setFont(_theme.font(12.5, QFont::Bold));
    _title->setColour(_theme.color(Theme::Role::text));
    _byline->setColour(_theme.color(Theme::Role::mutedText));
    _source->setColour(_theme.color(Theme::Role::mutedText));
    _inspectorHeading->setColour(_theme.color(Theme::Role::accent));
    _notesHeading->setColour(_theme.color(Theme::Role::mutedText));
    // A- is set at 11.5 pixels in the muted colour and A+ at 12.5 pixels in the text colour.
    QFont smaller = _theme.font(11.5, QFont::Bold);
    _smaller->setFont(smaller);
    QFont larger = _theme.font(12.5, QFont::Bold);
    _larger->setFont(larger);
    setTextColour(_smaller, _theme.color(Theme::Role::mutedText));
    setTextColour(_larger, _theme.color(Theme::Role::text));
    for (TonalButton *button : {_recitation, _recitationFilled})
        button->setColours({_theme.color(Theme::Role::accent), _theme.color(Theme::Role::surface),
                            _theme.color(Theme::Role::mutedText)});
    _stop->setIcon(QStringLiteral("stop"), _theme.color(Theme::Role::accent));
    _content->update();
}

void NarrowReadView::onFieldsChanged(HomeChanges changes)
{
    // Nothing is redrawn while the state is loading.
    if (_state->loading())
        return;
    // Any of these six changes needs a full refresh. Annotations alone only touch the chips and
    // the poem, leaving the texts, recitation and inspector as they are. Any other change is
    // ignored here.
    if (changes & (HomeChange::Selection | HomeChange::Locale | HomeChange::Notes | HomeChange::Corpus
                   | HomeChange::Skin | HomeChange::Reading)) {
        refresh();
        return;
    }
    if (changes & HomeChange::Annotations) {
        refreshToggles();
        refreshPoem();
    }
}

void NarrowReadView::refresh()
{
    // Texts run first. refreshTexts returns early when there is no current poem, yet the toggles,
    // recitation, poem and inspector are still refreshed.
    if (_state->loading() || !_state->hasActiveLocale())
        return;
    refreshTexts();
    refreshToggles();
    refreshRecitation();
    refreshPoem();
    _inspector->refresh();
}

void NarrowReadView::refreshToggles()
{
    // Chip labels come from the locale with a fallback text, or from I18nExtra by locale code;
    // their checked marks are copied from the state.
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    _phonetic->setLabel(locale.t(QStringLiteral("togglePhonetic"), QStringLiteral("读音")));
    _cangjie->setLabel(locale.t(QStringLiteral("toggleCangjie"), QStringLiteral("仓颉")));
    _verticalChip->setLabel(I18nExtra::t(code, QStringLiteral("vertical")));
    _recite->setLabel(I18nExtra::t(code, QStringLiteral("recite")));
    _phonetic->setChecked(_state->showPhonetic());
    _cangjie->setChecked(_state->showCangjie());
    _verticalChip->setChecked(_state->vertical());
    _recite->setChecked(_state->reciteMode());
}

void NarrowReadView::refreshPoem()
{
    const bool vertical = _state->vertical();
    // Read before the visibility changes below, so it tells whether the columns were on screen
    // before this refresh.
    const bool wasVertical = !_strip->isHidden();
    _horizontal->setVisible(!vertical);
    _strip->setVisible(vertical);
    // Both views are refreshed even when one of them is hidden.
    _horizontal->refresh();
    _vertical->refresh();
    if (vertical) {
        const QScrollBar *bar = _strip->horizontalScrollBar();
        // The strip is as tall as the columns plus a scroll bar's height when the columns
        // overflow, e.g. columns 300 pixels tall and wider than the strip with a bar hint of 10
        // give 310; otherwise it is just 300.
        _strip->setFixedHeight(_vertical->minimumSizeHint().height()
                               + (bar->maximum() > 0 || _vertical->minimumSizeHint().width() > _strip->width()
                                      ? bar->sizeHint().height()
                                      : 0));
        // The strip opens at its right end: the first line is the rightmost column.
        if (!wasVertical || !_stripAtEnd) {
            _stripAtEnd = true;
            _strip->horizontalScrollBar()->setValue(_strip->horizontalScrollBar()->maximum());
            QTimer::singleShot(0, this, [this] {
                if (_stripAtEnd)
                    _strip->horizontalScrollBar()->setValue(_strip->horizontalScrollBar()->maximum());
                _stripAtEnd = false;
            });
        }
    }
}

void NarrowReadView::refreshTexts()
{
    const Poem *poem = _state->currentPoem();
    // Without a current poem every text, tag and half stays as it was.
    if (!poem)
        return;
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    // Notes come from the cache synchronously and may be absent; poemCardTexts builds the title,
    // byline, source and meta chips with or without them.
    const std::optional<PoemNotesResult> notes = PoemNotesService::getCachedSync(poem->slug, locale.code);
    const PoemCardTexts card = poemCardTexts(*poem, locale, notes);
    _title->setText(card.title);
    _byline->setText(card.byline);
    _source->setText(card.source);
    _horizontal->setAccessibleName(card.title);
    _vertical->setAccessibleName(card.title);

    // The key joins the poem id, locale code and each chip's label and value. Tags are rebuilt
    // only when the key changes, so e.g. a skin change on the same poem and locale keeps the
    // existing tag buttons.
    QString tagKey = poem->id + code;
    for (const PoemMetaChip &chip : card.chips)
        tagKey += chip.label + chip.value;
    if (tagKey != _tagKey) {
        _tagKey = tagKey;
        for (QAbstractButton *tag : std::as_const(_tags)) {
            _tagLayout->removeWidget(tag);
            tag->hide();
            // Deletion is deferred to the event loop, so a tag is not destroyed while one of its
            // own signals is still running.
            tag->deleteLater();
        }
        _tags.clear();
        for (const PoemMetaChip &chip : card.chips) {
            auto *tag = new Chip(ChipKind::action, _tagRow, true);
            tag->setLabel(chip.label);
            QFont f = tag->font();
            f.setPixelSize(int(kTagPx));
            tag->setFont(f);
            connect(tag, &QToolButton::clicked, this,
                    [this, kind = chip.filter, value = chip.value] { _state->openLibraryFiltered(kind, value); });
            _tagLayout->addWidget(tag);
            tag->show();
            _tags.append(tag);
        }
    }

    _inspectorHeading->setText(I18nExtra::t(code, QStringLiteral("charHint")));
    _segments.at(0)->setText(locale.t(QStringLiteral("translationTitle"), QStringLiteral("白话译文")));
    _segments.at(1)->setText(PoemNotesService::appreciationTitleFor(code));
    for (QAbstractButton *half : std::as_const(_segments))
        half->setAccessibleName(half->text());
    // Any stored segment other than 1 maps to 0, e.g. -1 or 5 show the translation.
    const int segment = _state->mobileReadSegment() == 1 ? 1 : 0;
    // With the halves auto-exclusive, checking one unchecks the other.
    _segments.at(segment)->setChecked(true);
    _translationHalf->setVisible(segment == 0);
    _appreciationHalf->setVisible(segment == 1);

    // The base style uses the view's font, the theme's text colour, the accent for section
    // highlights, the state's mobile font size and a line height of 1.8.
    const PoemPanelTexts texts = _state->panelTextsFor(*poem, locale);
    const QColor teal = QColor::fromRgba(_theme.isDark() ? kTealOnDark : kTealOnLight);
    KaraokeText::Style style;
    style.font = font();
    style.text = _theme.color(Theme::Role::text);
    style.section = _theme.color(Theme::Role::accent);
    style.pixels = _state->mobileFontSize();
    style.lineHeight = 1.8;
    _translation->setContent(texts.translation, style);
    _translation->setAccessibleName(_segments.at(0)->text());
    _translationControls->setup(_theme.color(Theme::Role::accent), code, texts.translation);
    KaraokeText::Style appreciationStyle = style;
    // The appreciation takes a size derived from the mobile font size and the teal highlight.
    appreciationStyle.pixels = mobileAppreciationFontSize(_state->mobileFontSize());
    appreciationStyle.section = teal;
    _appreciation->setContent(texts.appreciation, appreciationStyle);
    _appreciation->setAccessibleName(_segments.at(1)->text());
    _appreciationControls->setup(teal, code, texts.appreciation);
    // The notes' content is still set when the block is hidden.
    _notesBlock->setVisible(!texts.notes.isEmpty());
    _notesHeading->setText(PoemNotesService::notesTitleFor(code));
    KaraokeText::Style notesStyle = style;
    notesStyle.text = _theme.color(Theme::Role::mutedText);
    // The notes use muted text at a fixed 13.5 pixels, so A- and A+ do not resize them.
    notesStyle.pixels = 13.5;
    notesStyle.lineHeight = 1.75;
    _notes->setContent(texts.notes, notesStyle);
    _notes->setAccessibleName(_notesHeading->text());
}

void NarrowReadView::refreshRecitation()
{
    if (!_state->hasActiveLocale())
        return;
    const VersoTtsService *tts = _state->tts();
    const QString &code = _state->activeLocale().code;
    // Only a recitation of the poem section counts; while e.g. the translation section is playing,
    // the mode stays "read" and the stop button is hidden.
    const bool reciting = tts->section() == QLatin1String("poem") && tts->state() != PoemPlaybackState::idle;
    QString mode = QStringLiteral("read");
    if (reciting) {
        switch (tts->state()) {
        case PoemPlaybackState::loading: mode = QStringLiteral("loading"); break;
        case PoemPlaybackState::playing: mode = QStringLiteral("playing"); break;
        // Any non-idle state other than loading and playing is shown as "paused".
        default: mode = QStringLiteral("paused"); break;
        }
    }
    _mode = mode;
    const bool filled = mode == QLatin1String("playing") || mode == QLatin1String("paused");
    _recitation->setVisible(!filled);
    _recitationFilled->setVisible(filled);
    // The stop button shows for every poem recitation, loading included.
    _stop->setVisible(reciting);
    _stop->setLabel(I18nExtra::t(code, QStringLiteral("stop")));
    // During loading the tonal button is busy and disabled, its text becomes the progress
    // percentage, and its icon is left as it was.
    _recitation->setBusy(mode == QLatin1String("loading"));
    _recitation->setEnabled(mode != QLatin1String("loading"));
    if (mode == QLatin1String("read")) {
        _recitation->setIconName(QStringLiteral("play_arrow"));
        _recitation->setText(I18nExtra::t(code, QStringLiteral("readPoem")));
    } else if (mode == QLatin1String("loading")) {
        _recitation->setText(screen_texts::progressPercent(tts->progress()));
    } else if (mode == QLatin1String("playing")) {
        _recitationFilled->setIconName(QStringLiteral("pause"));
        _recitationFilled->setText(I18nExtra::t(code, QStringLiteral("pause")));
    } else {
        _recitationFilled->setIconName(QStringLiteral("play_arrow"));
        _recitationFilled->setText(I18nExtra::t(code, QStringLiteral("resume")));
    }
    // Accessible names follow the texts just set, so screen readers hear the current action.
    for (TonalButton *button : {_recitation, _recitationFilled})
        button->setAccessibleName(button->text());
}

} // namespace verso
