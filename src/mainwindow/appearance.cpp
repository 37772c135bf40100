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
        contained([&] { view.setSelBold(stored("Bold")); });
        contained([&] {
            const QString name = stored("FontName");
            view.setSelFontName(name.isEmpty() ? AppearanceDefaults::FontName : name);
        });
        contained([&] {
            int size = 0;
            contained([&] { size = CInt(stored("FontSize")); });
            view.setSelFontSize(size == 0 ? AppearanceDefaults::FontSize : size);
        });
        contained([&] { view.setSelItalic(stored("Italic")); });
        contained([&] { view.setSelStrikeThru(stored("StrikeThru")); });
        contained([&] { view.setSelUnderline(stored("Underline")); });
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
