// utilityroutines: the shared module of free functions that Sondrel and the other tools of its
// family link. This header gathers the plain routines; utilityroutines_widgets.h adds the ones
// that work on Qt widgets.
#pragma once

#include "message_boxes.h"
#include "site_configuration.h"
#include "environment_helpers.h"
#include "configuration_file.h"
#include "numeric_entry.h"
#include "latlon.h"
#include "error_texts.h"
#include "comma_fields.h"
