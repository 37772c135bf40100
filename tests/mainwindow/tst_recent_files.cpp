// The place in every text opened: kept when the text gives way to another and at the close, brought back
// by every way of opening the file while the file holds that text, and listed in "Недавние файлы".

#include "dialogs/scripted_dialog_backend.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/recent_files.h"
#include "mainwindow/recent_files_menu.h"
#include "mainwindow/settings_store.h"
#include "support/book_fixtures.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString App = QStringLiteral("Vocalibrum");

QString setting(const QString& key) {
    return GetSetting(App, QStringLiteral("Options"), key);
}

// Replaces the whole file. The folder must exist already, since QFile does not create it. A failed
// or short write ends the run, so no test goes on with half a fixture.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A text of some length, different for each seed.
QByteArray book(int seed, int sentences = 40) {
    // With the default 40 sentences and a one-digit seed this gives 990 characters: 10 sentences
    // of 24 and 30 of 25, the trailing space included. The places the tests set, such as 40, lie
    // well inside that.
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Книга %1, предложение %2. ").arg(seed).arg(i);
    return text.toUtf8();
}

// The same sentences as a book, each a paragraph: an FB2, or an EPUB of one chapter.
QByteArray bookFile(int seed, const QString& format) {
    QByteArray paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += QStringLiteral("<p>Книга %1, предложение %2.</p>").arg(seed).arg(i).toUtf8();
    // Any format other than "EPUB" gives an FB2.
    if (format == u"EPUB")
        return makeEpub({{QStringLiteral("chapter.xhtml"), xhtmlPage(paragraphs)}});
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook "
           "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body><section>" +
           paragraphs + "</section></body></FictionBook>";
}

// What the view shows of it.
QString bookText(int seed) {
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Книга %1, предложение %2.").arg(seed).arg(i);
    // The paragraphs are joined by CR LF with none after the last, unlike book(), which ends in a
    // space. The first line takes 23 characters and its break 2, so place 40 falls in the second
    // paragraph.
    return lines.join(QStringLiteral("\r\n"));
}

// Opened for reading and writing because WriteOnly alone would empty the file; the bytes must stay
// as they are while the time changes.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

