#pragma once

#include <memory>

class FirstScreenPrefetch;

// Starts reading the first screen of the stored last file ("Full") around its stored caret ("Zkl"), as
// the startup's reopening will ask for it, on a thread of its own. With no file stored the thread reads
// only the settings.
std::shared_ptr<FirstScreenPrefetch> prefetchStoredFirstScreen();
