#pragma once
// The settings' language row: a badge with the locale's flag, its native name and under it
// either "follow system" or "app name · code", and a chevron; pressing it opens the
// language picker. Its accessible name is the whole row's text.
#include "core/theme/app_themes.h"

#include <QAbstractButton>

namespace verso {

class LanguageRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit LanguageRow(QWidget *parent = nullptr);
    void setTexts(const QString &flag, const QString &name, const QString &detail);
    void setColours(const VersoPalette &palette);
    QString detail() const { return _detail; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font(double pixels, QFont::Weight weight) const;

    QString _flag;
    QString _detail;
    VersoPalette _palette;
};

} // namespace verso
