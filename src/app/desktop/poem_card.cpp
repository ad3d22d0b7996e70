/*
 * Builds the desktop poem card on the column that WorkspaceCard provides and keeps it in step with
 * HomeState and the recitation service. The constructor stacks the title, the byline, a centred
 * flow row, a divider, a horizontal PoemView, a sideways strip holding the vertical PoemView, the
 * source line and the take-away button. It then routes HomeState::fieldsChanged to refresh and the
 * TTS signals to refreshRecitation. refresh recolours the card, sets the texts and rebuilds the
 * meta chips when their key changes. Clearing _mode there makes refreshRecitation call
 * rebuildRecitation, which refills the row with the recitation controls first and the chips after,
 * then sets the tab order to match.
 */
#include "app/desktop/poem_card.h"

#include "app/desktop/poem_take_away.h"
#include "app/desktop/poem_view.h"
#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/colour.h"
#include "app/kit/spinner.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/services/poem_notes_service.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/poem_texts.h"
#include "core/state/screen_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verso {

namespace {

// Height in pixels given to the Hairline that separates the controls row from the poem.
constexpr int kDividerHeight = 28;
constexpr int kButtonPixels = 12;
constexpr int kChipPixels = 11;
constexpr int kSourcePixels = 11;
constexpr int kIconPixels = 16;

// Every card text goes through this helper, so poem and notes strings are shown as plain text and
// never read as rich text.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// Only the pixel size changes; the widget's current family and weight are kept.
void setPixelFont(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

} // namespace

PoemCard::PoemCard(HomeState *state, QWidget *parent)
    : WorkspaceCard(state, tokens::cardPadding, parent), _state(state)
{
    setObjectName(QStringLiteral("poemCard"));
    // With WA_StyledBackground off, a style sheet background rule does not fill this widget.
    setAttribute(Qt::WA_StyledBackground, false);
    _scroll = scrollArea();
    QWidget *content = this->content();
    QVBoxLayout *column = this->column();

    // Title and byline take their sizes from the theme's "type" rules.
    _title = plainLabel(content);
    _title->setProperty("type", QStringLiteral("title"));
    column->addWidget(_title);
    column->addSpacing(tokens::titleToByline);
    _byline = plainLabel(content);
    _byline->setProperty("type", QStringLiteral("byline"));
    column->addWidget(_byline);
    column->addSpacing(tokens::bylineToControls);

    _row = new QWidget(content);
    // This centred FlowLayout holds both the recitation controls and the meta chips.
    // rebuildRecitation empties and refills it.
    _rowLayout = new FlowLayout(_row, 6);
    _rowLayout->setCentred(true);
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_row);

    // The divider's colour is set later by applyColours, from the palette's border role.
    _divider = new Hairline(kDividerHeight, content);
    column->addWidget(_divider);

    _horizontal = new PoemView(state, PoemView::Orientation::Horizontal, content);
    _horizontal->setObjectName(QStringLiteral("poemLines"));
    column->addWidget(_horizontal);

    // The columns scroll sideways on their own strip, which starts at its right end.
    _strip = new QScrollArea(content);
    _strip->setFrameShape(QFrame::NoFrame);
    // The vertical bar is off and the strip's height is set in refresh, so only horizontal
    // scrolling happens here.
    _strip->setWidgetResizable(true);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->viewport()->setAutoFillBackground(false);
    // No parent is given here; setWidget on the strip reparents the view into the scroll area's
    // viewport.
    _vertical = new PoemView(state, PoemView::Orientation::Vertical);
    _vertical->setObjectName(QStringLiteral("poemColumns"));
    _strip->setWidget(_vertical);
    column->addWidget(_strip);

    column->addSpacing(tokens::poemToTags);
    _source = plainLabel(content);
    _source->setProperty("textRole", QStringLiteral("muted"));
    column->addWidget(_source);
    // The take-away object is parented to this card, but only its button goes into the column,
    // centred.
    _takeAway = new PoemTakeAway(state, this);
    column->addWidget(_takeAway->button(), 0, Qt::AlignHCenter);
    column->addStretch(1);

