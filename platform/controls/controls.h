// The control wrappers the dialog logic is written against.
#pragma once

#include "check_box.h"
#include "combo_box.h"
#include "edit.h"
#include "list_box.h"
