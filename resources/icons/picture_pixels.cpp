// Build-time helper: decodes the pictures with Qt's PNG reader and writes them as C++ arrays of ARGB32
// pixels, so that the program shows them without reading an image at start.
// Usage: picture_pixels OUTPUT.cpp PICTURE.png...
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: picture_pixels OUTPUT.cpp PICTURE.png...\n");
        return 2;
    }
    // The whole source is gathered in memory and written at the end, so an unreadable picture
    // leaves the output file untouched.
    QString text;
    QTextStream out(&text);
    out << "// Made by resources/icons/picture_pixels.cpp from the PNG files; not to be edited.\n"
        << "#include \"controls/toolbar_picture_pixels.h\"\n\nnamespace {\n";
    QStringList entries;
    for (int i = 2; i < argc; ++i) {
        // Whatever the PNG's own format, each pixel becomes one 32-bit value, 0xAARRGGBB; a failed
        // load stays null through the conversion, so one check covers both.
        const QImage image =
            QImage(QString::fromLocal8Bit(argv[i]), "png").convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "picture_pixels: cannot read %s\n", argv[i]);
            return 1;
        }
        out << "const quint32 picture" << i - 2 << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // Eight values to a line, starting afresh at each row: a row of 20 prints as 8, 8 and
            // 4. Rows follow each other without padding, so pixel (x, y) is at y * width + x.
            for (int x = 0; x < image.width(); ++x)
                out << (x % 8 == 0 ? "\n    " : " ") << "0x" << QString::number(line[x], 16) << "u,";
        }
        out << "\n};\n";
        // The second picture, 16 by 16, gives {16, 16, picture1}; entries keep the order of the
        // command line.
        entries << QStringLiteral("{%1, %2, picture%3}").arg(image.width()).arg(image.height()).arg(i - 2);
    }
    out << "} // namespace\n\nconst ToolbarPicturePixels toolbarPicturePixels[] = {\n    "
        << entries.join(QStringLiteral(",\n    ")) << ",\n};\n";
    out.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) {
        std::fprintf(stderr, "picture_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
