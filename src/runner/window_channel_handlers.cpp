/*
 * Answers the two window channels and applies their effects only through WindowSurface.
 * handleTitleCall accepts only setTitle. WindowModeHandler::handle first requires a native window,
 * then a map argument, and then dispatches on the method name. setMiniMode keeps the outer
 * rectangle it saved on entry in the handler, across calls, until a later call leaves mini mode
 * and restores it. Arguments are read by exact wire type, so a missing or wrongly typed value
 * quietly takes its default.
 */
#include "runner/window_channel_handlers.h"

#include "runner/window_geometry.h"

#include <QMetaType>
#include <QVariantMap>

namespace verso {

namespace {

// A value of the expected wire type, else the default. int32 and int64 arrive as
// different types, so a 64-bit width keeps the default.
bool boolOr(const QVariantMap &map, const QString &key, bool fallback)
{
    // A missing key gives an invalid QVariant, whose type is not Bool, so it also yields the
    // fallback.
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

int int32Or(const QVariantMap &map, const QString &key, int fallback)
{
    const QVariant value = map.value(key);
    // A double such as 400.0 is not Int either, so it falls back to the default rather than being
    // rounded.
    return value.typeId() == QMetaType::Int ? value.toInt() : fallback;
}

} // namespace

MethodReply handleTitleCall(const MethodCall &call, QString *title)
{
    if (call.method != QLatin1String("setTitle"))
        return MethodReply::notImplemented();
    // A null title pointer still answers success; the text is just not stored.
    if (call.arguments.typeId() == QMetaType::QString && title)
        *title = call.arguments.toString();
    return MethodReply::success();
}

MethodReply WindowModeHandler::handle(const MethodCall &call)
{
    // This check comes before the method name is looked at, so without a native window even an
    // unknown method answers success(false).
    if (!_surface.hasNativeHandle())
        return MethodReply::success(false);
    // Missing or non-map arguments make every method, setMiniMode included, answer notImplemented.
    if (call.arguments.typeId() != QMetaType::QVariantMap)
        return MethodReply::notImplemented();
    const QVariantMap arguments = call.arguments.toMap();
    if (call.method == QLatin1String("setMiniMode"))
        return setMiniMode(arguments);
    if (call.method == QLatin1String("setAlwaysOnTop"))
        return setAlwaysOnTop(arguments);
    return MethodReply::notImplemented();
}

MethodReply WindowModeHandler::setMiniMode(const QVariantMap &arguments)
{
    // With only {"mini": true}, the mini window is topmost and 360 x 230 logical pixels.
    const bool mini = boolOr(arguments, QStringLiteral("mini"), false);
    const bool alwaysOnTop = boolOr(arguments, QStringLiteral("alwaysOnTop"), true);
    const int width = int32Or(arguments, QStringLiteral("width"), kMiniDefaultWidth);
    const int height = int32Or(arguments, QStringLiteral("height"), kMiniDefaultHeight);

    if (mini) {
        // Only the first entry saves: a second one would save the mini rectangle itself.
        if (!_hasSavedGeometry) {
            _savedGeometry = _surface.outerGeometry();
            _hasSavedGeometry = true;
        }
        // At 144 DPI the scale is 1.5, so 360 x 230 becomes 540 x 345 physical pixels, placed 36
        // pixels in from the work area's right and bottom edges.
        const double scale = scaleForDpi(_surface.dpi());
        _surface.setOuterGeometry(miniWindowGeometry(_surface.workArea(), width, height, scale));
        _surface.setTopmost(alwaysOnTop);
    } else {
        if (_hasSavedGeometry) {
            // Clearing the flag lets the next entry into mini mode save a fresh rectangle.
            _surface.setOuterGeometry(_savedGeometry);
            _hasSavedGeometry = false;
        } else {
            // Leaving mini mode without having entered it falls back to this fixed physical
            // rectangle.
            _surface.setOuterGeometry(kMiniModeLeaveFallback);
        }
        // Leaving mini mode always drops topmost, whatever alwaysOnTop says.
        _surface.setTopmost(false);
    }
    // Both branches show the window, so a hidden window appears on either call.
    _surface.show();
    return MethodReply::success(true);
}

MethodReply WindowModeHandler::setAlwaysOnTop(const QVariantMap &arguments)
{
    // A call without the key turns topmost on.
    _surface.setTopmost(boolOr(arguments, QStringLiteral("alwaysOnTop"), true));
    return MethodReply::success(true);
}

} // namespace verso
