// A check box over a QCheckBox: 1 when ticked, 0 when not (2 for the third state of a tri-state
// box). SetCheck emits no signal, so no click handler runs.
#pragma once

class QCheckBox;

namespace sondrel {

class CheckBox {
  public:
    void Attach(QCheckBox* widget) { widget_ = widget; }
    QCheckBox* Widget() const { return widget_; }
    int GetCheck() const;
    void SetCheck(int state);

  private:
    QCheckBox* widget_ = nullptr;
};

}  // namespace sondrel
