// Installs a ScriptedMessageBoxService for one test and puts the previous service back after.
#pragma once

#include <memory>

#include "routines/message_box_service.h"

namespace sondrel::test {

class ScriptedBoxes {
  public:
    ScriptedBoxes()
        : service_(std::make_shared<ScriptedMessageBoxService>()),
          previous_(InstallMessageBoxService(service_)) {}
    ~ScriptedBoxes() { InstallMessageBoxService(previous_); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    ScriptedMessageBoxService* operator->() const { return service_.get(); }

  private:
    std::shared_ptr<ScriptedMessageBoxService> service_;
    std::shared_ptr<MessageBoxService> previous_;
};

}  // namespace sondrel::test