    VersoTtsService *tts = state->tts();
    // All three TTS signals go to refreshRecitation. It rebuilds the row only when the mode string
    // changes; otherwise it only updates the loading percentage.
    connect(tts, &VersoTtsService::stateChanged, this, &PoemCard::refreshRecitation);
    connect(tts, &VersoTtsService::sectionChanged, this, &PoemCard::refreshRecitation);
    connect(tts, &VersoTtsService::progressChanged, this, &PoemCard::refreshRecitation);
    // Only changes in this mask refresh the card; any other HomeChange flag leaves it untouched.
    connect(state, &HomeState::fieldsChanged, this, [this](HomeChanges changes) {
        if (changes & (HomeChange::Selection | HomeChange::Filters | HomeChange::Annotations | HomeChange::Locale
                       | HomeChange::Notes | HomeChange::Corpus | HomeChange::Skin))
            refresh();
    });
    // Runs once at construction, so the card shows the current poem before any change arrives.
    refresh();
}

PoemView *PoemCard::poemView() const
{
    // Reads the same vertical flag that refresh uses to choose which of the two views is visible.
    return _state->vertical() ? _vertical : _horizontal;
}

QString PoemCard::titleText() const
{
    return _title->text();
}

QString PoemCard::bylineText() const
{
    return _byline->text();
}

QString PoemCard::sourceText() const
{
    return _source->text();
}

QList<QAbstractButton *> PoemCard::recitationButtons() const
{
    QList<QAbstractButton *> buttons;
    // qobject_cast keeps only widgets that are buttons. While loading, the busy chip is a button
    // too, so it is included.
    for (QWidget *w : _recitation)
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            buttons.append(b);
    return buttons;
}

QString PoemCard::displayTitle(const Poem &poem, const LocaleItem &locale)
{
    // Only cached notes are consulted; with nothing cached, the title rule gets an empty notes
    // title.
    const std::optional<PoemNotesResult> notes = PoemNotesService::getCachedSync(poem.slug, locale.code);
    return displayTitleFor(poem, locale, notes ? notes->title : QString());
}

void PoemCard::applyColours()
{
    const VersoPalette &p = paletteFor(_state->skin());
    // The key joins only the text, accent and muted colours, so the palette is re-applied only
    // when one of those three changes.
    const QString key = QString::number(p.text) + QString::number(p.accent) + QString::number(p.mutedText);
    if (key == _colourKey)
        return;
    _colourKey = key;
    QPalette base = palette();
    base.setColor(QPalette::WindowText, roleColour(p.text));
    base.setColor(QPalette::Text, roleColour(p.text));
    base.setColor(QPalette::ButtonText, roleColour(p.text));
    base.setColor(QPalette::Button, roleColour(p.surfaceAlt));
    base.setColor(QPalette::Highlight, roleColour(p.accent));
    setPalette(base);
    // The byline and source labels override the card palette with the muted text colour.
    for (QLabel *muted : {_byline, _source}) {
        QPalette mp = muted->palette();
        mp.setColor(QPalette::WindowText, roleColour(p.mutedText));
        muted->setPalette(mp);
    }
    _divider->setColour(roleColour(p.border));
    _rowKey.clear(); // icons are tinted: rebuild the row
    update();
}

