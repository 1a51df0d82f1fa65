#include "app/window_cascade.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>

namespace sondrel {

namespace {

// How far each further copy's window lies right and down from the one before.
constexpr int kStep = 32;
// More copies than this share the last place.
constexpr int kPlaces = 16;

}  // namespace

WindowCascade::WindowCascade(const QString& directory) {
    const QString where = directory.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                              : directory;
    if (where.isEmpty()) return;
    for (int place = 0; place < kPlaces; ++place) {
        auto lock = std::make_unique<QLockFile>(
            QDir(where).filePath(QStringLiteral("sondrel-window-%1.lock").arg(place)));
        lock->setStaleLockTime(0);  // held for the copy's whole life; stale only when it died
        if (lock->tryLock(0)) {
            place_ = place;
            lock_ = std::move(lock);
            return;
        }
    }
    place_ = kPlaces - 1;
}

QPoint WindowCascade::Position(int place, QSize window, QRect available, QSize frame) {
    const QSize outer = window + frame;
    const int left = available.left() + std::max(0, (available.width() - outer.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - outer.height()) / 2);
    const int right = std::max(available.left(), available.right() + 1 - outer.width());
    const int bottom = std::max(available.top(), available.bottom() + 1 - outer.height());
    return {std::min(left + place * kStep, right), std::min(top + place * kStep, bottom)};
}

}  // namespace sondrel
