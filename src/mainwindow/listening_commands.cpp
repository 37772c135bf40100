/*
 * Adds the pause, next, previous and word-marking items to a menu and ties them to the reading
 * chain. Commands go out through run, the caller's wrapper, and the chain's signals come back to
 * set the pause check mark and to mark the spoken word in the view. setReading has to follow the
 * start and end of a reading, since it alone enables the first three items.
 */
#include "mainwindow/listening_commands.h"

#include "document/text_view.h"
#include "mainwindow/settings_store.h"
#include "reading/reading_chain.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kApp = QStringLiteral("Vocalibrum");
const QString kSection = QStringLiteral("Listening");
const QString kFollowWord = QStringLiteral("FollowWord");
} // namespace

ListeningCommands::ListeningCommands(QMenu& menu, QAction* commandsBefore, QAction* followBefore,
                                     ReadingChain& chain, TextView& view,
                                     std::function<void(const std::function<void()>&)> run, QObject* parent)
    : QObject(parent)
    , chain_(chain)
    , view_(view) {
    // Items inserted before the same action keep the order of the calls: pause, next, previous,
    // then commandsBefore.
    const auto add = [&menu](const QString& caption, const QString& name, QAction* before) {
        auto* item = new QAction(caption, &menu);
        item->setObjectName(name);
        menu.insertAction(before, item);
        return item;
    };
    mnuPause = add(QStringLiteral("Пауза"), QStringLiteral("mnuPause"), commandsBefore);
    mnuPause->setCheckable(true);
    // A keyboard's play key comes as play on some desktops, as play-pause on others.
    mnuPause->setShortcuts({QKeySequence(Qt::Key_F7), QKeySequence(Qt::Key_Pause),
                            QKeySequence(Qt::Key_MediaTogglePlayPause), QKeySequence(Qt::Key_MediaPlay),
                            QKeySequence(Qt::Key_MediaPause)});
    mnuNext = add(QStringLiteral("Следующий фрагмент"), QStringLiteral("mnuNext"), commandsBefore);
    mnuNext->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_MediaNext)});
    mnuPrevious = add(QStringLiteral("Предыдущий фрагмент"), QStringLiteral("mnuPrevious"), commandsBefore);
    mnuPrevious->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_MediaPrevious)});
    // As speak and stop: from the find dialog too.
    for (QAction* command : {mnuPause, mnuNext, mnuPrevious})
        command->setShortcutContext(Qt::ApplicationShortcut);
    mnuFollowWord =
        add(QStringLiteral("Отмечать произносимое слово"), QStringLiteral("mnuFollowWord"), followBefore);
    mnuFollowWord->setCheckable(true);
    mnuFollowWord->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    // Only a stored "False" turns the marking off; any other value leaves it on.
    mnuFollowWord->setChecked(GetSetting(kApp, kSection, kFollowWord) != QStringLiteral("False"));
    setReading(false);

    // A click has already flipped the check mark when this runs, so it is set again from the chain
    // after the command.
    connect(mnuPause, &QAction::triggered, this, [this, run] {
        run([this] { chain_.pauseCommand(); });
        // The check mark tells whether the reading is paused, whatever the click did.
        mnuPause->setChecked(chain_.paused());
    });
    connect(mnuNext, &QAction::triggered, this, [this, run] { run([this] { chain_.nextChunkCommand(); }); });
    connect(mnuPrevious, &QAction::triggered, this,
            [this, run] { run([this] { chain_.previousChunkCommand(); }); });
    connect(mnuFollowWord, &QAction::triggered, this, [this, run](bool checked) {
        // The mark goes before the setting is saved, so a failing save cannot leave the last word
        // marked.
        if (!checked)
            view_.setWordMark(-1, -1);
        run([checked] {
            SaveSetting(kApp, kSection, kFollowWord,
                        checked ? QStringLiteral("True") : QStringLiteral("False"));
        });
    });
    // Covers pauses that don't come from this item. setChecked doesn't emit triggered, so the
    // command is not run again.
    connect(&chain_, &ReadingChain::pausedChanged, mnuPause, &QAction::setChecked);
    connect(&chain_, &ReadingChain::wordSpoken, this, &ListeningCommands::showWord);
}

void ListeningCommands::setReading(bool reading) {
    for (QAction* command : {mnuPause, mnuNext, mnuPrevious})
        command->setEnabled(reading);
    if (!reading)
        mnuPause->setChecked(false);
}

void ListeningCommands::showWord(int from, int to) {
    // A negative start clears the mark and passes even with the item off: (-1, -1) reaches the
    // view, while (5, 9) is dropped.
    if (from < 0 || mnuFollowWord->isChecked())
        view_.setWordMark(from, to);
}
