/*
 * Shows the bookmarked poems as a vertical list of clickable entries in a scroll area, or a
 * centred label when there are none. refresh rebuilds the entries only when a key built from the
 * locale, the bookmarked ids and the corpus size changes; setTheme clears that key, so the next
 * refresh rebuilds with the new colours and fonts. Each entry carries its poem id in the "poemId"
 * property, which entry and removeButton use to find it. Pressing an entry selects and reads the
 * poem, and its remove button toggles the bookmark in HomeState.
 */
#include "app/narrow/narrow_bookmarks_view.h"

#include "app/kit/plain_label.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verso {

namespace {
constexpr int kMargin = 12;
constexpr int kEntryGap = 8;
constexpr int kEntryRadius = 12;
constexpr int kPaddingH = 14;
constexpr int kPaddingV = 12;
constexpr double kTitlePx = 15;
constexpr double kMetaPx = 12;
constexpr double kEmptyPx = 14;
constexpr int kRemovePixels = 19;

// One bookmarked poem: a rounded surface box that opens the poem when pressed.
class BookmarkEntry : public QAbstractButton {
public:
    // The theme is copied, so an entry keeps the colours it was built with until refresh replaces
    // it.
    BookmarkEntry(const Theme &theme, QWidget *parent) : QAbstractButton(parent), _theme(theme)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The size comes from the row layout that refresh puts on the box; without a layout the hint
    // is invalid.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With focus the outline is 1.5 pixels of accent instead of the 1-pixel border; it is the
        // only focus mark the entry paints.
        painter.setPen(QPen(hasFocus() ? _theme.color(Theme::Role::accent) : _theme.color(Theme::Role::border),
                            hasFocus() ? 1.5 : 1));
        painter.setBrush(_theme.color(Theme::Role::surface));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kEntryRadius, kEntryRadius);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and Enter press the entry as a click would; other keys, Space included, go to
        // QAbstractButton.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    Theme _theme;
};

} // namespace

NarrowBookmarksView::NarrowBookmarksView(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setObjectName(QStringLiteral("narrowBookmarks"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _content = new QWidget(_scroll);
    _content->setAutoFillBackground(false);
    _list = new QVBoxLayout(_content);
    _list->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    _list->setSpacing(kEntryGap);
    // The stretch starts as the only item; entries are inserted ahead of it, so they stay packed
    // at the top.
    _list->addStretch(1);
    _scroll->setWidget(_content);
    column->addWidget(_scroll);
    _empty = new PlainLabel(kEmptyPx, QFont::Normal, this);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty);
}

void NarrowBookmarksView::setTheme(const Theme &theme)
{
    _theme = theme;
    _shownKey.clear();
}

QWidget *NarrowBookmarksView::entry(const QString &id) const
{
    // Only direct children of the content are searched: remove buttons are children of the boxes
    // and are skipped.
    for (QAbstractButton *button : _content->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (button->property("poemId").toString() == id)
            return button;
    return nullptr;
}

RoundIconButton *NarrowBookmarksView::removeButton(const QString &id) const
{
    QWidget *box = entry(id);
    return box ? box->findChild<RoundIconButton *>() : nullptr;
}

void NarrowBookmarksView::refresh()
{
    if (!_state->hasActiveLocale())
        return;
    const LocaleItem &locale = _state->activeLocale();
    const QList<qsizetype> indexes = _state->bookmarkedPoemIndexes();
    QStringList ids;
    for (const qsizetype i : indexes)
        ids.append(_state->poems().at(i).id);
    // Locale "en", ids a and b and 300 poems give "en\na\nb300"; a change of locale, of the
    // bookmarks or their order, or of the corpus size gives another key.
    const QString key = locale.code + QLatin1Char('\n') + ids.join(QLatin1Char('\n'))
        + QString::number(_state->poems().size());
    _empty->setFont(_theme.font(kEmptyPx));
    _empty->setText(locale.t(QStringLiteral("navBookmarks"), QStringLiteral("收藏")));
    _empty->setColour(_theme.color(Theme::Role::mutedText));
    // Visibility of the label and the list is set on every call, before the key check, so it is
    // current even when the entries are kept.
    _empty->setVisible(ids.isEmpty());
    _scroll->setVisible(!ids.isEmpty());
    if (key == _shownKey)
        return;
    _shownKey = key;
    _shownIds = ids;
    // Checked before the entries are deleted, to know whether focus must move into the new list.
    const bool hadFocus = _content->isAncestorOf(focusWidget());
    for (QAbstractButton *old : _content->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        _list->removeWidget(old);
        // Hidden at once, because deleteLater only removes them after control returns to the event
        // loop.
        old->hide();
        old->deleteLater();
    }
    const QString removeLabel = I18nExtra::t(locale.code, QStringLiteral("removeBookmark"),
                                             locale.code.startsWith(QLatin1String("zh")) ? QStringLiteral("取消收藏")
                                                                                         : QStringLiteral("Remove bookmark"));
    int at = 0;
    for (const qsizetype index : indexes) {
        const Poem &poem = _state->poems().at(index);
        auto *box = new BookmarkEntry(_theme, _content);
        box->setProperty("poemId", poem.id);
        const QString title = poem.titleFor(locale);
        const QString meta = I18nExtra::era(locale.code, poem.dynastySc) + screen_texts::kDot + poem.authorFor(locale);
        box->setAccessibleName(title + screen_texts::kDot + meta);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(tokens::stackedTextGap);
        auto *titleLabel = new PlainLabel(kTitlePx, QFont::Bold, box);
        titleLabel->setFont(_theme.font(kTitlePx, QFont::Bold));
        titleLabel->setText(title);
        titleLabel->setElided(true);
        titleLabel->setColour(_theme.color(Theme::Role::text));
        auto *metaLabel = new PlainLabel(kMetaPx, QFont::Normal, box);
        metaLabel->setFont(_theme.font(kMetaPx));
        metaLabel->setText(meta);
        metaLabel->setElided(true);
        metaLabel->setColour(_theme.color(Theme::Role::mutedText));
        texts->addWidget(titleLabel);
        texts->addWidget(metaLabel);
        row->addLayout(texts, 1);
        auto *remove = new RoundIconButton(box, kRemovePixels);
        remove->setIcon(QStringLiteral("bookmark_remove"), _theme.color(Theme::Role::accent));
        remove->setLabel(removeLabel + screen_texts::kDot + title);
        row->addWidget(remove, 0, Qt::AlignVCenter);
        // The lambda captures the id and looks the poem up at click time, so it uses the current
        // corpus; with no match nothing happens.
        connect(box, &QAbstractButton::clicked, this, [this, id = poem.id] {
            for (const Poem &poem : _state->poems())
                if (poem.id == id)
                    return _state->_selectPoemAndRead(poem, _state->activeLocale());
        });
        connect(remove, &QAbstractButton::clicked, this, [this, id = poem.id] { _state->toggleBookmark(id); });
        // at counts the new entries, keeping them in the order of indexes and ahead of the
        // stretch.
        _list->insertWidget(at++, box);
        box->show();
    }
    // If focus was inside the list, it goes to the first button findChild finds in the content, so
    // it stays in the view.
    if (hadFocus && !indexes.isEmpty())
        _content->findChild<QAbstractButton *>()->setFocus(Qt::OtherFocusReason);
}

} // namespace verso
