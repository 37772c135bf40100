/*
 * Turns the values of two toolbar sliders into speech tags and captions, and stores each change
 * made after startup. startupStep loads the stored values, moves the sliders and builds tags and
 * captions from where they then stand. The change handlers return at once while Frun is false, so
 * this restoring neither writes settings nor moves the focus. Afterwards a change passes through
 * tag, caption, setting and focus, with the steps contained separately so that one failing doesn't
 * stop the next. An event filter on the caption boxes keeps their common font fitted to their
 * size.
 */
#include "reading/voice_controls.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "document/point_size_fitting.h"

#include <QEvent>
#include <QFontMetrics>
#include <utility>

namespace {

// Qt's line edit keeps this many pixels free inside its contents on either side, and one more for the
// cursor.
constexpr int kLineEditMargin = 2;

const QString kSpeedCaption = QStringLiteral("Скорость ");
const QString kPitchCaption = QStringLiteral("Тембр ");

// The box shows the start of its caption: a read-only box would otherwise scroll to the cursor at the
// end and cut the first letters of a caption too wide for it.
void setCaption(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0);
}

QStringList captions(const QString& head, int minimum, int maximum) {
    QStringList all;
    for (int value = minimum; value <= maximum; ++value)
        all << head + Str(value);
    return all;
}

