#pragma once

#include "core/runtime_error.h"

#include <QString>

// A file that is not what it claims, is damaged, or would cost too much to read. The reason is a
// sentence in Russian for the message the user sees.
RuntimeError bookRefusal(const QString& reason);
