// The dialog offered as an MPRIS media player on a D-Bus bus, so playerctl and a desktop's
// media keys control it: org.mpris.MediaPlayer2 (root_adaptor.h) and
// org.mpris.MediaPlayer2.Player (player_adaptor.h) at /org/mpris/MediaPlayer2, under the name
// org.mpris.MediaPlayer2.sondrel.instance<pid>.
//
// The remote is an extra: without a bus (no session bus address, or one nobody listens on) or
// when the name cannot be had, there is simply none, and Sondrel says nothing about it.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

namespace sondrel {

class MainDialog;

namespace remote {

class MprisRemote : public QObject {
    Q_OBJECT
  public:
    // Offers `dialog` on `bus`; null when the bus is not connected or refuses the object or the
    // name. The remote must go before the dialog does.
    static std::unique_ptr<MprisRemote> Offer(MainDialog& dialog, QDBusConnection bus);
    // The same on the session bus.
    static std::unique_ptr<MprisRemote> OfferOnSessionBus(MainDialog& dialog);
    ~MprisRemote() override;  // leaves the bus

    const QString& ServiceName() const { return serviceName_; }

  private:
    // Only Offer makes one.
    struct Key {
        explicit Key() = default;
    };

  public:
    MprisRemote(Key, MainDialog& dialog, QDBusConnection bus);

  private:
    bool Register();

    QDBusConnection bus_;
    QString serviceName_;
    bool objectRegistered_ = false;
    bool serviceRegistered_ = false;
};

}  // namespace remote
}  // namespace sondrel
