#include "mainwindow/appearance.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "document/text_view.h"
#include "mainwindow/settings_store.h"

void ApplySavedAppearance(TextView& view, const QString& app, const QString& section) {
    const auto stored = [&](const char* key) {
        return GetSetting(app, section, QString::fromLatin1(key));
    };
    {
        // The attributes reach a long text in one pass.
        const TextView::FormatBatch batch(view);
        Contained([&] { view.setSelBold(stored("Bold")); });
        Contained([&] {
            const QString name = stored("FontName");
            view.setSelFontName(name.isEmpty() ? AppearanceDefaults::FontName : name);
        });
        Contained([&] {
            int size = 0;
            Contained([&] { size = CInt(stored("FontSize")); });
            view.setSelFontSize(size == 0 ? AppearanceDefaults::FontSize : size);
        });
        Contained([&] { view.setSelItalic(stored("Italic")); });
        Contained([&] { view.setSelStrikeThru(stored("StrikeThru")); });
        Contained([&] { view.setSelUnderline(stored("Underline")); });
        Contained([&] {
            const qint32 colour =
                ReadIntZeroDefault(app, section, QStringLiteral("Color"), AppearanceDefaults::Color);
            view.setSelColor(quint32(colour));
        });
    }
    Contained([&] {
        const qint32 colour =
            ReadIntZeroDefault(app, section, QStringLiteral("BackColor"), AppearanceDefaults::BackColor);
        view.setBackColor(quint32(colour));
    });
}
