/*
 * Builds three controls for the NMEA options and carries their state both ways: out of the widgets
 * into a playback selection or a parsed filter, and from given options back onto the widgets. The
 * widgets are the only store, so each read sees their present state. Create has to run before the
 * methods that touch the widgets, because until then the three pointers are null.
 */
#include "app/nmea_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace sondrel {

using SentenceMode = nmea::SentenceFilter::Mode;

void NmeaControls::Create(QWidget* parent) {
    retime_ = new QCheckBox("Retime NMEA", parent);
    retime_->setObjectName("IDC_RETIME");
    mode_ = new QComboBox(parent);
    mode_->setObjectName("IDC_SENTENCE_MODE");
    // The mode travels as the item's data, so ChosenMode and Show do not depend on the wording or
    // order of the entries.
    mode_->addItem("Send only", static_cast<int>(SentenceMode::kOnly));
    mode_->addItem("Leave out", static_cast<int>(SentenceMode::kDrop));
    list_ = new QLineEdit(parent);
    list_->setObjectName("IDC_SENTENCE_LIST");
    list_->setPlaceholderText("e.g. GGA,RMC or GSV,AIVDM; empty: every record");
    list_->setClearButtonEnabled(true);
}

void NmeaControls::AddToolTips() {
    retime_->setToolTip(
        "NMEA sentences read as now: the UTC time and date of RMC, GGA, GLL, GNS, ZDA, GBS, GST "
        "and GRS become the moment each sentence leaves, the checksum is written afresh. A "
        "sentence whose checksum does not match, and anything else, goes as recorded. Read at "
        "Start");
    mode_->setToolTip(
        "Send only the NMEA sentences listed (other records are left out too), or leave the "
        "listed ones out. Read at Start");
    list_->setToolTip(
        "NMEA sentences, separated by commas: formatters of any talker (GGA, RMC, GSV) or whole "
        "addresses (GPGGA, AIVDM); letter case does not matter. Empty: every record is sent. A "
        "record left out keeps its moment. Read at Start");
}

SentenceMode NmeaControls::ChosenMode() const {
    return static_cast<nmea::SentenceFilter::Mode>(mode_->currentData().toInt());
}

std::string NmeaControls::ListText() const {
    return list_->text().toStdString();
}

void NmeaControls::Fill(PlaybackSelection& selection) const {
    selection.retime = retime_->isChecked();
    selection.sentenceMode = ChosenMode();
    selection.sentenceEntry = ListText();
}

SentenceListRead NmeaControls::ReadFilter() const {
    return ReadSentenceList(ChosenMode(), ListText());
}

void NmeaControls::Show(const nmea::NmeaOptions& options) {
    retime_->setChecked(options.retime);
    const nmea::SentenceFilter& filter = options.filter;
    // kAll has no entry in the box, so findData would give -1 and clear the choice; skipping it
    // leaves the mode last chosen.
    if (filter.Filters() != SentenceMode::kAll) {
        mode_->setCurrentIndex(mode_->findData(static_cast<int>(filter.Filters())));
    }
    list_->setText(QString::fromStdString(FormatSentenceList(filter)));
}

void NmeaControls::SetEnabled(bool enabled) {
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget* control : {static_cast<QWidget*>(retime_), static_cast<QWidget*>(mode_),
                             static_cast<QWidget*>(list_)}) {
        control->setEnabled(enabled);
    }
}

}  // namespace sondrel
