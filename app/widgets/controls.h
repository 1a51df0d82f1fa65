// The control wrappers the dialog logic is written against.
#pragma once

#include "app/widgets/check_box.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/edit.h"
#include "app/widgets/list_box.h"
