// The routines of utilityroutines that work on Qt widgets.
#pragma once

#include "utilityroutines.h"
#include "qt_message_box_service.h"
#include "list_transfer.h"
#include "sheet_placement.h"
