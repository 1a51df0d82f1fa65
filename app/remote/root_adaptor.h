// org.mpris.MediaPlayer2 for the dialog: who the player is and what it allows as a whole. Quit
// runs the dialog's Exit as SIGTERM does; there is no window to raise from here, no track list,
// and nothing is opened by URI or file type.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>
#include <QStringList>

namespace sondrel {

class MainDialog;

namespace remote {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

  public:
    // `object` is what is registered on the bus (it owns this adaptor).
    RootAdaptor(MainDialog& dialog, QObject* object);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return false; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Sondrel"); }
    // res/sondrel.desktop
    QString DesktopEntry() const { return QStringLiteral("sondrel"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

  public slots:
    void Raise() {}
    void Quit();

  private:
    MainDialog& dialog_;
};

}  // namespace remote
}  // namespace sondrel
