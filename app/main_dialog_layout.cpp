// The controls of the main dialog: kinds, texts, places and tab order.
//
// Places and sizes are given in dialog units (a quarter of the font's average character width
// across, an eighth of its height down), so the dialog keeps its proportions with whatever font
// the desktop gives it. Controls are created in tab order.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <algorithm>

#include "app/main_dialog.h"
#include "app/position_slider.h"
#include "app/status_view.h"
#include "session/site_settings.h"

namespace sondrel {

namespace {

constexpr int kDialogWidthUnits = 387;
// The classic controls fill the first 354 units; below them the playback controls (speed,
// Pause/Resume, start time), the feed table, the position slider, the line's load and the line's
// status.
constexpr int kDialogHeightUnits = 516;

struct DialogUnits {
    double x;  // pixels per horizontal unit
    double y;  // pixels per vertical unit

    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int alphabet =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        x = ((alphabet / 26 + 1) / 2) / 4.0;
        y = metrics.height() / 8.0;
    }
    QRect Rect(int left, int top, int width, int height) const {
        return QRect(qRound(left * x), qRound(top * y), qRound(width * x), qRound(height * y));
    }
};

// A single-selection list that the user cannot empty: once an item is selected, a click or a
// key only ever moves the selection. Qt's single selection lets Ctrl+click (and Ctrl+Space)
// deselect the selected item, which would leave the time stamp list showing no selection while
// the dialog still holds the time stamp last chosen.
class SingleSelectionList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const auto command = QListWidget::selectionCommand(index, event);
        if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
            return QItemSelectionModel::NoUpdate;
        }
        return command;
    }
};

QListWidget* NewList(QWidget* parent, QRect rect, QAbstractItemView::SelectionMode mode) {
    auto* list = mode == QAbstractItemView::SingleSelection ? new SingleSelectionList(parent)
                                                            : new QListWidget(parent);
    list->setGeometry(rect);
    list->setSelectionMode(mode);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setUniformItemSizes(true);  // every row one line high: cheap layout under a flood
    return list;
}

QLabel* NewLabel(QWidget* parent, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* NewButton(QWidget* parent, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(rect);
    return button;
}

// A field or drop-down at least as high as its style draws it.
void PlaceField(QWidget* field, QRect rect) {
    field->setGeometry(rect.x(), rect.y(), rect.width(),
                       std::max(rect.height(), field->sizeHint().height()));
}

// Widths of the feed table's columns, in dialog units (Feed, File, Recorded, Records, Bytes,
// Late, State, Position); the file's column takes what is left.
constexpr int kFeedColumnUnits[] = {30, 0, 48, 30, 32, 42, 46, 32};

}  // namespace

