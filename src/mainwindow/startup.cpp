#include "mainwindow/startup.h"

#include "core/containment.h"
#include "document/text_file_loading.h"
#include "mainwindow/appearance.h"
#include "mainwindow/greeting.h"
#include "mainwindow/program_folders.h"
#include "mainwindow/reading_place.h"
#include "mainwindow/window_geometry.h"
#include "platform/message_box.h"
#include "platform/system_folder.h"
#include "reading/agent/agent.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/reading_chain.h"
#include "reading/voice_controls.h"

#include <QDir>

namespace {

const QString kCharacterId = QStringLiteral("my character");
const QString kTtsModeId = QStringLiteral("{d1829431-b467-11d3-9A09-00105A40EA60}");

void LoadSystemFolder(const StartupParts& form) {
    form.syDir = SystemFolder();
    form.nSize = form.syDir.size();
}

// An installed program's folder is the user's own, made and given its dictionary at first start.
void EnterProgramFolder(const StartupParts& form) {
    SeedProgramFolder(form.programFolder, form.dataFolder);
    MakeProgramFolderCurrent(form.programFolder);
}

// Steps 1 to 6: a failure ends the program before the window shows.
void RunUncontainedStart(const StartupParts& form) {
    LoadSystemFolder(form);                                                                      // 1
    form.agent.Characters().Load(kCharacterId, QDir(form.dataFolder).filePath("invisible.acs")); // 2
    form.setAgentChar(form.agent.Characters().Item(kCharacterId));                               // 3
    form.voice.Frun = false, form.chain.Mark = ReadingChain::MoreTextMark;                       // 4
    EnterProgramFolder(form);                                                                    // 5
    form.dictionary.Load(QStringLiteral("glukdig.txt"));                                         // 6
}

} // namespace

bool RunStartup(const StartupParts& form) {
    try {
        RunUncontainedStart(form);
    } catch (const RuntimeError& error) {
        form.messageBox.Show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
        return false;
    }
    const auto speak = [&](const QString& text) {
        form.AgentChar->Speak(text);
    };
    // 7: from here on failures are contained.
    Contained([&] { form.AgentChar->setTTSModeID(kTtsModeId); });                                    // 8
    Contained([&] { form.voice.StartupStep(); });                                                    // 9
    Contained([&] { form.r1 = QStringLiteral("Vocalibrum"), form.r2 = QStringLiteral("Options"); }); // 10
    Contained([&] { form.keepOuterSize(WindowGeometry::Restore(form.window, form.r1, form.r2)); });  // 11
    Contained([&] { form.AgentChar->Show(); });                                                      // 12
    Contained([&] { SpeakGreeting(form.voice.Speed, form.voice.Pitch, form.registry, speak); });     // 13
    Contained([&] { form.voice.Frun = true; });                                                      // 14
    // 15. The file is read in the background from 18 on; only once it is shown may its caret replace
    // the stored place (a file that cannot be loaded keeps its place for when it can).
    form.readingPlace.setFullNamesShownText(false);
    Contained([&] { form.files.ReopenLastFile(); });
    Contained([&] { ApplySavedAppearance(form.RTB1, form.r1, form.r2); }); // 16
    // 17: from here on failures are not contained.
    try {
        form.files.DetectAndConvert(); // 18
    } catch (const RuntimeError& error) {
        form.messageBox.Show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
        return false;
    }
    // 19: contained again, to the end.
    Contained([&] { form.files.RestoreCaret(); });         // 20
    Contained([&] { form.files.RefreshStatusForFile(); }); // 21
    form.files.EnableCommands();                           // 22, each command a step of its own
    return true;
}
