/*
 * Lays out a poem in one column: a bold title, a byline drawn in the placeholder colour, a nested
 * layout of line labels, and a final stretch. Every label comes from label(), so none of them
 * interprets rich text. setPoem reuses a growing pool of line labels and hides the ones it does
 * not need. lineTexts reads back only the labels left shown, so it matches the lines of the last
 * setPoem.
 */
#include "app/kit/poem_text_view.h"

#include "core/services/i18n_extra.h"
#include "core/state/screen_texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verso {

PoemTextView::PoemTextView(Style style, QWidget *parent) : QWidget(parent), _style(style)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    // The helper makes child labels that are centred, wrap, can be selected with the mouse and
    // never interpret rich text.
    _title = label(_style.titlePixels, true);
    _byline = label(_style.bylinePixels, false);
    _byline->setForegroundRole(QPalette::PlaceholderText);
    _byline->setProperty("textRole", QStringLiteral("muted"));
    column->addWidget(_title);
    column->addWidget(_byline);
    _lines = new QVBoxLayout;
    _lines->setSpacing(4);
    column->addLayout(_lines);
    // The stretch takes any spare height, so the text stays at the top.
    column->addStretch(1);
}

QLabel *PoemTextView::label(int pixels, bool bold)
{
    auto *l = new QLabel(this);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = l->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

void PoemTextView::setPoem(const Poem *poem, const LocaleItem &locale)
{
    const QStringList all = poem ? poem->linesFor(locale) : QStringList();
    // A negative maxLines keeps every line. With maxLines 3, a 5-line poem shows its first 3 lines
    // and a 2-line poem shows both.
    const QStringList lines = _style.maxLines < 0 ? all : all.mid(0, _style.maxLines);
    _title->setText(poem ? poem->titleFor(locale) : QString());
    _byline->setText(poem ? screen_texts::bracketedByline(*poem, locale) : QString());
    // Labels are only ever added. A 10-line poem followed by a 4-line one leaves 6 labels hidden,
    // ready for a later, longer poem.
    while (_lineLabels.size() < lines.size()) {
        QLabel *line = label(_style.linePixels, false);
        _lines->addWidget(line);
        _lineLabels.append(line);
    }
    for (qsizetype i = 0; i < _lineLabels.size(); ++i) {
        // Spare labels are hidden and also emptied, so no text from the earlier poem is left in
        // them.
        _lineLabels[i]->setVisible(i < lines.size());
        _lineLabels[i]->setText(i < lines.size() ? lines.at(i) : QString());
    }
}

QString PoemTextView::titleText() const
{
    return _title->text();
}

QString PoemTextView::bylineText() const
{
    return _byline->text();
}

QStringList PoemTextView::lineTexts() const
{
    QStringList texts;
    // isHidden tests only the label's own state, so the texts are right even while the view itself
    // is not shown.
    for (const QLabel *line : _lineLabels)
        if (!line->isHidden())
            texts.append(line->text());
    return texts;
}

} // namespace verso
