#include "app/run_timeline.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "app/position_slider.h"

namespace sondrel {

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

microseconds LengthOf(const PlaybackClock::Timeline& timeline) {
    return std::chrono::duration_cast<microseconds>(timeline.length);
}

}  // namespace

RunTimeline::RunTimeline(Seek seek, QWidget* parent) : QWidget(parent), seek_(std::move(seek)) {
    setObjectName("IDC_TIMELINE");
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RunTimeline::SetLanes(std::vector<std::string> names, std::vector<CoverageLane> lanes) {
    if (names == names_ && lanes.size() == lanes_.size() &&
        std::equal(lanes.begin(), lanes.end(), lanes_.begin(),
                   [](const CoverageLane& a, const CoverageLane& b) {
                       return a.complete == b.complete && a.spans == b.spans;
                   })) {
        return;
    }
    names_ = std::move(names);
    lanes_ = std::move(lanes);
    update();
}

void RunTimeline::Show(bool canSeek, const std::optional<PlaybackClock::Timeline>& timeline,
                       std::optional<microseconds> position) {
    const bool sameTimeline = timeline.has_value() == timeline_.has_value() &&
                              (!timeline || (timeline->originMs == timeline_->originMs &&
                                             timeline->length == timeline_->length));
    if (canSeek == canSeek_ && sameTimeline && position == position_) return;
    canSeek_ = canSeek;
    timeline_ = timeline;
    position_ = position;
    setCursor(canSeek_ && timeline_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

int RunTimeline::RulerHeight() const {
    return QFontMetrics(font()).height() / 2 + 2;
}

// Lanes half a line of text high: five of them and the ruler take about three lines.
int RunTimeline::LaneHeight() const {
    return std::max(4, QFontMetrics(font()).height() / 2);
}

std::size_t RunTimeline::LaneCount() const {
    return std::max<std::size_t>(names_.size(), lanes_.size());
}

QSize RunTimeline::sizeHint() const {
    return {QFontMetrics(font()).averageCharWidth() * 40,
            RulerHeight() + kLanesShown * LaneHeight() + 2};
}

QSize RunTimeline::minimumSizeHint() const {
    return {QFontMetrics(font()).averageCharWidth() * 10, sizeHint().height()};
}

int RunTimeline::XOf(microseconds position) const {
    if (!timeline_ || LengthOf(*timeline_) <= microseconds::zero()) return 0;
    const double share = std::clamp(
        static_cast<double>(position.count()) / static_cast<double>(LengthOf(*timeline_).count()),
        0.0, 1.0);
    return static_cast<int>(share * (width() - 1) + 0.5);
}

microseconds RunTimeline::PositionAt(int x) const {
    if (!timeline_ || width() <= 1) return microseconds::zero();
    const double share = std::clamp(static_cast<double>(x) / (width() - 1), 0.0, 1.0);
    return microseconds(
        static_cast<std::int64_t>(share * static_cast<double>(LengthOf(*timeline_).count())));
}

// Lanes share the room below the ruler; with more feeds than kLanesShown each is thinner.
QRect RunTimeline::LaneRect(std::size_t lane) const {
    const int top = RulerHeight();
    const int room = height() - top;
    const int count = static_cast<int>(std::max<std::size_t>(LaneCount(), kLanesShown));
    const int y0 = top + room * static_cast<int>(lane) / count;
    const int y1 = top + room * (static_cast<int>(lane) + 1) / count;
    return {0, y0, width(), std::max(1, y1 - y0 - 1)};  // a pixel between lanes
}

void RunTimeline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor base = palette().color(group, QPalette::Base);
    const QColor frame = palette().color(group, QPalette::Mid);
    const QColor fill = palette().color(group, QPalette::Highlight);
    const QColor text = palette().color(group, QPalette::WindowText);
    painter.fillRect(rect(), palette().color(group, QPalette::Window));

    // The ruler: a base line with a tick every tenth of the run.
    const int ruler = RulerHeight();
    painter.setPen(frame);
    painter.drawLine(0, ruler - 1, width() - 1, ruler - 1);
    for (int tick = 0; tick <= 10; ++tick) {
        const int x = (width() - 1) * tick / 10;
        painter.drawLine(x, tick % 5 == 0 ? 0 : ruler / 2, x, ruler - 1);
    }

    // Every lane hollow (a frame on the base colour), then filled where the feed has records.
    for (std::size_t lane = 0; lane < LaneCount(); ++lane) {
        const QRect box = LaneRect(lane);
        painter.fillRect(box, base);
        painter.setPen(frame);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        if (!timeline_ || lane >= lanes_.size()) continue;
        for (const CoverageSpan& span : lanes_[lane].spans) {
            const int x0 = XOf(milliseconds(span.firstMs - timeline_->originMs));
            const int x1 = XOf(milliseconds(span.lastMs - timeline_->originMs));
            painter.fillRect(QRect(QPoint(x0, box.top()), QPoint(std::max(x0, x1), box.bottom())),
                             fill);
        }
    }

    // The clock's position, across the ruler and every lane.
    if (timeline_ && position_) {
        painter.setPen(QPen(text, 1));
        const int x = XOf(*position_);
        painter.drawLine(x, 0, x, height() - 1);
    }
}

void RunTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !canSeek_ || !timeline_ || !seek_) {
        QWidget::mousePressEvent(event);
        return;
    }
    seek_(PositionAt(event->position().toPoint().x()));
    event->accept();
}

QString RunTimeline::TipAt(const QPoint& point) const {
    if (!timeline_) return {};
    const microseconds at = PositionAt(point.x());
    QString tip = QString::fromStdString(RecordedTimeOfDayText(timeline_->originMs, at));
    for (std::size_t lane = 0; lane < LaneCount(); ++lane) {
        if (!LaneRect(lane).contains(point)) continue;
        const std::int64_t atMs =
            timeline_->originMs + std::chrono::duration_cast<milliseconds>(at).count();
        const char* state = "gap";
        if (lane < lanes_.size()) {
            const CoverageLane& known = lanes_[lane];
            const bool records = std::ranges::any_of(known.spans, [&](const CoverageSpan& span) {
                return span.firstMs <= atMs && atMs <= span.lastMs;
            });
            if (records) {
                state = "records";
            } else if (!known.complete &&
                       (known.spans.empty() || atMs > known.spans.back().lastMs)) {
                state = "not read yet";
            }
        }
        const std::string name = lane < names_.size() ? names_[lane] : std::string();
        tip += "  " + QString::fromStdString(name) + ": " + state;
    }
    return tip;
}

bool RunTimeline::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace sondrel
