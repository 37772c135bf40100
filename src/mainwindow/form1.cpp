/*
 * Builds the main window and joins the view, toolbar, menus, speech, file loading and export,
 * largely through callbacks set here. A toolbar click and the matching menu item meet in
 * CB1_CLICKED, which does its work inside runCommand, so a RuntimeError becomes a message box.
 * Starting and ending a reading both call setReadingCommandsEnabled, which turns the other
 * commands off and on. The constructor builds the parts in a fixed order, Load then runs the
 * startup, and closeEvent runs the unload once.
 */
#include "mainwindow/form1.h"

#include "books/book_loading.h"
#include "core/containment.h"
#include "dialogs/cdlg_ex.h"
#include "document/clipboard_paste.h"
#include "document/find_dialog.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "export/export_command.h"
#include "export/power_off_after_export.h"
#include "mainwindow/appearance.h"
#include "mainwindow/appearance_commands.h"
#include "mainwindow/file_drop.h"
#include "mainwindow/handed_files.h"
#include "mainwindow/help_and_about.h"
#include "mainwindow/keyboard_access.h"
#include "mainwindow/listening_commands.h"
#include "mainwindow/main_window_accessible.h"
#include "mainwindow/reading_place.h"
#include "mainwindow/recent_files.h"
#include "mainwindow/recent_files_menu.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/shutdown.h"
#include "mainwindow/startup.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/program_starter.h"
#include "platform/registry_backend.h"
#include "reading/end_of_text.h"
#include "reading/power_off_countdown.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/reading_chain.h"
#include "reading/voice_controls.h"

#include "controls/brisko_cool_button.h"
#include "controls/button_array.h"
#include "controls/toolbar_buttons.h"
#include "mainwindow/window_layout.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace {
// How long at most a stored file waits for the greeting to be heard (see Load).
constexpr int GreetingHoldMs = 300;
// The bars keep the system's face colour inside the black client area.
QPalette buttonFacePalette(QPalette palette) {
    // Taken from the application, not from the palette passed in: the bars are children of the
    // client area and would otherwise inherit its black Window colour.
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Window, system.color(QPalette::Button));
    palette.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
    return palette;
}
} // namespace

namespace {
// The platform part given, or a real one made and kept in own.
template <class Interface, class Real, class... Args>
Interface* givenOrReal(Interface* given, std::unique_ptr<Interface>& own, Args&&... args) {
    // A given part stays the caller's and must outlive its use here; own is then left empty.
    // Otherwise own keeps the new object, and the returned pointer is valid as long as own holds
    // it.
    if (given)
        return given;
    own = std::make_unique<Real>(std::forward<Args>(args)...);
    return own.get();
}
} // namespace

