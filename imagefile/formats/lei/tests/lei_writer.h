// A generator of Leica LEI series for the reader's tests: the block file
// and raw frames whose pixels say which file they came from (in the shared
// generators of frame sets).
#pragma once

#include "format_support.h"
#include "frame_sets.h"
