#pragma once

#include <QtGlobal>
#include <vector>

// Stand-in for ActivateKeyboardLayout: the program asks for the Russian layout before the user types
// into the find dialog or picks a file.
class KeyboardLayout {
public:
    // Russian, as the Windows layout handle names it.
    static constexpr quint32 Russian = 0x04190419;

    virtual ~KeyboardLayout() = default;
    virtual void ActivateKeyboardLayout(quint32 layout, quint32 flags) = 0;
};

// Desktops give programs no safe way to change the user's input layout (the X keyboard tools replace
// the user's whole configuration, and Wayland allows nothing), so this leaves the layout as it is.
class SystemKeyboardLayout : public KeyboardLayout {
public:
    void ActivateKeyboardLayout(quint32 layout, quint32 flags) override;
};

// Test double: remembers every request.
class RecordingKeyboardLayout : public KeyboardLayout {
public:
    struct Request {
        quint32 layout;
        quint32 flags;
    };
    void ActivateKeyboardLayout(quint32 layout, quint32 flags) override {
        requests.push_back({layout, flags});
    }
    std::vector<Request> requests;
};
