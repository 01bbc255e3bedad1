#pragma once

// The program's look: its colours (blue-green-red platform values turned
// into RGB), the fonts and the pictures of the resource file.

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace VetakLook {

// $E8E8E8: the background of the main window and most dialogs.
inline const QColor FormColor{0xE8, 0xE8, 0xE8};
// $FFEBDF and $E1FFF9: odd and even grid rows.
inline const QColor OddRowColor{0xDF, 0xEB, 0xFF};
inline const QColor EvenRowColor{0xF9, 0xFF, 0xE1};
// 6706246 ($665446): the wizard's header band.
inline const QColor HeaderColor{0x46, 0x54, 0x66};

// Tahoma when installed, else DejaVu Sans, at a pixel size.
QFont ProgramFont(int aPixelSize, bool aBold = false);

// A picture of the resource file by its base name ("header", "logo"), in the
// resolution that fits the screen's scale.
QPixmap Picture(const QString &aName);
// The PNG data of a picture of the resource file in its higher resolution,
// for print; empty when there is no such picture.
QByteArray PrintPicture(const QString &aName);

} // namespace VetakLook

// Registers the pictures compiled into the user-interface library; safe to call
// more than once.
void InitUiResources();
