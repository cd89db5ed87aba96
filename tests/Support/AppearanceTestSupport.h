#pragma once

#include <QApplication>
#include <QPalette>

// Qt hands a new application palette to existing widgets through posted events.
inline void setApplicationPalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
}

// Widget tests here change the application palette; each fixture puts the platform's back.
struct ApplicationPaletteGuard
{
    ApplicationPaletteGuard() { setApplicationPalette(QPalette()); }
    ~ApplicationPaletteGuard() { setApplicationPalette(QPalette()); }
    ApplicationPaletteGuard(const ApplicationPaletteGuard &) = delete;
    ApplicationPaletteGuard &operator=(const ApplicationPaletteGuard &) = delete;
};

// A palette of one window colour, as a desktop theme might hand it over.
inline QPalette paletteWithWindow(const QColor &window, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Text, text);
    return palette;
}
