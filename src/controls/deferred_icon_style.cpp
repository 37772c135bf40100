/*
 * Puts a proxy over the application's style that answers requests for the two toolbar extension
 * icons with an icon whose engine is empty at first. The engine holds a function that asks the
 * base style. The first call that reaches the engine runs that function through made(), and from
 * then on every call is passed to the engine of the icon obtained. When there is no icon, each
 * method gives its own empty answer.
 */
#include "controls/deferred_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <memory>
#include <optional>

#include <private/qicon_p.h>

namespace {

// An icon made on first use; every question goes to the icon made, so it answers as that icon does.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        if (QIconEngine* engine = made())
            engine->paint(painter, rect, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QIconEngine* engine = made();
        return engine ? engine->actualSize(size, mode, state) : QSize();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QIconEngine* engine = made();
        return engine ? engine->pixmap(size, mode, state) : QPixmap();
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QIconEngine* engine = made();
        return engine ? engine->scaledPixmap(size, mode, state, scale) : QPixmap();
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        if (QIconEngine* engine = made())
            engine->addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (QIconEngine* engine = made())
            engine->addFile(fileName, size, mode, state);
    }
    QString key() const override {
        QIconEngine* engine = made();
        return engine ? engine->key() : QIconEngine::key();
    }
    // Cloning also makes the icon, so the copy is a plain clone of the real engine and no longer
    // deferred. Without an icon the copy is a new engine that yields a null icon, so the caller
    // still gets an object.
    QIconEngine* clone() const override {
        QIconEngine* engine = made();
        return engine ? engine->clone() : new DeferredIconEngine([] { return QIcon(); });
    }
    bool read(QDataStream& in) override {
        QIconEngine* engine = made();
        return engine && engine->read(in);
    }
    bool write(QDataStream& out) const override {
        QIconEngine* engine = made();
        return engine && engine->write(out);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QIconEngine* engine = made();
        return engine ? engine->availableSizes(mode, state) : QList<QSize>();
    }
    QString iconName() override {
        QIconEngine* engine = made();
        return engine ? engine->iconName() : QString();
    }
    bool isNull() override {
        QIconEngine* engine = made();
        return !engine || engine->isNull();
    }
    void virtual_hook(int id, void* data) override {
        if (QIconEngine* engine = made())
            engine->virtual_hook(id, data);
        else
            QIconEngine::virtual_hook(id, data);
    }

private:
    // Null when the style had no icon.
    QIconEngine* made() const {
        // The result is kept even when it is a null icon, so the style is asked once. Clearing
        // make_ then releases the captured option. Both members are mutable because key(), clone()
        // and write() are const and may be the first to ask.
        if (!icon_) {
            icon_ = make_();
            make_ = nullptr;
        }
        // The engine belongs to icon_, so callers use the pointer but must not delete it.
        return icon_->isNull() ? nullptr : icon_->data_ptr()->engine;
    }

    mutable std::function<QIcon()> make_;
    mutable std::optional<QIcon> icon_;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base)
    : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The icon is what the style would have given now: its direction is the one of this moment.
    auto asked = std::make_shared<QStyleOption>();
    // The option is copied because the caller's may be gone by the time the icon is drawn.
    if (option)
        *asked = *option;
    else
        asked->direction = QGuiApplication::layoutDirection();
    // Guarded pointers, since the style or the widget can be deleted before the icon is made. With
    // the style gone the icon is null.
    const QPointer<QStyle> base = baseStyle();
    const QPointer<const QWidget> askedFor = widget;
    return QIcon(new DeferredIconEngine(
        [=] { return base ? base->standardIcon(standardIcon, asked.get(), askedFor.data()) : QIcon(); }));
}

void DeferredIconStyle::install() {
    // QProxyStyle takes ownership of its base, and the application owns its current style, so a
    // second instance is created by name. When the factory cannot create one, the application's
    // style stays as it was.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new DeferredIconStyle(base));
}
