/*
 * Defines the single global `settings` object that the program shares.
 */
#include "jobs/Settings.h"

Settings settings;
