/*
 * Sends made-up key presses to the X server over a connection of its own. open() must succeed
 * before keys are looked up or tapped, and the destructor closes the connection, also when open()
 * failed for want of XTest.
 */
#include "xtestkeyboard.h"

// Kept apart from Qt code: these headers define KeyPress, Bool and the like.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeyboard::~XTestKeyboard()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XTestKeyboard::open(std::string &error)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        error = "cannot open the X display";
        return false;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        error = "the X display has no XTest extension";
        return false;
    }
    return true;
}

std::vector<int> XTestKeyboard::quietKeys() const
{
    std::vector<int> codes;
    for (KeySym sym : {XK_Shift_L, XK_Control_L, XK_Shift_R, XK_Control_R}) {
        // A symbol that no key of the current layout carries gives code 0 and is left out, so the
        // list can be empty.
        if (const KeyCode code = XKeysymToKeycode(m_display, sym))
            codes.push_back(code);
    }
    return codes;
}

void XTestKeyboard::tap(int keyCode)
{
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keyCode), True, CurrentTime);
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keyCode), False, CurrentTime);
    // Without the flush both events could stay in Xlib's buffer.
    XFlush(m_display);
}
