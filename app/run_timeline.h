// The run's timeline under the feed table, beside the position slider: one lane per feed over the
// run's recorded time (the slider's span, from the earliest first record to the latest last),
// filled where the feed's chain has records and hollow where it has a gap longer than a minute
// (session/feed_coverage.h), with the clock's position as one line across every lane.
//
// Each lane is labelled with its feed's category at its left, and a key at its right tells the
// marks apart (data / gap / position): the lanes themselves lie under the position slider, over
// its width (AlignWith), so the labels and the key take the room beside it.
//
// A click on a lane or the ruler above them seeks there, while the run can be sought; hovering
// tells the recorded time of day there and whether the feed has records there. The height is
// fixed (a ruler and kLanesShown lanes, from the font), so the dialog's layout stays put whether
// a run plays or not; more feeds share it.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/playback_clock.h"
#include "session/feed_coverage.h"

class QPainter;

namespace sondrel {

class RunTimeline : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLanesShown = 5;

    using Seek = std::function<void(std::chrono::microseconds)>;
    RunTimeline(Seek seek, QWidget* parent);

    // Lays the lanes (and the ruler) under `ruler`'s width, a sibling in the same window; without
    // one they take the room between the labels and the key.
    void AlignWith(QWidget* ruler);

    // The feeds' names (their categories) and what is known of where they have records.
    void SetLanes(std::vector<std::string> names, std::vector<CoverageLane> lanes);
    // Where the run stands, as the position slider shows it: without a timeline the lanes are
    // empty; clicks seek only while `canSeek`.
    void Show(bool canSeek, const std::optional<PlaybackClock::Timeline>& timeline,
              std::optional<std::chrono::microseconds> position);

    // The x (in the widget) of `position`, and the rectangle of lane `lane`: for tests and paint.
    // Lanes span LaneLeft() to LaneRight(); a lane's label lies left of it, in LabelRect(lane).
    int XOf(std::chrono::microseconds position) const;
    QRect LaneRect(std::size_t lane) const;
    QRect LabelRect(std::size_t lane) const;
    // The key's rectangle, right of the lanes.
    QRect KeyRect() const;
    int LaneLeft() const;
    int LaneRight() const;
    // The position at x, clamped to the timeline.
    std::chrono::microseconds PositionAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int RulerHeight() const;
    int LaneHeight() const;
    // The smaller font of the labels and the key, as high as a lane allows.
    QFont SmallFont() const;
    int LabelWidth() const;
    int KeyWidth() const;
    bool HasSideRoom() const;
    void PaintKey(QPainter& painter, const QColor& fill, const QColor& hollow, const QColor& frame,
                  const QColor& text) const;
    std::size_t LaneCount() const;
    // The tooltip's text at `point`: the time of day there, and the lane's state there.
    QString TipAt(const QPoint& point) const;

    Seek seek_;
    QPointer<QWidget> ruler_;
    std::vector<std::string> names_;
    std::vector<CoverageLane> lanes_;
    bool canSeek_ = false;
    std::optional<PlaybackClock::Timeline> timeline_;
    std::optional<std::chrono::microseconds> position_;
};

}  // namespace sondrel
