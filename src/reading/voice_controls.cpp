#include "reading/voice_controls.h"

#include "core/containment.h"
#include "core/vb_conversions.h"

#include <utility>

namespace {

QLineEdit* captionBox(QWidget* toolbar, const QString& name, const QString& text) {
    auto* box = new QLineEdit(text, toolbar);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

VoiceSlider* slider(QWidget* toolbar, const QString& name, int minimum, int maximum) {
    auto* bar = new VoiceSlider(toolbar);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setValue(VoiceControls::DesignValue);
    return bar;
}

QString speedTag(int value) {
    return QStringLiteral("\\Spd=") + Str(value) + QStringLiteral("\\");
}

QString pitchTag(int value) {
    return QStringLiteral("\\Pit=") + Str(value) + QStringLiteral("\\");
}

} // namespace

VoiceControls::VoiceControls(QWidget* toolbar, ReadSetting read, WriteSetting write,
                             std::function<void()> focus, QObject* parent)
    : QObject(parent)
    , HScroll1(slider(toolbar, QStringLiteral("HScroll1"), SpeedMin, SpeedMax))
    , HScroll2(slider(toolbar, QStringLiteral("HScroll2"), PitchMin, PitchMax))
    , Text2(captionBox(toolbar, QStringLiteral("Text2"), QStringLiteral("Скорость")))
    , Text3(captionBox(toolbar, QStringLiteral("Text3"), QStringLiteral("Тембр")))
    , Speed(speedTag(SpeedMin))
    , Pitch(pitchTag(DesignValue))
    , read_(std::move(read))
    , write_(std::move(write))
    , focusTextView_(std::move(focus)) {
    connect(HScroll1, &QAbstractSlider::valueChanged, this, &VoiceControls::HScroll1_Change);
    connect(HScroll2, &QAbstractSlider::valueChanged, this, &VoiceControls::HScroll2_Change);
    // A slider never keeps the keyboard focus.
    connect(HScroll1, &VoiceSlider::GotFocus, this, &VoiceControls::focusTextView);
    connect(HScroll2, &VoiceSlider::GotFocus, this, &VoiceControls::focusTextView);
}

void VoiceControls::focusTextView() {
    if (focusTextView_)
        Contained(focusTextView_);
}

void VoiceControls::StartupStep() {
    QString text;
    Contained([&] {
        text = read_(QStringLiteral("Pit"));
        if (text.isEmpty())
            text = QStringLiteral("80");
    });
    Contained([&] { HScroll2->setValue(CInt(text)); });
    Contained([&] {
        Pitch = pitchTag(HScroll2->value());
        Text3->setText(QStringLiteral("Тембр ") + Str(HScroll2->value()));
    });

    text.clear();
    Contained([&] {
        text = read_(QStringLiteral("Speed"));
        if (text.isEmpty())
            text = QStringLiteral("70");
    });
    Contained([&] { HScroll1->setValue(CInt(text)); });
    Contained([&] {
        Speed = speedTag(HScroll1->value());
        Text2->setText(QStringLiteral("Скорость ") + Str(HScroll1->value()));
    });
}

void VoiceControls::HScroll1_Change() {
    if (!Frun)
        return;
    const int value = HScroll1->value();
    Contained([&] { Speed = speedTag(value); });
    Contained([&] { Text2->setText(QStringLiteral("Скорость ") + Str(value)); });
    Contained([&] { write_(QStringLiteral("Speed"), Str(value)); });
    focusTextView();
}

void VoiceControls::HScroll2_Change() {
    if (!Frun)
        return;
    const int value = HScroll2->value();
    Contained([&] { Pitch = pitchTag(value); });
    Contained([&] { Text3->setText(QStringLiteral("Тембр ") + Str(value)); });
    Contained([&] { write_(QStringLiteral("Pit"), Str(value)); });
    focusTextView();
}