// The caller owns the result; dragAndDrop takes it over.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Whether the drag was taken; the drop itself is answered too when it is. Takes the data, as a drag does.
bool dragAndDrop(QWidget* target, QMimeData* data) {
    // The events hold a bare pointer to the data, so it has to live until both have been handled.
    // It is freed on every return, a refused drag included.
    const std::unique_ptr<QMimeData> owned(data);
    const QPoint where = target->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    // Sent after an accepted enter event only, as in a real drag, where a widget that refuses the
    // enter gets no drop.
    QDropEvent drop(QPointF(where), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Finds the menu item of a file, or null when the menu does not show it. The menu is refreshed
// first, so the item reflects the stored list and the files as they are now; fetch it again after
// either changes.
QAction* recentItem(Form1& form, const QString& path) {
    form.mnuRecent->refresh();
    for (QAction* item : form.mnuRecent->actions()) {
        // The item's text has just the file name, so the full path is looked up in the tooltip.
        // The line break closes the path: without it "/a/b.txt" would also match "/a/b.txt.bak".
        if (item->toolTip().startsWith(path + u'\n'))
            return item;
    }
    return nullptr;
}

// The ways a file comes back into the window.
enum class Way { OpenCommand, RecentFiles, CommandLine, Drop, HandedOver };

// A started program with its dialogs answered by the test. The dialogs are declared before the
// form because the form is given their address: they are built first and destroyed last.
struct Window {
    ScriptedDialogBackend dialogs;
    StartedForm form;

    explicit Window(const ProgramFolder& folder)
        : form(folder.path(), &dialogs) {}

    Form1& operator*() { return *form.form; }
    Form1* operator->() { return form.form.get(); }
    TextView& view() { return *form->RTB1; }

    // False when the way could not be taken. The file is in once this returns.
    bool open(const QString& path, Way way) { return take(path, way) && waitForText(**this); }

    // Starts the opening and tells whether the way could be taken. That is not yet the end of the
    // loading, so tests go through open(), or call waitForText themselves after triggering an
    // item.
    bool take(const QString& path, Way way) {
        switch (way) {
        case Way::OpenCommand:
            // The answer has to be queued before the click that opens the file dialog.
            dialogs.files.push_back(path);
            form.form->CB1_CLICKED(0);
            return true;
        case Way::RecentFiles:
            // A file has to be listed before it can be opened this way; an unlisted one gives
            // false instead of a null item being triggered.
            if (QAction* item = recentItem(**this, path)) {
                item->trigger();
                return true;
            }
            return false;
        case Way::CommandLine:
            form->openFiles({path});
            return true;
        case Way::Drop:
            // An accepted drop does not mean that the file is in yet, so this waits until it has
            // become the current one. If it is current already, the wait ends at once and proves
            // nothing.
            return dragAndDrop(view().viewport(), filesData({path})) &&
                   QTest::qWaitFor([&] { return form->files().CurrentFile == path; }, 30000);
        case Way::HandedOver:
            // By a later start of the program; taken once the window is shown.
            form->show();
            form->takeHandedFiles({path});
            return QTest::qWaitFor([&] { return form->files().CurrentFile == path; }, 30000);
        }
        return false;
    }
};

} // namespace

// Covers the stored list by itself, the menu built from it and the window that fills both. The
// tests with a window follow one pattern: open a file, move the caret, let another text take its
// place, then come back and compare the caret. The others call RecentFiles directly with lengths
// and places of their own choosing, without loading the text.
class TestRecentFiles : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each starts with settings of its own
    // and an empty list. The window of a test is a local object and is gone before cleanup() drops
    // the settings.
    void init() { config_ = std::make_unique<TemporaryConfig>(); }
    void cleanup() { config_.reset(); }

    void placeComesBack_data();
    void placeComesBack();
    void placesOutliveTheWindow();
    void changedFileLosesItsPlace_data();
    void changedFileLosesItsPlace();
    void listKeepsTheLatest();
    void storedListEditedByHand_data();
    void storedListEditedByHand();
    void missingFileStaysListed();
    void itemText_data();
    void itemText();
    void menuFollowsTheOpenCommand();
    void drops();

private:
    std::unique_ptr<TemporaryConfig> config_;
};

void TestRecentFiles::placeComesBack_data() {
    QTest::addColumn<Way>("way");
    // Of the first file and the second; empty for a plain text.
    QTest::addColumn<QString>("firstFormat");
    QTest::addColumn<QString>("secondFormat");
    // Five ways, each with plain texts and with books, make ten rows.
    const std::pair<const char*, Way> ways[] = {{"open command", Way::OpenCommand},
                                                {"recent files", Way::RecentFiles},
                                                {"command line", Way::CommandLine},
                                                {"drop", Way::Drop},
                                                {"handed over", Way::HandedOver}};
    for (const auto& [name, way] : ways) {
        QTest::addRow("%s, texts", name) << way << QString() << QString();
        QTest::addRow("%s, books", name) << way << "FB2"
                                         << "EPUB";
    }
}

