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

void loadSystemFolder(const StartupParts& form) {
    form.syDir = systemFolder();
    form.nSize = form.syDir.size();
}

// An installed program's folder is the user's own, made and given its dictionary at first start.
void enterProgramFolder(const StartupParts& form) {
    seedProgramFolder(form.programFolder, form.dataFolder);
    makeProgramFolderCurrent(form.programFolder);
}

// Steps 1 to 6: a failure ends the program before the window shows.
void runUncontainedStart(const StartupParts& form) {
    loadSystemFolder(form);                                                                      // 1
    form.agent.Characters().Load(kCharacterId, QDir(form.dataFolder).filePath("invisible.acs")); // 2
    form.setAgentChar(form.agent.Characters().item(kCharacterId));                               // 3
    form.voice.Frun = false, form.chain.Mark = ReadingChain::MoreTextMark;                       // 4
    enterProgramFolder(form);                                                                    // 5
    form.dictionary.Load(QStringLiteral("glukdig.txt"));                                         // 6
}

} // namespace

bool runStartup(const StartupParts& form) {
    try {
        runUncontainedStart(form);
    } catch (const RuntimeError& error) {
        form.messageBox.show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
        return false;
    }
    const auto speak = [&](const QString& text) {
        form.AgentChar->Speak(text);
    };
    // 7: from here on failures are contained.
    contained([&] { form.AgentChar->setTTSModeID(kTtsModeId); });                                    // 8
    contained([&] { form.voice.startupStep(); });                                                    // 9
    contained([&] { form.r1 = QStringLiteral("Vocalibrum"), form.r2 = QStringLiteral("Options"); }); // 10
    contained([&] { form.keepOuterSize(WindowGeometry::restore(form.window, form.r1, form.r2)); });  // 11
    contained([&] { form.AgentChar->Show(); });                                                      // 12
    contained([&] { speakGreeting(form.voice.Speed, form.voice.Pitch, form.registry, speak); });     // 13
    contained([&] { form.voice.Frun = true; });                                                      // 14
    // 15. The file is read in the background from 18 on; only once it is shown may its caret replace
    // the stored place (a file that cannot be loaded keeps its place for when it can).
    form.readingPlace.setFullNamesShownText(false);
    contained([&] { form.files.reopenLastFile(); });
    contained([&] { ApplySavedAppearance(form.RTB1, form.r1, form.r2); }); // 16
    // 17: from here on failures are not contained.
    try {
        form.files.detectAndConvert(); // 18
    } catch (const RuntimeError& error) {
        form.messageBox.show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
        return false;
    }
    // 19: contained again, to the end.
    contained([&] { form.files.restoreCaret(); });         // 20
    contained([&] { form.files.refreshStatusForFile(); }); // 21
    form.files.enableCommands();                           // 22, each command a step of its own
    return true;
}
