#include "app/remote/root_adaptor.h"

#include <QMetaObject>

#include "app/main_dialog.h"

namespace sondrel::remote {

RootAdaptor::RootAdaptor(MainDialog& dialog, QObject* object)
    : QDBusAbstractAdaptor(object), dialog_(dialog) {}

void RootAdaptor::Quit() {
    // From the event loop, once the caller has its answer. Asked from outside, as SIGTERM is:
    // the Exit path, and a box open at the time is closed so the dialog's run ends, and the
    // program with it.
    QMetaObject::invokeMethod(&dialog_, &MainDialog::ExitOnRequest, Qt::QueuedConnection);
}

}  // namespace sondrel::remote
