#pragma once
// The theme and emotion of a poem from a fixed rule set over its Simplified title and
// lines. Hand-chosen values (curated.json) override these for the best-known poems.
#include <QString>
#include <QStringList>

namespace verso::tools {

struct Classification {
    QString theme;
    QString emotion;
    bool themeByRule = true;   // false when no keyword matched and the form's default applied
    bool emotionByRule = true;
};

// The eleven theme values and seven emotion values, in label-table order.
const QStringList &themeValues();
const QStringList &emotionValues();

Classification classify(const QString &titleSc, const QStringList &linesSc, const QString &form,
                        const QString &source);

} // namespace verso::tools
