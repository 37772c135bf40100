#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class ReadingChain;
class TextView;

// The commands for listening, in the reading menu: pause and resume, the next and the previous chunk
// (while reading only), and whether the word being spoken is marked in the view. The last is kept
// between runs; marking is on until the user turns it off. Space in the view pauses too (KeyboardAccess).
class ListeningCommands : public QObject {
    Q_OBJECT
public:
    // The reading commands go into menu before commandsBefore, the check item before followBefore. run
    // runs a command whose failures are not contained.
    ListeningCommands(QMenu& menu, QAction* commandsBefore, QAction* followBefore, ReadingChain& chain,
                      TextView& view, std::function<void(const std::function<void()>&)> run,
                      QObject* parent = nullptr);

    // Pause, next and previous are enabled while reading only.
    void setReading(bool reading);

    QAction* mnuPause = nullptr;
    QAction* mnuNext = nullptr;
    QAction* mnuPrevious = nullptr;
    QAction* mnuFollowWord = nullptr;

private:
    void showWord(int from, int to);

    ReadingChain& chain_;
    TextView& view_;
};