void TestRecentFiles::placeComesBack() {
    QFETCH(Way, way);
    QFETCH(QString, firstFormat);
    QFETCH(QString, secondFormat);
    ProgramFolder folder;
    QTemporaryDir texts;
    const auto write = [&](const QString& name, int seed, const QString& format) {
        const QString path =
            texts.filePath(name + u'.' + (format.isEmpty() ? QStringLiteral("txt") : format.toLower()));
        writeFile(path, format.isEmpty() ? book(seed) : bookFile(seed, format));
        return path;
    };
    const QString first = write(QStringLiteral("первая"), 1, firstFormat);
    const QString second = write(QStringLiteral("вторая"), 2, secondFormat);
    // A book is compared with its paragraphs as the view lays them out, a plain text with the very
    // characters written to the file.
    const QString firstText = firstFormat.isEmpty() ? QString::fromUtf8(book(1)) : bookText(1);
    const QString firstTag = firstFormat.isEmpty() ? QStringLiteral("UTF-8") : firstFormat;
    const QString secondTag = secondFormat.isEmpty() ? QStringLiteral("UTF-8") : secondFormat;
    Window window(folder);
    QVERIFY(window.form.load());
    // Listed but never opened (named after another file on the command line).
    if (way == Way::RecentFiles)
        RecentFiles::add(second);

    // The first file comes in by the open command in every row; the way under test brings the
    // second one and then both again.
    QVERIFY(window.open(first, Way::OpenCommand));
    window.view().setSelStart(40);
    // A file never opened starts at its beginning.
    QVERIFY(window.open(second, way));
    QCOMPARE(window->files().CurrentFile, second);
    QCOMPARE(window->Picture2->Label1(3)->text(), secondTag);
    // The caret stood at 40 in the first text; a 0 here shows that the place was not carried over
    // to the next one.
    QCOMPARE(window.view().SelStart(), 0);
    window.view().setSelStart(7);
    // A paste in between keeps the place too.
    window.form.paste(QStringLiteral("Вставленный текст."));

    QVERIFY(window.open(first, way));
    QCOMPARE(window->files().CurrentFile, first);
    QCOMPARE(window.view().Text(), firstText);
    QCOMPARE(window->Picture2->Label1(3)->text(), firstTag);
    QCOMPARE(window.view().SelStart(), 40);
    QCOMPARE(window.view().SelLength(), 0);
    // The status bar has to follow the restored caret as well, not just the view.
    QCOMPARE(window->Picture2->Label1(1)->text(), QStringLiteral(" Sel 40"));
    QCOMPARE(setting(QStringLiteral("Full")), first);
    // The 7 was set before the paste took over the view, so it has to have been stored at the
    // paste and to have outlasted the reopening of the first file.
    QVERIFY(window.open(second, way));
    QCOMPARE(window.view().SelStart(), 7);
    QVERIFY(window.form.messages.shown.empty());
}

void TestRecentFiles::placesOutliveTheWindow() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString first = texts.filePath(QStringLiteral("first.txt"));
    const QString second = texts.filePath(QStringLiteral("second.txt"));
    writeFile(first, book(1));
    writeFile(second, book(2));
    {
        Window window(folder);
        QVERIFY(window.form.load());
        QVERIFY(window.open(first, Way::OpenCommand));
        window.view().setSelStart(40);
        QVERIFY(window.open(second, Way::OpenCommand));
        window.view().setSelStart(7);
        // The second text has not given way to another, so its 7 is stored by the close. The block
        // then ends the first window before the next one starts on the same settings.
        window->close();
    }
    // Full and Zkl are still the last text's, and the next start goes there.
    QCOMPARE(setting(QStringLiteral("Full")), second);
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("7"));
    Window next(folder);
    QVERIFY(next.form.load());
    QCOMPARE(next->files().CurrentFile, second);
    QCOMPARE(next.view().SelStart(), 7);
    // Differs from the 7 stored at the close, so the 9 expected below cannot come from the earlier
    // run.
    next.view().setSelStart(9);
    QVERIFY(next.open(first, Way::OpenCommand));
    QCOMPARE(next.view().SelStart(), 40);
    // The text reopened at startup keeps its new place when it gives way.
    QVERIFY(next.open(second, Way::RecentFiles));
    QCOMPARE(next.view().SelStart(), 9);

    const QList<RecentFiles::Entry> entries = RecentFiles::read();
    QCOMPARE(entries.size(), 2);
    // The file opened last stands first, although both were already in the list.
    QCOMPARE(entries.at(0).path, second);
    QCOMPARE(entries.at(1).path, first);
    QCOMPARE(entries.at(1).place, 40);
    // The length is counted in characters of the text, 990 here, and not in bytes of the file, of
    // which there are more because Cyrillic letters take two each in UTF-8.
    QCOMPARE(entries.at(1).length, QString::fromUtf8(book(1)).size());
}

