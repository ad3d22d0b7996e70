#pragma once
// One group of the settings body: a rounded surface card with a soft shadow, a header
// (the group's icon on an accent plate, the title and an optional trailing pill) and the
// group's content below. Colours come from the palette handed to setPalette().
#include "core/theme/app_themes.h"

#include <QWidget>

class QVBoxLayout;

namespace verso {

class PlainLabel;

class GroupCard : public QWidget {
    Q_OBJECT
public:
    GroupCard(const QString &iconName, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &trailing);
    void setColours(const VersoPalette &palette);
    QVBoxLayout *content() const { return _content; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kRadius = 18;
    static constexpr int kShadowReach = 12; // room kept around the card for its shadow

    QString _icon;
    VersoPalette _palette;
    QWidget *_plate;
    PlainLabel *_title;
    PlainLabel *_trailing;
    QVBoxLayout *_content;
};

} // namespace verso
