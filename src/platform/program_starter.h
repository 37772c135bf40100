#pragma once

#include <QString>
#include <QStringList>

// Opens a file in the system's viewer for it: a separate process, started without a shell, not waited
// for, and left running when the program exits.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Raises a RuntimeError when no viewer can be started. Whether the viewer then finds the file is
    // its own business.
    virtual void OpenDocument(const QString& filePath) = 0;
};

// Starts the desktop's opener (xdg-open by default) detached, with the path as its one argument.
class SystemProgramStarter : public ProgramStarter {
public:
    explicit SystemProgramStarter(const QString& opener = QStringLiteral("xdg-open"))
        : opener_(opener) {}
    void OpenDocument(const QString& filePath) override;

private:
    QString opener_;
};

// Test double: remembers every path; raises the failure it is given, if any.
class RecordingProgramStarter : public ProgramStarter {
public:
    void OpenDocument(const QString& filePath) override;
    QStringList opened;
    // When set, OpenDocument records the path and then raises RuntimeError(failNumber, failDescription).
    int failNumber = 0;
    QString failDescription;
};
