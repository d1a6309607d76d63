/*
 * Defines the live-object counter, already zero before any static constructor runs.
 */
#include "core/base_object.h"

int g_LiveObjectCount = 0;
