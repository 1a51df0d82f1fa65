/*
 * Keeps a slider and its label in step with a playback run and turns the operator's slider actions
 * into seeks on that run. Show stores the timeline and, unless the slider is held, moves it to the
 * run's position; the slider's signals come back through ActionTriggered, ShowLabel and Released,
 * which do nothing while no timeline is stored. A drag changes only the label until release,
 * whereas keys and other moves seek at once.
 */
#include "app/position_slider.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "session/playback_switches.h"

namespace sondrel {

namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

std::string Clock(long long hours, long long minutes, long long secs, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, hours, minutes, secs);
    return text;
}

microseconds Length(const PlaybackClock::Timeline& timeline) {
    return std::chrono::duration_cast<microseconds>(timeline.length);
}

// The slider's right end: the length in whole seconds, rounded up so that the end is reachable.
int LastSecond(const PlaybackClock::Timeline& timeline) {
    // A run of 90.2 s gives 91; rounding down would leave its last 0.2 s beyond the slider. The
    // clamp keeps the count within the int that QSlider takes.
    const auto last = std::chrono::ceil<seconds>(Length(timeline)).count();
    return static_cast<int>(std::clamp<long long>(last, 0, INT_MAX));
}

}  // namespace

std::string RecordedTimeOfDayText(std::int64_t originMs, microseconds position) {
    return FormatTimeOfDay(originMs +
                           std::chrono::duration_cast<std::chrono::milliseconds>(position).count());
}

std::string SpanText(microseconds span) {
    // A negative span reads as zero. For 3723 s the parts are 1, 2 and 3, giving 1:02:03.
    const long long totalSeconds =
        std::max<long long>(0, std::chrono::floor<seconds>(span).count());
    return Clock(totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60,
                 "%lld:%02lld:%02lld");
}

std::string PositionText(const PlaybackClock::Timeline& timeline, microseconds position) {
    // The seconds the recorded clock has ticked from the origin to `at`.
    const auto ticked = [&](microseconds at) {
        const auto floorSeconds = [](std::int64_t ms) {
            return std::chrono::floor<seconds>(std::chrono::milliseconds(ms));
        };
        const std::int64_t atMs =
            timeline.originMs + std::chrono::floor<std::chrono::milliseconds>(at).count();
        // Flooring both absolute times counts the second boundaries crossed, not the time elapsed:
        // with an origin at 10:00:00.900, a position 200 ms later is 10:00:01.100 and counts as
        // one second.
        return microseconds(floorSeconds(atMs) - floorSeconds(timeline.originMs));
    };
    return RecordedTimeOfDayText(timeline.originMs, position) + "  (" + SpanText(ticked(position)) +
           " of " + SpanText(ticked(Length(timeline))) + ")";
}

PositionSlider::PositionSlider(QSlider& slider, QLabel& label, Run run, QObject* owner)
    : QObject(owner), slider_(slider), label_(label), run_(std::move(run)) {
    slider_.setOrientation(Qt::Horizontal);
    slider_.setFocusPolicy(Qt::StrongFocus);
    slider_.setSingleStep(static_cast<int>(kStep.count()));
    slider_.setPageStep(static_cast<int>(kPage.count()));
    slider_.setRange(0, 0);
    slider_.setEnabled(false);
    connect(&slider_, &QAbstractSlider::actionTriggered, this, &PositionSlider::ActionTriggered);
    connect(&slider_, &QAbstractSlider::sliderMoved, this,
            [this](int value) { ShowLabel(seconds(value)); });
    connect(&slider_, &QAbstractSlider::sliderReleased, this, &PositionSlider::Released);
}

void PositionSlider::Show(bool canSeek, const std::optional<PlaybackClock::Timeline>& timeline,
                          std::optional<microseconds> position) {
    if (!canSeek || !timeline || !position) {
        timeline_.reset();
        // Disabling lets go of a held slider; Released sees it disabled and does not seek.
        slider_.setEnabled(false);
        slider_.setRange(0, 0);
        label_.clear();
        return;
    }
    // Stored even while the slider is held, so the label and the seek on release use the latest
    // timeline.
    timeline_ = timeline;
    slider_.setEnabled(true);
    if (slider_.isSliderDown()) return;  // the operator's hand decides
    slider_.setRange(0, LastSecond(*timeline));
    const microseconds shown = std::clamp(*position, microseconds::zero(), Length(*timeline));
    // setValue raises neither actionTriggered nor, with the slider up, sliderMoved, so following
    // the run does not seek. At 59.7 s the slider stands at 59.
    slider_.setValue(static_cast<int>(std::chrono::floor<seconds>(shown).count()));
    ShowLabel(shown);
}

// Qt raises this after sliderPosition() has taken the new place but before value() follows, so the
// cases below read the target from the former.
void PositionSlider::ActionTriggered(int action) {
    if (!timeline_) return;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            SeekBy(kStep);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            SeekBy(-kStep);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            SeekBy(kPage);
            break;
        case QAbstractSlider::SliderPageStepSub:
            SeekBy(-kPage);
            break;
        case QAbstractSlider::SliderToMaximum:
            // End: the run's last minute, where every feed still has records to play; the very
            // end would have them all wrap at once, which looks like Home.
            if (!slider_.isSliderDown()) {
                // A run of 3600 s is sought to 3540 s, one of 40 s to its start.
                run_.seek(std::max(microseconds::zero(), Length(*timeline_) - kEndRoom));
                break;
            }
            [[fallthrough]];
        case QAbstractSlider::SliderToMinimum:
        case QAbstractSlider::SliderMove:
            // A drag only shows where it would go; the release seeks.
            if (slider_.isSliderDown()) {
                ShowLabel(seconds(slider_.sliderPosition()));
            } else {
                run_.seek(seconds(slider_.sliderPosition()));
            }
            break;
        default:
            break;
    }
}

void PositionSlider::Released() {
    if (!timeline_ || !slider_.isEnabled()) return;
    run_.seek(seconds(slider_.sliderPosition()));
}

void PositionSlider::ShowLabel(microseconds position) {
    if (!timeline_) return;
    label_.setText(QString::fromStdString(PositionText(*timeline_, position)));
}

void PositionSlider::SeekBy(microseconds offset) {
    // During a key press value() still holds the place before the step, so the fallback does not
    // count the step twice.
    const microseconds from = run_.position().value_or(
        std::chrono::duration_cast<microseconds>(seconds(slider_.value())));
    // Stepping back 10 s from 4 s gives zero; only the lower end is limited here.
    run_.seek(std::max(microseconds::zero(), from + offset));
}

}  // namespace sondrel
