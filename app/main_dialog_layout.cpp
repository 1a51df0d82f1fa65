// The controls of the main dialog, in four steps: create them (kinds, texts, names, the views
// that fill them), lay them out, set the tab order, connect them to the dialog's handlers.
//
// The controls sit in layouts in the classic order and grouping: the category list, the time
// stamp list with the poll time and the port below it, the buttons on the right; under them the
// current-data list, the playback controls, the feed table, the position, the line's load and
// status. The window resizes; the current-data list and the feed table take the extra room, but
// the feed table always shows five feeds whole (the most a run plays): at a small first size the
// current-data list gives up the room. Every line that may hold text keeps its height whether
// it holds text or not, so nothing moves when a run starts, pauses or stops, or a message comes
// and goes. The first size is the classic one, in dialog units (a quarter of the font's average
// character width across, an eighth of its height down), cut to the screen's free area so that
// the frame with its title bar fits.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <algorithm>
#include <iterator>

#include "app/control_looks.h"
#include "app/main_dialog.h"
#include "app/position_slider.h"
#include "app/run_timeline.h"
#include "app/status_view.h"
#include "session/selection_check.h"
#include "session/site_settings.h"

namespace sondrel {

namespace {

// The classic size, the window's first size where the screen has room for it.
constexpr int kDialogWidthUnits = 387;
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
    int Across(int units) const { return qRound(units * x); }
    int Down(int units) const { return qRound(units * y); }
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

QListWidget* NewList(QWidget* parent, QAbstractItemView::SelectionMode mode) {
    auto* list = mode == QAbstractItemView::SingleSelection ? new SingleSelectionList(parent)
                                                            : new QListWidget(parent);
    list->setSelectionMode(mode);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setUniformItemSizes(true);  // every row one line high: cheap layout under a flood
    return list;
}

QLabel* NewLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A caption in a row beside its field: one line, on the field's centre line.
QLabel* NewRowCaption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A line that holds text now and then (a status, a load, a notice): `lines` lines high whether
// it holds text or not, so the controls around it never move when its text comes and goes.
QLabel* NewSteadyLine(QWidget* parent, const char* name, int lines) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(lines > 1);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFixedHeight(QFontMetrics(label->font()).lineSpacing() * lines +
                          2 * label->frameWidth());
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

// The height that shows `rows` rows of `table` whole, with its header and, should the columns
// not fit across, its horizontal scroll bar.
int RowsHigh(const QTableWidget& table, int rows) {
    return 2 * table.frameWidth() + table.horizontalHeader()->sizeHint().height() +
           rows * table.verticalHeader()->defaultSectionSize() +
           table.horizontalScrollBar()->sizeHint().height();
}

QPushButton* NewButton(QWidget* parent, const QString& text) {
    return new QPushButton(text, parent);
}

// The first size: the classic one, no larger than the screen's free area leaves room for.
QSize FirstSize(QSize classic, QSize minimum, const QScreen* screen) {
    if (screen == nullptr) return classic;
    const QSize room = screen->availableGeometry().size() - MainDialog::kFrameRoom;
    return classic.boundedTo(room).expandedTo(minimum);
}

}  // namespace

struct MainDialog::Widgets {
    QListWidget* category = nullptr;
    QListWidget* timeStamp = nullptr;
    QListWidget* currentData = nullptr;
    QComboBox* port = nullptr;
    QCheckBox* override = nullptr;
    QLineEdit* pollInterval = nullptr;
    QLineEdit* startAt = nullptr;
    QLabel* portCaption = nullptr;
    QLabel* categoryCaption = nullptr;
    QLabel* timeStampCaption = nullptr;
    QLabel* currentDataCaption = nullptr;
    QLabel* pollCaption = nullptr;
    QLabel* speedCaption = nullptr;
    QLabel* startAtCaption = nullptr;
    QLabel* sentencesCaption = nullptr;
    QLabel* feedsCaption = nullptr;
    QLabel* positionCaption = nullptr;
};

void MainDialog::CreateControls() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    const Widgets widgets = CreateWidgets();
    LayOut(widgets);
    SetTabOrder(widgets);
    ConnectControls(widgets);
}

