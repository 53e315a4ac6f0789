#pragma once

#include <QSize>
#include <QString>
#include <Qt>

class QWidget;

namespace brenlow {

// The top-level window as the application side drives it (the host acts on it).
class WindowControl {
public:
    virtual ~WindowControl() = default;
    // From now on the window may be shown.
    virtual void setCanBeShown() = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setSize(QSize size) = 0;
    // Where the window sits on its screen (Qt::AlignTop | Qt::AlignHCenter...).
    virtual void setAlignment(Qt::Alignment alignment) = 0;
    virtual void maximize() = 0;
    virtual void show() = 0;
};

// Drives a plain top-level widget directly (used until the host's window
// actions are wired, and by the screen tests).
class WidgetWindowControl final : public WindowControl {
public:
    explicit WidgetWindowControl(QWidget *window) : m_window(window) {}
    void setCanBeShown() override {}
    void setMinimumSize(QSize size) override;
    void setTitle(const QString &title) override;
    void setSize(QSize size) override;
    void setAlignment(Qt::Alignment alignment) override;
    void maximize() override;
    void show() override;

private:
    QWidget *m_window;
};

// The window's smallest size and its title.
inline constexpr QSize kWindowMinimumSize(1400, 760);
inline constexpr const char *kWindowTitle = "Brenlow";

// The version shown in the title: the text before the first "+" of the
// application's version ("4.13.0+25" → "4.13.0"); empty when none is set.
QString titleVersion(const QString &applicationVersion);

// Once the first frame is drawn: minimum size, title, size, top centre,
// maximised, shown, then the title with the version.
void runWindowReadyStep(WindowControl &window, const QString &applicationVersion);

} // namespace brenlow
