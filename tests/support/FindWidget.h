#pragma once

#include <QString>
#include <QWidget>

// The child widget of the given type and objectName; a missing one ends the test program, since
// every later step of the test would only fail less clearly.
template <typename W>
W *child(const QWidget &parent, const QString &name)
{
    auto *widget = parent.findChild<W *>(name);
    if (!widget) {
        qFatal("no widget %s", qPrintable(name));
    }
    return widget;
}
