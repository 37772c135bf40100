/*
 * Filters the drag and drop events of the watched widgets and turns a drop of local files into a
 * later call of open_. A drag without local files goes on to the widget; one with them is answered
 * here, by accepting it or, when canOpen_ says no, by ignoring it.
 */
#include "mainwindow/file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(std::function<bool()> canOpen, std::function<void(const QStringList&)> open,
                   QObject* parent)
    : QObject(parent)
    , canOpen_(std::move(canOpen))
    , open_(std::move(open)) {}

void FileDrop::watch(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

QStringList FileDrop::localFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // A web address among the files is skipped, and the others are still taken.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (localFiles(drag->mimeData()).isEmpty())
            break;
        // A file is never inserted as its name: taken here, or refused.
        if (canOpen_()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty())
            break;
        // Asked again, since opening may have become impossible after the drag was last accepted.
        // Returning true also keeps the refused drop from the widget.
        if (!canOpen_()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drag is over: the source waits for the drop's answer, and an open may show a
        // message.
        QTimer::singleShot(0, this, [this, paths] { open_(paths); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
