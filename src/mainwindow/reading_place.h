#pragma once

#include <optional>

class TextView;

// The reading position that the unload stores under Zkl: the caret the user has in the text that Full
// names. Two things keep it from being simply the view's caret of the moment. A command may select other
// text for a while (the font command selects the whole text while its dialog is open), and an unload
// meanwhile (SIGTERM, the session ending) must store the caret the user had. And Full may name a text
// that is not in the view (a book on a stick that was removed): its stored place is kept for when the
// book is back, until Full names the text shown.
class ReadingPlace {
public:
    explicit ReadingPlace(const TextView& view)
        : view_(view) {}

    // While one lives, the place is the caret it was made with.
    class Hold {
    public:
        Hold(ReadingPlace& place, int caret);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ReadingPlace& place_;
        std::optional<int> previous_;
    };

    // The caret to store: the one held, else the view's.
    int caret() const;

    // Whether Full names the text in the view, so that its caret may replace the stored place.
    bool fullNamesShownText() const { return fullNamesShownText_; }
    void setFullNamesShownText(bool names) { fullNamesShownText_ = names; }

private:
    const TextView& view_;
    std::optional<int> held_;
    bool fullNamesShownText_ = false;
};
