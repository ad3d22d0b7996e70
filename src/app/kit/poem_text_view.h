#pragma once
// A poem as plain text: title, a byline (era · author) and its lines, each a label that
// never interprets rich text. Used by the wide, narrow and mini arrangements alike; the
// arrangement decides the sizes and how many lines show.
#include "core/models/locale_item.h"
#include "core/models/poem.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace verso {

class PoemTextView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int titlePixels = 26;
        int bylinePixels = 13;
        int linePixels = 22;
        int maxLines = -1; // all
    };
    explicit PoemTextView(Style style, QWidget *parent = nullptr);

    // Shows the poem in the locale's variant; nullptr shows nothing.
    void setPoem(const Poem *poem, const LocaleItem &locale);

    QString titleText() const;
    QString bylineText() const;
    QStringList lineTexts() const;

private:
    QLabel *label(int pixels, bool bold);

    Style _style;
    QLabel *_title;
    QLabel *_byline;
    QVBoxLayout *_lines;
    QList<QLabel *> _lineLabels;
};

} // namespace verso