QLineEdit* captionBox(QWidget* toolbar, const QString& name, const QString& text) {
    auto* box = new QLineEdit(text, toolbar);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    // The box only shows text, so neither Tab nor a click may bring the keyboard focus into it.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

VoiceSlider* slider(QWidget* toolbar, const QString& name, int minimum, int maximum,
                    const QString& accessibleName, const QString& description) {
    auto* bar = new VoiceSlider(toolbar);
    bar->setObjectName(name);
    bar->setAccessibleName(accessibleName);
    bar->setAccessibleDescription(description);
    bar->setRange(minimum, maximum);
    // VoiceSlider::setValue throws for a value outside the range just set, so DesignValue must lie
    // within both ranges; 80 is the very lowest pitch allowed.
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

// The sliders and boxes belong to toolbar, while this object belongs to parent. The speed tag
// starts from SpeedMin and not from its slider's 80; startupStep brings the two together.
VoiceControls::VoiceControls(QWidget* toolbar, ReadSetting read, WriteSetting write,
                             std::function<void()> focus, QObject* parent)
    : QObject(parent)
    , HScroll1(slider(toolbar, QStringLiteral("HScroll1"), SpeedMin, SpeedMax, QStringLiteral("Скорость"),
                      QStringLiteral("Скорость речи, от 70 до 190")))
    , HScroll2(slider(toolbar, QStringLiteral("HScroll2"), PitchMin, PitchMax, QStringLiteral("Тембр"),
                      QStringLiteral("Высота голоса, от 80 до 190")))
    , Text2(captionBox(toolbar, QStringLiteral("Text2"), QStringLiteral("Скорость")))
    , Text3(captionBox(toolbar, QStringLiteral("Text3"), QStringLiteral("Тембр")))
    , Speed(speedTag(SpeedMin))
    , Pitch(pitchTag(DesignValue))
    , read_(std::move(read))
    , write_(std::move(write))
    , focusTextView_(std::move(focus)) {
    // Connected only after the sliders have their design values, so setting those calls no
    // handler.
    connect(HScroll1, &QAbstractSlider::valueChanged, this, &VoiceControls::HScroll1_Change);
    connect(HScroll2, &QAbstractSlider::valueChanged, this, &VoiceControls::HScroll2_Change);
    // A slider never keeps the keyboard focus.
    connect(HScroll1, &VoiceSlider::GotFocus, this, &VoiceControls::focusTextView);
    connect(HScroll2, &VoiceSlider::GotFocus, this, &VoiceControls::focusTextView);
    Text2->setAccessibleName(QStringLiteral("Подпись ползунка «Скорость»"));
    Text3->setAccessibleName(QStringLiteral("Подпись ползунка «Тембр»"));
    Text2->installEventFilter(this);
    Text3->installEventFilter(this);
}

QStringList VoiceControls::speedCaptions() {
    return captions(kSpeedCaption, SpeedMin, SpeedMax);
}

QStringList VoiceControls::pitchCaptions() {
    return captions(kPitchCaption, PitchMin, PitchMax);
}

bool VoiceControls::eventFilter(QObject* watched, QEvent* event) {
    // Fitted when a shown box changes its size, or at the show after a change while hidden: the font
    // lookups would only slow the window's first appearance at each step of its construction.
    if (watched == Text2 || watched == Text3) {
        if (event->type() == QEvent::Resize)
            captionsFitPending_ = true;
        // One flag serves both boxes, since a fitting always covers the two. A resize while hidden
        // leaves it set, and the show that follows does the work.
        if (captionsFitPending_ && static_cast<QWidget*>(watched)->isVisible() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            captionsFitPending_ = false;
            fitCaptions();
        }
    }
    // The filter only watches: the base class returns false, so the box still handles its own
    // event.
    return QObject::eventFilter(watched, event);
}

void VoiceControls::fitCaptions() {
    // The toolbar's font is the starting point because the box's own is already the result of an
    // earlier fitting; starting from that would carry an old reduction into a box that has since
    // grown.
    const QFont start = Text2->parentWidget() ? Text2->parentWidget()->font() : Text2->font();
    const FitBasis basis{start, Text2->contentsRect().size(), Text3->contentsRect().size()};
    if (fittedFor_ == basis)
        return;
    // Noted before the boxes get their font, so a further event with the same font and sizes ends
    // at the test above.
    fittedFor_ = basis;
    // The widest glyphs overhang their advance by the font's bearings.
    const QFontMetrics metrics(start);
    // A negative bearing means ink outside the advance: bearings of -1 and -2 add 3 pixels, while
    // positive ones add nothing.
    const int overhang = qMax(0, -metrics.minLeftBearing()) + qMax(0, -metrics.minRightBearing());
    QList<CaptionRoom> rooms;
    for (QLineEdit* box : {Text2, Text3}) {
        const QRect contents = box->contentsRect();
        // With an overhang of 3, a box 100 pixels wide leaves 100 - 4 - 1 - 3 = 92 for the
        // caption.
        const int room = contents.width() - 2 * kLineEditMargin - 1 - overhang;
        // All 121 speed and 111 pitch captions take part, so the font need not change as a slider
        // moves. A box with no room left counts as 1 pixel.
        for (const QString& caption : box == Text2 ? speedCaptions() : pitchCaptions())
            rooms.append({caption, qMax(1, room), qMax(1, contents.height())});
    }
    const QFont fitted = fitPointSize(start, rooms);
    Text2->setFont(fitted);
    Text3->setFont(fitted);
}

void VoiceControls::focusTextView() {
    // The function may be empty, and calling an empty std::function would throw.
    if (focusTextView_)
        contained(focusTextView_);
}

void VoiceControls::startupStep() {
    QString text;
    contained([&] {
        text = read_(QStringLiteral("Pit"));
        if (text.isEmpty())
            text = QStringLiteral("80");
    });
    contained([&] { HScroll2->setValue(CInt(text)); });
    // Built here because the change handler is still switched off, and an unchanged value would
    // send no signal anyway. A stored "200" exceeds 190 and is refused, so the tag and caption say
    // 80, as the slider does.
    contained([&] {
        Pitch = pitchTag(HScroll2->value());
        setCaption(Text3, kPitchCaption + Str(HScroll2->value()));
    });

    // Without this, a failed read of the speed would leave the pitch's text to be used for it.
    text.clear();
    contained([&] {
        text = read_(QStringLiteral("Speed"));
        if (text.isEmpty())
            text = QStringLiteral("70");
    });
    // With nothing stored, this moves the slider from its design value 80 down to 70.
    contained([&] { HScroll1->setValue(CInt(text)); });
    contained([&] {
        Speed = speedTag(HScroll1->value());
        setCaption(Text2, kSpeedCaption + Str(HScroll1->value()));
    });
}

void VoiceControls::HScroll1_Change() {
    if (!Frun)
        return;
    // At 120 the tag becomes "\Spd=120\" and the setting "120". Tag and caption come before the
    // write, so they follow the slider even if storing fails.
    const int value = HScroll1->value();
    contained([&] { Speed = speedTag(value); });
    contained([&] { setCaption(Text2, kSpeedCaption + Str(value)); });
    contained([&] { write_(QStringLiteral("Speed"), Str(value)); });
    focusTextView();
}

void VoiceControls::HScroll2_Change() {
    if (!Frun)
        return;
    const int value = HScroll2->value();
    contained([&] { Pitch = pitchTag(value); });
    contained([&] { setCaption(Text3, kPitchCaption + Str(value)); });
    // Uses the same key that startupStep reads, so the pitch returns at the next start.
    contained([&] { write_(QStringLiteral("Pit"), Str(value)); });
    focusTextView();
}
