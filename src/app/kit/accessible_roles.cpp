/*
 * Registers one accessibility factory with Qt that answers only for widgets whose most derived
 * class declares the class info "accessibleRole" as "dialog", giving them a QAccessibleWidget with
 * the Dialog role; it returns nullptr for every other object.
 */
#include "app/kit/accessible_roles.h"

#include <QAccessibleWidget>
#include <QMetaClassInfo>
#include <QWidget>

namespace verso {

namespace {

QAccessibleInterface *declaredRole(const QString &key, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QMetaObject *meta = object->metaObject();
    // Answer once, for the most derived class, which carries the declaration.
    if (key != QLatin1String(meta->className()))
        return nullptr;
    const int index = meta->indexOfClassInfo("accessibleRole");
    if (index < 0 || qstrcmp(meta->classInfo(index).value(), "dialog") != 0)
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
}

} // namespace

void installAccessibleRoles()
{
    // The static flag makes repeat calls return before the factory is registered a second time.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(declaredRole);
}

} // namespace verso