void MainDialog::CreateControls() {
    const DialogUnits units(font());
    setFixedSize(qRound(kDialogWidthUnits * units.x), qRound(kDialogHeightUnits * units.y));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Tab stops, in order.
    auto* category = NewList(this, units.Rect(25, 26, 113, 178), QAbstractItemView::MultiSelection);
    auto* timeStamp =
        NewList(this, units.Rect(147, 26, 96, 107), QAbstractItemView::SingleSelection);
    auto* currentData =
        NewList(this, units.Rect(24, 222, 302, 125), QAbstractItemView::SingleSelection);
    auto* port = new QComboBox(this);
    port->setEditable(true);
    port->setMaxVisibleItems(10);
    const QRect portRect = units.Rect(147, 190, 96, 12);
    port->setGeometry(portRect.x(), portRect.y(), portRect.width(), port->sizeHint().height());
    startButton_ = NewButton(this, "Start Simulation", units.Rect(271, 58, 85, 20));
    stopButton_ = NewButton(this, "Stop Simulation", units.Rect(271, 93, 85, 20));
    exitButton_ = NewButton(this, "Exit", units.Rect(271, 124, 85, 20));
    saveButton_ = NewButton(this, "Save Selections", units.Rect(270, 25, 85, 20));
    auto* override = new QCheckBox("Overide Poll Time", this);
    override->setGeometry(units.Rect(147, 138, 78, 12));
    auto* pollInterval = new QLineEdit(this);
    const QRect pollRect = units.Rect(148, 162, 94, 13);
    pollInterval->setGeometry(pollRect.x(), pollRect.y(), pollRect.width(),
                              std::max(pollRect.height(), pollInterval->sizeHint().height()));
    pollInterval->setReadOnly(true);
    // Below the classic controls, still in tab order.
    speedCombo_ = new QComboBox(this);
    PlaceField(speedCombo_, units.Rect(50, 355, 44, 12));
    pauseButton_ = NewButton(this, "Pause", units.Rect(102, 354, 50, 15));
    auto* startAt = new QLineEdit(this);
    PlaceField(startAt, units.Rect(238, 355, 48, 12));
    startAt->setPlaceholderText("HH:MM:SS");
    feedTable_ = new QTableWidget(this);
    feedTable_->setGeometry(units.Rect(24, 384, 348, 80));
    positionSlider_ = new QSlider(Qt::Horizontal, this);
    PlaceField(positionSlider_, units.Rect(60, 468, 180, 12));

    // Texts. Heights leave room for the second line where a text wraps.
    NewLabel(this, "Select a serial port here :", units.Rect(147, 180, 96, 9));
    NewLabel(this, "RAW Record Category List : (Multiple selections)", units.Rect(26, 7, 110, 18));
    NewLabel(this, "Time Stamp List : (Single selection)", units.Rect(147, 7, 96, 18));
    NewLabel(this, "Current RAW Data In Simulator Processing :", units.Rect(25, 210, 200, 9));
    NewLabel(this, "Poll Interval in Seconds:", units.Rect(148, 151, 100, 9));
    // Where the selected port leads, and what its line is doing: plain text, no tab stop.
    portTarget_ = NewLabel(this, "", units.Rect(247, 192, 135, 18));
    portTarget_->setObjectName("IDC_PORT_TARGET");
    NewLabel(this, "Speed:", units.Rect(24, 357, 26, 9));
    NewLabel(this, "Start at (HH:MM:SS):", units.Rect(162, 357, 76, 9));
    NewLabel(this, "Feeds Playing :", units.Rect(25, 374, 200, 9));
    NewLabel(this, "Position:", units.Rect(24, 470, 36, 9));
    positionLabel_ = NewLabel(this, "", units.Rect(246, 470, 126, 9));
    positionLabel_->setObjectName("IDC_POSITION_TIME");
    lineLoad_ = NewLabel(this, "", units.Rect(24, 484, 348, 18));
    lineLoad_->setObjectName("IDC_LINE_LOAD");
    lineStatus_ = NewLabel(this, "", units.Rect(24, 503, 348, 12));
    lineStatus_->setObjectName("IDC_LINE_STATUS");

    QWidget::setTabOrder(category, timeStamp);
    QWidget::setTabOrder(timeStamp, currentData);
    QWidget::setTabOrder(currentData, port);
    QWidget::setTabOrder(port, startButton_);
    QWidget::setTabOrder(startButton_, stopButton_);
    QWidget::setTabOrder(stopButton_, exitButton_);
    QWidget::setTabOrder(exitButton_, saveButton_);
    QWidget::setTabOrder(saveButton_, override);
    QWidget::setTabOrder(override, pollInterval);
    QWidget::setTabOrder(pollInterval, speedCombo_);
    QWidget::setTabOrder(speedCombo_, pauseButton_);
    QWidget::setTabOrder(pauseButton_, startAt);
    QWidget::setTabOrder(startAt, feedTable_);
    QWidget::setTabOrder(feedTable_, positionSlider_);

    startButton_->setDefault(true);

    categoryList_.Attach(category, false);
    timeStampList_.Attach(timeStamp, true);
    startButton_->setObjectName("IDOK");
    stopButton_->setObjectName("IDC_STOP_SIMULATION");
    exitButton_->setObjectName("IDCANCEL");
    portCombo_.Attach(port);
    currentDataList_.Attach(currentData, false);
    pollIntervalEdit_.Attach(pollInterval);
    overridePollCheck_.Attach(override);
    category->setObjectName("IDC_CATEGORY_LIST");
    timeStamp->setObjectName("IDC_TIMESTAMP_LIST");
    currentData->setObjectName("IDC_CURRENT_DATA_LIST");
    port->setObjectName("IDC_PORT_COMBO");
    saveButton_->setObjectName("IDC_SAVE_SELECTIONS");
    override->setObjectName("IDC_OVERRIDE_POLL");
    pollInterval->setObjectName("IDC_POLL_INTERVAL");
    speedCombo_->setObjectName("IDC_SPEED");
    pauseButton_->setObjectName("IDC_PAUSE");
    startAt->setObjectName("IDC_START_AT");
    feedTable_->setObjectName("IDC_FEED_TABLE");
    positionSlider_->setObjectName("IDC_POSITION");
    startAtEdit_.Attach(startAt);
    AddSpeedItems();
    pauseButton_->setEnabled(false);
    // The table's columns are set by its view; their widths belong to the layout.
    statusView_ = new StatusView(
        *feedTable_, *lineLoad_, [this] { return session_ ? session_->Status() : SessionStatus{}; },
        this);
    position_ =
        new PositionSlider(*positionSlider_, *positionLabel_,
                           {[this] { return session_ ? session_->Position() : std::nullopt; },
                            [this](std::chrono::microseconds position) { SeekTo(position); }},
                           this);
    connect(statusView_, &StatusView::Refreshed, this, &MainDialog::ShowPosition);
    for (int column = 0; column < StatusView::kColumnCount; ++column) {
        if (kFeedColumnUnits[column] > 0) {
            feedTable_->setColumnWidth(column, qRound(kFeedColumnUnits[column] * units.x));
        }
    }
    feedTable_->horizontalHeader()->setSectionResizeMode(StatusView::kFileColumn,
                                                         QHeaderView::Stretch);
    // Rows one line high, so that five feeds fit without scrolling.
    feedTable_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);

    for (int n = 1; n <= kHighestPort; ++n) portCombo_.AddString("COM" + std::to_string(n));

    connect(startButton_, &QPushButton::clicked, this, &MainDialog::StartSimulation);
    connect(stopButton_, &QPushButton::clicked, this, &MainDialog::StopSimulation);
    connect(exitButton_, &QPushButton::clicked, this, &MainDialog::Exit);
    connect(saveButton_, &QPushButton::clicked, this, &MainDialog::SaveSelections);
    connect(override, &QCheckBox::clicked, this, &MainDialog::OverridePollTimeToggled);
    connect(timeStamp, &QListWidget::itemSelectionChanged, this, &MainDialog::TimeStampSelected);
    connect(port, &QComboBox::currentIndexChanged, this, &MainDialog::ShowPortTarget);
    connect(speedCombo_, &QComboBox::currentIndexChanged, this, &MainDialog::SpeedChosen);
    connect(pauseButton_, &QPushButton::clicked, this, &MainDialog::PauseClicked);
}

}  // namespace sondrel
