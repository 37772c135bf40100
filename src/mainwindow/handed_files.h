#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

// Files handed over by later starts wait until the window can take them: not while a dialog or a
// message box is open, nor in the middle of a command (an open dialog, the font dialog holding its
// selection). Then each list is handed to open, in the order the starts came.
class HandedFiles : public QObject {
    Q_OBJECT
public:
    HandedFiles(std::function<bool()> ready, std::function<void(const QStringList&)> open,
                QObject* parent = nullptr);

    void take(const QStringList& files);
    qsizetype waiting() const { return waiting_.size(); }

private:
    void handOn();

    std::function<bool()> ready_;
    std::function<void(const QStringList&)> open_;
    QList<QStringList> waiting_;
    // Nothing tells when the last modal window has gone, so the window is asked again now and then.
    QTimer retry_;
};
