// org.mpris.MediaPlayer2.Player for the dialog: Play, Pause, Stop and the speed as the Rate,
// through the dialog's own Start, Stop, Pause, Resume and speed, so a remote press does exactly
// what the button does.
//
// Play starts the current selection when nothing plays, resumes a pause, and does nothing while
// a run plays. Play and PlayPause answer at once and start from the event loop, so a box that
// Start asks (a port that cannot be opened) never holds the caller. Nothing here seeks, skips
// or opens: those calls do nothing. Position reads 0 and Volume 1.0 (written volumes are
// ignored): a replay has neither.
//
// Whenever the dialog says its playback changed (whoever changed it: a button, the replay of a
// launch argument, this adaptor), PlaybackStatus, Rate and Metadata are read again and those
// that differ from what was last announced go out in one PropertiesChanged signal.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>
#include <string>

namespace sondrel {

class MainDialog;

namespace remote {

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

  public:
    // `object` is what is registered on `bus` at kObjectPath (it owns this adaptor).
    PlayerAdaptor(MainDialog& dialog, QDBusConnection bus, QObject* object);

    QString PlaybackStatus() const;
    double Rate() const;
    // See mpris_values.h for what each rate does.
    void SetRate(double rate);
    // Empty when nothing plays; else mpris:trackid (a new one for each run seen) and
    // xesam:title, the port and its feeds.
    QVariantMap Metadata() const;
    double Volume() const { return 1.0; }
    void SetVolume(double) {}
    qlonglong Position() const { return 0; }
    double MinimumRate() const;
    double MaximumRate() const;
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool CanPlay() const { return true; }
    bool CanPause() const { return true; }
    bool CanSeek() const { return false; }
    bool CanControl() const { return true; }

  public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

  signals:
    void Seeked(qlonglong position);  // never sent: nothing seeks

  private:
    // Reads the state again and announces what changed.
    void Announce();
    void StartOrResume();
    std::string Title() const;
    QDBusObjectPath TrackId() const;

    MainDialog& dialog_;
    QDBusConnection bus_;
    // What listeners were last told.
    QString status_;
    double rate_ = 1.0;
    std::string title_;
    unsigned track_ = 0;  // counts the runs seen, for the track ids
};

}  // namespace remote
}  // namespace sondrel
