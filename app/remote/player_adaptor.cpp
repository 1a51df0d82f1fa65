/*
 * Answers media-player calls that arrive over D-Bus by reading the dialog's state afresh and
 * passing each request on to the dialog. Reads hold nothing back: status, rate, title, length and
 * position are worked out from the dialog and its session at every call. The remembered copies
 * serve only Announce, which compares them with fresh values whenever the dialog reports a change
 * and sends the differences in one signal. An empty title stands for "no run" throughout, and the
 * run counter behind the track ids moves on when a title appears after an empty one.
 */
#include "app/remote/player_adaptor.h"

#include <QDBusMessage>
#include <QMetaObject>
#include <QStringList>
#include <algorithm>

#include "app/main_dialog.h"
#include "app/remote/mpris_values.h"
#include "engine/playback_clock.h"

namespace sondrel::remote {

PlayerAdaptor::PlayerAdaptor(MainDialog& dialog, QDBusConnection bus, QObject* object)
    : QDBusAbstractAdaptor(object), dialog_(dialog), bus_(std::move(bus)) {
    // The remembered values are filled before the connections are made, so the first Announce
    // reports only what changed since construction. A run already playing here takes number 1;
    // otherwise the counter stays 0 and the first run announced becomes 1.
    status_ = PlaybackStatus();
    rate_ = Rate();
    title_ = Title();
    canSeek_ = CanSeek();
    length_ = Length();
    if (!title_.empty()) track_ = 1;
    connect(&dialog_, &MainDialog::PlaybackChanged, this, &PlayerAdaptor::Announce);
    connect(&dialog_, &MainDialog::Sought, this, &PlayerAdaptor::Seeked);
}

QString PlayerAdaptor::PlaybackStatus() const {
    return QString::fromStdString(
        PlaybackStatusName(dialog_.PortOpen(), dialog_.SimulationPaused()));
}

double PlayerAdaptor::Rate() const {
    return RateOfSpeed(dialog_.PlaybackSpeed());
}

void PlayerAdaptor::SetRate(double rate) {
    const RateRequest request = ReadRate(rate);
    switch (request.kind) {
        case RateRequest::Kind::kIgnore:
            break;
        case RateRequest::Kind::kPause:
            dialog_.PauseSimulation();
            break;
        case RateRequest::Kind::kSpeed:
            dialog_.SetPlaybackSpeed(request.speed);
            break;
    }
}

QVariantMap PlayerAdaptor::Metadata() const {
    const std::string title = Title();
    if (title.empty()) return {};
    QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId())},
                         {QStringLiteral("xesam:title"), QString::fromStdString(title)}};
    // The length is left out until the timeline is known. The cast fixes the variant's type, and
    // so the D-Bus type, as a 64-bit integer whatever type count() returns.
    if (const auto length = Length()) {
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(length->count()));
    }
    return metadata;
}

qlonglong PlayerAdaptor::Position() const {
    const auto length = Length();
    const auto position = dialog_.PortOpen() ? dialog_.Session().Position() : std::nullopt;
    if (!length || !position) return 0;
    // A run that plays its recordings again counts on past its length; the track ends there.
    return std::clamp(*position, std::chrono::microseconds::zero(), *length).count();
}

bool PlayerAdaptor::CanSeek() const {
    return dialog_.CanSeek();
}

// Offsets count from the clamped Position(). In a 60 s run standing at 5 s, an offset of -8 s
// gives -3 s and seeks to 0; at 55 s, +10 s gives 65 s and is ignored, while +5 s lands exactly on
// the end and is accepted.
void PlayerAdaptor::Seek(qlonglong offset) {
    const auto length = Length();
    if (!dialog_.CanSeek() || !length) return;
    const qlonglong target = Position() + offset;
    // Past the end would be the next track's business, and there is no next track.
    if (target > length->count()) return;
    dialog_.SeekTo(std::chrono::microseconds(std::max<qlonglong>(0, target)));
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
    const auto length = Length();
    // The title check matters between runs: track_ keeps its number after a run ends, so TrackId()
    // alone would still match the finished run.
    if (!dialog_.CanSeek() || !length || Title().empty() || track != TrackId()) return;
    if (position < 0 || position > length->count()) return;
    dialog_.SeekTo(std::chrono::microseconds(position));
}

double PlayerAdaptor::MinimumRate() const {
    return PlaybackClock::kSlowest;
}

double PlayerAdaptor::MaximumRate() const {
    return PlaybackClock::kFastest;
}

// StartOrResume looks at the state when the event loop runs it, not when the call came in, so a
// run started in between is left playing.
void PlayerAdaptor::Play() {
    QMetaObject::invokeMethod(this, &PlayerAdaptor::StartOrResume, Qt::QueuedConnection);
}

void PlayerAdaptor::Pause() {
    dialog_.PauseSimulation();
}

void PlayerAdaptor::PlayPause() {
    // No run and a paused run both go to Play(), and StartOrResume tells them apart.
    if (dialog_.PortOpen() && !dialog_.SimulationPaused()) {
        dialog_.PauseSimulation();
    } else {
        Play();
    }
}

void PlayerAdaptor::Stop() {
    // Like the button, which is there only while a run is current.
    if (dialog_.PortOpen()) dialog_.StopSimulation();
}

void PlayerAdaptor::StartOrResume() {
    if (!dialog_.PortOpen()) {
        dialog_.StartSimulation();
    } else if (dialog_.SimulationPaused()) {
        dialog_.ResumeSimulation();
    }
}

std::string PlayerAdaptor::Title() const {
    return dialog_.PortOpen() ? TrackTitle(dialog_.Session().Status()) : std::string();
}

std::optional<std::chrono::microseconds> PlayerAdaptor::Length() const {
    // The session is asked for its timeline only while the port is open; callers take nullopt as
    // "cannot seek" or "length not known".
    if (!dialog_.PortOpen()) return std::nullopt;
    const auto timeline = dialog_.Session().Timeline();
    if (!timeline) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::microseconds>(timeline->length);
}

QDBusObjectPath PlayerAdaptor::TrackId() const {
    // Paths under /org/mpris belong to the MPRIS interface itself.
    return QDBusObjectPath(QStringLiteral("/org/sondrel/Run%1").arg(track_));
}

void PlayerAdaptor::Announce() {
    QVariantMap changed;
    if (const QString status = PlaybackStatus(); status != status_) {
        status_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    if (const double rate = Rate(); rate != rate_) {
        rate_ = rate;
        changed.insert(QStringLiteral("Rate"), rate);
    }
    if (const bool canSeek = CanSeek(); canSeek != canSeek_) {
        canSeek_ = canSeek;
        changed.insert(QStringLiteral("CanSeek"), canSeek);
    }
    std::string title = Title();
    const auto length = Length();
    if (title != title_ || length != length_) {
        // A new run is a new track. Its feeds joining the title, and its length coming once
        // they have told the timeline, are the same track's: a client's track id stays good.
        if (title_.empty() && !title.empty()) ++track_;
        title_ = std::move(title);
        length_ = length;
        changed.insert(QStringLiteral("Metadata"), Metadata());
    }
    if (changed.isEmpty()) return;
    QDBusMessage message =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments follow the standard signal's order: interface name, changed values, then names
    // of invalidated properties. The last list is empty because each change carries its new value.
    message << QString(kPlayerInterface) << changed << QStringList();
    bus_.send(message);
}

}  // namespace sondrel::remote
