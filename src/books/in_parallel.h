#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) to work(count - 1) on as many threads as the machine has cores (the calling thread one
// of them), each index once. When calls throw, the exception of the lowest index is thrown here once
// all have ended, so that the outcome does not depend on which thread came first.
void inParallel(size_t count, const std::function<void(size_t index)>& work);
