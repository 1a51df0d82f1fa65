// The run's position on the main dialog: a slider over the recorded time of the run, from its
// earliest first record (the left end) to its latest last record (the right end), and a label
// with the recorded time of day the slider stands at and the run's length.
//
// The slider counts whole seconds. It follows the run from the status refresh, except while the
// operator holds it: then it stays where the hand put it and the label tells the time it would
// go to. Letting go seeks there. Keys seek from where the run stands at the press: the arrows by
// kStep, Page Up and Page Down by kPage (each press one seek), Home to the start, End to
// kEndRoom before the end (the run's last minute); the wheel and a click on the groove seek where
// they put the slider. Enter is not the slider's: it
// goes on to the dialog's default button.
//
// It is enabled only while the run can be sought (a run plays paced by its recorded times and
// its feeds have told the timeline); otherwise it stands at the left end with no label.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/playback_clock.h"

class QLabel;
class QSlider;

namespace sondrel {

// "HH:MM:SS": the recorded time of day `position` after `originMs` (recorded milliseconds since
// 1970, as written in the recordings: no time zone), past midnight the next day's time.
std::string RecordedTimeOfDayText(std::int64_t originMs, std::chrono::microseconds position);
// "H:MM:SS" for a span; hours go past 24.
std::string SpanText(std::chrono::microseconds span);
// What the label says with the slider at `position`: "10:02:03  (0:02:03 of 1:00:00)". The
// spans count the recorded clock's whole seconds from the origin's second, so that the time of
// day and the span always tell the same second, whatever the origin's milliseconds.
std::string PositionText(const PlaybackClock::Timeline& timeline,
                         std::chrono::microseconds position);

class PositionSlider : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::seconds kStep{10};
    static constexpr std::chrono::seconds kPage{60};
    static constexpr std::chrono::seconds kEndRoom{60};

    struct Run {
        std::function<std::optional<std::chrono::microseconds>()> position;  // where it stands
        std::function<void(std::chrono::microseconds)> seek;                 // go there
    };

    // Sets `slider`'s steps and tie-ins; `owner` (the dialog) owns this object.
    PositionSlider(QSlider& slider, QLabel& label, Run run, QObject* owner);

    // Shows where the run stands: enabled when it can be sought, with its timeline and position;
    // a slider held down keeps its place.
    void Show(bool canSeek, const std::optional<PlaybackClock::Timeline>& timeline,
              std::optional<std::chrono::microseconds> position);

  private:
    void ActionTriggered(int action);
    void Released();
    void ShowLabel(std::chrono::microseconds position);
    // Seeks `offset` from where the run stands now (from the slider when the run does not say).
    void SeekBy(std::chrono::microseconds offset);

    QSlider& slider_;
    QLabel& label_;
    Run run_;
    std::optional<PlaybackClock::Timeline> timeline_;  // of the run shown
};

}  // namespace sondrel
