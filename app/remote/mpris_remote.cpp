#include "app/remote/mpris_remote.h"

#include <QCoreApplication>

#include "app/remote/mpris_values.h"
#include "app/remote/player_adaptor.h"
#include "app/remote/root_adaptor.h"

namespace sondrel::remote {

MprisRemote::MprisRemote(Key, MainDialog& dialog, QDBusConnection bus)
    : bus_(std::move(bus)),
      serviceName_(QString(kServicePrefix) +
                   QStringLiteral("instance%1").arg(QCoreApplication::applicationPid())) {
    // Owned by this object, which the bus knows them by.
    new RootAdaptor(dialog, this);
    new PlayerAdaptor(dialog, bus_, this);
}

std::unique_ptr<MprisRemote> MprisRemote::Offer(MainDialog& dialog, QDBusConnection bus) {
    if (!bus.isConnected()) return nullptr;
    auto remote = std::make_unique<MprisRemote>(Key(), dialog, std::move(bus));
    if (!remote->Register()) return nullptr;
    return remote;
}

std::unique_ptr<MprisRemote> MprisRemote::OfferOnSessionBus(MainDialog& dialog) {
    return Offer(dialog, QDBusConnection::sessionBus());
}

bool MprisRemote::Register() {
    // The object first, so a client that sees the name appear finds the player behind it.
    objectRegistered_ = bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    if (!objectRegistered_) return false;
    serviceRegistered_ = bus_.registerService(serviceName_);
    return serviceRegistered_;
}

MprisRemote::~MprisRemote() {
    if (serviceRegistered_) bus_.unregisterService(serviceName_);
    if (objectRegistered_) bus_.unregisterObject(kObjectPath);
}

}  // namespace sondrel::remote