MainDialog::Widgets MainDialog::CreateWidgets() {
    Widgets w;
    // The classic controls: kinds, names and the wrappers the dialog logic works through.
    w.category = NewList(this, QAbstractItemView::MultiSelection);
    w.category->setObjectName("IDC_CATEGORY_LIST");
    categoryList_.Attach(w.category, false);
    w.timeStamp = NewList(this, QAbstractItemView::SingleSelection);
    w.timeStamp->setObjectName("IDC_TIMESTAMP_LIST");
    timeStampList_.Attach(w.timeStamp, true);
    w.currentData = NewList(this, QAbstractItemView::SingleSelection);
    w.currentData->setObjectName("IDC_CURRENT_DATA_LIST");
    currentDataList_.Attach(w.currentData, false);
    w.port = new QComboBox(this);
    w.port->setEditable(true);
    w.port->setMaxVisibleItems(10);
    w.port->setObjectName("IDC_PORT_COMBO");
    portCombo_.Attach(w.port);
    for (int n = 1; n <= kHighestPort; ++n) portCombo_.AddString("COM" + std::to_string(n));
    startButton_ = NewButton(this, "Start Simulation");
    startButton_->setObjectName("IDOK");
    startButton_->setDefault(true);
    stopButton_ = NewButton(this, "Stop Simulation");
    stopButton_->setObjectName("IDC_STOP_SIMULATION");
    exitButton_ = NewButton(this, "Exit");
    exitButton_->setObjectName("IDCANCEL");
    saveButton_ = NewButton(this, "Save Selections");
    saveButton_->setObjectName("IDC_SAVE_SELECTIONS");
    w.override = new QCheckBox("Overide Poll Time", this);
    w.override->setObjectName("IDC_OVERRIDE_POLL");
    overridePollCheck_.Attach(w.override);
    w.pollInterval = new QLineEdit(this);
    w.pollInterval->setReadOnly(true);
    w.pollInterval->setObjectName("IDC_POLL_INTERVAL");
    pollIntervalEdit_.Attach(w.pollInterval);

    // Below the classic controls.
    speedCombo_ = new QComboBox(this);
    speedCombo_->setObjectName("IDC_SPEED");
    AddSpeedItems();
    pauseButton_ = NewButton(this, "Pause");
    pauseButton_->setObjectName("IDC_PAUSE");
    pauseButton_->setEnabled(false);
    nmea_.Create(this);  // the check box beside the speed, the sentence filter on a row below
    w.startAt = new QLineEdit(this);
    w.startAt->setPlaceholderText("HH:MM:SS");
    w.startAt->setObjectName("IDC_START_AT");
    startAtEdit_.Attach(w.startAt);
    feedTable_ = new QTableWidget(this);
    feedTable_->setObjectName("IDC_FEED_TABLE");
    // Rows one line high, so that five feeds fit without scrolling.
    feedTable_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);
    positionSlider_ = new QSlider(Qt::Horizontal, this);
    positionSlider_->setObjectName("IDC_POSITION");

    // Texts.
    w.portCaption = NewLabel(this, "Select a serial port here :");
    w.categoryCaption = NewLabel(this, "RAW Record Category List : (Multiple selections)");
    w.timeStampCaption = NewLabel(this, "Time Stamp List : (Single selection)");
    w.currentDataCaption = NewLabel(this, "Current RAW Data In Simulator Processing :");
    w.currentDataCaption->setWordWrap(false);  // shares its row with the count of newer records
    w.pollCaption = NewLabel(this, "Poll Interval in Seconds:");
    w.speedCaption = NewRowCaption(this, "Speed:");
    w.startAtCaption = NewRowCaption(this, "Start at (HH:MM:SS):");
    w.sentencesCaption = NewRowCaption(this, "NMEA sentences:");
    w.feedsCaption = NewLabel(this, "Feeds Playing :");
    w.positionCaption = NewRowCaption(this, "Position:");
    // Plain text, no tab stop: where the selected port leads and what its line is doing; the
    // records newer than a current-data list scrolled up; the position; the line's load (and
    // what the recordings need beyond it); the status line.
    portTarget_ = NewSteadyLine(this, "IDC_PORT_TARGET", 2);
    newerRecords_ = NewSteadyLine(this, "IDC_NEWER_RECORDS", 1);
    newerRecords_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionLabel_ = NewRowCaption(this, "");
    positionLabel_->setObjectName("IDC_POSITION_TIME");
    lineLoad_ = NewSteadyLine(this, "IDC_LINE_LOAD", 2);
    lineStatus_ = NewSteadyLine(this, "IDC_LINE_STATUS", 2);

    // What the style leaves unclear: a read-only field, the focus on an empty list or table.
    ShowReadOnlyAsSuch(*w.pollInterval);
    ShowReadOnlyAsSuch(*w.startAt);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{
             w.category, w.timeStamp, w.currentData, feedTable_}) {
        ShowFocusFrame(*view);
    }

    // The views that fill the feed table, the line's load and the position. The table's columns,
    // and their widths, are set by its view.
    statusView_ = new StatusView(
        *feedTable_, *lineLoad_, [this] { return session_ ? session_->Status() : SessionStatus{}; },
        this);
    position_ =
        new PositionSlider(*positionSlider_, *positionLabel_,
                           {[this] { return session_ ? session_->Position() : std::nullopt; },
                            [this](std::chrono::microseconds position) { SeekTo(position); }},
                           this);
    timeline_ =
        new RunTimeline([this](std::chrono::microseconds position) { SeekTo(position); }, this);
    return w;
}