void TestRecentFiles::changedFileLosesItsPlace_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("placeKept");
    QTest::newRow("unchanged") << "none" << true;
    // A copy, or a file merely touched: a new time, the same bytes.
    QTest::newRow("touched") << "touch" << true;
    QTest::newRow("grown") << "append" << false;
    QTest::newRow("cut short before the place") << "truncate" << false;
    QTest::newRow("same size, other text") << "rewrite" << false;
    // Size, time and sampled ends all as before: taken for the same text. This is the limit of the
    // check, stated here so that a change of it is seen.
    QTest::newRow("a byte changed far in the middle, time kept") << "rewrite middle" << true;
}

void TestRecentFiles::changedFileLosesItsPlace() {
    QFETCH(QString, change);
    QFETCH(bool, placeKept);
    QTemporaryDir texts;
    const QString path = texts.filePath(QStringLiteral("book.txt"));
    // Longer than the sampled ends, so that a change between them is seen by its time alone.
    const QByteArray bytes = book(1, 20000);
    // Each sentence takes at least 40 bytes, so 20000 of them make over 800000, against the 196608
    // asked for. The middle byte is then far from both sampled ends.
    QVERIFY(bytes.size() > 3 * 64 * 1024);
    writeFile(path, bytes);
    // Three days back, so that any later write gets a clearly different time, however coarsely the
    // file system records it.
    const QDateTime then = QDateTime::currentDateTimeUtc().addDays(-3);
    setModified(path, then);
    {
        RecentFiles recent;
        // A file seen for the first time has no place to return. The call also makes it the file
        // that keepPlace stores the next place for.
        QCOMPARE(recent.Shown(path, 1000, true), std::nullopt);
        recent.keepPlace(400, 1000);
    }

    if (change == "touch") {
        // The new time alone must not cost the place: the bytes are the same, so it still holds.
        setModified(path, then.addSecs(60));
    } else if (change == "append") {
        writeFile(path, bytes + "Ещё.");
    } else if (change == "truncate") {
        // Leaves 100 bytes, fewer than the stored place of 400.
        writeFile(path, bytes.left(100));
    } else if (change == "rewrite") {
        QByteArray other = bytes;
        // Byte 10 is the space after the first word, whose five Cyrillic letters fill bytes 0 to
        // 9. The size stays the same, and the write gives the file a new time.
        other[10] = 'X';
        writeFile(path, other);
    } else if (change == "rewrite middle") {
        QByteArray other = bytes;
        other[bytes.size() / 2] = 'X';
        writeFile(path, other);
        // Puts back the old time after the write, which leaves the middle byte as the sole
        // difference.
        setModified(path, then);
    }
    // A new object, so the answer comes from the stored settings and not from anything the first
    // one remembered.
    RecentFiles recent;
    QCOMPARE(recent.Shown(path, 1000, true), placeKept ? std::optional<int>(400) : std::nullopt);
    // A place that did not hold is gone for good: the file starts anew.
    QCOMPARE(RecentFiles::read().at(0).place, placeKept ? 400 : 0);
}

