#pragma once
// One poem as a dataset collection gives it, before cleaning and script conversion.
#include <QString>
#include <QStringList>

namespace verso::tools {

struct SourcePoem {
    QString idPrefix;      // collection prefix of the record id, e.g. "tang300"
    QString source;        // source label value, e.g. "唐诗三百首"
    QString form;          // form value, e.g. "唐诗"
    QString era;           // era value (dynastySc), e.g. "唐五代"
    QString title;         // in the dataset's script
    QString author;        // in the dataset's script
    QStringList paragraphs;
    bool traditional = false; // the dataset's script
    QStringList notes;     // glosses the dataset carries, Simplified
};

} // namespace verso::tools