void MainDialog::LayOut(const Widgets& w) {
    const DialogUnits units(font());
    // The classic columns keep their widths; the lists grow downwards only as far as the
    // classic dialog drew them, so the extra room goes to the current data and the feeds.
    for (QWidget* column : std::initializer_list<QWidget*>{w.category, w.categoryCaption}) {
        column->setFixedWidth(units.Across(113));
    }
    for (QWidget* column :
         std::initializer_list<QWidget*>{w.timeStamp, w.timeStampCaption, w.override, w.pollCaption,
                                         w.pollInterval, w.portCaption, w.port}) {
        column->setFixedWidth(units.Across(96));
    }
    for (QPushButton* button : {saveButton_, startButton_, stopButton_, exitButton_}) {
        button->setFixedWidth(units.Across(85));
    }
    w.category->setMinimumHeight(units.Down(72));
    w.timeStamp->setMinimumHeight(units.Down(40));
    // One record at the least, so that the window can still be made smaller than its first size
    // on a 768-line screen; five feeds whole at the least.
    w.currentData->setMinimumHeight(
        2 * w.currentData->frameWidth() +
        std::max(QFontMetrics(font()).height() + 2,
                 w.currentData->verticalScrollBar()->minimumSizeHint().height()));
    feedTable_->setMinimumHeight(RowsHigh(*feedTable_, kMaxSimulationFiles));
    portTarget_->setMinimumWidth(units.Across(100));
    speedCombo_->setMinimumWidth(units.Across(44));
    w.startAt->setFixedWidth(units.Across(48));
    pauseButton_->setMinimumWidth(units.Across(50));
    positionLabel_->setMinimumWidth(units.Across(126));

    auto* classic = new QGridLayout;
    classic->addWidget(w.categoryCaption, 0, 0);
    classic->addWidget(w.category, 1, 0, 7, 1);
    classic->addWidget(w.timeStampCaption, 0, 1);
    classic->addWidget(w.timeStamp, 1, 1, 2, 1);
    classic->addWidget(w.override, 3, 1);
    classic->addWidget(w.pollCaption, 4, 1);
    classic->addWidget(w.pollInterval, 5, 1);
    classic->addWidget(w.portCaption, 6, 1);
    classic->addWidget(w.port, 7, 1);
    classic->addWidget(saveButton_, 0, 2);
    auto* runButtons = new QVBoxLayout;
    runButtons->addSpacing(units.Down(10));
    runButtons->addWidget(startButton_);
    runButtons->addWidget(stopButton_);
    runButtons->addWidget(exitButton_);
    runButtons->addStretch(1);
    classic->addLayout(runButtons, 1, 2, 5, 1);
    classic->addWidget(portTarget_, 6, 2, 2, 1, Qt::AlignTop);
    classic->setColumnStretch(2, 1);
    classic->setRowStretch(2, 1);

    auto* currentDataRow = new QHBoxLayout;
    currentDataRow->addWidget(w.currentDataCaption);
    currentDataRow->addWidget(newerRecords_, 1);

    auto* playback = new QHBoxLayout;
    playback->addWidget(w.speedCaption);
    playback->addWidget(speedCombo_);
    playback->addWidget(pauseButton_);
    playback->addWidget(nmea_.Retime());
    playback->addStretch(1);
    playback->addWidget(w.startAtCaption);
    playback->addWidget(w.startAt);
    playback->addStretch(1);

    auto* sentences = new QHBoxLayout;
    sentences->addWidget(w.sentencesCaption);
    sentences->addWidget(nmea_.FilterMode());
    sentences->addWidget(nmea_.SentenceList(), 1);

    // The timeline sits under the slider, over the same width: the same run's span.
    auto* positionRow = new QGridLayout;
    positionRow->addWidget(w.positionCaption, 0, 0);
    positionRow->addWidget(positionSlider_, 0, 1);
    positionRow->addWidget(positionLabel_, 0, 2);
    // It spans the row: its lanes lie under the slider, their labels under the caption and its
    // key under the time.
    positionRow->addWidget(timeline_, 1, 0, 1, 3);
    timeline_->AlignWith(positionSlider_);
    positionRow->setColumnStretch(1, 1);

    auto* dialogLayout = new QVBoxLayout(this);
    dialogLayout->addLayout(classic);
    dialogLayout->addLayout(currentDataRow);
    dialogLayout->addWidget(w.currentData, 1);
    dialogLayout->addLayout(playback);
    dialogLayout->addLayout(sentences);
    dialogLayout->addWidget(w.feedsCaption);
    dialogLayout->addWidget(feedTable_, 1);
    dialogLayout->addLayout(positionRow);
    dialogLayout->addWidget(lineLoad_);
    dialogLayout->addWidget(lineStatus_);

    setMinimumSize(minimumSizeHint());
    resize(FirstSize(QSize(units.Across(kDialogWidthUnits), units.Down(kDialogHeightUnits)),
                     minimumSize(), screen()));
}

