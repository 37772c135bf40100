// Opening a 10 MB book (FB2 in Windows-1251, EPUB in chapters of UTF-8 XHTML) through the open command of
// a started main window, against the same text as a plain Windows-1251 file opened the same way in the
// same run. Each open runs in a child process of its own, the kinds taken in turns.

#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "platform/power_off.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <quacrc32.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Generates one pseudo-random Russian text, writes it as TXT, FB2 and EPUB, and compares how long
// the main window takes to open each. The program plays two parts: started plainly, it makes the
// files and launches itself with "--child" for each open; as a child, it runs runOpen on one file,
// prints a "result" line and reports by its exit code whether the right text was shown. The length
// of the plain text goes to every child, so a format that loses or adds characters fails the run
// instead of giving a misleading time.
constexpr qint64 TextSize = 10 * 1024 * 1024;
constexpr int Rounds = 7;
constexpr int ChapterSize = 256 * 1024;

// Russian letters and a hyphen only, so that each character fits Windows-1251 and the three files
// can hold the same text. None needs escaping in XML either, and fb2 and epub insert the
// paragraphs as they are.
const char* const Words[] = {
    "вечером", "над",      "рекой",   "поднимался", "туман",    "старый", "мельник", "сидел", "у",
    "окна",    "и",        "слушал",  "воду",       "дети",     "бежали", "домой",   "по",    "мокрой",
    "траве",   "где-то",   "далеко",  "лаяла",      "собака",   "она",    "открыла", "книгу", "на",
    "той",     "странице", "которую", "оставила",   "вчера",    "ветер",  "шумел",   "в",     "соснах",
    "он",      "не",       "знал",    "что",        "ответить", "ещё",    "долго",   "потом", "сказал",
};

// Paragraphs of two to eight sentences of six to fourteen words, as a novel has them.
QStringList paragraphs(qint64 size) {
    QStringList list;
    qint64 total = 0;
    // A fixed seed gives the same text in every run, which keeps figures from different runs
    // comparable.
    quint32 state = 12345;
    const auto next = [&state](quint32 bound) {
        // A linear congruential generator; the unsigned product wraps at 32 bits by design. The
        // low bits of such a state repeat after short periods, so the upper 16 are used. The first
        // step from 12345 gives 3554416254, whose upper half is 54236; next(7) then returns 0, and
        // the first paragraph gets 2 sentences.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    while (total < size) {
        QString paragraph;
        const int sentences = 2 + int(next(7));
        for (int s = 0; s < sentences; ++s) {
            const int count = 6 + int(next(9));
            for (int i = 0; i < count; ++i) {
                QString word = QString::fromUtf8(Words[next(std::size(Words))]);
                if (i == 0)
                    word[0] = word[0].toUpper();
                if (!paragraph.isEmpty())
                    paragraph += u' ';
                paragraph += word;
            }
            paragraph += next(5) == 0 ? u'?' : u'.';
        }
        // The 2 stands for the "\r\n" that main joins paragraphs with. The joined text has no
        // break after its last paragraph, so it is 2 characters shorter than total.
        total += paragraph.size() + 2;
        list.append(paragraph);
    }
    return list;
}

// Chapters of about ChapterSize bytes, as sections of the body (the EPUB has the same ones as files).
QList<QStringList> chapters(const QStringList& text) {
    // Starts with one empty chapter, so that back() is valid for the first paragraph.
    QList<QStringList> list{QStringList()};
    qsizetype size = 0;
    for (const QString& paragraph : text) {
        // Checked before appending, so a chapter runs over the limit by part of its last
        // paragraph, and a new one is opened only when there is a paragraph to put in it.
        if (size > ChapterSize) {
            list.append(QStringList());
            size = 0;
        }
        list.back().append(paragraph);
        // Two bytes a character is right for Cyrillic in UTF-8 and slightly too much for spaces
        // and full stops, so the real chapters come out a little smaller.
        size += paragraph.size() * 2;
    }
    return list;
}

QByteArray fb2(const QStringList& text) {
    QByteArray body;
    for (const QStringList& chapter : chapters(text)) {
        body += "<section>\n";
        for (const QString& paragraph : chapter)
            body += "<p>" + cp1251Encode(paragraph) + "</p>\n";
        body += "</section>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
           "<description><title-info><book-title>Test</book-title></title-info></description>\n"
           "<body>\n" +
           body + "</body></FictionBook>\n";
}

bool addEntry(QuaZip& zip, const QString& name, const QByteArray& bytes, bool stored) {
    QuaZipFile file(&zip);
    QuaCrc32 crc;
    // Method 0 stores the bytes as they are, 8 is deflate, here at level 6.
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, crc.calculate(bytes), stored ? 0 : 8,
                   stored ? 0 : 6))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // The error is read after close, which finishes the entry and can fail itself.
    return written && file.getZipError() == 0;
}

