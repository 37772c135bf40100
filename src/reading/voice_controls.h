#pragma once

#include "reading/voice_slider.h"

#include <QFont>
#include <QLineEdit>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// The speed and pitch sliders on the toolbar, their captions and the two speech tags built from them.
// Settings and focus are reached through the functions given to the constructor, so that the reading
// part needs nothing of the main window: read(key) returns the stored text ("" when absent), write(key,
// value) stores it (and may throw RuntimeError), focusTextView() gives the focus to the text view.
//
// The captions' font is fitted to their boxes whenever a box changes its size, so that every caption of
// either range reads whole; assistive technology finds the sliders as "Скорость" and "Тембр".
class VoiceControls : public QObject {
    Q_OBJECT
public:
    using ReadSetting = std::function<QString(const QString& key)>;
    using WriteSetting = std::function<void(const QString& key, const QString& value)>;

    static constexpr int SpeedMin = 70;
    static constexpr int SpeedMax = 190;
    static constexpr int PitchMin = 80;
    static constexpr int PitchMax = 190;
    static constexpr int DesignValue = 80;

    // Creates the sliders and captions as children of toolbar, with their design values and texts.
    VoiceControls(QWidget* toolbar, ReadSetting read, WriteSetting write, std::function<void()> focusTextView,
                  QObject* parent = nullptr);

    VoiceSlider* HScroll1; // speed, 70..190
    VoiceSlider* HScroll2; // pitch, 80..190
    QLineEdit* Text2;      // "Скорость " + speed
    QLineEdit* Text3;      // "Тембр " + pitch

    // The tags at the head of every speech request: "\Spd=70\" and "\Pit=80\" until startupStep runs.
    QString Speed;
    QString Pitch;
    // False until startup has handed the greeting to the agent; while false, slider changes do nothing.
    bool Frun = false;

    // Restores pitch ("Pit", default "80") then speed ("Speed", default "70") into the sliders and builds
    // tags and captions from the values the sliders really hold. Each sub-step is contained: a stored
    // value a slider refuses leaves it at its design value 80.
    void startupStep();

    // The sliders' Change handlers (connected to valueChanged): rebuild the tag and caption, store the
    // value at once (a failing write is passed over), hand the focus to the text view.
    void HScroll1_Change();
    void HScroll2_Change();

    // Every caption a box can show: "Скорость 70" to "Скорость 190", "Тембр 80" to "Тембр 190".
    static QStringList speedCaptions();
    static QStringList pitchCaptions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusTextView();
    // One font for both boxes, from the toolbar's, at which every caption fits its box.
    void fitCaptions();

    ReadSetting read_;
    WriteSetting write_;
    std::function<void()> focusTextView_;
    bool captionsFitPending_ = true;
    // What the font was last fitted to: both boxes get their pending resize at the window's show, and
    // the second would only repeat the dear fitting.
    struct FitBasis {
        QFont font;
        QSize speedRoom, pitchRoom;
        bool operator==(const FitBasis&) const = default;
    };
    std::optional<FitBasis> fittedFor_;
};
