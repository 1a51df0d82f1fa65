// The controls of the main dialog: kinds, texts, places and tab order.
//
// The controls sit in layouts in the classic order and grouping: the category list, the time
// stamp list with the poll time and the port below it, the buttons on the right; under them the
// current-data list, the playback controls, the feed table, the position, the line's load and
// status. The window resizes; the current-data list and the feed table take the extra room.
// Its first size is the classic one, in dialog units (a quarter of the font's average character
// width across, an eighth of its height down), cut to the screen's free area so that the frame
// with its title bar fits. Controls are created in tab order.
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
#include <QSlider>
#include <QTableWidget>
#include <algorithm>
#include <iterator>

#include "app/control_looks.h"
#include "app/main_dialog.h"
#include "app/position_slider.h"
#include "app/status_view.h"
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

void MainDialog::CreateControls() {
    const DialogUnits units(font());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Tab stops, in order.
    auto* category = NewList(this, QAbstractItemView::MultiSelection);
    auto* timeStamp = NewList(this, QAbstractItemView::SingleSelection);
    auto* currentData = NewList(this, QAbstractItemView::SingleSelection);
    auto* port = new QComboBox(this);
    port->setEditable(true);
    port->setMaxVisibleItems(10);
    startButton_ = NewButton(this, "Start Simulation");
    stopButton_ = NewButton(this, "Stop Simulation");
    exitButton_ = NewButton(this, "Exit");
    saveButton_ = NewButton(this, "Save Selections");
    auto* override = new QCheckBox("Overide Poll Time", this);
    auto* pollInterval = new QLineEdit(this);
    pollInterval->setReadOnly(true);
    // Below the classic controls, still in tab order.
    speedCombo_ = new QComboBox(this);
    pauseButton_ = NewButton(this, "Pause");
    nmea_.Create(this);  // the check box beside the speed, the sentence filter on a row below
    auto* startAt = new QLineEdit(this);
    startAt->setPlaceholderText("HH:MM:SS");
    feedTable_ = new QTableWidget(this);
    positionSlider_ = new QSlider(Qt::Horizontal, this);

    // Texts.
    auto* portCaption = NewLabel(this, "Select a serial port here :");
    auto* categoryCaption = NewLabel(this, "RAW Record Category List : (Multiple selections)");
    auto* timeStampCaption = NewLabel(this, "Time Stamp List : (Single selection)");
    auto* currentDataCaption = NewLabel(this, "Current RAW Data In Simulator Processing :");
    auto* pollCaption = NewLabel(this, "Poll Interval in Seconds:");
    // Where the selected port leads, and what its line is doing: plain text, no tab stop.
    portTarget_ = NewLabel(this, "");
    portTarget_->setObjectName("IDC_PORT_TARGET");
    auto* speedCaption = NewLabel(this, "Speed:");
    speedCaption->setWordWrap(false);
    auto* startAtCaption = NewLabel(this, "Start at (HH:MM:SS):");
    startAtCaption->setWordWrap(false);
    auto* sentencesCaption = NewLabel(this, "NMEA sentences:");
    sentencesCaption->setWordWrap(false);
    auto* feedsCaption = NewLabel(this, "Feeds Playing :");
    auto* positionCaption = NewLabel(this, "Position:");
    positionCaption->setWordWrap(false);
    positionLabel_ = NewLabel(this, "");
    positionLabel_->setObjectName("IDC_POSITION_TIME");
    lineLoad_ = NewLabel(this, "");
    lineLoad_->setObjectName("IDC_LINE_LOAD");
    lineStatus_ = NewLabel(this, "");
    lineStatus_->setObjectName("IDC_LINE_STATUS");

    // The classic columns keep their widths; the lists grow downwards only as far as the
    // classic dialog drew them, so the extra room goes to the current data and the feeds.
    for (QWidget* column :
         {static_cast<QWidget*>(category), static_cast<QWidget*>(categoryCaption)}) {
        column->setFixedWidth(units.Across(113));
    }
    for (QWidget* column :
         {static_cast<QWidget*>(timeStamp), static_cast<QWidget*>(timeStampCaption),
          static_cast<QWidget*>(override), static_cast<QWidget*>(pollCaption),
          static_cast<QWidget*>(pollInterval), static_cast<QWidget*>(portCaption),
          static_cast<QWidget*>(port)}) {
        column->setFixedWidth(units.Across(96));
    }
    for (QPushButton* button : {saveButton_, startButton_, stopButton_, exitButton_}) {
        button->setFixedWidth(units.Across(85));
    }
    category->setMinimumHeight(units.Down(72));
    timeStamp->setMinimumHeight(units.Down(40));
    currentData->setMinimumHeight(units.Down(40));
    feedTable_->setMinimumHeight(units.Down(48));
    portTarget_->setMinimumWidth(units.Across(100));
    speedCombo_->setMinimumWidth(units.Across(44));
    startAt->setFixedWidth(units.Across(48));
    pauseButton_->setMinimumWidth(units.Across(50));
    positionLabel_->setMinimumWidth(units.Across(126));

    auto* classic = new QGridLayout;
    classic->addWidget(categoryCaption, 0, 0);
    classic->addWidget(category, 1, 0, 7, 1);
    classic->addWidget(timeStampCaption, 0, 1);
    classic->addWidget(timeStamp, 1, 1, 2, 1);
    classic->addWidget(override, 3, 1);
    classic->addWidget(pollCaption, 4, 1);
    classic->addWidget(pollInterval, 5, 1);
    classic->addWidget(portCaption, 6, 1);
    classic->addWidget(port, 7, 1);
    classic->addWidget(saveButton_, 0, 2);
    auto* runButtons = new QVBoxLayout;
    runButtons->addSpacing(units.Down(10));
    runButtons->addWidget(startButton_);
    runButtons->addWidget(stopButton_);
    runButtons->addWidget(exitButton_);
    runButtons->addStretch(1);
    classic->addLayout(runButtons, 1, 2, 5, 1);
    classic->addWidget(portTarget_, 6, 2, 2, 1);
    classic->setColumnStretch(2, 1);
    classic->setRowStretch(2, 1);

    auto* playback = new QHBoxLayout;
    playback->addWidget(speedCaption);
    playback->addWidget(speedCombo_);
    playback->addWidget(pauseButton_);
    playback->addWidget(nmea_.Retime());
    playback->addStretch(1);
    playback->addWidget(startAtCaption);
    playback->addWidget(startAt);
    playback->addStretch(1);

    auto* sentences = new QHBoxLayout;
    sentences->addWidget(sentencesCaption);
    sentences->addWidget(nmea_.FilterMode());
    sentences->addWidget(nmea_.SentenceList(), 1);

    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(positionCaption);
    positionRow->addWidget(positionSlider_, 1);
    positionRow->addWidget(positionLabel_);

    auto* dialogLayout = new QVBoxLayout(this);
    dialogLayout->addLayout(classic);
    dialogLayout->addWidget(currentDataCaption);
    dialogLayout->addWidget(currentData, 1);
    dialogLayout->addLayout(playback);
    dialogLayout->addLayout(sentences);
    dialogLayout->addWidget(feedsCaption);
    dialogLayout->addWidget(feedTable_, 1);
    dialogLayout->addLayout(positionRow);
    dialogLayout->addWidget(lineLoad_);
    dialogLayout->addWidget(lineStatus_);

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
    QWidget::setTabOrder(pauseButton_, nmea_.Retime());
    QWidget::setTabOrder(nmea_.Retime(), startAt);
    QWidget::setTabOrder(startAt, nmea_.FilterMode());
    QWidget::setTabOrder(nmea_.FilterMode(), nmea_.SentenceList());
    QWidget::setTabOrder(nmea_.SentenceList(), feedTable_);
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
    // What the style leaves unclear: a read-only field, the focus on an empty list or table.
    ShowReadOnlyAsSuch(*pollInterval);
    ShowReadOnlyAsSuch(*startAt);
    for (QAbstractItemView* view :
         std::initializer_list<QAbstractItemView*>{category, timeStamp, currentData, feedTable_}) {
        ShowFocusFrame(*view);
    }
    AddSpeedItems();
    pauseButton_->setEnabled(false);
    // The table's columns, and their widths, are set by its view.
    statusView_ = new StatusView(
        *feedTable_, *lineLoad_, [this] { return session_ ? session_->Status() : SessionStatus{}; },
        this);
    position_ =
        new PositionSlider(*positionSlider_, *positionLabel_,
                           {[this] { return session_ ? session_->Position() : std::nullopt; },
                            [this](std::chrono::microseconds position) { SeekTo(position); }},
                           this);
    connect(statusView_, &StatusView::Refreshed, this, &MainDialog::ShowPosition);
    // Rows one line high, so that five feeds fit without scrolling.
    feedTable_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);

    for (int n = 1; n <= kHighestPort; ++n) portCombo_.AddString("COM" + std::to_string(n));

    setMinimumSize(minimumSizeHint());
    resize(FirstSize(QSize(units.Across(kDialogWidthUnits), units.Down(kDialogHeightUnits)),
                     minimumSize(), screen()));

    connect(startButton_, &QPushButton::clicked, this, &MainDialog::StartSimulation);
    connect(stopButton_, &QPushButton::clicked, this, &MainDialog::StopSimulation);
    connect(exitButton_, &QPushButton::clicked, this, &MainDialog::Exit);
    connect(saveButton_, &QPushButton::clicked, this, &MainDialog::SaveSelections);
    connect(override, &QCheckBox::clicked, this, &MainDialog::OverridePollTimeToggled);
    connect(timeStamp, &QListWidget::itemSelectionChanged, this, &MainDialog::TimeStampSelected);
    connect(port, &QComboBox::currentIndexChanged, this, &MainDialog::ShowPortTarget);
    // Typed text, at each key, and an item picked again over it.
    connect(port->lineEdit(), &QLineEdit::textEdited, this, &MainDialog::ShowPortTarget);
    connect(port, &QComboBox::activated, this, &MainDialog::ShowPortTarget);
    connect(speedCombo_, &QComboBox::currentIndexChanged, this, &MainDialog::SpeedChosen);
    connect(pauseButton_, &QPushButton::clicked, this, &MainDialog::PauseClicked);
}

}  // namespace sondrel
