#pragma once

#include <QPointer>

// The one window of a kind that a program keeps (the About window, the
// comparison): made on first use, brought to the front when asked for
// again, and gone when closed (the window deletes itself on closing).
template <typename Window> class SingleWindow
{
public:
    static Window *instance() { return window(); }

    // Shows the window, made by `make` if there is none.
    template <typename Make> static Window *show(Make make)
    {
        QPointer<Window> &w = window();
        if (!w) {
            w = make();
            w->show();
        } else {
            w->showNormal();
            w->raise();
            w->activateWindow();
        }
        return w;
    }

private:
    static QPointer<Window> &window()
    {
        static QPointer<Window> w;
        return w;
    }
};
