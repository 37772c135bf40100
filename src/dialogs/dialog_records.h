#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class QWidget;

// The in-and-out records that CdlgEx hands to a dialog backend: what a dialog reads before it opens and
// what it writes when the user confirms. Strings with a fixed size are buffers
// here (a text padded with NUL characters), so their size limits hold the same way.

// Open and save dialogs.
struct OpenFileRecord {
    // Option bits of the open and save dialogs that the backends act on.
    enum Flag : quint32 {
        OverwritePrompt = 0x2,
        NoChangeDir = 0x8,
        // Hook and template bits; no backend offers either, so CdlgEx clears them.
        HookAndTemplateBits = 0x20 | 0x40 | 0x80,
        FileMustExist = 0x1000,
    };

    QWidget* owner = nullptr;
    quint32 flags = 0;
    QString defaultExt;
    QString initialDir;
    // maxFile characters: the file name, then NULs. On confirm: the full path chosen, then NULs.
    QString file;
    int maxFile = 0;
    // maxFileTitle NULs. On confirm: the chosen file's name without its folder, then NULs.
    QString fileTitle;
    int maxFileTitle = 0;
    // Out, when the dialog failed because the path chosen, or its title, did not fit: that path (the
    // old dialogs' "buffer too small").
    QString tooLongPath;
    // Description and pattern strings, each closed by a NUL, the list closed by an empty string.
    QString filter;
    int filterIndex = 0;
    // Empty: the dialog's own title.
    QString title;
};

// Colour dialog. Colours are 0x00BBGGRR.
struct ColorRecord {
    enum Flag : quint32 {
        RgbInit = 0x1, // start with rgbResult selected
        FullOpen = 0x2,
        PreventFullOpen = 0x4,
        ShowHelp = 0x8,
    };

    QWidget* owner = nullptr;
    quint32 rgbResult = 0;
    // In: the custom colours to offer. Out: the custom colours as the user left them.
    std::array<quint32, 16> customColors{};
    quint32 flags = 0;
};

// A font description as the font dialog starts from it and returns it.
struct LogFont {
    static constexpr int FaceSize = 32; // bytes of the face name with its terminating zero
    static constexpr int BoldWeight = 700;

    // Positive: cell height in device pixels; negative: character height; 0: the default size.
    int height = 0;
    // 0: the default weight; 400 normal, 700 bold.
    int weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    QString faceName;
};

// Font dialog.
struct FontRecord {
    enum Flag : quint32 {
        ScreenFonts = 0x1,
        InitToLogFont = 0x40,
        Effects = 0x100, // underline, strike-out and the colour list
    };
    enum FontType : quint32 {
        BoldType = 0x100,
        ItalicType = 0x200,
        RegularType = 0x400,
        ScreenType = 0x2000,
    };

    QWidget* owner = nullptr;
    LogFont logFont;
    // Tenths of a point. Out: the size chosen.
    int pointSize = 0;
    quint32 flags = 0;
    // Text colour, 0x00BBGGRR.
    quint32 colors = 0;
    quint32 fontType = 0;
};

// The text of a NUL-padded buffer up to its first NUL; nothing when it holds no NUL.
std::optional<QString> textUpToNul(const QString& buffer);

// A NUL-padded buffer of size characters holding text; false when text and its NUL do not fit.
bool fillBuffer(QString& buffer, int size, const QString& text);

// Writes a confirmed choice of path into the record's file and title buffers. False (the buffers
// unchanged, the path in tooLongPath) when the path or its title does not fit: the dialog then fails.
bool putChosenFile(OpenFileRecord& record, const QString& path);
