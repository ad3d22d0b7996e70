#pragma once
// The narrow arrangement's navigation bar: four destinations (reading, library, bookmarks,
// settings) side by side, each an outlined icon over its label, the chosen one with a
// filled icon in the accent on a soft accent pill. Labels are always shown. The bar only
// reports a choice (destinationChosen); the shell sets the tab in the state and the bar
// follows it through setCurrent. Each destination is a checkable button named by its label.
#include "app/kit/theme.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace verso {

class NavigationDestination : public QAbstractButton {
    Q_OBJECT
public:
    NavigationDestination(const QString &outlinedIcon, const QString &filledIcon, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setTheme(const Theme &theme);
    // The icon drawn now: the filled one when chosen.
    QString shownIcon() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _outlined;
    QString _filled;
    Theme _theme;
};

class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr int kDestinations = 4;

    explicit NavigationBar(QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    // The four labels, in the bar's order.
    void setLabels(const QStringList &labels);
    // The chosen destination; a value outside 0..3 chooses the last one (settings).
    void setCurrent(int index);
    int current() const { return _current; }
    NavigationDestination *destination(int index) const { return _destinations.value(index); }

Q_SIGNALS:
    void destinationChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme _theme;
    QList<NavigationDestination *> _destinations;
    int _current = 0;
};

} // namespace verso
