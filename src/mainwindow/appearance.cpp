#include "mainwindow/appearance.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "document/text_view.h"
#include "mainwindow/settings_store.h"

void ApplySavedAppearance(TextView& view, const QString& app, const QString& section) {
    const auto stored = [&](const char* key) {
        return GetSetting(app, section, QString::fromLatin1(key));
    };
    // An attribute never stored does not convert, and leaves the view's as it is; telling it before
    // converting spares a thrown error on every start with default settings.
    const auto setStored = [&](const char* key, void (TextView::*set)(const QVariant&)) {
        const QString text = stored(key);
        if (!text.isEmpty())
            (view.*set)(text);
    };
    {
        // The attributes reach a long text in one pass.
        const TextView::FormatBatch batch(view);
        contained([&] { setStored("Bold", &TextView::setSelBold); });
        contained([&] {
            const QString name = stored("FontName");
            view.setSelFontName(name.isEmpty() ? AppearanceDefaults::FontName : name);
        });
        contained([&] {
            int size = 0;
            contained([&] {
                const QString text = stored("FontSize");
                if (!text.isEmpty())
                    size = CInt(text);
            });
            view.setSelFontSize(size == 0 ? AppearanceDefaults::FontSize : size);
        });
        contained([&] { setStored("Italic", &TextView::setSelItalic); });
        contained([&] { setStored("StrikeThru", &TextView::setSelStrikeThru); });
        contained([&] { setStored("Underline", &TextView::setSelUnderline); });
        contained([&] {
            const qint32 colour =
                readIntZeroDefault(app, section, QStringLiteral("Color"), AppearanceDefaults::Color);
            view.setSelColor(quint32(colour));
        });
    }
    contained([&] {
        const qint32 colour =
            readIntZeroDefault(app, section, QStringLiteral("BackColor"), AppearanceDefaults::BackColor);
        view.setBackColor(quint32(colour));
    });
}
