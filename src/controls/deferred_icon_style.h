#pragma once

#include <QProxyStyle>

// The application's style as it is, but for the icons of the bars' extension buttons, which show only
// when a bar overflows: the style reads them from image files, and the first image read without a
// named format loads every image-format plugin to ask it (about a millisecond of the start, for the
// menu bar's button). Here they are read when first drawn or asked about; what they give is the style's
// own icon.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes `base` (as QProxyStyle does).
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes the application's style (as the command line, the environment or the platform chose it) a
    // DeferredIconStyle over a fresh instance of it. Before the first window is made.
    static void install();
};
