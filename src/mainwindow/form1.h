#pragma once

#include "core/twips.h"
#include "mainwindow/window_geometry.h"
#include "reading/agent/agent.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FirstScreenPrefetch;
class QAction;
class QMenu;
class BriskoCoolButton;
class ButtonArray;
class WindowLayout;
class QWidget;
class TextView;
class ReadingChain;
class EndOfText;
class MessageBox;
class PowerOff;
class KeyboardLayout;
class RegistryBackend;
class ProgramStarter;
class DialogBackend;
class CdlgEx;
class TextFileLoading;
class VoiceControls;
class StatusBar;
class FindDialogHost;
class ExportCommand;
class ExportQuestions;
class PronunciationDictionary;
class ReadingPlace;
class ListeningCommands;
class CountdownPowerOff;
class PowerOffAfterExport;
class KeyboardAccess;
class RecentFiles;
class RecentFilesMenu;
class FileDrop;
class HandedFiles;

// What the main window takes from the operating system. Null entries get the real implementations.
struct Form1Platform {
    MessageBox* messageBox = nullptr;
    PowerOff* powerOff = nullptr;
    KeyboardLayout* keyboard = nullptr;
    RegistryBackend* registry = nullptr;
    ProgramStarter* programStarter = nullptr;
    // The common dialogs' user choices; null shows the real dialogs.
    DialogBackend* dialogBackend = nullptr;
    AgentOptions agentOptions;
    // The answers to "Сохранить в аудиофайл…"; null shows the real dialogs.
    ExportQuestions* exportQuestions = nullptr;
    // Where glukdig.txt and Clipboard.txt live, the current folder; empty means the executable's folder.
    QString programFolder;
    // The seconds the user has to cancel a power-off at the end of a reading; 0 switches off at once.
    int powerOffCountdownSeconds = 60;
    // Where invisible.acs and the help live, and the default glukdig.txt that a program folder of the
    // user's own starts with; empty means the program folder.
    QString dataFolder;
    // The stored file's first screen read ahead since the program started; may be null.
    std::shared_ptr<FirstScreenPrefetch> firstScreenPrefetch;
};

// The main window: owns the controls and the parts, and wires them. The parts do the work.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Form1Platform platform = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The Load event: the startup sequence. False when a failure that is not contained ended it; the
    // message has been shown and the window must not appear.
    bool Load();

    // Controls, by their names.
    TextView* RTB1 = nullptr;
    QWidget* Picture1 = nullptr;
    StatusBar* Picture2 = nullptr;
    BriskoCoolButton* CB1(int index) const;
    QAction* Mnuopen = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuFind = nullptr;
    QAction* Mnuexit = nullptr;
    QAction* mnuExport = nullptr; // "Сохранить в аудиофайл…"
    QAction* mnuline = nullptr;
    QAction* mnusen = nullptr;
    QAction* mnuEnd = nullptr;
    QAction* mnuprop = nullptr;
    QAction* Mnureviev = nullptr;
    QAction* Mnuabout = nullptr;
    // The toolbar's speak, stop, background colour and font as menu items too, for the keyboard.
    QAction* mnuSpeak = nullptr;
    QAction* mnuStop = nullptr;
    QAction* mnuBackColor = nullptr;
    QAction* mnuFont = nullptr;
    QMenu* mnuMode = nullptr;
    // "Недавние файлы" in "Файл".
    RecentFilesMenu* mnuRecent = nullptr;

    // Variables of the window.
    QString syDir;
    int nSize = 0;
    QString r1;
    QString r2;
    AgentCharacter* AgentChar = nullptr;

    Agent& Agent1() { return *agent_; }
    // The outer size the geometry restore asked for, made good once the window system has framed the
    // window.
    void keepOuterSize(const RequestedOuterSize& requested) { requestedOuterSize_ = requested; }
    // Keeps the loaded character and listens to its bookmarks.
    void setAgentChar(AgentCharacter* character);
    ReadingChain& chain() { return *chain_; }
    // The sliders, their captions, the Speed and Pitch tags and Frun.
    VoiceControls& voice() { return *voice_; }
    PronunciationDictionary& dictionary() { return *dictionary_; }
    FindDialogHost& findDialogs() { return *findDialogs_; }
    // CurrentFile and CodePageTag live here.
    TextFileLoading& files() { return *files_; }
    RegistryBackend& registry() { return *registry_; }
    // The one dialog object, made on first use and shared by the open, colour and font commands.
    CdlgEx& dialog();
    QString programFolder() const { return programFolder_; }
    QString dataFolder() const { return dataFolder_; }
    MessageBox& messageBox() { return *messageBox_; }
    // The reading position the unload stores.
    ReadingPlace& readingPlace() { return *readingPlace_; }
    WindowLayout& layout() { return *layout_; }
    ExportCommand& exportCommand() { return *export_; }
    // Pause, next and previous chunk, and the mark on the word being spoken.
    ListeningCommands& listening() { return *listening_; }
    // The texts opened lately with their places, and which file the view shows.
    RecentFiles& recentFiles() { return *recentFiles_; }

    // Opens a file as the open command opens the one chosen in its dialog, at the place its reading
    // stood (the command line, a drop, the recent files).
    void openFile(const QString& path);
    // Opens the first file and puts the others in the recent files, one choice away.
    void openFiles(const QStringList& paths);
    // Files a later start of the program handed over: once no dialog or command is under way, the window
    // comes to the front, a reading stops, and they are opened as openFiles opens them.
    void takeHandedFiles(const QStringList& paths);

    // The toolbar's click, with the button's index.
    void CB1_CLICKED(int index);
    // Runs a command whose failures are not contained: a failure is shown and abandons the command.
    void runCommand(const std::function<void()>& command);