void TestRecentFiles::listKeepsTheLatest() {
    QTemporaryDir texts;
    RecentFiles recent;
    QStringList paths;
    // Five files more than the list can hold: numbers 0 to 4 have to fall out as the later ones
    // arrive.
    for (int i = 0; i < RecentFiles::MaxEntries + 5; ++i) {
        paths << texts.filePath(QStringLiteral("книга %1.txt").arg(i));
        writeFile(paths.last(), book(i, 2));
        recent.Shown(paths.last(), 100, true);
        recent.keepPlace(i, 100);
    }
    // Opened again, an old one goes first, once.
    recent.Shown(paths.at(50), 100, true);

    const QList<RecentFiles::Entry> entries = RecentFiles::read();
    QCOMPARE(entries.size(), RecentFiles::MaxEntries);
    QCOMPARE(entries.at(0).path, paths.at(50));
    QCOMPARE(entries.at(0).place, 50);
    QCOMPARE(entries.at(1).path, paths.last());
    // Moving number 50 to the front pushes nothing out, because it was in the list already; number
    // 5 is still the oldest one kept.
    QCOMPARE(entries.last().path, paths.at(5));
    QStringList listed;
    for (const RecentFiles::Entry& entry : entries)
        listed << entry.path;
    QCOMPARE(listed.count(paths.at(50)), 1);
    QVERIFY(!listed.contains(paths.at(4)));

    // Paths of any length never make the settings file too large to be read back.
    SaveSetting(App, QStringLiteral("Options"), QStringLiteral("Zkl"), QStringLiteral("12"));
    // These paths are more than 3200 characters long and no files are made for them; add() lists a
    // path all the same.
    const QString deep = texts.path() + QStringLiteral("/") + QString(200, u'д');
    for (int i = 0; i < RecentFiles::MaxEntries; ++i)
        RecentFiles::add(deep + QString::number(i) + QStringLiteral("/") + QString(3000, u'я'));
    const int kept = int(RecentFiles::read().size());
    // The list has to be cut below its usual limit to fit, yet not down to almost nothing.
    QVERIFY2(kept > 10 && kept < RecentFiles::MaxEntries, qPrintable(QString::number(kept)));
    // Reading back a value from another section shows that the settings file as a whole can still
    // be read.
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("12"));
}

void TestRecentFiles::storedListEditedByHand_data() {
    QTest::addColumn<QString>("lines"); // of the section
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("place"); // of the first entry
    QTest::addColumn<bool>("identified");

    // The doubled backslash is a single one in the file, where it parts the entry's number from
    // its key. Size and Modified are enough for an identity: the next two rows have no Digest and
    // still count as identified.
    QTest::newRow("whole") << "1\\Path=/a\n1\\Place=5\n1\\Length=9\n1\\Size=3\n1\\Modified=4\n1\\Digest=ab"
                           << 1 << 5 << true;
    QTest::newRow("place not a number")
        << "1\\Path=/a\n1\\Place=viel\n1\\Size=3\n1\\Modified=4" << 1 << 0 << true;
    QTest::newRow("negative place") << "1\\Path=/a\n1\\Place=-5\n1\\Size=3\n1\\Modified=4" << 1 << 0 << true;
    QTest::newRow("no size: no place comes back")
        << "1\\Path=/a\n1\\Place=5\n1\\Modified=4" << 1 << 5 << false;
    // Entry 1 is skipped for want of a path, so the first entry read is number 2 with place 6.
    QTest::newRow("no path") << "1\\Place=5\n2\\Path=/b\n2\\Place=6" << 1 << 6 << false;
    // The earlier of two equal paths wins, hence place 1 and not 2.
    QTest::newRow("a path twice") << "1\\Path=/a\n1\\Place=1\n2\\Path=/a\n2\\Place=2" << 1 << 1 << false;
    QTest::newRow("beyond the limit") << "101\\Path=/a" << 0 << 0 << false;
}

void TestRecentFiles::storedListEditedByHand() {
    QFETCH(QString, lines);
    QFETCH(int, entries);
    QFETCH(int, place);
    QFETCH(bool, identified);
    const QString ini = config_->path() + QStringLiteral("/Vocalibrum/Vocalibrum.ini");
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    // Written before anything in this test reads the settings. The Options section stands next to
    // the list to show that odd entries in one leave the other readable.
    writeFile(ini, ("[Options]\nZkl=3\n\n[RecentFiles]\n" + lines + "\n").toUtf8());

    const QList<RecentFiles::Entry> read = RecentFiles::read();
    QCOMPARE(read.size(), entries);
    // With an empty list there is no first entry to look at; the place and identity columns of
    // that row are not used.
    if (entries > 0) {
        QCOMPARE(read.at(0).place, place);
        QCOMPARE(read.at(0).identity.has_value(), identified);
    }
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("3"));
}

