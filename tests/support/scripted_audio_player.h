#pragma once
// ScriptedAudioPlayer: an AudioPlayer a test drives by hand. It records every call, and
// the test decides when a start succeeds or fails and when duration, position and end
// are reported. Completions arrive later on the event loop, as with the real player.
#include "core/platform/audio_player.h"

#include <QMetaObject>
#include <QStringList>

namespace verso::test {

class ScriptedAudioPlayer final : public AudioPlayer {
    Q_OBJECT

public:
    // Calls as "playFile:<path>", "playUrl:<url>", "pause", "resume", "stop".
    QStringList calls;
    // When set, a start completes at once: files succeed, URLs fail (the service only
    // streams a URL when the download failed, so the stream fails too).
    bool autoStart = true;
    bool failUrls = true;

    void playFile(const QString &path, Completion started) override
    {
        calls.append(QStringLiteral("playFile:") + path);
        _begin(std::move(started), true);
    }
    void playUrl(const QUrl &url, Completion started) override
    {
        calls.append(QStringLiteral("playUrl:") + url.toString(QUrl::FullyEncoded));
        _begin(std::move(started), !failUrls);
    }
    // Every playback rate set, in order.
    QList<double> rates;
    void setPlaybackRate(double rate) override { rates.append(rate); }
    void pause(Completion done) override
    {
        calls.append(QStringLiteral("pause"));
        _later(std::move(done), true);
    }
    void resume(Completion done) override
    {
        calls.append(QStringLiteral("resume"));
        _later(std::move(done), true);
    }
    void stop(Completion done) override
    {
        calls.append(QStringLiteral("stop"));
        if (_pending)
            _later(std::exchange(_pending, nullptr), false);
        _later(std::move(done), true);
    }

    bool hasPendingStart() const { return bool(_pending); }
    // Completes a start held back with autoStart off.
    void finishStart(bool ok)
    {
        if (_pending)
            _later(std::exchange(_pending, nullptr), ok);
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

    void reportDuration(qint64 ms) { Q_EMIT durationChanged(ms); }
    void reportPosition(qint64 ms) { Q_EMIT positionChanged(ms); }
    void reportCompleted() { Q_EMIT completed(); }
    void reportError() { Q_EMIT errorOccurred(QStringLiteral("scripted failure")); }

private:
    void _begin(Completion started, bool ok)
    {
        if (_pending)
            _later(std::exchange(_pending, nullptr), false);
        if (autoStart)
            _later(std::move(started), ok);
        else
            _pending = std::move(started);
    }
    void _later(Completion done, bool ok)
    {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), ok] { done(ok); }, Qt::QueuedConnection);
    }

    Completion _pending;
};

} // namespace verso::test