Form1::Form1(Form1Platform platform, QWidget* parent)
    : QMainWindow(parent)
    , platform_(std::move(platform)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vocalibrum 2.0"));
    setWindowIcon(QIcon(ToolbarButtons::windowIcon()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        scale_ = TwipScale(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());

    // The order matters. createMenus passes messageBox_ on, createToolbar puts its buttons in
    // Picture1, and placeControls needs the controls of voice_, which createToolbar makes.
    // createReading looks up a menu and mnuStop, createExport uses powerOffAfterExport_ from
    // createReading, and createKeyboardAccess reads the buttons and the keys that createMenus
    // assigned.
    takePlatform();
    createClientArea();
    createMenus();
    createToolbar();
    placeControls();
    createReading();
    createFileLoading();
    createExport();
    connectCommands();
    createKeyboardAccess();
}

void Form1::takePlatform() {
    messageBox_ = givenOrReal<MessageBox, QtMessageBox>(platform_.messageBox, ownMessageBox_, this);
    powerOff_ = givenOrReal<PowerOff, SystemPowerOff>(platform_.powerOff, ownPowerOff_);
    keyboard_ = givenOrReal<KeyboardLayout, SystemKeyboardLayout>(platform_.keyboard, ownKeyboard_);
    registry_ = givenOrReal<RegistryBackend, LinuxRegistryBackend>(platform_.registry, ownRegistry_);
    programStarter_ =
        givenOrReal<ProgramStarter, SystemProgramStarter>(platform_.programStarter, ownProgramStarter_);
    programFolder_ =
        platform_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : platform_.programFolder;
    dataFolder_ = platform_.dataFolder.isEmpty() ? programFolder_ : platform_.dataFolder;
}

void Form1::createClientArea() {
    // The client area: black where the view leaves gaps to the two bars.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    MainWindowAccessibility::setRole(*client, QAccessible::Pane);
    client->setAutoFillBackground(true);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    setCentralWidget(client);
    Picture1 = new QWidget(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    MainWindowAccessibility::setRole(*Picture1, QAccessible::ToolBar);
    Picture1->setAccessibleName(QStringLiteral("Панель инструментов"));
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(buttonFacePalette(Picture1->palette()));
    // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter would
    // not see the pointer merely passing over the bar.
    Picture1->setMouseTracking(true);
    Picture1->installEventFilter(this);
    RTB1 = new TextView(client);
    RTB1->setObjectName(QStringLiteral("RTB1"));
    RTB1->setAccessibleName(QStringLiteral("Текст"));
    readingPlace_ = std::make_unique<ReadingPlace>(*RTB1);
    recentFiles_ = std::make_unique<RecentFiles>();
    // Mnuopen does not exist yet; createMenus makes it later in the constructor, and the lambda
    // reads it when a drag arrives. Asking the action itself means that whatever turns the open
    // command off also refuses dropped files.
    fileDrop_ = new FileDrop([this] { return Mnuopen->isEnabled(); },
                             [this](const QStringList& paths) { openFiles(paths); }, this);
    // A drag over the text goes to the view's viewport, so that is watched as well as the window,
    // which gets the drags over children that accept none.
    fileDrop_->watch(RTB1->viewport());
    fileDrop_->watch(this);
    handedFiles_ = new HandedFiles([this] { return readyForHandedFiles(); },
                                   [this](const QStringList& paths) { openHandedFiles(paths); }, this);
    Picture2 = new StatusBar(*RTB1, client, scale_.twipsPerPixelX());
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    Picture2->setPalette(buttonFacePalette(Picture2->palette()));
    client->installEventFilter(this);
    findDialogs_ = std::make_unique<FindDialogHost>(
        *RTB1, [this] { keyboard_->ActivateKeyboardLayout(KeyboardLayout::Russian, 0); }, nullptr,
        scale_.twipsPerPixelX());
}

void Form1::placeControls() {
    layout_ = std::make_unique<WindowLayout>(WindowLayout::Controls{centralWidget(), Picture1, Picture2, RTB1,
                                                                    voice_->HScroll1, voice_->HScroll2,
                                                                    voice_->Text2, voice_->Text3},
                                             scale_);
    layout_->placeDesignControls();
    // The client area of the design, 8100 x 5385 twips; the geometry restore replaces it.
    resize(scale_.toPixelsX(8100), scale_.toPixelsY(5385) + menuBar()->sizeHint().height());
    move(scale_.toPixelsX(5745), scale_.toPixelsY(3510));
    // The layout has no minimum size: a small stored rectangle comes back as it was.
    setMinimumSize(1, 1);
}

// Builds the path of a reading: chain_ reads the text through the wiring below, and its EndOfText
// signal runs endOfText_, which is given the power-off to use. The wiring calls back into voice_,
// dictionary_ and the menus, so it sees their state at the moment of the call, not a copy taken
// here.
void Form1::createReading() {
    agent_ = std::make_unique<Agent>(platform_.agentOptions);
    connect(agent_.get(), &Agent::notice, this, &Form1::noticeOnce);

    dictionary_ = std::make_unique<PronunciationDictionary>();
    ReadingChain::Wiring chainWiring;
    chainWiring.lineMode = [this] {
        return mnuline->isChecked();
    };
    chainWiring.applyDictionary = [this](const QString& text, bool& cut, SpokenTextMap& map) {
        return dictionary_->apply(text, &cut, &map);
    };
    chainWiring.speedTag = [this] {
        return voice_->Speed;
    };
    chainWiring.pitchTag = [this] {
        return voice_->Pitch;
    };
    // Enabled commands mean here that the reading was stopped; endWiring reports the same flag as
    // Ended, so assistive software can tell the two apart.
    chainWiring.setCommandsEnabled = [this](bool enabled) {
        setReadingCommandsEnabled(enabled);
        MainWindowAccessibility::exposeReadingState(*this,
                                                    enabled ? MainWindowAccessibility::ReadingState::Stopped
                                                            : MainWindowAccessibility::ReadingState::Reading);
    };
    chainWiring.tell = [this](const QString& text) {
        noticeOnce(text);
    };
    chain_ = std::make_unique<ReadingChain>(*RTB1, chainWiring);
    // A change of pause is passed on only during a reading, so that it cannot overwrite the
    // Stopped or Ended state already exposed.
    connect(chain_.get(), &ReadingChain::pausedChanged, this, [this](bool paused) {
        if (chain_->reading())
            MainWindowAccessibility::exposeReadingState(
                *this, paused ? MainWindowAccessibility::ReadingState::Paused
                              : MainWindowAccessibility::ReadingState::Reading);
    });

    EndOfText::Wiring endWiring;
    endWiring.setCommandsEnabled = [this](bool enabled) {
        setReadingCommandsEnabled(enabled);
        MainWindowAccessibility::exposeReadingState(*this,
                                                    enabled ? MainWindowAccessibility::ReadingState::Ended
                                                            : MainWindowAccessibility::ReadingState::Reading);
    };
    endWiring.powerOffRequested = [this] {
        return mnuEnd->isChecked();
    };
    endWiring.systemFolder = [this] {
        return syDir;
    };
    // The user has a while to cancel the power-off they asked for before the reading.
    PowerOff* endPowerOff = powerOff_;
    if (platform_.powerOffCountdownSeconds > 0) {
        countdownPowerOff_ =
            std::make_unique<CountdownPowerOff>(*powerOff_, this, platform_.powerOffCountdownSeconds);
        endPowerOff = countdownPowerOff_.get();
    }
    // An export still running when the reading ends is not lost: the power-off waits for it.
    powerOffAfterExport_ =
        std::make_unique<PowerOffAfterExport>(*endPowerOff, [this] { return mnuEnd->isChecked(); });
    // The power-off objects are now nested: endOfText_ gets powerOffAfterExport_, which is built
    // on the countdown if there is one, and that on powerOff_. Each is constructed from the next
    // by reference, so the inner ones have to live as long as the outer.
    endPowerOff = powerOffAfterExport_.get();
    endOfText_ = std::make_unique<EndOfText>(*RTB1, *messageBox_, *endPowerOff, endWiring);
    connect(chain_.get(), &ReadingChain::EndOfText, this, [this](bool heard) { endOfText_->run(heard); });

    // Pause and skip go with speak and stop; marking the word with the other choices of the reading.
    QMenu& menu = *menuBar()->findChild<QMenu*>(QStringLiteral("mnumoderead"));
    // The action after mnuStop marks the place for pause and skip; createMenus puts a separator
    // there. value() gives null instead of failing when nothing follows mnuStop.
    const QList<QAction*> items = menu.actions();
    listening_ = std::make_unique<ListeningCommands>(
        menu, items.value(items.indexOf(mnuStop) + 1), mnuEnd, *chain_, *RTB1,
        [this](const std::function<void()>& command) { runCommand(command); });
}

void Form1::createFileLoading() {
    TextFileLoading::Wiring files;
    files.readSetting = [](const QString& key) {
        return GetSetting("Vocalibrum", "Options", key);
    };
    files.writeSetting = [this](const QString& key, const QString& value) {
        // An opened file is shown; once Full names it, its caret is the place to store.
        const bool full = key == QStringLiteral("Full");
        // The flag is down while Full is written. If SaveSetting throws, it stays down, because
        // the last step is not reached. Other keys leave the flag alone.
        if (full)
            readingPlace_->setFullNamesShownText(false);
        SaveSetting("Vocalibrum", "Options", key, value);
        if (full)
            readingPlace_->setFullNamesShownText(true);
    };
    files.prefetch = std::move(platform_.firstScreenPrefetch);
    files.applySavedAppearance = [this] {
        ApplySavedAppearance(*RTB1, r1, r2);
    };
    files.dialog = [this]() -> CdlgEx& {
        return dialog();
    };
    // These buttons are paste, speak, stop and find, by the numbers of CB1_CLICKED. index is
    // captured by value because the loop variable is gone when the callbacks run.
    for (int index = 1; index <= 4; ++index)
        files.enableCommands.push_back([this, index] { CB1(index)->setEnabled(true); });
    for (QAction* item : {Mnuopen, mnuPaste, mnuFind})
        files.enableCommands.push_back([item] { item->setEnabled(true); });
    files.readBook = [](const QString& path) -> std::optional<TextFileLoading::BookText> {
        auto book = readBook(path);
        if (!book)
            return std::nullopt;
        return TextFileLoading::BookText{std::move(book->text), book->format};
    };
    files.leavingText = [this] {
        keepPlaceOfShownText();
        // Until the new text is wholly in, neither the recent files nor Zkl are to take its caret.
        recentFiles_->shownWithoutFile();
        readingPlace_->setFullNamesShownText(false);
    };
    files.fileShown = [this](const QString& path, bool opened) {
        // opened is false for the reopening at startup. The place returned is then left unused and
        // the caret counts for Full at once; for a file opened otherwise the caret goes to that
        // place, and the flag waits until writeSetting has written Full.
        const std::optional<int> place = recentFiles_->Shown(path, RTB1->textLength(), opened);
        // A reopening at startup goes to the stored place (Zkl); from now on its caret is the place to
        // store.
        if (opened && place)
            contained([&] { RTB1->setSelStart(*place); });
        if (!opened)
            readingPlace_->setFullNamesShownText(true);
    };
    files_ = std::make_unique<TextFileLoading>(*RTB1, *Picture2, *keyboard_, *messageBox_, files);
}

void Form1::createExport() {
    ExportCommandWiring wiring;
    wiring.view = RTB1;
    wiring.lineMode = [this] {
        return mnuline->isChecked();
    };
    wiring.dictionary = [this]() -> const PronunciationDictionary& {
        return *dictionary_;
    };
    wiring.speedTag = [this] {
        return voice_->Speed;
    };
    wiring.pitchTag = [this] {
        return voice_->Pitch;
    };
    wiring.voice = [this] {
        // AgentChar may still be null, as before the startup has set a character; a default
        // SpeakingVoice then stands for the missing voice.
        return AgentChar ? AgentChar->currentVoice() : SpeakingVoice{};
    };
    wiring.currentFile = [this] {
        return files_->CurrentFile;
    };
    wiring.readSetting = [](const QString& key) {
        return GetSetting("Vocalibrum", "Export", key);
    };
    wiring.writeSetting = [](const QString& key, const QString& value) {
        SaveSetting("Vocalibrum", "Export", key, value);
    };
    wiring.window = this;
    wiring.questions = platform_.exportQuestions;
    wiring.engineHostPath = platform_.agentOptions.engineHostPath;
    export_ = std::make_unique<ExportCommand>(wiring);
    powerOffAfterExport_->watch(*export_);
    connect(mnuExport, &QAction::triggered, this, [this] { runCommand([this] { export_->run(); }); });
}

BriskoCoolButton* Form1::CB1(int index) const {
    return CB1_->at(index);
}

CdlgEx& Form1::dialog() {
    // Made at first use and then kept, so opening, colour and font share one CdlgEx and whatever
    // state it holds.
    if (!dialog_)
        dialog_ = platform_.dialogBackend ? std::make_unique<CdlgEx>(*platform_.dialogBackend)
                                          : std::make_unique<CdlgEx>();
    return *dialog_;
}

void Form1::connectCommands() {
    connect(RTB1, &TextView::SelChange, this, &Form1::onSelChange);
    // These menu items send the number of their toolbar button, so both ways share the waiting,
    // cancelling and error handling of CB1_CLICKED. Help, about and export have no button and go
    // through runCommand directly.
    connect(Mnuopen, &QAction::triggered, this, [this] { CB1_CLICKED(0); });
    connect(mnuPaste, &QAction::triggered, this, [this] { CB1_CLICKED(1); });
    connect(Mnureviev, &QAction::triggered, this,
            [this] { runCommand([this] { showHelp(*programStarter_, *messageBox_, dataFolder_, this); }); });
    connect(Mnuabout, &QAction::triggered, this, [this] { runCommand([this] { showAbout(*messageBox_); }); });
    connect(mnuFind, &QAction::triggered, this, [this] { CB1_CLICKED(4); });
    connect(mnuSpeak, &QAction::triggered, this, [this] { CB1_CLICKED(2); });
    connect(mnuStop, &QAction::triggered, this, [this] { CB1_CLICKED(3); });
    connect(mnuBackColor, &QAction::triggered, this, [this] { CB1_CLICKED(5); });
    connect(mnuFont, &QAction::triggered, this, [this] { CB1_CLICKED(6); });
}

void Form1::onSelChange() {
    // While a file is read in, the view shows a piece of it, whose offsets are not the text's.
    if (files_ && files_->loading())
        return;
    Picture2->onSelChange();
    findDialogs_->onSelChange();
}

// Defined here, where the included headers make the types held by the smart pointers complete, as
// destroying them requires.
Form1::~Form1() = default;

void Form1::createMenus() {
    menuBar()->setAccessibleName(QStringLiteral("Меню"));
    QMenu* Mnufile = menuBar()->addMenu(QStringLiteral("Файл"));
    Mnufile->setObjectName(QStringLiteral("Mnufile"));
    Mnuopen = Mnufile->addAction(QStringLiteral("Открыть"));
    mnuRecent = new RecentFilesMenu([this](const QString& path) { openFile(path); }, *messageBox_, this);
    Mnufile->addMenu(mnuRecent);
    // Opening a recent file is opening a file: off when the open command is.
    connect(Mnuopen, &QAction::enabledChanged, mnuRecent->menuAction(), &QAction::setEnabled);
    mnuPaste = Mnufile->addAction(QStringLiteral("Вставить из Clipboard"));
    mnuFind = Mnufile->addAction(QStringLiteral("Поиск"));
    mnuExport = Mnufile->addAction(QStringLiteral("Сохранить в аудиофайл…"));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    Mnufile->addSeparator();
    mnuBackColor = Mnufile->addAction(QStringLiteral("Цвет фона"));
    mnuFont = Mnufile->addAction(QStringLiteral("Шрифт"));
    Mnufile->addSeparator()->setObjectName(QStringLiteral("sp1"));
    Mnuexit = Mnufile->addAction(QStringLiteral("Выход"));

    QMenu* mnumoderead = menuBar()->addMenu(QStringLiteral(" Read"));
    // createReading finds the menu by this name and dereferences the result, so the two names must
    // stay the same.
    mnumoderead->setObjectName(QStringLiteral("mnumoderead"));
    mnuSpeak = mnumoderead->addAction(QStringLiteral("Говорить"));
    mnuStop = mnumoderead->addAction(QStringLiteral("Остановить"));
    mnumoderead->addSeparator();
    mnuMode = mnumoderead->addMenu(QStringLiteral("Режим чтения"));
    mnuMode->setObjectName(QStringLiteral("mnuMode"));
    mnuline = mnuMode->addAction(QStringLiteral("По строкам"));
    mnusen = mnuMode->addAction(QStringLiteral("По предложениям"));
    mnuline->setCheckable(true);
    mnusen->setCheckable(true);
    // Reading by sentences is the initial mode. No QActionGroup ties the two actions;
    // selectReadingMode keeps exactly one of them checked.
    mnusen->setChecked(true);
    mnuEnd = mnumoderead->addAction(QStringLiteral("Выключить PC по окончании"));
    mnuEnd->setCheckable(true);
    mnuprop = mnumoderead->addAction(QStringLiteral("Свойства Агента"));

    QMenu* Mnuhelp = menuBar()->addMenu(QStringLiteral("Помощь"));
    Mnuhelp->setObjectName(QStringLiteral("Mnuhelp"));
    Mnureviev = Mnuhelp->addAction(QStringLiteral("О программе"));
    Mnuabout = Mnuhelp->addAction(QStringLiteral("About"));

    Mnuopen->setObjectName(QStringLiteral("Mnuopen"));
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    mnuFind->setObjectName(QStringLiteral("mnuFind"));
    Mnuexit->setObjectName(QStringLiteral("Mnuexit"));
    mnuline->setObjectName(QStringLiteral("mnuline"));
    mnusen->setObjectName(QStringLiteral("mnusen"));
    mnuEnd->setObjectName(QStringLiteral("mnuEnd"));
    mnuprop->setObjectName(QStringLiteral("mnuprop"));
    Mnureviev->setObjectName(QStringLiteral("Mnureviev"));
    Mnuabout->setObjectName(QStringLiteral("Mnuabout"));
    mnuSpeak->setObjectName(QStringLiteral("mnuSpeak"));
    mnuStop->setObjectName(QStringLiteral("mnuStop"));
    mnuBackColor->setObjectName(QStringLiteral("mnuBackColor"));
    mnuFont->setObjectName(QStringLiteral("mnuFont"));
    assignCommandKeys();

    connect(mnuline, &QAction::triggered, this, [this] { selectReadingMode(mnuline); });
    connect(mnusen, &QAction::triggered, this, [this] { selectReadingMode(mnusen); });
    // A checkable action flips its own check mark, which is the whole of mnuEnd's Click.
    connect(mnuprop, &QAction::triggered, this,
            [this] { runCommand([this] { agent_->PropertySheet().setVisible(true); }); });
    connect(Mnuexit, &QAction::triggered, this, [this] {
        // close comes first, so that closeEvent runs the unload before the program is told to end;
        // quit then ends it even if another window is still open.
        close();
        QCoreApplication::quit();
    });
}

void Form1::assignCommandKeys() {
    // The view keeps its own editing keys: Ctrl+V pastes at the caret, so the paste that replaces the
    // whole text takes Ctrl+Shift+V.
    Mnuopen->setShortcut(QKeySequence::Open);
    mnuPaste->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
    mnuFind->setShortcut(QKeySequence::Find);
    mnuExport->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    mnuBackColor->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_B);
    mnuFont->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    Mnuexit->setShortcut(Qt::CTRL | Qt::Key_Q);
    mnuSpeak->setShortcut(Qt::Key_F5);
    mnuStop->setShortcut(Qt::Key_F6);
    // Speak and stop work from the find dialog too, whose hit is where the reading is to start.
    mnuSpeak->setShortcutContext(Qt::ApplicationShortcut);
    mnuStop->setShortcutContext(Qt::ApplicationShortcut);
    mnuline->setShortcut(Qt::CTRL | Qt::Key_1);
    mnusen->setShortcut(Qt::CTRL | Qt::Key_2);
    Mnureviev->setShortcut(QKeySequence::HelpContents);
}

void Form1::createKeyboardAccess() {
    QList<QWidget*> buttons;
    for (int index = 0; index < ToolbarButtons::Count; ++index)
        buttons << CB1(index);
    keyboardAccess_ = new KeyboardAccess(
        *this, *RTB1, buttons, *menuBar(), [this] { CB1_CLICKED(3); },
        [this] { listening_->mnuPause->trigger(); });
    // Each button is described with the keys of its command.
    const QAction* commands[ToolbarButtons::Count] = {Mnuopen, mnuPaste,     mnuSpeak, mnuStop,
                                                      mnuFind, mnuBackColor, mnuFont};
    // commands has to follow the numbering of CB1_CLICKED: entry 2 is mnuSpeak because button 2
    // speaks. The keys are read once, so a shortcut changed later would not reach the description.
    for (int index = 0; index < ToolbarButtons::Count; ++index)
        CB1(index)->setAccessibleDescription(KeyboardAccess::keysDescription(*commands[index]));
}

// Acts as a radio pair. Choosing the mode that is already checked makes Qt clear its mark first;
// setting it again here restores it, so one mode stays on. setChecked does not emit triggered, so
// these calls cause no second round.
void Form1::selectReadingMode(QAction* mode) {
    QAction* other = mode == mnuline ? mnusen : mnuline;
    other->setChecked(false);
    mode->setChecked(true);
}

void Form1::createToolbar() {
    CB1_ = ToolbarButtons::create(Picture1, scale_);
    CB1_->setParent(this);
    connect(CB1_, &ButtonArray::CLICKED, this, &Form1::CB1_CLICKED);

    const QString app = QStringLiteral("Vocalibrum"), section = QStringLiteral("Options");
    voice_ = new VoiceControls(
        Picture1, [app, section](const QString& key) { return GetSetting(app, section, key); },
        [app, section](const QString& key, const QString& value) { SaveSetting(app, section, key, value); },
        [this] { RTB1->SetFocus(); }, this);
    for (QWidget* caption : {static_cast<QWidget*>(voice_->Text2), static_cast<QWidget*>(voice_->Text3)}) {
        QPalette palette = caption->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        palette.setColor(QPalette::Text, palette.color(QPalette::Highlight));
        caption->setPalette(palette);
    }
}

// The shared entry for the numbered commands: 0 open, 1 paste, 2 speak, 3 stop, 4 find, 5
// background colour, 6 font. Speak, find and font are handed to whenLoaded with their number, by
// which a waiting one can be dropped; an unknown number does nothing.
void Form1::CB1_CLICKED(int index) {
    switch (index) {
    case 0:
        runCommand([this] { files_->openCommand(); });
        break;
    case 1:
        // The pasted text replaces the one still being read in.
        files_->cancelLoading();
        runCommand([this] {
            keepPlaceOfShownText();
            recentFiles_->shownWithoutFile();
            pasteFromClipboard(*RTB1, *Picture2, [this] { ApplySavedAppearance(*RTB1, r1, r2); });
        });
        break;
    case 2:
        // Speak, find and font need the whole text: while a file is read in they wait for it.
        files_->whenLoaded(index, [this] { runCommand([this] { chain_->speakCommand(); }); });
        break;
    case 3:
        // 2 is the speak command: one still waiting for the file to load would otherwise start the
        // reading after the user has pressed stop.
        files_->dropWaiting(2);
        runCommand([this] { chain_->stopCommand(); });
        break;
    case 4:
        // runCommand sits inside the deferred lambda, not around whenLoaded, so a RuntimeError is
        // still caught when the command runs after the load.
        files_->whenLoaded(index, [this] { runCommand([this] { findDialogs_->showFindDialog(); }); });
        break;
    case 5:
        runCommand([this] { backgroundColourCommand(*RTB1, dialog(), this, r1, r2); });
        break;
    case 6:
        files_->whenLoaded(index, [this] {
            runCommand([this] { fontCommand(*RTB1, dialog(), this, r1, r2, *readingPlace_); });
        });
        break;
    default:
        break;
    }
}

// Called with false when a reading starts and with true when it stops or ends. Button 3 and
// mnuStop are left out, since stop has to work during a reading.
void Form1::setReadingCommandsEnabled(bool enabled) {
    for (int index : {0, 1, 2, 4, 5, 6})
        CB1(index)->setEnabled(enabled);
    // This state reaches further than the menu item: the recent files menu follows it through
    // enabledChanged, and FileDrop asks it before taking a file.
    Mnuopen->setEnabled(enabled);
    mnuPaste->setEnabled(enabled);
    mnuFind->setEnabled(enabled);
    // The menu items of the toolbar's speak, colour and font go with their buttons.
    for (QAction* item : {mnuSpeak, mnuBackColor, mnuFont})
        item->setEnabled(enabled);
    // keyboardAccess_ is made last and listening_ after the chain, so either may be missing if a
    // call comes during construction. Both are told the reverse of enabled, as the commands are
    // off while reading.
    if (keyboardAccess_)
        keyboardAccess_->setReading(!enabled);
    // The chunk being spoken is the selection: a key typed over it would replace it.
    RTB1->setEditable(enabled);
    if (listening_)
        listening_->setReading(!enabled);
}

// commandDepth_ counts the commands in progress, nested ones too, and readyForHandedFiles waits
// for zero. The guard lowers it on every way out, also when an exception other than RuntimeError
// passes through. The message box is shown inside the guard's scope, so the count is still above
// zero while it is open.
void Form1::runCommand(const std::function<void()>& command) {
    ++commandDepth_;
    const auto done = qScopeGuard([this] { --commandDepth_; });
    // Ending the program here, as a failure at startup does, would lose a pasted text and the place.
    try {
        command();
    } catch (const RuntimeError& error) {
        messageBox_->show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
    }
}

void Form1::noticeOnce(const QString& text) {
    // Shown after the agent's own handler has returned, so the box's event loop never runs inside it.
    QTimer::singleShot(0, this, [this, text] {
        messageBox_->show(text, QStringLiteral("Vocalibrum"), MessageBox::Information);
    });
}

// Sets the character in both places that use it: AgentChar, which the export asks for its voice,
// and the chain, which gets its bookmarks. Calling this twice with the same character would
// connect Bookmark twice, and the chain would handle each mark two times.
void Form1::setAgentChar(AgentCharacter* character) {
    AgentChar = character;
    chain_->setCharacter(character);
    connect(character, &AgentCharacter::Bookmark, chain_.get(), &ReadingChain::onBookmark);
}

void Form1::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        // Set before runUnload, so a second close event, sent while the unload shows a message or
        // by quit() after close(), does not run it again.
        unloaded_ = true;
        runUnload({.window = *this,
                   .r1 = r1,
                   .r2 = r2,
                   .RTB1 = *RTB1,
                   .Picture2 = *Picture2,
                   .readingPlace = *readingPlace_,
                   .recentFiles = *recentFiles_,
                   .findDialogs = *findDialogs_,
                   .messageBox = *messageBox_,
                   .programFolder = programFolder_});
        // The agent's own options window has no owner; it must not keep the program running.
        contained([this] { agent_->PropertySheet().setVisible(false); });
    }
    event->accept();
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!requestedOuterSize_)
        return;
    // The frame arrives some time after the first show, if there is a window manager at all.
    for (int delay : {0, 50, 200, 500, 1000, 2000}) {
        // There are six tries, from at once to 2 seconds after the show. The first for which
        // keepOuterSize returns true clears the request, so the later ones do nothing; if none
        // succeeds, the request stays until the next show event.
        QTimer::singleShot(delay, this, [this] {
            if (requestedOuterSize_ && WindowGeometry::keepOuterSize(*this, *requestedOuterSize_))
                requestedOuterSize_.reset();
        });
    }
}

