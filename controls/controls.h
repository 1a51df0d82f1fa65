// The control wrappers the dialog logic is written against.
#pragma once

#include "controls/check_box.h"
#include "controls/combo_box.h"
#include "controls/edit.h"
#include "controls/list_box.h"
