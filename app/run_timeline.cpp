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

void RunTimeline::AlignWith(QWidget* ruler) {
    if (ruler_) ruler_->removeEventFilter(this);
    ruler_ = ruler;
    // The lanes follow the ruler when the layout moves or resizes it.
    if (ruler_) ruler_->installEventFilter(this);
    update();
}

bool RunTimeline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ruler_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

int RunTimeline::RulerHeight() const {
    return QFontMetrics(font()).height() / 2 + 2;
}

// Lanes two thirds of a line of text high, so that a label fits beside each: five of them and
// the ruler take about four lines.
int RunTimeline::LaneHeight() const {
    return std::max(7, QFontMetrics(font()).height() * 2 / 3);
}

// As many pixels as a lane is high: the letters' height fits the lane, and only the few that
// reach below the line touch the pixel between two lanes.
QFont RunTimeline::SmallFont() const {
    QFont small = font();
    small.setPixelSize(LaneHeight());
    return small;
}

std::size_t RunTimeline::LaneCount() const {
    return std::max<std::size_t>(names_.size(), lanes_.size());
}

// Room for a category of eight letters or so; a longer one is cut (its tooltip names it whole).
int RunTimeline::LabelWidth() const {
    return QFontMetrics(SmallFont()).horizontalAdvance(QString(9, QChar('M')));
}

int RunTimeline::KeyWidth() const {
    const QFontMetrics metrics(SmallFont());
    return LaneHeight() * 2 + metrics.horizontalAdvance(QStringLiteral(" position")) + 4;
}

bool RunTimeline::HasSideRoom() const {
    return width() >= LabelWidth() + KeyWidth() + QFontMetrics(font()).averageCharWidth() * 10;
}

// Under the ruler while it is shown; else between the labels and the key, or over the whole
// width where there is no room for them (a widget not laid out yet).
int RunTimeline::LaneLeft() const {
    if (ruler_ && ruler_->isVisible()) {
        return std::clamp(mapFromGlobal(ruler_->mapToGlobal(QPoint(0, 0))).x(), 0, width() - 1);
    }
    return HasSideRoom() ? LabelWidth() : 0;
}

int RunTimeline::LaneRight() const {
    if (ruler_ && ruler_->isVisible()) {
        return std::clamp(mapFromGlobal(ruler_->mapToGlobal(QPoint(ruler_->width() - 1, 0))).x(),
                          LaneLeft(), width() - 1);
    }
    return std::max(LaneLeft(), width() - 1 - (HasSideRoom() ? KeyWidth() : 0));
}

QSize RunTimeline::sizeHint() const {
    return {LabelWidth() + QFontMetrics(font()).averageCharWidth() * 40 + KeyWidth(),
            RulerHeight() + kLanesShown * LaneHeight() + 2};
}

QSize RunTimeline::minimumSizeHint() const {
    return {LabelWidth() + QFontMetrics(font()).averageCharWidth() * 10 + KeyWidth(),
            sizeHint().height()};
}

int RunTimeline::XOf(microseconds position) const {
    if (!timeline_ || LengthOf(*timeline_) <= microseconds::zero()) return LaneLeft();
    const double share = std::clamp(
        static_cast<double>(position.count()) / static_cast<double>(LengthOf(*timeline_).count()),
        0.0, 1.0);
    return LaneLeft() + static_cast<int>(share * (LaneRight() - LaneLeft()) + 0.5);
}

microseconds RunTimeline::PositionAt(int x) const {
    const int span = LaneRight() - LaneLeft();
    if (!timeline_ || span <= 0) return microseconds::zero();
    const double share = std::clamp(static_cast<double>(x - LaneLeft()) / span, 0.0, 1.0);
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
    return {LaneLeft(), y0, LaneRight() - LaneLeft() + 1,
            std::max(1, y1 - y0 - 1)};  // a pixel between lanes
}

QRect RunTimeline::LabelRect(std::size_t lane) const {
    const QRect box = LaneRect(lane);
    return {0, box.top(), std::max(0, box.left() - 4), box.height()};
}

QRect RunTimeline::KeyRect() const {
    const int left = LaneRight() + 6;
    return {left, RulerHeight(), std::max(0, width() - left), height() - RulerHeight()};
}

// The key: a filled swatch for data, a hollow one for a gap, a line for the position, one a row
// beside the first lanes, in the labels' font.
void RunTimeline::PaintKey(QPainter& painter, const QColor& fill, const QColor& hollow,
                           const QColor& frame, const QColor& text) const {
    const QRect key = KeyRect();
    if (key.width() < KeyWidth() / 2) return;
    painter.setFont(SmallFont());
    const int pitch = LaneHeight();
    const int swatch = pitch * 2;
    const struct {
        const char* word;
        int kind;  // 0 data, 1 gap, 2 position
    } rows[] = {{"data", 0}, {"gap", 1}, {"position", 2}};
    int y = key.top();
    for (const auto& row : rows) {
        const QRect box(key.left(), y, swatch, std::max(1, pitch - 2));
        if (row.kind == 0) {
            painter.fillRect(box, fill);
        } else if (row.kind == 1) {
            painter.fillRect(box, hollow);
            painter.setPen(frame);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        } else {
            painter.setPen(QPen(text, 1));
            const int x = box.center().x();
            painter.drawLine(x, box.top(), x, box.bottom());
        }
        painter.setPen(text);
        painter.drawText(QRect(box.right() + 4, y - 1, key.right() - box.right() - 4, pitch),
                         Qt::AlignLeft | Qt::AlignVCenter, tr(row.word));
        y += pitch + 1;
    }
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
    const int left = LaneLeft();
    const int right = LaneRight();
    painter.setPen(frame);
    painter.drawLine(left, ruler - 1, right, ruler - 1);
    for (int tick = 0; tick <= 10; ++tick) {
        const int x = left + (right - left) * tick / 10;
        painter.drawLine(x, tick % 5 == 0 ? 0 : ruler / 2, x, ruler - 1);
    }

    // Every lane hollow (a frame on the base colour), then filled where the feed has records;
    // its feed's category at its left.
    painter.setFont(SmallFont());
    const QFontMetrics small(painter.font());
    for (std::size_t lane = 0; lane < LaneCount(); ++lane) {
        const QRect box = LaneRect(lane);
        if (lane < names_.size()) {
            const QRect label = LabelRect(lane);
            painter.setPen(text);
            painter.drawText(label.adjusted(0, -1, 0, 1), Qt::AlignRight | Qt::AlignVCenter,
                             small.elidedText(QString::fromStdString(names_[lane]), Qt::ElideRight,
                                              label.width()));
        }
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
    PaintKey(painter, fill, base, frame, text);

    // The clock's position, across the ruler and every lane.
    if (timeline_ && position_) {
        painter.setPen(QPen(text, 1));
        const int x = XOf(*position_);
        painter.drawLine(x, 0, x, height() - 1);
    }
}

void RunTimeline::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (event->button() != Qt::LeftButton || !canSeek_ || !timeline_ || !seek_ || x < LaneLeft() ||
        x > LaneRight()) {
        QWidget::mousePressEvent(event);
        return;
    }
    seek_(PositionAt(x));
    event->accept();
}

QString RunTimeline::TipAt(const QPoint& point) const {
    // A label tells its category whole, even where it is cut.
    for (std::size_t lane = 0; lane < names_.size(); ++lane) {
        if (LabelRect(lane).contains(point)) return QString::fromStdString(names_[lane]);
    }
    if (!timeline_ || point.x() < LaneLeft() || point.x() > LaneRight()) return {};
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