void PoemCard::refresh()
{
    // Runs first because applyColours clears _rowKey when the colours change. The chip comparison
    // below then forces a rebuild with freshly tinted icons.
    applyColours();
    // The source font is recomputed only when the type scale has changed.
    if (typeScaleChanged())
        _source->setFont(typeFont(_source, kSourcePixels));
    // While loading, or with no current poem, the card keeps its last texts and stops here.
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    if (!poem)
        return;
    const LocaleItem &locale = _state->activeLocale();
    const PoemCardTexts texts =
        poemCardTexts(*poem, locale, PoemNotesService::getCachedSync(poem->slug, locale.code));
    _title->setText(texts.title);
    _byline->setText(texts.byline);
    _source->setText(texts.source);
    setAccessibleName(texts.title);
    _horizontal->setAccessibleName(texts.title);
    _vertical->setAccessibleName(texts.title);

    // The chips are rebuilt only when their labels change.
    QString chipKey = poem->id + locale.code;
    for (const PoemMetaChip &chip : texts.chips)
        chipKey += chip.label;
    // For example, the same poem in a new locale gives a different key, so new chips with
    // translated labels and new handlers are made.
    if (chipKey != _rowKey) {
        _rowKey = chipKey;
        // deleteLater keeps the old chips alive until control returns to the event loop, which
        // matters if this runs inside one of their own click signals.
        for (QAbstractButton *chip : std::as_const(_chips))
            chip->deleteLater();
        _chips.clear();
        for (const PoemMetaChip &chip : texts.chips) {
            auto *button = new Chip(ChipKind::action, _row, true);
            button->setLabel(chip.label);
            setPixelFont(button, kChipPixels);
            const QString value = chip.value;
            // The filter kind and value are captured by copy, because texts goes out of scope when
            // refresh returns.
            connect(button, &QToolButton::clicked, this, [this, filter = chip.filter, value] {
                switch (filter) {
                case PoemMetaChip::Filter::dynasty: _state->setDynastyFilter(value); break;
                case PoemMetaChip::Filter::author: _state->setAuthorFilter(value); break;
                case PoemMetaChip::Filter::theme: _state->setThemeFilter(value); break;
                case PoemMetaChip::Filter::emotion: _state->setEmotionFilter(value); break;
                }
            });
            _chips.append(button);
        }
        // Clearing _mode makes refreshRecitation rebuild the row, and that rebuild is what adds
        // the new chips to the flow layout.
        _mode.clear();
        refreshRecitation();
    }

    const bool vertical = _state->vertical();
    _horizontal->setVisible(!vertical);
    _strip->setVisible(vertical);
    // Both views are refreshed even though one is hidden, so switching orientation shows current
    // cells at once.
    _horizontal->refresh();
    _vertical->refresh();
    if (vertical) {
        // The strip's height is the vertical view's height, plus the scroll bar's height when
        // there is something to scroll. For example, a 300 px view with a 12 px bar gives 312 when
        // the columns overflow and 300 otherwise.
        _strip->setFixedHeight(_vertical->minimumSizeHint().height()
                               + (_strip->horizontalScrollBar()->maximum() > 0
                                      ? _strip->horizontalScrollBar()->sizeHint().height()
                                      : 0));
    }
}

void PoemCard::refreshRecitation()
{
    const VersoTtsService *tts = _state->tts();
    // Only a recitation of the "poem" section counts. While another section plays, or the service
    // is idle, the row shows "read".
    const bool reciting = tts->section() == QLatin1String("poem") && tts->state() != PoemPlaybackState::idle;
    QString mode = QStringLiteral("read");
    if (reciting) {
        // Loading and playing map to their own modes; any other non-idle state shows as "paused".
        switch (tts->state()) {
        case PoemPlaybackState::loading: mode = QStringLiteral("loading"); break;
        case PoemPlaybackState::playing: mode = QStringLiteral("playing"); break;
        default: mode = QStringLiteral("paused"); break;
        }
    }
    // The row is rebuilt only on a mode change; progress ticks during loading only reach the label
    // below.
    if (mode != _mode)
        rebuildRecitation(mode);
    // While loading, the first recitation widget is the busy chip, and findChild returns its
    // percentage label. Its text and accessible name follow the progress without a rebuild.
    if (mode == QLatin1String("loading") && !_recitation.isEmpty()) {
        if (auto *label = _recitation.first()->findChild<QLabel *>()) {
            const QString text = screen_texts::progressPercent(tts->progress());
            label->setText(text);
            _recitation.first()->setAccessibleName(text);
        }
    }
}

