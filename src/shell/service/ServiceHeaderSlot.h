#pragma once

#include <QString>

class QWidget;

namespace brenlow {

// The header bar of the service pages: the page title and only the USB
// button. This is the one place the serial-number page takes its header from;
// the shared header bar replaces the row built here.
QWidget *makeServiceHeader(QWidget *parent, const QString &title, int height, int endMargin);

} // namespace brenlow
