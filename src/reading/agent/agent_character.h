#pragma once

#include "reading/agent/engine_segment.h"

#include <QObject>
#include <QString>

// A loaded character. Every call and every signal is on the user-interface thread.
class AgentCharacter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Show() = 0;
    // Queues one request; inline tags \Spd=N\, \Pit=N\, \mrk=N\. Returns at once, with the request's
    // number (the one its Word signals carry).
    virtual int Speak(const QString& text) = 0;
    // Ends current and queued speech, a paused one too; no bookmark or word of a stopped request follows.
    virtual void Stop() = 0;
    // Halts the sound at once, mid-word; Resume goes on from the very sample where it stopped, however
    // long the pause. No bookmark or word is raised meanwhile. All speech of the agent pauses together.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool paused() const = 0;
    // An unknown mode id raises a RuntimeError.
    virtual void setTTSModeID(const QString& modeId) = 0;
    virtual QString TTSModeID() const = 0;
    // The voice and volume that the next request would be spoken with, and the speed and pitch as the
    // last tags left them.
    virtual SpeakingVoice currentVoice() = 0;

    // Inside a Bookmark handler: whether what came before the mark was heard. False when the engine
    // crashed on it (the bookmark still comes, so reading goes on) or when the sound went to the silent
    // stand-in for a device that failed.
    bool bookmarkHeard() const { return bookmarkHeard_; }
    // Raises Bookmark(number) with what bookmarkHeard() tells meanwhile.
    void raiseBookmark(int number, bool heard);
    void raiseWord(int request, int start, int length) { emit word(request, start, length); }

signals:
    // Playback reached a \mrk=N\ tag.
    void Bookmark(int number);
    // Playback reached the start of a word: where the engine took it to be in the text handed to Speak
    // for that request (UTF-16 offsets). The start is the engine's; its length is rough (0 at times, or
    // running into the next word).
    void word(int request, int start, int length);
    // Every request handed to Speak, as given.
    void requestAccepted(const QString& text);
    // Requests of this character were dropped unspoken, and no bookmark of them will come: the engine
    // could not start, or crashed on request after request. The reason is in words, for the user.
    void speechFailed(const QString& reason);

private:
    bool bookmarkHeard_ = true;
};
