// Placeholder: pure functions of a file dialog, tested on their own.
#include "filedialogs.h"
