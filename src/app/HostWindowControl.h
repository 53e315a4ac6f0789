#pragma once

#include "shell/WindowControl.h"

namespace brenlow {

// The window-ready step's window when the velmora host runs the application:
// every step goes through the host's window-control table and window actions.
class HostWindowControl final : public WindowControl {
public:
    // `view` is the embedded root view; its window is the host's window.
    explicit HostWindowControl(QWidget *view) : m_view(view) {}

    // Whether the running executable offers the window-control table.
    static bool available();

    void setCanBeShown() override;
    void setMinimumSize(QSize size) override;
    void setTitle(const QString &title) override;
    void setSize(QSize size) override;
    void setAlignment(Qt::Alignment alignment) override;
    void maximize() override;
    void show() override;

private:
    QWidget *m_view;
    QSize m_size;
};

} // namespace brenlow