// Both cases end in the base class, so the watched widgets still get their events. A resize is
// used only once layout_ exists, since the client area can be resized before placeControls has
// run. A mouse move over the toolbar hands the focus back to the text.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (layout_ && watched == centralWidget() && event->type() == QEvent::Resize)
        layout_->Resize();
    else if (watched == Picture1 && event->type() == QEvent::MouseMove)
        RTB1->SetFocus();
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::Load() {
    // A stored file is read once the greeting is heard: read at the same time, a large one delayed the
    // greeting. The bound keeps a greeting that never sounds from holding the text back long.
    files_->holdReopen(GreetingHoldMs);
    // The agent's first sound ends the hold early. UniqueConnection keeps a second Load from
    // adding the same connection again.
    connect(agent_.get(), &Agent::soundBegan, files_.get(), &TextFileLoading::releaseReopen,
            Qt::UniqueConnection);
    return runStartup(
        {.window = *this,
         .syDir = syDir,
         .nSize = nSize,
         .r1 = r1,
         .r2 = r2,
         .AgentChar = AgentChar,
         .agent = *agent_,
         .setAgentChar = [this](AgentCharacter* character) { setAgentChar(character); },
         .keepOuterSize = [this](const RequestedOuterSize& requested) { keepOuterSize(requested); },
         .voice = *voice_,
         .chain = *chain_,
         .dictionary = *dictionary_,
         .RTB1 = *RTB1,
         .files = *files_,
         .readingPlace = *readingPlace_,
         .registry = *registry_,
         .messageBox = *messageBox_,
         .programFolder = programFolder_,
         .dataFolder = dataFolder_});
}