void PoemCard::rebuildRecitation(const QString &mode)
{
    _mode = mode;
    // The old recitation widgets are removed and deleted later. The loop after them deletes the
    // remaining layout items, which frees the chips' items but not the chips themselves.
    for (QWidget *w : std::as_const(_recitation)) {
        _rowLayout->removeWidget(w);
        w->deleteLater();
    }
    _recitation.clear();
    while (_rowLayout->count() > 0)
        delete _rowLayout->takeAt(0);

    const VersoPalette &p = paletteFor(_state->skin());
    const QString code = _state->activeLocale().code;
    VersoTtsService *tts = _state->tts();
    // Filled buttons while the poem plays; tonal (an action chip) to start and to stop.
    auto button = [&](const QString &icon, const QString &key, bool filled) {
        // Filled buttons are plain QToolButtons with a surface-coloured icon; tonal ones are
        // action Chips with an accent icon.
        auto *b = filled ? new QToolButton(_row) : new Chip(ChipKind::action, _row);
        b->setIcon(ligatureIcon(icon, roleColour(filled ? p.surface : p.accent), kIconPixels));
        b->setText(escapeMnemonic(I18nExtra::t(code, key)));
        b->setAccessibleName(I18nExtra::t(code, key));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setProperty("filled", filled);
        b->setCursor(Qt::PointingHandCursor);
        setPixelFont(b, kButtonPixels);
        _recitation.append(b);
        return b;
    };
    if (mode == QLatin1String("read")) {
        // The spoken text is built from the current poem at click time, not when the button is
        // made, so it follows later selection changes.
        connect(button(QStringLiteral("play_arrow"), QStringLiteral("readPoem"), false), &QToolButton::clicked,
                this, [this] {
                    const Poem *poem = _state->currentPoem();
                    if (!poem)
                        return;
                    const PoemSpokenData spoken =
                        PoemSpokenText::_buildPoemSpokenData(*poem, _state->activeLocale());
                    _state->tts()->playPoem(_state->ttsDialect(), spoken.text);
                });
    } else {
        // Every non-read mode has two controls: the busy chip, pause or resume first, then the
        // same tonal, outlined stop button.
        if (mode == QLatin1String("loading")) {
            auto *busy = new Chip(ChipKind::action, _row);
            busy->setEnabled(false);
            auto *inner = new QHBoxLayout(busy);
            inner->setContentsMargins(tokens::recitationBusyPaddingH, 0, tokens::recitationBusyPaddingH, 0);
            inner->setSpacing(tokens::busyGap);
            auto *spinner = new Spinner(14, 2, busy);
            QPalette sp = spinner->palette();
            sp.setColor(QPalette::Highlight, roleColour(p.accent));
            spinner->setPalette(sp);
            inner->addWidget(spinner);
            auto *label = new QLabel(screen_texts::progressPercent(tts->progress()), busy);
            label->setTextFormat(Qt::PlainText);
            setPixelFont(label, kButtonPixels);
            inner->addWidget(label);
            // The minimum width comes from the inner layout's hint, so the chip is at least as
            // wide as the spinner, the gap and the label together.
            busy->setMinimumWidth(inner->sizeHint().width());
            busy->setAccessibleName(label->text());
            _recitation.append(busy);
        } else if (mode == QLatin1String("playing")) {
            connect(button(QStringLiteral("pause"), QStringLiteral("pause"), true), &QToolButton::clicked, tts,
                    &VersoTtsService::pause);
        } else {
            connect(button(QStringLiteral("play_arrow"), QStringLiteral("resume"), true), &QToolButton::clicked,
                    tts, &VersoTtsService::resume);
        }
        QToolButton *stop = button(QStringLiteral("stop"), QStringLiteral("stop"), false);
        stop->setProperty("outlined", true);
        connect(stop, &QToolButton::clicked, tts, &VersoTtsService::stop);
    }
    // Recitation widgets go into the layout before the chips, matching the order used for tabbing
    // below.
    for (QWidget *w : std::as_const(_recitation))
        _rowLayout->addWidget(w);
    for (QAbstractButton *chip : std::as_const(_chips))
        _rowLayout->addWidget(chip);
    // The row's new buttons are made after the chips; Tab and screen readers follow the
    // order on screen, the recitation controls first.
    QList<QWidget *> order = _recitation;
    for (QAbstractButton *chip : std::as_const(_chips))
        order.append(chip);
    // stackUnder moves each recitation widget below the first chip in the row's child order, where
    // creation had put them after the chips.
    if (!_chips.isEmpty())
        for (QWidget *w : std::as_const(_recitation))
            w->stackUnder(_chips.first());
    // Tab order is chained pairwise, for example: play, stop, then chip one to chip four.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // The parent layout is asked again for the row's size now that its contents have changed.
    _row->updateGeometry();
}

} // namespace verso
