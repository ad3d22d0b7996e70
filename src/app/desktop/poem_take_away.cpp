/*
 * Gives the poem card its "More" menu and its Copy and Print shortcuts, each acting on whatever
 * poem HomeState currently has. The constructor makes an instant-popup button and its menu, binds
 * the shortcuts to the card and listens to fieldsChanged. A locale change queues retitle; a
 * reading change calls syncSpeed. retitle rebuilds every menu entry in the locale's language,
 * including the speech-rate submenu, whose checked entry syncSpeed sets from the TTS service.
 * Every action reads the current poem first and does nothing, or returns false, when there is
 * none.
 */
#include "app/desktop/poem_take_away.h"

#include "app/learning/review_dialog.h"
#include "app/share/poem_page_painter.h"
#include "core/learning/learning_store.h"
#include "core/services/poem_notes_service.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>

namespace verso {

namespace {

bool chinese(const HomeState *state)
{
    // Any locale code starting with "zh" gets the Chinese texts; every other code gets the English
    // ones.
    return state->activeLocale().code.startsWith(QLatin1String("zh"));
}

std::optional<PoemNotesResult> notesOf(const HomeState *state, const Poem &poem)
{
    // Only cached notes are used; nothing is fetched here.
    return PoemNotesService::getCachedSync(poem.slug, state->activeLocale().code);
}

} // namespace

// The card is the QObject parent, so this object is destroyed with the card.
PoemTakeAway::PoemTakeAway(HomeState *state, QWidget *card) : QObject(card), _state(state), _card(card)
{
    _button = new QToolButton(card);
    _button->setObjectName(QStringLiteral("poemMore"));
    _button->setPopupMode(QToolButton::InstantPopup);
    _button->setFocusPolicy(Qt::StrongFocus);
    _menu = new QMenu(_button);
    _button->setMenu(_menu);

    auto shortcut = [this, card](const QKeySequence &keys, void (PoemTakeAway::*run)()) {
        auto *s = new QShortcut(keys, card);
        // With this context the keys fire only while focus is inside the card.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence::Copy, &PoemTakeAway::copyPlain);
    shortcut(QKeySequence::Print, &PoemTakeAway::print);
    connect(state, &HomeState::fieldsChanged, this, [this](HomeChanges changes) {
        // Rebuilt on a later turn: the change may come from one of the menu's own entries.
        if (changes & HomeChange::Locale)
            QMetaObject::invokeMethod(this, &PoemTakeAway::retitle, Qt::QueuedConnection);
        if (changes & HomeChange::Reading)
            syncSpeed();
    });
    // Called once here so the menu exists before any locale change arrives.
    retitle();
}

void PoemTakeAway::retitle()
{
    const bool zh = chinese(_state);
    auto text = [zh](const char *chineseText, const char *english) {
        return zh ? QString::fromUtf8(chineseText) : QString::fromUtf8(english);
    };
    _button->setText(text("更多", "More"));
    _button->setToolTip(text("复制、打印、背诵", "Copy, print, learn by heart"));
    _button->setAccessibleName(_button->text());
    // The old speed submenu is deleted later. clear() then drops the old actions before they are
    // added again.
    if (_speedMenu)
        _speedMenu->deleteLater();
    _menu->clear();
    auto add = [this](const QString &label, const QKeySequence &keys, auto run) {
        QAction *action = _menu->addAction(label);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        // The card's own shortcuts run the keys; the action only shows them.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    add(text("复制", "Copy"), QKeySequence::Copy, [this] { copyPlain(); });
    add(text("复制（带注音）", "Copy with readings"), {}, [this] { copyWithReadings(); });
    _menu->addSeparator();
    add(text("打印…", "Print…"), QKeySequence::Print, [this] { print(); });
    add(text("导出 PDF…", "Export PDF…"), {}, [this] { exportPdf(); });
    add(text("打印背诵练习纸…", "Print worksheet…"), {}, [this] { printWorksheet(); });
    _menu->addSeparator();
    add(text("加入背诵", "Learn by heart"), {}, [this] { learnByHeart(); });
    add(text("复习今日背诵…", "Review due poems…"), {}, [this] {
        ReviewDialog dialog(_state, _card);
        dialog.exec();
    });
    // The recitation speed: one checked entry, kept in the preferences by the state.
    QMenu *speed = _menu->addMenu(text("朗读语速", "Speech rate"));
    auto *group = new QActionGroup(speed);
    // Four fixed rates, each stored in the action's data so that syncSpeed can find the one to
    // check.
    for (double rate : {0.75, 1.0, 1.25, 1.5}) {
        QAction *action = speed->addAction(QString::number(rate) + QStringLiteral("×"));
        action->setCheckable(true);
        action->setData(rate);
        group->addAction(action);
        // The click only tells the state. The check mark is set by syncSpeed, which runs on a
        // Reading change and after each rebuild.
        connect(action, &QAction::triggered, this, [this, rate] { _state->setSpeechRate(rate); });
    }
    _speedMenu = speed;
    syncSpeed();
}

void PoemTakeAway::syncSpeed()
{
    if (!_speedMenu)
        return;
    for (QAction *action : _speedMenu->actions())
        action->setChecked(qFuzzyCompare(action->data().toDouble(), _state->tts()->speechRate()));
}

void PoemTakeAway::copyPlain()
{
    const Poem *poem = _state->currentPoem();
    if (!poem)
        return;
    QGuiApplication::clipboard()->setText(PoemExport::plainText(*poem, _state->activeLocale(), notesOf(_state, *poem)));
}

void PoemTakeAway::copyWithReadings()
{
    const Poem *poem = _state->currentPoem();
    if (!poem)
        return;
    const auto notes = notesOf(_state, *poem);
    // The clipboard takes ownership of the mime data. It carries plain text and ruby HTML, so each
    // target can take the format it understands.
    auto *mime = new QMimeData;
    mime->setText(PoemExport::plainText(*poem, _state->activeLocale(), notes));
    mime->setHtml(PoemExport::rubyHtml(*poem, _state->lexicon(), _state->activeLocale(), notes));
    QGuiApplication::clipboard()->setMimeData(mime);
}

PoemExport::PageContent PoemTakeAway::pageContent(MaskLevel mask) const
{
    const Poem *poem = _state->currentPoem();
    // With no poem an empty page is returned; print and printWorksheet check for a poem before
    // calling this.
    if (!poem)
        return {};
    PoemExport::PageOptions options;
    // The page follows the display settings for readings, codes and the quick variant.
    options.readings = _state->showPhonetic();
    options.codes = _state->showCangjie();
    options.useQuick = _state->useQuick();
    options.mask = mask;
    return PoemExport::pageContent(*poem, _state->lexicon(), _state->activeLocale(), options, notesOf(_state, *poem));
}

void PoemTakeAway::print()
{
    if (_state->currentPoem())
        printPoem(_card, pageContent());
}

void PoemTakeAway::printWorksheet()
{
    if (_state->currentPoem())
        printPoem(_card, pageContent(MaskLevel::Blank));
}

bool PoemTakeAway::exportPdf(const QString &path)
{
    const Poem *poem = _state->currentPoem();
    if (!poem)
        return false;
    QString target = path;
    // An empty path opens a save dialog at Documents/<slug>.pdf; cancelling it returns false and
    // writes nothing.
    if (target.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        target = QFileDialog::getSaveFileName(_card, chinese(_state) ? QStringLiteral("导出 PDF") : QStringLiteral("Export PDF"),
                                              folder + u'/' + poem->slug + QStringLiteral(".pdf"),
                                              QStringLiteral("PDF (*.pdf)"));
        if (target.isEmpty())
            return false;
    }
    // A4 here; verso-cli export-pdf and the print dialog offer Letter as well.
    return writePoemPdf(target, pageContent(), QPageSize::A4);
}

bool PoemTakeAway::learnByHeart()
{
    const Poem *poem = _state->currentPoem();
    if (!poem)
        return false;
    LearningStore store;
    // The entry is dated from the state's clock, and the result of store.add is returned as is.
    return store.add(poem->id, _state->clock().now().date());
}

} // namespace verso