void TestRecentFiles::missingFileStaysListed() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString gone = texts.filePath(QStringLiteral("stick/book.txt"));
    const QString other = texts.filePath(QStringLiteral("other.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(gone).path()));
    writeFile(gone, book(1));
    writeFile(other, book(2));
    Window window(folder);
    QVERIFY(window.form.load());
    QVERIFY(window.open(gone, Way::OpenCommand));
    window.view().setSelStart(30);
    QVERIFY(window.open(other, Way::OpenCommand));
    window.view().setSelStart(5);
    const QByteArray bytes = book(1);
    // Just the file goes, its folder stays, so that the same path can be written again below.
    QVERIFY(QFile::remove(gone));

    QAction* item = recentItem(*window, gone);
    QVERIFY(item);
    QVERIFY2(item->text().endsWith(QStringLiteral(" — нет файла")), qPrintable(item->text()));
    // A missing file can still be chosen, because it may be back by then; the attempt ends in a
    // message if it is not.
    QVERIFY(item->isEnabled());
    item->trigger();
    QVERIFY(waitForText(*window));
    QCOMPARE(window.form.messages.shown.size(), size_t(1));
    QVERIFY(window.form.messages.shown.at(0).text.contains(gone));
    // The failed opening must leave the window as it was, with the other text and its caret at 5,
    // and must not drop the file from the list.
    QCOMPARE(window->files().CurrentFile, other);
    QCOMPARE(window.view().SelStart(), 5);
    QCOMPARE(RecentFiles::read().size(), 2);

    // Back in place, the file opens where it was left.
    writeFile(gone, bytes);
    // Fetched again so that the menu looks at the disk once more; the mark for a missing file has
    // to be gone from the text.
    item = recentItem(*window, gone);
    QVERIFY(item && !item->text().contains(QStringLiteral("нет файла")));
    item->trigger();
    QVERIFY(waitForText(*window));
    QCOMPARE(window->files().CurrentFile, gone);
    // Written anew, the file has a new time; its bytes are the same.
    QCOMPARE(window.view().SelStart(), 30);
}

void TestRecentFiles::itemText_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("nameShared");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");

    // The share read is the place over the length: 37 of 100 gives 37 %.
    QTest::newRow("first") << 1 << "/книги/Война и мир.fb2" << 37 << 100 << false << true
                           << "&1 Война и мир.fb2 — 37 %";
    // The ampersand marks the key that picks the item. For a two-digit number it stands before the
    // last digit, so the tenth item answers to 0 and does not compete with the first for 1.
    QTest::newRow("tenth") << 10 << "/a/b.txt" << 0 << 5 << false << true << "1&0 b.txt — 0 %";
    QTest::newRow("read to the end") << 2 << "/a/b.txt" << 5 << 5 << false << true << "&2 b.txt — 100 %";
    // With a length of 0 there is nothing to divide by, so the percentage is left out.
    QTest::newRow("never opened") << 3 << "/a/b.txt" << 0 << 0 << false << true << "&3 b.txt";
    // An ampersand in the file name is doubled, or the menu would take it for a key mark and not
    // show it.
    QTest::newRow("ampersand") << 4 << "/a/Tom & Jerry.txt" << 1 << 2 << false << true
                               << "&4 Tom && Jerry.txt — 50 %";
    // The folder is added when another entry has the same file name; 1 of 3 is shown as 33 %.
    QTest::newRow("same name elsewhere")
        << 5 << "/home/u/том 1/книга.txt" << 1 << 3 << true << true << "&5 книга.txt (/home/u/том 1) — 33 %";
    QTest::newRow("missing") << 6 << "/stick/b.txt" << 2 << 4 << false << false
                             << "&6 b.txt — 50 % — нет файла";
}