// Has to run before the old text leaves the view, as the caret and the length are read from it,
// and before shownWithoutFile, which parts the recent files from that text.
void Form1::keepPlaceOfShownText() {
    // Not kept when the settings cannot be written; the text gives way all the same.
    contained([this] { recentFiles_->keepPlace(readingPlace_->caret(), RTB1->textLength()); });
}

void Form1::openFile(const QString& path) {
    runCommand([&] { files_->openFile(path); });
}

void Form1::openFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // The first path is opened and the rest go to the recent files, from last to first: for a, b,
    // c it adds c, then b, then opens a. contained round each add keeps one failure from stopping
    // the others or the opening.
    for (qsizetype i = paths.size() - 1; i > 0; --i)
        contained([&] { RecentFiles::add(paths.at(i)); });
    openFile(paths.constFirst());
}

void Form1::takeHandedFiles(const QStringList& paths) {
    handedFiles_->take(paths);
}

// Dialogs and message boxes run event loops of their own, in which handed files could arrive in
// the middle of a command; opening them then would change the text under it. A minimised window
// still counts as visible for Qt, and openHandedFiles restores it.
bool Form1::readyForHandedFiles() const {
    return isVisible() && commandDepth_ == 0 && !QApplication::activeModalWidget();
}

void Form1::openHandedFiles(const QStringList& paths) {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (paths.isEmpty())
        return;
    // Asked from outside to open a file, the window stops reading the one it has.
    if (chain_->reading())
        runCommand([this] { chain_->stopCommand(); });
    // Runs also when the stop above failed with a RuntimeError, since runCommand has shown that
    // error and returned.
    openFiles(paths);
}