QByteArray epub(const QStringList& text) {
    QList<QByteArray> chapters;
    // The local list hides the function of the same name, hence the leading colons.
    for (const QStringList& chapter : ::chapters(text)) {
        chapters.append(QByteArray());
        for (const QString& paragraph : chapter)
            chapters.back() += "<p>" + paragraph.toUtf8() + "</p>\n";
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    QByteArray manifest, spine;
    // EPUB wants the mimetype entry first in the archive and uncompressed. From here on ok stays
    // false after a failure, and the remaining entries are skipped.
    bool ok = addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip", true) &&
              addEntry(zip, QStringLiteral("META-INF/container.xml"),
                       "<?xml version=\"1.0\"?><container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
                       "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                       "</rootfiles></container>",
                       false);
    // Manifest and spine grow together, in reading order. Chapter 0 has the id c0 and the file
    // OEBPS/c0.xhtml; its href is just c0.xhtml, being relative to the folder of content.opf.
    for (int i = 0; i < chapters.size(); ++i) {
        const QByteArray id = "c" + QByteArray::number(i);
        manifest +=
            "<item id=\"" + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        ok = ok && addEntry(zip, QStringLiteral("OEBPS/%1.xhtml").arg(QString::fromLatin1(id)),
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                            "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>\n" +
                                chapters[i] + "</body></html>\n",
                            false);
    }
    // Written last, because manifest and spine are complete only after the loop.
    ok = ok && addEntry(zip, QStringLiteral("OEBPS/content.opf"),
                        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                        "version=\"3.0\"><metadata/><manifest>" +
                            manifest + "</manifest><spine>" + spine + "</spine></package>",
                        false);
    // Closing writes the archive's central directory into bytes, so it has to come before they are
    // returned.
    zip.close();
    return ok ? bytes : QByteArray();
}

int runOpen(const QString& path, const QString& format, int length) {
    QTemporaryDir config;
    // Has to come before the form is made: INI settings of the user scope opened from now on live
    // in the temporary folder, so each child starts without stored options.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    ScriptedDialogBackend dialogs;
    RecordingKeyboardLayout keyboard;
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    Form1Platform platform;
    platform.dialogBackend = &dialogs;
    platform.keyboard = &keyboard;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    platform.agentOptions.output = AgentOptions::Output::Null;
    Form1 form(platform);
    if (!form.Load())
        return 1;
    // Queued before the click, for the dialog that the open command asks.
    dialogs.files.push_back(path);
    // Handles what Load left in the event queue, so that it is not counted in the open.
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.CB1_CLICKED(0);
    // Until the text is shown, should the open hand the reading to another thread; polled, so that the
    // moment it is shown is not missed by a sleep.
    do
        QApplication::processEvents();
    while (form.files().CurrentFile != path && timer.elapsed() < 120000);
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    std::printf("result %.3f\n", milliseconds);
    // The tag shows that the file was taken for the expected format, the empty message list that
    // no error box came up, and the exact length that the whole text arrived.
    const bool shown =
        form.files().CodePageTag == format && messages.shown.empty() && form.RTB1->textLength() == length;
    if (!shown)
        std::fprintf(stderr, "%s: tag %s, %d characters of %d, %zu messages\n", qPrintable(path),
                     qPrintable(form.files().CodePageTag), form.RTB1->textLength(), length,
                     messages.shown.size());
    return shown ? 0 : 1;
}

bool runChild(const QString& path, const QString& format, int length, double* milliseconds) {
    QProcess child;
    // The child's complaints go straight to the terminal, while its standard output is kept for
    // the result line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), path, format, QString::number(length)});
    // A non-zero exit code also means that the wrong text was shown, so such a time is not used.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields[0] == "result") {
            *milliseconds = fields[1].toDouble();
            return true;
        }
    }
    return false;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Empty bytes count as a failure, which is how an archive that epub could not build stops the
    // run.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication, which reads it when constructed. A platform already chosen in the
    // environment is kept, and the children inherit either one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Five arguments: the program, "--child", path, format tag and length. Answered before any
    // text is generated, so a child does none of that work.
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--child"))
        return runOpen(arguments[2], arguments[3], arguments[4].toInt());

    QTemporaryDir folder;
    const QStringList text = paragraphs(TextSize);
    const QString plain = text.join(QStringLiteral("\r\n"));
    const QString txtPath = folder.filePath(QStringLiteral("book.txt"));
    const QString fb2Path = folder.filePath(QStringLiteral("book.fb2"));
    const QString epubPath = folder.filePath(QStringLiteral("book.epub"));
    const QByteArray fb2Bytes = fb2(text);
    const QByteArray epubBytes = epub(text);
    if (!writeFile(txtPath, cp1251Encode(plain)) || !writeFile(fb2Path, fb2Bytes) ||
        !writeFile(epubPath, epubBytes))
        return 1;
    // Counted in characters with two for each line break, and used for all three formats, so the
    // view must count breaks the same way whatever file the text came from.
    const int length = int(plain.size());
    std::vector<double> txt, fb2Times, epubTimes;
    for (int round = 0; round < Rounds; ++round) {
        double plainTime = 0, fb2Time = 0, epubTime = 0;
        if (!runChild(txtPath, QStringLiteral("WIN"), length, &plainTime) ||
            !runChild(fb2Path, QStringLiteral("FB2"), length, &fb2Time) ||
            !runChild(epubPath, QStringLiteral("EPUB"), length, &epubTime))
            return 1;
        txt.push_back(plainTime);
        fb2Times.push_back(fb2Time);
        epubTimes.push_back(epubTime);
    }
    std::printf(
        "# %d characters: plain %.0f ms; FB2 (%lld bytes) %.0f ms; EPUB (%lld bytes packed) %.0f ms\n",
        length, median(txt), qint64(fb2Bytes.size()), median(fb2Times), qint64(epubBytes.size()),
        median(epubTimes));
    // Both medians come from the same run, so the ratio depends less on the machine's speed than
    // the times do: 600 ms against 400 ms gives 1.50.
    std::printf("figure: open-fb2-10mb-over-txt %.2f ratio\n", median(fb2Times) / median(txt));
    std::printf("figure: open-epub-10mb-over-txt %.2f ratio\n", median(epubTimes) / median(txt));
    return 0;
}
