#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Points every per-user settings file of this process (and of child processes started with
// environment()) at a fresh temporary folder, so tests never touch the real configuration.
class TemporaryConfig {
public:
    TemporaryConfig();
    ~TemporaryConfig();
    QString path() const { return dir_.path(); }
    // Environment for a child process that must see the same configuration.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    QByteArray previousXdg_;
};
