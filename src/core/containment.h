#pragma once

#include "core/runtime_error.h"

#include <utility>

// A contained step: a RuntimeError (and only that) is passed over and the next step runs.
// Returns whether the step completed.
template <class Step> bool contained(Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}
