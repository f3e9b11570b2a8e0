/*
 * Defines the one program-wide record, which starts out with the defaults.
 */
#include "settings/Settings.h"

Settings settings;
