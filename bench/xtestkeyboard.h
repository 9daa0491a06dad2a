#pragma once

#include <string>
#include <vector>

struct _XDisplay;

// Presses keys on the X display named by $DISPLAY through its XTest extension: the server
// handles them as it would a keyboard's, so they reach whichever window has the focus.
class XTestKeyboard
{
public:
    XTestKeyboard() = default;
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    // False, with the reason in `error`, when there is no display or it lacks XTest.
    bool open(std::string &error);
    // Codes of keys that do nothing by themselves in a window: the Shift and Control keys.
    std::vector<int> quietKeys() const;
    // Presses and releases the key; both are on their way to the server on return.
    void tap(int keyCode);

private:
    _XDisplay *m_display = nullptr;
};
