#pragma once

#include <QString>
#include <functional>

class Agent;
class AgentCharacter;
class MessageBox;
class PronunciationDictionary;
class QWidget;
class ReadingChain;
class ReadingPlace;
class RegistryBackend;
class TextFileLoading;
class TextView;
class VoiceControls;
struct RequestedOuterSize;

// What the startup sequence sets and uses of the main window: its variables and its parts.
struct StartupParts {
    QWidget& window;
    QString& syDir;
    int& nSize;
    QString& r1;
    QString& r2;
    AgentCharacter*& AgentChar;
    Agent& agent;
    // Keeps the loaded character in AgentChar and listens to its bookmarks.
    std::function<void(AgentCharacter*)> setAgentChar;
    // The outer size the geometry restore asked for, made good once the window system has framed the
    // window.
    std::function<void(const RequestedOuterSize&)> keepOuterSize;
    VoiceControls& voice;
    ReadingChain& chain;
    PronunciationDictionary& dictionary;
    TextView& RTB1;
    TextFileLoading& files;
    ReadingPlace& readingPlace;
    RegistryBackend& registry;
    MessageBox& messageBox;
    QString programFolder;
    QString dataFolder;
};

// The Load event of the main window: the startup sequence in its fixed order. Returns false when a
// failure that is not contained ended it (the message has been shown).
bool runStartup(const StartupParts& form);
