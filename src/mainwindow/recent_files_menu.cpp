/*
 * Rebuilds the menu from the stored list whenever it is about to open, so changes to the list need
 * no signal to reach it. refresh makes one item per entry, itemText and shareRead word it, and a
 * triggered item goes through choose, which either hands the path to open_ or reports the missing
 * file.
 */
#include "mainwindow/recent_files_menu.h"

#include "platform/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

RecentFilesMenu::RecentFilesMenu(std::function<void(const QString&)> open, MessageBox& messageBox,
                                 QWidget* parent)
    : QMenu(Title, parent)
    , open_(std::move(open))
    , messageBox_(messageBox) {
    setObjectName(QStringLiteral("mnuRecent"));
    setToolTipsVisible(true);
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::refresh);
    refresh();
}

QString RecentFilesMenu::shareRead(const RecentFiles::Entry& entry) {
    // Also keeps the division below from dividing by zero.
    if (entry.length <= 0)
        return QString();
    // Widened before multiplying, as a place of 30 million times 100 overflows an int. The
    // division rounds down: 999 of 1000 gives 99, and 100 appears only at the very end.
    const qint64 percent = qint64(qMin(entry.place, entry.length)) * 100 / entry.length;
    return QString::number(percent) + QStringLiteral(" %");
}

QString RecentFilesMenu::itemText(int number, const RecentFiles::Entry& entry, bool nameShared,
                                  bool present) {
    QString mnemonic = QString::number(number);
    // The ampersand goes before the last digit, so 1 becomes "&1" and 10 becomes "1&0", with 0 as
    // its key.
    mnemonic.insert(mnemonic.size() - 1, u'&');
    const QFileInfo file(entry.path);
    QString name = file.fileName();
    if (nameShared)
        name += QStringLiteral(" (") + QDir::toNativeSeparators(file.path()) + u')';
    // A menu would take an ampersand in a name for a key.
    name.replace(u'&', QStringLiteral("&&"));
    // Joined after the name's ampersands are doubled, or the mnemonic's own would be doubled too
    // and lose its key.
    QString text = mnemonic + u' ' + name;
    const QString share = shareRead(entry);
    if (!share.isEmpty())
        text += QStringLiteral(" — ") + share;
    if (!present)
        text += QStringLiteral(" — нет файла");
    return text;
}

void RecentFilesMenu::refresh() {
    clear();
    const QList<RecentFiles::Entry> entries = RecentFiles::read().mid(0, ShownEntries);
    if (entries.isEmpty()) {
        addAction(QStringLiteral("Список пуст"))->setEnabled(false);
        return;
    }
    // Counted among the shown entries only: a namesake further down the stored list adds no folder
    // to the name.
    QHash<QString, int> names;
    for (const RecentFiles::Entry& entry : entries)
        ++names[QFileInfo(entry.path).fileName()];
    int number = 0;
    for (const RecentFiles::Entry& entry : entries) {
        // Holds for the moment of filling only, so choose looks again before opening.
        const bool present = QFileInfo::exists(entry.path);
        QAction* item =
            addAction(itemText(++number, entry, names.value(QFileInfo(entry.path).fileName()) > 1, present));
        item->setToolTip(
            QDir::toNativeSeparators(entry.path) + u'\n' +
            (entry.length > 0
                 ? QStringLiteral("Место чтения: знак %1 из %2").arg(entry.place).arg(entry.length)
                 : QStringLiteral("Ещё не открывался")));
        // The lambda needs its own copy, since the list is gone by the time the item is triggered.
        const QString path = entry.path;
        connect(item, &QAction::triggered, this, [this, path] { choose(path); });
    }
}

void RecentFilesMenu::choose(const QString& path) {
    // What is there but no file is refused by the opening, which says why.
    if (!QFileInfo::exists(path)) {
        messageBox_.show(QStringLiteral("Файл не найден:\n%1\n\nОн остаётся в списке недавних файлов, и "
                                        "место чтения в нём вернётся, когда файл снова будет на месте.")
                             .arg(QDir::toNativeSeparators(path)),
                         QStringLiteral("Vocalibrum"), MessageBox::Warning);
        return;
    }
    open_(path);
}