void TestRecentFiles::itemText() {
    QFETCH(int, number);
    QFETCH(QString, path);
    QFETCH(int, place);
    QFETCH(int, length);
    QFETCH(bool, nameShared);
    QFETCH(bool, present);
    QFETCH(QString, text);
    // The paths need not exist: whether the file is present and whether its name is shared are
    // passed in, and the identity plays no part in the text.
    const RecentFiles::Entry entry{path, std::nullopt, place, length};
    QCOMPARE(RecentFilesMenu::itemText(number, entry, nameShared, present), text);
}

void TestRecentFiles::menuFollowsTheOpenCommand() {
    ProgramFolder folder;
    QTemporaryDir texts;
    Window window(folder);
    QVERIFY(window.form.load());
    QCOMPARE(window->mnuRecent->title(), QStringLiteral("Недавние файлы"));
    window->mnuRecent->refresh();
    // An empty list still gives one item, a disabled note, so the menu does not open as a blank.
    QCOMPARE(window->mnuRecent->actions().size(), 1);
    QCOMPARE(window->mnuRecent->actions().at(0)->text(), QStringLiteral("Список пуст"));
    QVERIFY(!window->mnuRecent->actions().at(0)->isEnabled());

    QStringList paths;
    for (int i = 0; i < RecentFilesMenu::ShownEntries + 2; ++i) {
        paths << texts.filePath(QStringLiteral("%1.txt").arg(i));
        writeFile(paths.last(), book(i));
        QVERIFY(window.open(paths.last(), Way::OpenCommand));
    }
    window->mnuRecent->refresh();
    // Two more files were opened than the menu shows. The newest has the number ShownEntries + 1,
    // and the "11.txt" expected below therefore ties this test to a limit of 10.
    QCOMPARE(window->mnuRecent->actions().size(), RecentFilesMenu::ShownEntries);
    QVERIFY(window->mnuRecent->actions().at(0)->text().startsWith(QStringLiteral("&1 11.txt")));

    // While the text is read aloud, nothing else is opened.
    window.view().setSelStart(0);
    // Starts the reading; the call with 3 further down ends it, and the menu must then be usable
    // again.
    window.form.form->CB1_CLICKED(2);
    QVERIFY(!window->Mnuopen->isEnabled());
    QVERIFY(!window->mnuRecent->menuAction()->isEnabled());
    window.form.form->CB1_CLICKED(3);
    QVERIFY(window->mnuRecent->menuAction()->isEnabled());
}

void TestRecentFiles::drops() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString first = texts.filePath(QStringLiteral("first.txt"));
    const QString second = texts.filePath(QStringLiteral("second.txt"));
    writeFile(first, book(1));
    writeFile(second, book(2));
    Window window(folder);
    QVERIFY(window.form.load());
    // Gives the reading below something to read, and the window a text whose survival can be
    // checked after the refused drop.
    window.form.paste(QStringLiteral("Текст, который читается."));

    // Text dragged is the view's business, not a file to open.
    QMimeData text;
    text.setText(QStringLiteral("слово"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.view().viewport(), &enter);
    // The pasted text has no file, so the path is empty, and the dragged text must not change
    // that.
    QCOMPARE(window->files().CurrentFile, QString());

    // During a reading a file is refused, as the open command is off.
    window.form.form->CB1_CLICKED(2);
    QVERIFY(!dragAndDrop(window.view().viewport(), filesData({first})));
    window.form.form->CB1_CLICKED(3);
    // The refused file has left the pasted text in the window.
    QCOMPARE(window->Picture2->Label1(2)->text(), QStringLiteral("Clipboard"));

    // Two files, dropped on the window: the first opens, the second is one choice away.
    QVERIFY(dragAndDrop(&*window, filesData({first, second})));
    // The drop is answered before the file is loaded, so the result is waited for and not compared
    // at once.
    QTRY_COMPARE_WITH_TIMEOUT(window->files().CurrentFile, first, 30000);
    const QList<RecentFiles::Entry> entries = RecentFiles::read();
    // The second file has not been opened, yet it is listed right after the first.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).path, first);
    QCOMPARE(entries.at(1).path, second);
    QVERIFY(window.form.messages.shown.empty());
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recent_files.moc"