protected:
    // The Unload event; it never cancels the closing.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The client area's Resize event and the toolbar panel's MouseMove.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePlatform();
    void createClientArea();
    void createMenus();
    void placeControls();
    void createReading();
    void createFileLoading();
    void createExport();
    void connectCommands();
    void onSelChange();
    void createToolbar();
    void setReadingCommandsEnabled(bool enabled);
    void assignCommandKeys();
    void createKeyboardAccess();
    void selectReadingMode(QAction* mode);
    void noticeOnce(const QString& text);
    // Keeps the place in the file shown before its text gives way to another.
    void keepPlaceOfShownText();
    bool readyForHandedFiles() const;
    void openHandedFiles(const QStringList& paths);

    Form1Platform platform_;
    std::unique_ptr<MessageBox> ownMessageBox_;
    std::unique_ptr<PowerOff> ownPowerOff_;
    std::unique_ptr<KeyboardLayout> ownKeyboard_;
    std::unique_ptr<RegistryBackend> ownRegistry_;
    std::unique_ptr<ProgramStarter> ownProgramStarter_;
    MessageBox* messageBox_ = nullptr;
    PowerOff* powerOff_ = nullptr;
    KeyboardLayout* keyboard_ = nullptr;
    RegistryBackend* registry_ = nullptr;
    ProgramStarter* programStarter_ = nullptr;
    std::unique_ptr<CdlgEx> dialog_;
    std::unique_ptr<TextFileLoading> files_;
    QString programFolder_;
    QString dataFolder_;
    std::unique_ptr<Agent> agent_;
    std::unique_ptr<PronunciationDictionary> dictionary_;
    VoiceControls* voice_ = nullptr;
    std::unique_ptr<ReadingChain> chain_;
    std::unique_ptr<EndOfText> endOfText_;
    std::unique_ptr<FindDialogHost> findDialogs_;
    std::unique_ptr<ExportCommand> export_;
    std::unique_ptr<ReadingPlace> readingPlace_;
    std::unique_ptr<ListeningCommands> listening_;
    std::unique_ptr<CountdownPowerOff> countdownPowerOff_;
    std::unique_ptr<PowerOffAfterExport> powerOffAfterExport_;
    KeyboardAccess* keyboardAccess_ = nullptr;
    std::unique_ptr<RecentFiles> recentFiles_;
    FileDrop* fileDrop_ = nullptr;
    HandedFiles* handedFiles_ = nullptr;
    // Commands under way (a dialog of one runs an event loop of its own).
    int commandDepth_ = 0;
    bool unloaded_ = false;
    std::optional<RequestedOuterSize> requestedOuterSize_;
    ButtonArray* CB1_ = nullptr;
    TwipScale scale_;
    std::unique_ptr<WindowLayout> layout_;
};
