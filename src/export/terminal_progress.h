#pragma once

#include "export/export_progress.h"

#include <QString>
#include <cstdio>

// The command line's progress bar, redrawn in place on a terminal; silent when the stream is not one.
class TerminalProgress {
public:
    explicit TerminalProgress(std::FILE* stream);
    // prefix: which of several texts, as "2/3 ".
    void show(const ExportProgress& progress, const QString& prefix = QString());
    // Clears the bar, so that a message can take its line.
    void clear();
    bool terminal() const { return terminal_; }

    // The bar's line: "  45% [#############.................] 1:02:03 речи за 0:44, 85×, осталось 0:42".
    static QString line(const ExportProgress& progress, const QString& prefix = QString(), int barWidth = 30);

private:
    std::FILE* stream_;
    bool terminal_;
    bool shown_ = false;
};
