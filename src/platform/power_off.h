#pragma once

#include <QString>
#include <QStringList>

// Switching the computer off. The result is never examined.
class PowerOff {
public:
    virtual ~PowerOff() = default;
    virtual void switchOff(const QString& systemFolder) = 0;
};

// Starts the system's power-off program detached, with an argument list (never through a shell).
class SystemPowerOff : public PowerOff {
public:
    void switchOff(const QString& systemFolder) override;
};

// Test double: counts the requests; never switches anything off.
class RecordingPowerOff : public PowerOff {
public:
    void switchOff(const QString& systemFolder) override {
        ++requests;
        lastSystemFolder = systemFolder;
    }
    int requests = 0;
    QString lastSystemFolder;
};
