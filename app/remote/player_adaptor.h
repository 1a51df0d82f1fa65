// org.mpris.MediaPlayer2.Player for the dialog: Play, Pause, Stop and the speed as the Rate,
// through the dialog's own Start, Stop, Pause, Resume and speed, so a remote press does exactly
// what the button does.
//
// Play starts the current selection when nothing plays, resumes a pause, and does nothing while
// a run plays. Play and PlayPause answer at once and start from the event loop, so a box that
// Start asks (a port that cannot be opened) never holds the caller. Nothing here skips or
// opens: those calls do nothing. Volume reads 1.0 (written volumes are ignored): a replay has
// none.
//
// Seeking is the dialog's seek (MainDialog::SeekTo), on the run's recorded time: Position and
// mpris:length count microseconds from the run's first recorded moment, and CanSeek tells
// whether the run can be sought now (it plays paced by its recorded times and its feeds have
// told the timeline; not at max speed, not with a poll interval). Seek(offset) moves from where
// the run stands; a result before the start goes to the start, and one past the end does
// nothing, since the player has no next track to go on to (CanGoNext is false). SetPosition is
// ignored for a track id that is not the current run's, and for a position before the start or
// past the end. Every seek, whoever asked for it (the dialog's slider or keys, this adaptor),
// is told by Seeked with the position the run then stands at.
//
// Whenever the dialog says its playback changed (whoever changed it: a button, the replay of a
// launch argument, this adaptor, the feeds telling the run's timeline), PlaybackStatus, Rate,
// CanSeek and Metadata are read again and those that differ from what was last announced go
// out in one PropertiesChanged signal. Position is not announced: clients ask for it, and
// Seeked tells them when it jumps.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>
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
    // Empty when nothing plays; else mpris:trackid (a new one for each run), xesam:title,
    // the port and its feeds, and mpris:length once the run's timeline is known.
    QVariantMap Metadata() const;
    double Volume() const { return 1.0; }
    void SetVolume(double) {}
    // Where the run stands, within 0..its length; 0 while nothing plays.
    qlonglong Position() const;
    double MinimumRate() const;
    double MaximumRate() const;
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool CanPlay() const { return true; }
    bool CanPause() const { return true; }
    bool CanSeek() const;
    bool CanControl() const { return true; }

  public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString&) {}

  signals:
    void Seeked(qlonglong position);  // after every seek of the run

  private:
    // Reads the state again and announces what changed.
    void Announce();
    void StartOrResume();
    std::string Title() const;
    QDBusObjectPath TrackId() const;
    // The current run's length, once known.
    std::optional<std::chrono::microseconds> Length() const;

    MainDialog& dialog_;
    QDBusConnection bus_;
    // What listeners were last told.
    QString status_;
    double rate_ = 1.0;
    std::string title_;
    bool canSeek_ = false;
    std::optional<std::chrono::microseconds> length_;
    unsigned track_ = 0;  // counts the runs seen, for the track ids
};

}  // namespace remote
}  // namespace sondrel
