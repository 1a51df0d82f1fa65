// What the targets that feed a configuration loader share for the whole run: a scratch
// directory for the file, the environment as it was at the start (each input puts it back), and
// a message-box service that records the boxes a load shows instead of showing them.
#pragma once

#include <memory>

#include "fuzz/support/environment_snapshot.h"
#include "fuzz/support/scratch_directory.h"
#include "routines/message_box_service.h"

namespace sondrel::fuzz {

struct LoaderHarness {
    ScratchDirectory directory;
    EnvironmentSnapshot environment;
    std::shared_ptr<ScriptedMessageBoxService> boxes =
        std::make_shared<ScriptedMessageBoxService>();
    LoaderHarness() { InstallMessageBoxService(boxes); }
};

// The one harness of the process, made at the first input.
inline LoaderHarness& TheLoaderHarness() {
    static LoaderHarness harness;
    return harness;
}

}  // namespace sondrel::fuzz
