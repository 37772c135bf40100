/*
 * Builds the prefetch of the last file's first screen, handing it a function that looks up path
 * and caret in the settings. The lookup runs on the prefetch's thread, so it does not share a read
 * session of the thread that called.
 */
#include "mainwindow/stored_first_screen.h"

#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "document/first_screen_prefetch.h"
#include "mainwindow/settings_store.h"

std::shared_ptr<FirstScreenPrefetch> prefetchStoredFirstScreen() {
    return std::make_shared<FirstScreenPrefetch>([]() -> std::optional<FirstScreenPrefetch::Request> {
        FirstScreenPrefetch::Request request;
        request.path =
            GetSetting(QStringLiteral("Vocalibrum"), QStringLiteral("Options"), QStringLiteral("Full"));
        if (request.path.isEmpty())
            return std::nullopt;
        // As the reopening reads it: a caret that is no number selects the whole text.
        const QString caret =
            GetSetting(QStringLiteral("Vocalibrum"), QStringLiteral("Options"), QStringLiteral("Zkl"));
        // A failed conversion leaves place as Request initialises it; the path is still worth
        // prefetching.
        try {
            request.place = CLng(caret);
        } catch (const RuntimeError&) {
        }
        return request;
    });
}
