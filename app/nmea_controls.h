// The dialog's NMEA controls: "Retime NMEA" in the playback row, and the sentence filter, a
// choice of "Send only" or "Leave out" with the list it applies to ("GGA,RMC", "GSV,AIVDM").
//
// They are run settings like the poll time and the start time: read at Start (the session
// makes them the plan's nmea options, refusing a bad list), saved in the batch line as
// --retime, --only=LIST or --drop=LIST (session/playback_switches.h), set by the replay of such a
// line, and disabled while a run plays. An empty list filters nothing, so a dialog whose
// controls are left alone plays every record as recorded, as it always has.
#pragma once

#include <string>

#include "engine/nmea/nmea_options.h"
#include "session/playback_plan.h"
#include "session/sentence_list.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace sondrel {

class NmeaControls {
  public:
    // Makes the controls, children of `parent`, unticked, "Send only" and an empty list.
    void Create(QWidget* parent);
    void AddToolTips();

    QCheckBox* Retime() const { return retime_; }
    QComboBox* FilterMode() const { return mode_; }
    QLineEdit* SentenceList() const { return list_; }

    // What they hold, into the selection Start plans from.
    void Fill(PlaybackSelection& selection) const;
    // Their list read as a filter (none when refused, with the text naming the bad entry).
    SentenceListRead ReadFilter() const;
    // Shows `options` as the operator would set them (a replayed batch line's).
    void Show(const nmea::NmeaOptions& options);
    // Disabled while a run plays, enabled when idle.
    void SetEnabled(bool enabled);

  private:
    nmea::SentenceFilter::Mode ChosenMode() const;
    std::string ListText() const;

    QCheckBox* retime_ = nullptr;
    QComboBox* mode_ = nullptr;  // each item's data is its SentenceFilter::Mode
    QLineEdit* list_ = nullptr;
};

}  // namespace sondrel
