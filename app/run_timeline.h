// The run's timeline under the feed table, beside the position slider: one lane per feed over the
// run's recorded time (the slider's span, from the earliest first record to the latest last),
// filled where the feed's chain has records and hollow where it has a gap longer than a minute
// (session/feed_coverage.h), with the clock's position as one line across every lane.
//
// A click on a lane or the ruler above them seeks there, while the run can be sought; hovering
// tells the recorded time of day there and whether the feed has records there. The height is
// fixed (a ruler and kLanesShown lanes, from the font), so the dialog's layout stays put whether
// a run plays or not; more feeds share it.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/playback_clock.h"
#include "session/feed_coverage.h"

namespace sondrel {

class RunTimeline : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLanesShown = 5;

    using Seek = std::function<void(std::chrono::microseconds)>;
    RunTimeline(Seek seek, QWidget* parent);

    // The feeds' names (their categories) and what is known of where they have records.
    void SetLanes(std::vector<std::string> names, std::vector<CoverageLane> lanes);
    // Where the run stands, as the position slider shows it: without a timeline the lanes are
    // empty; clicks seek only while `canSeek`.
    void Show(bool canSeek, const std::optional<PlaybackClock::Timeline>& timeline,
              std::optional<std::chrono::microseconds> position);

    // The x (in the widget) of `position`, and the rectangle of lane `lane`: for tests and paint.
    int XOf(std::chrono::microseconds position) const;
    QRect LaneRect(std::size_t lane) const;
    // The position at x, clamped to the timeline.
    std::chrono::microseconds PositionAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    int RulerHeight() const;
    int LaneHeight() const;
    std::size_t LaneCount() const;
    // The tooltip's text at `point`: the time of day there, and the lane's state there.
    QString TipAt(const QPoint& point) const;

    Seek seek_;
    std::vector<std::string> names_;
    std::vector<CoverageLane> lanes_;
    bool canSeek_ = false;
    std::optional<PlaybackClock::Timeline> timeline_;
    std::optional<std::chrono::microseconds> position_;
};

}  // namespace sondrel