void MainDialog::SetTabOrder(const Widgets& w) {
    const std::initializer_list<QWidget*> order = {
        w.category,           w.timeStamp,  w.currentData,  w.port,     startButton_,
        stopButton_,          exitButton_,  saveButton_,    w.override, w.pollInterval,
        speedCombo_,          pauseButton_, nmea_.Retime(), w.startAt,  nmea_.FilterMode(),
        nmea_.SentenceList(), feedTable_,   positionSlider_};
    for (auto it = order.begin(); std::next(it) != order.end(); ++it) {
        QWidget::setTabOrder(*it, *std::next(it));
    }
}

void MainDialog::ConnectControls(const Widgets& w) {
    connect(startButton_, &QPushButton::clicked, this, &MainDialog::StartSimulation);
    connect(stopButton_, &QPushButton::clicked, this, &MainDialog::StopSimulation);
    connect(exitButton_, &QPushButton::clicked, this, &MainDialog::Exit);
    connect(saveButton_, &QPushButton::clicked, this, &MainDialog::SaveSelections);
    connect(w.override, &QCheckBox::clicked, this, &MainDialog::OverridePollTimeToggled);
    connect(w.timeStamp, &QListWidget::itemSelectionChanged, this, &MainDialog::TimeStampSelected);
    connect(w.port, &QComboBox::currentIndexChanged, this, &MainDialog::ShowPortTarget);
    // Typed text, at each key, and an item picked again over it.
    connect(w.port->lineEdit(), &QLineEdit::textEdited, this, &MainDialog::ShowPortTarget);
    connect(w.port, &QComboBox::activated, this, &MainDialog::ShowPortTarget);
    connect(speedCombo_, &QComboBox::currentIndexChanged, this, &MainDialog::SpeedChosen);
    connect(pauseButton_, &QPushButton::clicked, this, &MainDialog::PauseClicked);
    connect(statusView_, &StatusView::Refreshed, this, &MainDialog::ShowPosition);
}

}  // namespace sondrel
