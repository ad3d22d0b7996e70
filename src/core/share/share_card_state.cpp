/*
 * Holds one share dialog's settings on top of fixed inputs. The URL, file name, share text and
 * poster are recomputed from the inputs and current toggles on each call. Every setter compares
 * before assigning, so changed() fires only on a real change. The copy confirmation is ended by a
 * single-shot timer on the injected clock.
 */
#include "core/share/share_card_state.h"

#include "core/services/poem_notes_service.h"
#include "core/services/service_endpoints.h"
#include "core/share/share_export.h"
#include "core/share/share_link.h"
#include "core/state/clock.h"

namespace verso {

ShareCardState::ShareCardState(ShareCardInputs inputs, Clock *clock, QObject *parent)
    : QObject(parent)
    , _inputs(std::move(inputs))
    , _clock(clock ? clock : &Clock::system())
    , _template(shareTemplateForSkin(_inputs.skin))
    , _showPhonetic(_inputs.showPhonetic)
    , _showCangjie(_inputs.showCangjie || _inputs.locale.defaultCangjie)
{
}

bool ShareCardState::_isLongPoem() const
{
    return isLongSharePoem(_inputs.poem.linesFor(_inputs.locale));
}

QString ShareCardState::_shareUrl() const
{
    return shareUrlFor(ServiceEndpoints::baseUrl(), _inputs.locale.slug, _inputs.poem.slug);
}

QString ShareCardState::_displayShortUrl() const
{
    return displayShortUrlFor(ServiceEndpoints::baseUrl(), _inputs.locale.slug,
                              _inputs.poem.slug);
}

QString ShareCardState::fileName() const
{
    return shareFileName(_inputs.poem.slug, _inputs.locale.slug, _isLongPoem(), _preset);
}

QString ShareCardState::shareText() const
{
    return verso::shareText(_inputs.poem.titleFor(_inputs.locale), _inputs.locale.appName,
                            _shareUrl());
}

SharePosterContent ShareCardState::posterContent(bool compact) const
{
    SharePosterOptions options;
    options.preset = _preset;
    options.showPhonetic = _showPhonetic;
    options.showCangjie = _showCangjie;
    options.useQuick = _inputs.useQuick;
    options.compact = compact;
    options.baseUrl = ServiceEndpoints::baseUrl();
    return buildSharePosterContent(
        _inputs.poem, _inputs.locale, _inputs.lexicon,
        PoemNotesService::getCachedSync(_inputs.poem.slug, _inputs.locale.code), options);
}

void ShareCardState::choosePreset(SharePlatformPreset preset)
{
    // Choosing the current preset still emits while a status is shown, because clearing the status
    // is a visible change.
    if (preset == _preset && !_status)
        return;
    _preset = preset;
    _status.reset();
    Q_EMIT changed();
}

void ShareCardState::chooseTemplate(ShareCardTemplate value)
{
    if (value == _template)
        return;
    _template = value;
    Q_EMIT changed();
}

void ShareCardState::setShowPhonetic(bool on)
{
    if (on == _showPhonetic)
        return;
    _showPhonetic = on;
    Q_EMIT changed();
}

void ShareCardState::setShowCangjie(bool on)
{
    if (on == _showCangjie)
        return;
    _showCangjie = on;
    Q_EMIT changed();
}

void ShareCardState::linkCopied()
{
    _copied = true;
    _status = shareCopiedStatus(_inputs.locale.code, _shareUrl());
    Q_EMIT changed();
    // Earlier timers are not cancelled, so after two quick copies the first timer to fire ends the
    // look.
    _clock->startSingleShot(kCopiedMilliseconds, this, [this] {
        // A timer firing after the look is already off emits nothing.
        if (!_copied)
            return;
        _copied = false;
        Q_EMIT changed();
    });
}

void ShareCardState::setStatus(const QString &status)
{
    // Sending the same message twice emits only once.
    if (_status == status)
        return;
    _status = status;
    Q_EMIT changed();
}

} // namespace verso
