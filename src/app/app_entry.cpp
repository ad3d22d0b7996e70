#include "app/app_entry.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT QWidget *verso_app_create_view(const VersoProject *, VersoHost *host)
{
    verso::adoptHost(host);
    auto *label = new QLabel(QStringLiteral("Verso"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
