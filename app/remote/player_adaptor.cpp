#include "app/remote/player_adaptor.h"

#include <QDBusMessage>
#include <QMetaObject>
#include <QStringList>

#include "app/main_dialog.h"
#include "app/remote/mpris_values.h"
#include "engine/playback_clock.h"

namespace sondrel::remote {

PlayerAdaptor::PlayerAdaptor(MainDialog& dialog, QDBusConnection bus, QObject* object)
    : QDBusAbstractAdaptor(object), dialog_(dialog), bus_(std::move(bus)) {
    status_ = PlaybackStatus();
    rate_ = Rate();
    title_ = Title();
    if (!title_.empty()) track_ = 1;
    connect(&dialog_, &MainDialog::PlaybackChanged, this, &PlayerAdaptor::Announce);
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
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId())},
            {QStringLiteral("xesam:title"), QString::fromStdString(title)}};
}

double PlayerAdaptor::MinimumRate() const {
    return PlaybackClock::kSlowest;
}

double PlayerAdaptor::MaximumRate() const {
    return PlaybackClock::kFastest;
}

void PlayerAdaptor::Play() {
    QMetaObject::invokeMethod(this, &PlayerAdaptor::StartOrResume, Qt::QueuedConnection);
}

void PlayerAdaptor::Pause() {
    dialog_.PauseSimulation();
}

void PlayerAdaptor::PlayPause() {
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
    if (std::string title = Title(); title != title_) {
        if (!title.empty()) ++track_;
        title_ = std::move(title);
        changed.insert(QStringLiteral("Metadata"), Metadata());
    }
    if (changed.isEmpty()) return;
    QDBusMessage message =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << QString(kPlayerInterface) << changed << QStringList();
    bus_.send(message);
}

}  // namespace sondrel::remote
